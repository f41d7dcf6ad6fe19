/*
 * Takes coordinate pairs one after another without closing. Both Plot and a change of form save
 * the fields through UpdateAndApply(true) and then load the record back, so the dialog shows what
 * the record holds after the apply. plotNow in the record tells the two apart. The sketch that was
 * current at construction is kept and used for each of these applies.
 */
#include "shell/dialogs/plot_points_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/tools/commands/plot_points.h"

namespace {

RememberedDialogPosition PlotPointsPosition;

}  // namespace

PlotPointsDialog::PlotPointsDialog(PlotPointsRecord* record, DialogApply<PlotPointsRecord> apply)
    : CFGTDialog(BindDialogApply(record, apply), false), record_(record), sketch_(CurrentSketch) {
  setWindowTitle("Plot Points");
  rectangular_ = new QRadioButton("&Rectangular (x, y)", this);
  polar_ = new QRadioButton("&Polar (r, theta)", this);
  SetControlId(rectangular_, kPlotRectangularRadio);
  SetControlId(polar_, kPlotPolarRadio);
  first_ = new SmartEdit(nullptr, false, this);
  second_ = new SmartEdit(nullptr, false, this);
  SetControlId(first_, kPlotFirstField);
  SetControlId(second_, kPlotSecondField);
  closing_ = new QLabel(")", this);
  SetControlId(closing_, kPlotClosingLabel);
  plot_ = new QPushButton("Plo&t", this);
  done_ = new QPushButton("&Done", this);
  SetControlId(plot_, kPlotButton);
  SetControlId(done_, kCancelButtonId);
  auto* help = new QPushButton("&Help", this);
  SetControlId(help, kHelpButtonId);
  // Qt would otherwise make a focused push button the one that Enter presses; here
  // UpdatePlotButton alone decides that.
  for (QPushButton* button : {plot_, done_, help}) button->setAutoDefault(false);

  auto* coordinates = new QHBoxLayout;
  coordinates->addWidget(new QLabel("(", this));
  coordinates->addWidget(first_);
  coordinates->addWidget(new QLabel(",", this));
  coordinates->addWidget(second_);
  coordinates->addWidget(closing_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(help);
  buttons->addWidget(done_);
  buttons->addWidget(plot_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rectangular_);
  layout->addWidget(polar_);
  layout->addLayout(coordinates);
  layout->addLayout(buttons);

  connect(rectangular_, &QRadioButton::clicked, this, [this] { FormClicked(); });
  connect(polar_, &QRadioButton::clicked, this, [this] { FormClicked(); });
  connect(first_, &QLineEdit::textChanged, this, [this] { UpdatePlotButton(); });
  connect(second_, &QLineEdit::textChanged, this, [this] { UpdatePlotButton(); });
  connect(plot_, &QPushButton::clicked, this, [this] { Plot(); });
  connect(done_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
  UpdatePlotButton();
}

RememberedDialogPosition& PlotPointsDialog::RememberedPosition() { return PlotPointsPosition; }

// Spaces count as empty. Only presence is tested: unreadable text still enables Plot and is
// refused when the fields are saved.
bool PlotPointsDialog::BothFilled() const {
  return !first_->text().trimmed().isEmpty() && !second_->text().trimmed().isEmpty();
}

// Enter plots while both coordinates are there, and closes the dialog otherwise.
void PlotPointsDialog::UpdatePlotButton() {
  const bool filled = BothFilled();
  plot_->setEnabled(filled);
  plot_->setDefault(filled);
  done_->setDefault(!filled);
  // Worded again at each update, so the caption follows the record's edited field.
  plot_->setText(record_->edited != nullptr ? "Edi&t" : "Plo&t");
}

// The radio button has already switched, so the save records the new form with the typed numbers.
// If it is refused, the load puts back the record's form and values.
void PlotPointsDialog::FormClicked() {
  CurrentSketchScope scope(sketch_);
  (void)UpdateAndApply(true);   // a refused coordinate keeps the form it was typed in
  (void)UpdateAndApply(false);  // loading refuses nothing
}

void PlotPointsDialog::Plot() {
  // Saving takes an empty field as its old value, so without this test a cleared dialog would plot
  // the last point again.
  if (!BothFilled()) return;
  CurrentSketchScope scope(sketch_);
  record_->plotNow = 1;
  const bool taken = UpdateAndApply(true);
  // Lowered before the result is looked at: left up after a refusal, it would make the next change
  // of form count as a plot.
  record_->plotNow = 0;
  if (!taken) return;
  (void)UpdateAndApply(false);  // loading refuses nothing
  // Only the fields are cleared; the record keeps the plotted numbers.
  first_->ClearText();
  second_->ClearText();
  UpdatePlotButton();
  first_->setFocus();
}

bool PlotPointsDialog::DoDataExchange(bool save) {
  if (!save) {
    const bool rectangular = record_->rectangular != 0;
    (rectangular ? rectangular_ : polar_)->setChecked(true);
    // Without a sketch the angle is labelled in radians.
    const bool radians = sketch_ == nullptr || sketch_->preferences.angleUnit == kAngleRadians;
    closing_->setText(rectangular ? ")" : (radians ? "rad )" : QStringLiteral("\u00B0 )")));
    first_->SetValue(record_->first);
    second_->SetValue(record_->second);
    UpdatePlotButton();
    // The dialog opens to typing: the first coordinate has the focus, its value selected.
    if (!opened_) {
      // Later loads, such as after a change of form, leave the focus where it is.
      opened_ = true;
      first_->setFocus();
      first_->selectAll();
    }
    return true;
  }
  // A field emptied after a plot keeps the value it showed.
  double first = record_->first;
  double second = record_->second;
  // With 3 and 4 in the record, an empty first field and 7 in the second save 3 and 7. Both are
  // read before the record is written, so a refusal changes nothing.
  if (!first_->text().trimmed().isEmpty() && !first_->GetValue(&first, true)) return false;
  if (!second_->text().trimmed().isEmpty() && !second_->GetValue(&second, true)) return false;
  record_->rectangular = rectangular_->isChecked() ? 1 : 0;
  record_->first = first;
  record_->second = second;
  return true;
}
