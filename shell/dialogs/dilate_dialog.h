// The Dilate dialog: a fixed ratio typed as a numerator over a denominator, or the marked ratio,
// about the marked centre.
#pragma once

#include <QFrame>

#include "shell/dialogs/transform_dialog.h"

inline constexpr int kDilateFixedRatioRadio = 1036;
inline constexpr int kDilateMarkedRatioRadio = 1037;
inline constexpr int kDilateNumeratorField = 1038;
inline constexpr int kDilateMarkedRatioSample = 1039;
inline constexpr int kDilateDenominatorField = 1042;
inline constexpr int kDilateFractionBar = 1283;

class DilateDialog : public TransformDialog {
 public:
  DilateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply, bool pickThrough);
  void RefreshFromRecord() override;
  void accept() override;

 protected:
  bool SaveToRecord() override;

 private:
  QRadioButton* fixed_;
  QRadioButton* marked_;
  SmartEdit* numerator_;
  SmartEdit* denominator_;
  QFrame* bar_;
  QLabel* markedRatio_;
  QLabel* centre_;
};
