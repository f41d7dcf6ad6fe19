/*
 * Lets the user choose between a typed angle and the marked one, with a single flag in the
 * settings record deciding which. Refreshing turns that flag into the radio buttons and the
 * visible fields, and saving turns the buttons back into the flag and, for a fixed angle, the
 * number.
 */
#include "shell/dialogs/rotate_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/model/sketch/transform_dialogs.h"
#include "core/model/sketch/units.h"

namespace {
constexpr int kAngleUnitNames = 6;
}  // namespace

RotateDialog::RotateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply,
                           bool pickThrough)
    : TransformDialog(settings, apply, pickThrough, "Rotate") {
  fixed_ = AddRadio("&Fixed Angle", kRotateFixedAngleRadio);
  marked_ = AddRadio("&Marked Angle", kRotateMarkedAngleRadio);
  angle_ = AddNumberField(kRotateAngleField);
  unit_ = AddLabel(QString(), kRotateAngleUnit);
  markedAngle_ = AddLabel(QString(), kRotateMarkedAngleSample);
  centre_ = AddLabel(QString(), kTransformCentreSample);
  // Lets a click on this radio button take the focus from a half-typed angle without an alert
  // about it.
  SetNoValidateControls({kRotateMarkedAngleRadio});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddLabel("By:", 0));
  auto* grid = new QGridLayout;
  grid->addWidget(fixed_, 0, 0);
  grid->addWidget(angle_, 0, 1);
  grid->addWidget(unit_, 0, 2);
  grid->addWidget(marked_, 1, 0);
  grid->addWidget(markedAngle_, 1, 1, 1, 2);
  layout->addLayout(grid);
  // The centre's text names it: "About Center" and the point.
  layout->addWidget(centre_);
  AddButtons(layout, "&Rotate");
}

void RotateDialog::RefreshFromRecord() {
  const bool byMark = Settings()->values[kRotationAngleMarked].value.integer != 0;
  fixed_->setChecked(!byMark);
  marked_->setChecked(byMark);
  angle_->setVisible(!byMark);
  unit_->setVisible(!byMark);
  markedAngle_->setVisible(byMark);
  unit_->setText(UnitText(kAngleUnitNames, SketchAngleUnit()));
  angle_->SetValue(Settings()->values[kRotationAngle].value.real);
  (void)ShowMarkedText(centre_, kMarkedCentreText);  // an empty text shows no centre yet
  fixed_->setEnabled(true);
  // The marked choice can be picked only while there is a marked angle to show.
  marked_->setEnabled(ShowMarkedText(markedAngle_, kMarkedAngleText));
}

bool RotateDialog::SaveToRecord() {
  const bool byMark = marked_->isChecked();
  Settings()->values[kRotationAngleMarked].value.integer = byMark ? 1 : 0;
  // The hidden angle field is not read, so an unreadable entry left in it cannot hold up a
  // rotation by the marked angle.
  if (byMark) return true;
  double angle = 0;
  // The field reports an unreadable entry itself; the angle in the record then stays as it was.
  if (!angle_->GetValue(&angle, true)) return false;
  Settings()->values[kRotationAngle].value.real = angle;
  return true;
}

void RotateDialog::accept() {
  if (!RequireCentre()) return;
  TransformDialog::accept();
}
