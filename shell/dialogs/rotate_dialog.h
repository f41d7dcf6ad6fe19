// The Rotate dialog: a fixed angle typed in the sketch's angle unit, or the marked angle, about
// the marked centre.
#pragma once

#include "shell/dialogs/transform_dialog.h"

inline constexpr int kRotateFixedAngleRadio = 1030;
inline constexpr int kRotateMarkedAngleRadio = 1031;
inline constexpr int kRotateAngleField = 1032;
inline constexpr int kRotateAngleUnit = 1033;
inline constexpr int kRotateMarkedAngleSample = 1034;

class RotateDialog : public TransformDialog {
 public:
  RotateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply, bool pickThrough);
  void RefreshFromRecord() override;
  void accept() override;

 protected:
  bool SaveToRecord() override;

 private:
  QRadioButton* fixed_;
  QRadioButton* marked_;
  SmartEdit* angle_;
  QLabel* unit_;
  QLabel* markedAngle_;
  QLabel* centre_;
};
