// The Translate dialog: a polar translation (a distance at an angle), a rectangular one (a
// horizontal and a vertical distance), each number typed or marked, or the marked vector. Which
// controls show follows the form and which numbers are marked.
#pragma once

#include <QButtonGroup>

#include "shell/dialogs/transform_dialog.h"

inline constexpr int kTranslatePolarRadio = 1016;
inline constexpr int kTranslateRectangularRadio = 1017;
inline constexpr int kTranslateMarkedRadio = 1018;
inline constexpr int kTranslateFirstField = 1019;
inline constexpr int kTranslateFirstSample = 1023;
inline constexpr int kTranslateHeadSample = 1028;
inline constexpr int kTranslateTailSample = 1029;
inline constexpr int kTranslateVerticalField = 1030;
inline constexpr int kTranslateVerticalSample = 1031;
inline constexpr int kTranslateAngleField = 1032;
inline constexpr int kTranslateAngleSample = 1033;
inline constexpr int kTranslateFirstFixedRadio = 1041;
inline constexpr int kTranslateFirstMarkedRadio = 1042;
inline constexpr int kTranslateVerticalFixedRadio = 1043;
inline constexpr int kTranslateVerticalMarkedRadio = 1044;
inline constexpr int kTranslateFirstUnit = 1045;
inline constexpr int kTranslateVerticalUnit = 1046;
inline constexpr int kTranslateAngleUnit = 1047;
inline constexpr int kTranslateAngleFixedRadio = 1048;
inline constexpr int kTranslateAngleMarkedRadio = 1049;
inline constexpr int kTranslateVerticalGroup = 1050;
inline constexpr int kTranslateAtGroup = 1051;
inline constexpr int kTranslateFromGroup = 1053;
inline constexpr int kTranslateToGroup = 1054;
inline constexpr int kTranslateHorizontalGroup = 1055;
inline constexpr int kTranslateByGroup = 1056;

class TranslateDialog : public TransformDialog {
 public:
  TranslateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply, bool pickThrough);
  void RefreshFromRecord() override;

 protected:
  bool SaveToRecord() override;

 private:
  QRadioButton* Radio(int id) const;
  void ShowControls(int form, int state);

  QButtonGroup forms_;
  QButtonGroup firstChoice_;
  QButtonGroup verticalChoice_;
  QButtonGroup angleChoice_;
};
