/*
 * Lets the user set a dilation's ratio, typed as a fraction or taken from the marked one.
 * RefreshFromRecord shows the controls of the active choice and fills them from the settings, and
 * SaveToRecord writes the choice and a typed ratio back. Accepting first requires a centre and
 * then goes on with the base dialog's steps.
 */
#include "shell/dialogs/dilate_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/model/sketch/transform_dialogs.h"

DilateDialog::DilateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply,
                           bool pickThrough)
    : TransformDialog(settings, apply, pickThrough, "Dilate") {
  fixed_ = AddRadio("&Fixed Ratio", kDilateFixedRatioRadio);
  marked_ = AddRadio("&Marked Ratio", kDilateMarkedRatioRadio);
  numerator_ = AddNumberField(kDilateNumeratorField);
  denominator_ = AddNumberField(kDilateDenominatorField);
  bar_ = new QFrame(this);
  bar_->setFrameShape(QFrame::HLine);
  bar_->setFrameShadow(QFrame::Plain);
  SetControlId(bar_, kDilateFractionBar);
  markedRatio_ = AddLabel(QString(), kDilateMarkedRatioSample);
  centre_ = AddLabel(QString(), kTransformCentreSample);
  SetNoValidateControls({kDilateMarkedRatioRadio});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddLabel("By:", 0));
  auto* grid = new QGridLayout;
  grid->addWidget(fixed_, 0, 0);
  grid->addWidget(numerator_, 0, 1);
  grid->addWidget(bar_, 1, 1);
  grid->addWidget(denominator_, 2, 1);
  grid->addWidget(marked_, 3, 0);
  grid->addWidget(markedRatio_, 3, 1);
  layout->addLayout(grid);
  // The centre's text names it: "About Center" and the point.
  layout->addWidget(centre_);
  AddButtons(layout, "&Dilate");
}

// The fraction and the marked ratio are alternatives, so just one of them is visible at a time.
void DilateDialog::RefreshFromRecord() {
  const bool byMark = Settings()->values[kRatioMarked].value.integer != 0;
  fixed_->setChecked(!byMark);
  marked_->setChecked(byMark);
  numerator_->setVisible(!byMark);
  denominator_->setVisible(!byMark);
  bar_->setVisible(!byMark);
  markedRatio_->setVisible(byMark);
  numerator_->SetValue(Settings()->values[kRatioNumerator].value.real);
  denominator_->SetValue(Settings()->values[kRatioDenominator].value.real);
  (void)ShowMarkedText(centre_, kMarkedCentreText);  // an empty text shows no centre yet
  fixed_->setEnabled(true);
  // The marked ratio can be chosen only while there is a text for it to show.
  marked_->setEnabled(ShowMarkedText(markedRatio_, kMarkedRatioText));
}

bool DilateDialog::SaveToRecord() {
  const bool byMark = marked_->isChecked();
  Settings()->values[kRatioMarked].value.integer = byMark ? 1 : 0;
  // The hidden fields aren't read here, so the last typed fraction stays in the record.
  if (byMark) return true;
  double numerator = 0;
  double denominator = 0;
  // Both fields are read before either is stored, so a refused denominator can't leave a new
  // numerator over the old denominator.
  if (!numerator_->GetValue(&numerator, true) || !denominator_->GetValue(&denominator, true)) return false;
  Settings()->values[kRatioNumerator].value.real = numerator;
  Settings()->values[kRatioDenominator].value.real = denominator;
  return true;
}

// Without a centre the dialog stays open and the base class does nothing.
void DilateDialog::accept() {
  if (!RequireCentre()) return;
  TransformDialog::accept();
}
