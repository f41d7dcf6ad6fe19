/*
 * Edits the mode, domain and repeat of a parametric colour and applies each change while the
 * dialog is open. A click or a typed character goes to OnApplyChange, which first checks that both
 * domain fields can be read and then calls UpdateAndApply. RefreshFromRecord goes the other way,
 * with loading_ raised so that filling the fields does not count as a change. The one-value form
 * also has three ramps, painted and clicked through the event filter; in the three-value form
 * their pointers stay null, so code that walks them must test for that.
 */
#include "shell/dialogs/parametric_colour_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/model/graph/selection.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/sketch/current_sketch.h"
#include "shell/dialogs/smart_edit.h"

namespace {

// The two forms differ in size and content, so each remembers its own place.
RememberedDialogPosition OneValuePosition;
RememberedDialogPosition ThreeValuesPosition;

constexpr int kRampWidth = 120;
constexpr int kRampHeight = 16;
// The ramp shows the values from -0.9 over 2.8 units: the domain and a stretch either side.
constexpr double kRampFirstValue = -0.9;
constexpr double kRampSpan = 2.8;

// Gives the column nearest to a value, the inverse of the column's value in PaintRamp; the last 1
// skips the frame's column. With a width of 120 the step is 2.8 / 118, so 0 lies 37.93 steps in
// and lands on column 39, and 1 lies 80.07 steps in and lands on column 81.
int RampColumnOf(double value, double step) {
  return static_cast<int>(std::floor((value - kRampFirstValue) / step + 0.5)) + 1;
}

}  // namespace

ParametricColorDialog::ParametricColorDialog(ParametricColourSettings* settings,
                                             DialogApply<ParametricColourSettings> apply, bool pickThrough, bool three)
    : CFGTDialog(BindDialogApply(settings, apply), pickThrough), settings_(settings), three_(three) {
  setWindowTitle("Parametric Color");
  showObject_ = new QLabel(three ? "Show Object Using:" : "Show Object In:", this);
  showObjects_ = new QLabel(three ? "Show Objects Using:" : "Show Objects In:", this);
  SetControlId(showObject_, kColourShowObjectLabel);
  SetControlId(showObjects_, kColourShowObjectsLabel);
  modes_[0] = new QRadioButton(three ? "&Red, Green, Blue" : "&Color", this);
  modes_[1] = new QRadioButton(three ? "&Hue, Saturation, Value" : "&Grayscale", this);
  const char* repeatTexts[3] = {"&Don't Repeat", "Repeat &One-Way", "Repeat &Bidirectionally"};
  auto* repeatBox = new QGroupBox(this);
  auto* repeatLayout = new QGridLayout(repeatBox);
  for (int i = 0; i < 3; ++i) {
    repeats_[i] = new QRadioButton(repeatTexts[i], repeatBox);
    SetControlId(repeats_[i], kColourRepeatOnceRadio + i);
    // Each repeat mode takes two grid rows: mode 1 has its button and ramp in row 2 and the domain
    // texts in row 3.
    repeatLayout->addWidget(repeats_[i], 2 * i, 0);
    connect(repeats_[i], &QRadioButton::clicked, this, [this] { OnApplyChange(); });
    if (three) continue;
    ramps_[i] = new QWidget(repeatBox);
    ramps_[i]->setFixedSize(kRampWidth, kRampHeight);
    SetControlId(ramps_[i], kColourRampIds[i]);
    // The ramps are plain widgets, so this dialog paints them and takes their clicks in
    // eventFilter.
    ramps_[i]->installEventFilter(this);
    repeatLayout->addWidget(ramps_[i], 2 * i, 1);
    // The start's text below the left part of the ramp, the end's below its right part.
    auto* marks = new QHBoxLayout;
    rampStarts_[i] = new QLabel("0.0", repeatBox);
    rampEnds_[i] = new QLabel("1.0", repeatBox);
    SetControlId(rampStarts_[i], kColourRampStartLabelIds[i]);
    SetControlId(rampEnds_[i], kColourRampEndLabelIds[i]);
    marks->addWidget(rampStarts_[i]);
    marks->addStretch();
    marks->addWidget(rampEnds_[i]);
    repeatLayout->addLayout(marks, 2 * i + 1, 1);
  }
  for (int i = 0; i < 2; ++i) {
    SetControlId(modes_[i], kColourModeFirstRadio + i);
    connect(modes_[i], &QRadioButton::clicked, this, [this] {
      // The mode decides whether the ramps are drawn in colour or grey, so they are repainted
      // along with the change.
      for (QWidget* ramp : ramps_) {
        if (ramp != nullptr) ramp->update();
      }
      OnApplyChange();
    });
  }
  from_ = new SmartEdit(nullptr, false, this);
  to_ = new SmartEdit(nullptr, false, this);
  SetControlId(from_, kColourDomainFrom);
  SetControlId(to_, kColourDomainTo);
  // Connected before the first load: the labels follow even then, while loading_ holds back the
  // apply.
  connect(from_, &QLineEdit::textChanged, this, [this] {
    CopyDomainToRampLabels();
    OnApplyChange();
  });
  connect(to_, &QLineEdit::textChanged, this, [this] {
    CopyDomainToRampLabels();
    OnApplyChange();
  });
  auto* domain = new QGridLayout;
  domain->addWidget(new QLabel("From:", this), 0, 0);
  domain->addWidget(from_, 0, 1);
  domain->addWidget(new QLabel("To:", this), 1, 0);
  domain->addWidget(to_, 1, 1);
  QDialogButtonBox* buttons = MakeOkCancelButtons();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(showObject_);
  layout->addWidget(showObjects_);
  layout->addWidget(modes_[0]);
  layout->addWidget(modes_[1]);
  layout->addLayout(domain);
  layout->addWidget(repeatBox);
  layout->addWidget(buttons);
  RefreshFromRecord();
  // The labels start as 0.0 and 1.0; this gives them the loaded domain whether or not loading sent
  // textChanged.
  CopyDomainToRampLabels();
}

