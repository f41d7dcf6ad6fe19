// What the Translate, Rotate and Dilate dialogs share: they edit the sketch's transform settings
// (in display units while open), show which objects are marked as texts that follow the marks,
// read numbers in SmartEdits, reopen at one position kept for the three of them, and apply every
// change at once so that the images in the sketch follow.
#pragma once

#include <QLabel>
#include <QRadioButton>

#include "core/model/sketch/transform_dialog_settings.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/smart_edit.h"

class QBoxLayout;

// Items of the marked-object texts the dialogs show.
inline constexpr int kMarkedVectorHeadText = 1;
inline constexpr int kMarkedVectorTailText = 2;
inline constexpr int kMarkedAngleText = 3;
inline constexpr int kMarkedRatioText = 4;
inline constexpr int kMarkedDistanceText = 5;
inline constexpr int kMarkedSecondDistanceText = 6;
inline constexpr int kMarkedCentreText = 7;

// The marked centre's text in the Rotate and Dilate dialogs.
inline constexpr int kTransformCentreSample = 1035;

class TransformDialog : public CFGTDialog, public PickingDialog {
 public:
  TransformDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply, bool pickThrough,
                  const char* title);
  ~TransformDialog() override;

  // The dialog shows the record again: after a mark changed in the sketch, or after a mode changed.
  virtual void RefreshFromRecord() = 0;
  // A pick in the sketch changes the marks and so the choices the dialog offers.
  void RefreshAfterPick() override { (void)UpdateAndApply(false); }

 protected:
  RememberedDialogPosition& RememberedPosition() override;
  bool DoDataExchange(bool save) override;
  // Reads the controls into the settings; false when a number was refused.
  virtual bool SaveToRecord() = 0;

  TransformDialogSettings* Settings() const { return settings_; }
  QRadioButton* AddRadio(const char* text, int id);
  SmartEdit* AddNumberField(int id);
  QLabel* AddLabel(const QString& text, int id);
  // The OK (named), Cancel and Help buttons under the other controls.
  void AddButtons(QBoxLayout* layout, const char* okText);
  // A mode radio was clicked: applied, then shown again.
  void ModeClicked();
  // Shows the marked-object text of the item in the label; false when that mark is missing.
  static bool ShowMarkedText(QLabel* label, int item);
  // A unit text: a string of the units group at the base item plus the unit.
  static QString UnitText(int baseItem, int unit);
  // Whether the current sketch has a marked centre.
  static bool CentreIsMarked();
  // On OK with no marked centre the person is told and the dialog stays open.
  bool RequireCentre();

 private:
  TransformDialogSettings* settings_;
  bool opened_ = false;
};
