// The Calculator window. Every press of its keypad, every key typed, every choice from its Values,
// Functions, Units and Equation menus is handed to the core's editor, and afterwards the window
// enables the keys the editor allows and shows the editor's preview. The expression lives in the
// editor only.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "shell/dialogs/markup_surface.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/popup_menu_button.h"

struct MarkupNode;
struct SketchRecord;

// Control ids.
inline constexpr int kCalcPreviewFrame = 1358;
inline constexpr int kCalcPreview = 1352;
inline constexpr int kCalcHint = 1363;
inline constexpr int kCalcDisplayFrame = 1360;
inline constexpr int kCalcDisplay = 1155;
inline constexpr int kCalcDigitZero = 1080;
inline constexpr int kCalcDecimalPoint = 1090;
inline constexpr int kCalcOpenParenthesis = 1091;
inline constexpr int kCalcCloseParenthesis = 1092;
inline constexpr int kCalcPlus = 1093;
inline constexpr int kCalcMinus = 1094;
inline constexpr int kCalcPower = 1097;
inline constexpr int kCalcDeleteLeft = 1098;
inline constexpr int kCalcVariable = 1099;
inline constexpr int kCalcValuesButton = 4;
inline constexpr int kCalcFunctionsButton = 5;
inline constexpr int kCalcUnitsButton = 6;
inline constexpr int kCalcEquationButton = 7;

// The routine that runs the calculator for the core, installed at start-up (false: removed).
void InstallShellCalculator(bool install);

class CCalcDialog : public CFGTDialog {
 public:
  // captionIndex: the caption's item of the dialog text group.
  CCalcDialog(int captionIndex, int helpTopic);
  ~CCalcDialog() override;

  // The open calculator, null when none is (the pick callback's way in).
  static CCalcDialog* Open();

  void SendKey(int code);
  void SendSpecialKey(int code);
  // A character typed; true when it was taken.
  bool TypeCharacter(QChar character);
  // A popup button's command.
  void OnPopupChoice(int command);
  void accept() override;

  MarkupSurface* Display() const { return display_; }
  MarkupSurface* PreviewSurface() const { return preview_; }

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnKeypadButton(int id);
  void UpdateKeypadEnabling();
  void UpdateResultDisplay();
  void Refresh();
  void ShowVariableKey();
  void Tick();
  void FollowOutsideChanges();
  void DrawPreview(TextDrawContext* context);
  bool DisplayKey(QKeyEvent* event);

  MarkupSurface* preview_ = nullptr;
  QLabel* hint_ = nullptr;
  MarkupSurface* display_ = nullptr;
  std::array<QPushButton*, 20> keypad_{};
  std::array<PopupMenuButton*, 4> popups_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  MarkupNode* previewNode_ = nullptr;
  QTimer caretTimer_;
  QTimer outsideTimer_;
  // The sketch the calculation belongs to: current around every call into the editor.
  SketchRecord* sketch_ = nullptr;
  int captionIndex_ = 0;
};
