// The Text Style dialog: font, size, bold, italic, underline and colour of one text style, which
// may stand for a mixed selection (a field at 0 is not set and stays so unless the user sets it).
// It edits the style in place; the caller keeps it only when the dialog ends with OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/foundation/text_style.h"
#include "core/foundation/colours.h"
#include "shell/dialogs/fgt_dialog.h"

// Control ids of the dialog.
inline constexpr int kTextStyleFontList = 1121;
inline constexpr int kTextStyleSizeList = 1122;
inline constexpr int kTextStyleBoldBox = 1123;
inline constexpr int kTextStyleItalicBox = 1124;
inline constexpr int kTextStyleUnderlineBox = 1125;
inline constexpr int kTextStyleSample = 1265;
inline constexpr int kTextStyleColourArrow = 1248;
inline constexpr int kTextStyleColourSwatch = 1249;

class TextStyleDialog : public CFGTDialog {
 public:
  explicit TextStyleDialog(TextStyle* style);
  // The colour arrow's menu: one of the colour menu's swatches becomes the style's colour.
  // A popup button's command.
  void OnPopupChoice(int command);

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void LoadStyle();
  // report: an unreadable size is told and refused; without it, skipped.
  bool SaveStyle(TextStyle* style, bool report);
  void FilterSize();
  void CycleStyleBox(QCheckBox* box, int field);
  void RefreshSample();
  void DropColourMenu();
  void PickColour();
  void ApplyColour(PackedColor colour);
  void PaintSwatch();

  TextStyle* style_;
  QComboBox* fonts_;
  QComboBox* sizes_;
  QCheckBox* boxes_[3];
  QLabel* sample_;
  QPushButton* colourArrow_;
  QPushButton* swatch_;
  bool changingSize_ = false;
};
