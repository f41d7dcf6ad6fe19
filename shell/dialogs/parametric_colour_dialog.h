// The parametric colour dialogs: how one value (a spectrum or grey ramp, drawn for each repeat
// mode) or three values (hue, saturation and value, or red, green and blue) pick a colour, over
// which domain and how values beyond it repeat. Every change is applied at once through the
// dialog's callback.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/tools/commands/parametric_colour_command.h"
#include "shell/dialogs/fgt_dialog.h"

class SmartEdit;

// Control ids of both dialogs.
inline constexpr int kColourModeFirstRadio = 1168;
inline constexpr int kColourModeSecondRadio = 1169;
inline constexpr int kColourDomainFrom = 1154;
inline constexpr int kColourDomainTo = 1170;
inline constexpr int kColourRepeatOnceRadio = 1171;
inline constexpr int kColourRepeatRadio = 1172;
inline constexpr int kColourBackAndForthRadio = 1173;
inline constexpr int kColourShowObjectLabel = 1224;
inline constexpr int kColourShowObjectsLabel = 1223;
// The ramps of the one-value dialog, by repeat mode, and the labels under each ramp's marks of
// the domain's start and end.
inline constexpr int kColourRampIds[] = {1218, 1217, 1216};
inline constexpr int kColourRampStartLabelIds[] = {1225, 1221, 1219};
inline constexpr int kColourRampEndLabelIds[] = {1226, 1222, 1220};

class ParametricColorDialog : public CFGTDialog {
 public:
  // three: the three-value form.
  ParametricColorDialog(ParametricColourSettings* settings, DialogApply<ParametricColourSettings> apply,
                        bool pickThrough, bool three);
  bool ColourFlag() const;

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshFromRecord();
  void OnApplyChange();
  void PaintRamp(QWidget* ramp, std::int32_t repeatMode);
  // The domain edits' texts under the ramps' marks.
  void CopyDomainToRampLabels();

  ParametricColourSettings* settings_;
  bool three_;
  QRadioButton* modes_[2];
  QRadioButton* repeats_[3];
  SmartEdit* from_;
  SmartEdit* to_;
  QLabel* showObject_;
  QLabel* showObjects_;
  QWidget* ramps_[3] = {};
  QLabel* rampStarts_[3] = {};
  QLabel* rampEnds_[3] = {};
  bool loading_ = false;
};