void ParametricColorDialog::CopyDomainToRampLabels() {
  for (int i = 0; i < 3; ++i) {
    if (rampStarts_[i] == nullptr) continue;
    rampStarts_[i]->setText(from_->text());
    rampEnds_[i]->setText(to_->text());
  }
}

RememberedDialogPosition& ParametricColorDialog::RememberedPosition() {
  return three_ ? ThreeValuesPosition : OneValuePosition;
}

// True for the first mode: colour in the one-value form, red, green and blue in the three-value
// form.
bool ParametricColorDialog::ColourFlag() const { return modes_[0]->isChecked(); }

void ParametricColorDialog::RefreshFromRecord() {
  loading_ = true;
  // The object and its value (or values) selected: one object is coloured.
  const std::uint32_t single = three_ ? 4 : 2;
  // Without a sketch the selection is not counted and the plural caption shows.
  const bool one = CurrentSketch != nullptr && SelectionCount() == single;
  showObject_->setVisible(one);
  showObjects_->setVisible(!one);
  modes_[settings_->mode == 1 ? 1 : 0]->setChecked(true);
  // A repeat outside 0 to 2 falls back to the first button, as a mode other than 1 does above.
  const std::int32_t repeat = settings_->repeat >= 0 && settings_->repeat <= 2 ? settings_->repeat : 0;
  repeats_[repeat]->setChecked(true);
  from_->SetValue(settings_->start);
  to_->SetValue(settings_->end);
  loading_ = false;
}

bool ParametricColorDialog::DoDataExchange(bool save) {
  if (!save) {
    RefreshFromRecord();
    return true;
  }
  double start = 0;
  double end = 0;
  const bool report = !SkipsValidation();
  // Both ends are read before the settings are touched, so a bad number changes none of them. If
  // the first is refused, the second is not read.
  if (!from_->GetValue(&start, report) || !to_->GetValue(&end, report)) return false;
  settings_->mode = modes_[1]->isChecked() ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    if (repeats_[i]->isChecked()) settings_->repeat = i;
  }
  settings_->start = start;
  settings_->end = end;
  return true;
}

// Runs for every click and keystroke, so it tries the fields silently before it applies anything.
void ParametricColorDialog::OnApplyChange() {
  if (loading_) return;
  double start = 0;
  double end = 0;
  // While typing, a number that cannot be read yet keeps the last one.
  if (!from_->GetValue(&start, false) || !to_->GetValue(&end, false)) return;
  (void)UpdateAndApply(true);  // a refused value was not reported during typing
}

// Returning true ends the event here: the ramp's own paint and mouse handling do not run.
bool ParametricColorDialog::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 3; ++i) {
    if (watched != ramps_[i] || ramps_[i] == nullptr) continue;
    if (event->type() == QEvent::Paint) {
      PaintRamp(ramps_[i], i);
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      // Pressing a ramp acts as a click on its radio button, which checks it and applies the
      // change through the same signal.
      repeats_[i]->click();
      return true;
    }
  }
  return CFGTDialog::eventFilter(watched, event);
}

void ParametricColorDialog::PaintRamp(QWidget* ramp, std::int32_t repeatMode) {
  QPainter painter(ramp);
  const int width = ramp->width();
  const int height = ramp->height();
  // One column at each side is left for the frame.
  const double step = kRampSpan / (width - 2);
  const bool colour = ColourFlag();
  const int zero = RampColumnOf(0.0, step);
  const int one = RampColumnOf(1.0, step);
  for (int x = 1; x <= width - 2; ++x) {
    const double t = kRampFirstValue + (x - 1) * step;
    // The ramp is computed over the fixed domain 0 to 1, whatever is typed in the fields; only the
    // labels below it show the real ends.
    const ColourBytes shade = SpectrumColor(t, 0.0, 1.0, repeatMode, colour);
    // Black lines mark the domain's two ends, between the stretches that show how the colours
    // repeat.
    const bool mark = x == zero || x == one;
    painter.setPen(mark ? QColor(Qt::black) : QColor(shade.red, shade.green, shade.blue));
    painter.drawLine(x, 1, x, height - 2);
  }
  painter.setPen(Qt::black);
  // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the 1
  // taken off to stay inside the widget.
  painter.drawRect(0, 0, width - 1, height - 1);
}
