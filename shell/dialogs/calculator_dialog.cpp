/*
 * Runs the calculator as a modal dialog for the core, which keeps the expression in its own
 * editor. Keypad, keyboard, mouse and menu input become editor calls, normally followed by
 * Refresh, which reads the key flags again, rebuilds the preview and repaints the display. Two
 * timers cover what no input event announces: the blinking caret and values that reach the editor
 * from the sketch. The drawing callbacks and the handlers that change the expression first make
 * the sketch remembered at construction current. A file-level pointer tracks the open dialog from
 * its constructor to its destructor.
 */
#include "shell/dialogs/calculator_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/foundation/short_geometry.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/alerts.h"
#include "core/services/numbers.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/interaction/object_picking.h"
#include "platform/menus/menu_manager_state.h"
#include "platform/services/calculator_dialog.h"
#include "resources/string_groups.h"
#include "shell/dialogs/dialog_values.h"

namespace {

constexpr int kDialogTextGroup = 17;
// The caret timer and the outside-change timer are separate because a picked value should show at
// once, while the caret needs only two steps a second.
constexpr int kCaretMilliseconds = 500;
constexpr int kOutsideChangeMilliseconds = 30;
constexpr int kMinimumPane = 36;
constexpr int kKeypadFirst = 1080;
constexpr int kKeypadLast = 1099;
constexpr int kCalculatorTextGroup = 14;
// The expression form's value is added to this item number to find the variable's name, so the
// order of the forms and the order of the strings must agree.
constexpr int kVariableNameItems = 34;

CCalcDialog* OpenCalculator = nullptr;
// Kept outside the dialog because each run builds a new one; the position carries over from one
// run to the next.
RememberedDialogPosition CalculatorPosition;

// Keypad codes of buttons 1080..1099 for CalcEditorInsertToken (-1: no token).
//                                  0  1  2  3  4  5  6  7  8  9  .   (   )   +     -     *     /     ^     del  var
constexpr int kKeypadCodes[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 4096, 4097, 4098, 4099, 4100, -1, 15};
// Indexed like the codes, by id minus 1080: button 1095 is index 15, so it shows the
// multiplication sign and sends 4098. The last caption is a default that ShowVariableKey replaces
// for function forms.
constexpr const char* kKeypadCaptions[20] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                             ".", "(", ")", "+", "\u2212", "\u00d7", "\u00f7", "^", "\u232b", "x"};
// Adding a button means widening the id range and both tables together; the array sizes of 20 in
// the header and in Key must follow too.
static_assert(std::size(kKeypadCodes) == kKeypadLast - kKeypadFirst + 1);

// The messages shown instead of the preview, by string id: an empty row, and one too deep to
// compile.
constexpr std::uint16_t kEmptyHint = 36904;
constexpr std::uint16_t kTooComplexHint = 36905;

// The id must lie in 1080..1099; for example 1094 gives index 14, the minus key.
QPushButton* Key(const std::array<QPushButton*, 20>& keypad, int id) {
  return keypad[static_cast<std::size_t>(id - kKeypadFirst)];
}

}  // namespace

CCalcDialog* CCalcDialog::Open() { return OpenCalculator; }

namespace {

// The core passes the help topic first and the caption second, while the constructor takes them
// the other way round. The call returns only when the dialog closes, and the dialog is destroyed
// on the way out.
std::int32_t RunShellCalculator(std::int32_t helpTopic, std::int32_t captionIndex) {
  CCalcDialog dialog(captionIndex, helpTopic);
  return dialog.DoModal();
}

}  // namespace

void InstallShellCalculator(bool install) { (void)SetCalculatorDialogRunner(install ? RunShellCalculator : nullptr); }

// The sketch is taken from CurrentSketch here, once, so the right sketch must be current when the
// dialog is built. Later calls use the remembered one even if another has become current
// meanwhile.
CCalcDialog::CCalcDialog(int captionIndex, int helpTopic)
    : CFGTDialog(nullptr, true), sketch_(CurrentSketch), captionIndex_(captionIndex) {
  SetHelpTopic(helpTopic);
  char caption[128];
  GetIndexedString(kDialogTextGroup, captionIndex, caption, sizeof caption);
  SetCaption(CoreText(caption));
  setWindowTitle(CoreText(caption));

  auto* previewFrame = new QGroupBox(this);
  SetControlId(previewFrame, kCalcPreviewFrame);
  preview_ = new MarkupSurface(previewFrame);
  preview_->setMinimumSize(260, kMinimumPane);
  SetControlId(preview_, kCalcPreview);
  // Painting can happen at any moment in the event loop, so the callback makes the dialog's sketch
  // current itself instead of relying on the caller.
  preview_->SetDrawing([this](TextDrawContext* context) {
    CurrentSketchScope scope(sketch_);
    DrawPreview(context);
  });
  hint_ = new QLabel(previewFrame);
  hint_->setAlignment(Qt::AlignCenter);
  SetControlId(hint_, kCalcHint);
  auto* previewLayout = new QVBoxLayout(previewFrame);
  previewLayout->addWidget(preview_);
  previewLayout->addWidget(hint_);

  auto* displayFrame = new QGroupBox(this);
  SetControlId(displayFrame, kCalcDisplayFrame);
  display_ = new MarkupSurface(displayFrame);
  display_->setMinimumSize(260, kMinimumPane);
  // The display is where typing goes, so it must accept focus; the filter installed below sees its
  // key and mouse events before the widget does.
  display_->setFocusPolicy(Qt::StrongFocus);
  display_->setCursor(Qt::IBeamCursor);
  SetControlId(display_, kCalcDisplay);
  display_->installEventFilter(this);
  display_->SetDrawing([this](TextDrawContext* context) {
    CurrentSketchScope scope(sketch_);
    const ShortRect rect{0, 0, static_cast<std::int16_t>(display_->width()), static_cast<std::int16_t>(display_->height())};
    CalcEditorDraw(context, &rect);
  });
  auto* displayLayout = new QVBoxLayout(displayFrame);
  displayLayout->addWidget(display_);

  auto* keys = new QGridLayout;
  // Rows of the keypad: digits, the point and the operators.
  constexpr int kGrid[4][5] = {{1087, 1088, 1089, 1096, 1098},
                               {1084, 1085, 1086, 1095, 1091},
                               {1081, 1082, 1083, 1094, 1092},
                               {1080, 1090, 1099, 1093, 1097}};
  for (int id = kKeypadFirst; id <= kKeypadLast; ++id) {
    auto* button = new QPushButton(QString::fromUtf8(kKeypadCaptions[id - kKeypadFirst]), this);
    button->setAutoDefault(false);
    // Without focus of its own, a clicked key leaves the keyboard with the display, so clicking
    // and typing can be mixed. Switching off auto-default keeps Enter from pressing a keypad
    // button.
    button->setFocusPolicy(Qt::NoFocus);
    SetControlId(button, id);
    keypad_[static_cast<std::size_t>(id - kKeypadFirst)] = button;
    connect(button, &QPushButton::clicked, this, [this, id] { OnKeypadButton(id); });
  }
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) keys->addWidget(Key(keypad_, kGrid[row][column]), row, column);
  }
  const char* popupCaptions[4] = {"&Values", "&Functions", "&Units", "E&quation"};
  auto* popupColumn = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    // The control ids run on from kCalcValuesButton, so index 0..3 matches ids 4..7; OnPopupChoice
    // relies on this to get back from a command to its button.
    popups_[static_cast<std::size_t>(i)] = new PopupMenuButton(popupCaptions[i], kCalcValuesButton + i, this);
    popups_[static_cast<std::size_t>(i)]->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    popups_[static_cast<std::size_t>(i)]->setAutoDefault(false);
    popupColumn->addWidget(popups_[static_cast<std::size_t>(i)]);
  }
  auto* keyRow = new QHBoxLayout;
  keyRow->addLayout(keys);
  keyRow->addLayout(popupColumn);

  ok_ = new QPushButton("OK", this);
  SetControlId(ok_, kOkButtonId);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setAutoDefault(false);
  SetControlId(cancel_, kCancelButtonId);
  auto* help = new QPushButton("Help", this);
  help->setAutoDefault(false);
  SetControlId(help, kHelpButtonId);
  connect(ok_, &QPushButton::clicked, this, &CCalcDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CCalcDialog::reject);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(help);
  buttonRow->addWidget(cancel_);
  buttonRow->addWidget(ok_);

  // The band between the panes moves their border; neither pane gets below its minimum, and a
  // taller window gives its height to the preview.
  auto* panes = new QSplitter(Qt::Vertical, this);
  panes->setObjectName("calculator panes");
  panes->addWidget(previewFrame);
  panes->addWidget(displayFrame);
  panes->setChildrenCollapsible(false);
  panes->setStretchFactor(0, 1);
  panes->setStretchFactor(1, 0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panes, 1);
  layout->addLayout(keyRow);
  layout->addLayout(buttonRow);

  // UpdateKeypadEnabling never touches the fourth popup, so disabling it here lasts for the
  // dialog's life.
  if (CalcEditorGetForm() == kFormCalculation) {
    // A calculation has no variable and no forms; the decimal point takes the variable's place.
    popups_[3]->hide();
    popups_[3]->setEnabled(false);
    Key(keypad_, kCalcVariable)->hide();
    // Both keys leave the grid before they are added again: zero then spans columns 0 and 1 of the
    // bottom row, and the point moves to column 2, where the variable key was.
    keys->removeWidget(Key(keypad_, kCalcDecimalPoint));
    keys->removeWidget(Key(keypad_, kCalcDigitZero));
    keys->addWidget(Key(keypad_, kCalcDigitZero), 3, 0, 1, 2);
    keys->addWidget(Key(keypad_, kCalcDecimalPoint), 3, 2);
  }
  // Only the caption changes; the key still sends code 10, whatever the separator is.
  if (DecimalSeparator() == ',') Key(keypad_, kCalcDecimalPoint)->setText(",");
  ShowVariableKey();
  OpenCalculator = this;
  // The core's keys are nine flags: every key starts from what the editor says.
  bool keysNow[kCalculatorKeyGroupCount];
  (void)CalcEditorGetKeyStates(keysNow, nullptr);  // the first refresh below takes every flag again
  // Comes after every control exists, since it reaches the keypad, popups, OK button, hint and
  // both surfaces. The timers start later for the same reason.
  Refresh();
  connect(&caretTimer_, &QTimer::timeout, this, [this] { Tick(); });
  caretTimer_.start(kCaretMilliseconds);
  connect(&outsideTimer_, &QTimer::timeout, this, [this] { FollowOutsideChanges(); });
  outsideTimer_.start(kOutsideChangeMilliseconds);
  display_->setFocus();
}

// The dialog owns the last preview node and frees it here. The pointer is cleared only if it still
// names this dialog, so a later one would not be lost.
CCalcDialog::~CCalcDialog() {
  caretTimer_.stop();
  outsideTimer_.stop();
  if (OpenCalculator == this) OpenCalculator = nullptr;
  if (previewNode_ != nullptr) MarkupNodeFree(previewNode_);
}

RememberedDialogPosition& CCalcDialog::RememberedPosition() { return CalculatorPosition; }

// There are no fields to exchange, because the result stays in the core's editor.
bool CCalcDialog::DoDataExchange(bool) { return true; }

// Runs at construction and again after a choice from the Equation menu, which may change the form.
// A form that is not a function leaves the key's caption as it is.
void CCalcDialog::ShowVariableKey() {
  const ExpressionForm form = CalcEditorGetForm();
  if (!IsFunctionForm(form)) return;
  char name[32];
  GetIndexedString(kCalculatorTextGroup, kVariableNameItems + form, name, sizeof name);
  QString text = CoreText(name);
  // Theta is set as a Unicode character in place of the name from the string table.
  if (form == kFormROfTheta) text = QString::fromUtf8("\u03b8");
  Key(keypad_, kCalcVariable)->setText(text);
}

// Applies the editor's flags to groups of controls; a flag such as the one for operands drives the
// open parenthesis, the variable and two popups at once.
void CCalcDialog::UpdateKeypadEnabling() {
  bool keys[kCalculatorKeyGroupCount];
  bool objects = false;
  CalcEditorGetKeyStates(keys, &objects);
  for (int id = kCalcDigitZero; id < kCalcDecimalPoint; ++id) Key(keypad_, id)->setEnabled(keys[kKeysDigits]);
  Key(keypad_, kCalcDecimalPoint)->setEnabled(keys[kKeysDecimalPoint]);
  // The range 1093..1097 includes minus, which then gets its own flag on the next line. That line
  // has to stay after the loop, or minus would follow the binary operators.
  for (int id = kCalcPlus; id <= kCalcPower; ++id) Key(keypad_, id)->setEnabled(keys[kKeysBinaryOperators]);
  Key(keypad_, kCalcMinus)->setEnabled(keys[kKeysMinus]);
  Key(keypad_, kCalcOpenParenthesis)->setEnabled(keys[kKeysOperands]);
  Key(keypad_, kCalcCloseParenthesis)->setEnabled(keys[kKeysCloseParenthesis]);
  popups_[0]->setEnabled(keys[kKeysOperands]);
  Key(keypad_, kCalcVariable)->setEnabled(keys[kKeysOperands]);
  popups_[1]->setEnabled(keys[kKeysOperands]);
  popups_[2]->setEnabled(keys[kKeysUnits]);
  Key(keypad_, kCalcDeleteLeft)->setEnabled(keys[kKeysSomethingBefore]);
  ok_->setEnabled(keys[kKeysComplete]);
  // OK is the default button only while the expression is complete, and Cancel is never made the
  // default in its place.
  ok_->setDefault(keys[kKeysComplete]);
  cancel_->setDefault(false);
}

void CCalcDialog::DrawPreview(TextDrawContext* context) {
  const ShortRect rect{0, 0, static_cast<std::int16_t>(preview_->width()), static_cast<std::int16_t>(preview_->height())};
  BeginTextDrawing(context);
  EraseRectToWindowColor(context, &rect);
  if (previewNode_ != nullptr) {
    // The layout has to come first, because the centring below reads the metrics it fills in.
    MarkupLayout(previewNode_, context);
    const int width = previewNode_->metrics.width;
    const int height = previewNode_->metrics.ascent + previewNode_->metrics.descent;
    // A formula 100 wide in a 260 wide surface starts at 80. One 300 wide would start at -20, so
    // the pen is held at 2 and the overflow runs off the right side only.
    context->penH = static_cast<std::int16_t>(std::max(2, (preview_->width() - width) / 2));
    // The baseline lies one ascent below the top of the centred formula: with height 36, ascent 12
    // and descent 4 it is 10 + 12 = 22.
    context->baselineV = static_cast<std::int16_t>((preview_->height() - height) / 2 + previewNode_->metrics.ascent);
    MarkupDraw(previewNode_, context);
  }
  EndTextDrawing(context);
}

void CCalcDialog::UpdateResultDisplay() {
  CompileResult status = 0;
  CalcEditorGetStatus(&status);
  // The node built last time is freed before its pointer is overwritten. The new one may be null,
  // which DrawPreview allows for.
  if (previewNode_ != nullptr) MarkupNodeFree(previewNode_);
  previewNode_ = CalcEditorBuildPreview();
  // Exactly one of the hint and the preview is visible; every status other than these two shows
  // the preview.
  if (status == kCompileEmpty || status == kCompileTooDeep) {
    preview_->hide();
    hint_->setText(QString::fromLatin1(FindResourceString(status == kCompileEmpty ? kEmptyHint : kTooComplexHint)));
    hint_->show();
  } else {
    hint_->hide();
    preview_->show();
    preview_->Redraw();
  }
}

// Call it after any change to the editor. It also takes the focus back to the display, so typing
// continues there after a popup menu or a mouse click.
void CCalcDialog::Refresh() {
  CurrentSketchScope scope(sketch_);
  UpdateKeypadEnabling();
  UpdateResultDisplay();
  display_->Redraw();
  display_->setFocus();
}

void CCalcDialog::SendKey(int code) {
  CurrentSketchScope scope(sketch_);
  CalcEditorInsertToken(static_cast<ExpressionToken>(code), display_->Context());
  Refresh();
}

void CCalcDialog::SendSpecialKey(int code) {
  CurrentSketchScope scope(sketch_);
  // The shift state is read from the application because the backspace button reaches this method
  // without a key event.
  const bool shift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
  CalcEditorSpecialKey(code, shift, display_->Context());
  Refresh();
}

void CCalcDialog::OnKeypadButton(int id) {
  // Delete is handled first because its table entry is -1, which must not be sent as a token.
  if (id == kCalcDeleteLeft) {
    SendSpecialKey(kCalcKeyBackspace);
    return;
  }
  const int code = kKeypadCodes[id - kKeypadFirst];
  if (id == kCalcVariable && CalcEditorGetForm() == kFormCalculation) return;
  SendKey(code);
}

// A character outside Latin-1 becomes 0 here. With a decimal comma, a typed comma is passed on as
// a point, the form the editor is given.
bool CCalcDialog::TypeCharacter(QChar character) {
  CurrentSketchScope scope(sketch_);
  char typed = character.toLatin1();
  if (typed == DecimalSeparator()) typed = '.';
  bool pending = false;
  if (CalcEditorTypeCharacter(typed, display_->Context(), &pending)) {
    Refresh();
    return true;
  }
  // A pending character counts as taken, so DisplayKey does not beep, but nothing is refreshed
  // yet.
  return pending;
}

void CCalcDialog::OnPopupChoice(int command) {
  CurrentSketchScope scope(sketch_);
  // Reverses the popup button's numbering: base + 6 gives button 6, the Units button at index 2.
  // Other commands are ignored.
  const int button = command - kPopupButtonCommandBase;
  if (button < kCalcValuesButton || button > kCalcEquationButton) return;
  QMenu menu(this);  // under the dialog, which keeps input from other windows while it is up
  KnowMenu(&menu);
  QAction* title = menu.addAction(popups_[static_cast<std::size_t>(button - kCalcValuesButton)]->text().remove('&'));
  title->setEnabled(false);
  menu.addSeparator();
  // When the editor cannot build the menu, its menu data is still freed before leaving.
  if (!CalcEditorBuildMenu(MenuHandle(&menu), button - kCalcValuesButton)) {
    CalcEditorFreeMenu();
    SystemBeep();
    return;
  }
  // The object an item stands for shows in the sketch while the item is hovered.
  connect(&menu, &QMenu::hovered, this, [this](QAction* item) {
    CurrentSketchScope scope(sketch_);
    SetPickedObject(CalcEditorMenuItemObject(item->data().toInt()));
  });
  QAction* chosen = menu.exec(popups_[static_cast<std::size_t>(button - kCalcValuesButton)]->mapToGlobal(QPoint(0, 0)));
  // Ends the hover highlight whether an item was chosen or the menu was dismissed.
  SetPickedObject(nullptr);
  // Items without data, such as the title, read as 0 and are passed over.
  if (chosen != nullptr && chosen->data().toInt() > 0 && CalcEditorMenuCommand(chosen->data().toInt(), display_->Context())) {
    if (button == kCalcEquationButton) ShowVariableKey();
  }
  // Must come after the command and the last hover, since both look items up by the numbers of the
  // menu that was built.
  CalcEditorFreeMenu();
  Refresh();
}

// Enter in the display calls this directly, even while the OK button is disabled, so the editor is
// asked again before the dialog closes.
void CCalcDialog::accept() {
  CurrentSketchScope scope(sketch_);
  if (!CalcEditorAcceptable()) {
    SystemBeep();
    Refresh();
    return;
  }
  CFGTDialog::accept();
}

// Does not use Refresh, which would pull the focus to the display on every caret step; the preview
// is rebuilt only when the editor's tick reports true.
void CCalcDialog::Tick() {
  CurrentSketchScope scope(sketch_);
  if (CalcEditorTick(display_->Context())) UpdateResultDisplay();
  display_->update();
}

void CCalcDialog::FollowOutsideChanges() {
  // A value picked in the sketch goes into the editor from the core; the keys and preview follow.
  CompileResult status = 0;
  if (CalcEditorGetStatus(&status)) Refresh();
}

// Returns true when the key is used up. Space is swallowed without effect, and the navigation keys
// are matched before Ctrl is looked at, so Ctrl+Left acts like Left.
bool CCalcDialog::DisplayKey(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Space: return true;
    case Qt::Key_End: SendSpecialKey(kCalcKeyEnd); return true;
    case Qt::Key_Home: SendSpecialKey(kCalcKeyHome); return true;
    case Qt::Key_Left: SendSpecialKey(kCalcKeyLeft); return true;
    case Qt::Key_Up: SendSpecialKey(kCalcKeyUp); return true;
    case Qt::Key_Right: SendSpecialKey(kCalcKeyRight); return true;
    case Qt::Key_Down: SendSpecialKey(kCalcKeyDown); return true;
    case Qt::Key_Delete: SendSpecialKey(kCalcKeyDelete); return true;
    case Qt::Key_Backspace: SendSpecialKey(kCalcKeyBackspace); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return true;
    case Qt::Key_Escape: reject(); return true;
    default: break;
  }
  if (ctrl && event->key() == Qt::Key_A) {
    SendSpecialKey(kCalcKeySelectAll);
    return true;
  }
  // Other Ctrl combinations and keys without text, such as function keys, are left to the base
  // class. Any other key is consumed, with a beep if the editor refuses it.
  if (ctrl || event->text().isEmpty()) return false;
  if (!TypeCharacter(event->text().at(0))) SystemBeep();
  return true;
}

// Serves keys that arrive at the dialog itself, so they act as if typed in the display.
void CCalcDialog::keyPressEvent(QKeyEvent* event) {
  if (DisplayKey(event)) return;
  CFGTDialog::keyPressEvent(event);
}

bool CCalcDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == display_) {
    if (event->type() == QEvent::KeyPress) {
      // A key that DisplayKey declines goes on to the base filter below.
      if (DisplayKey(static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      CurrentSketchScope scope(sketch_);
      auto* mouse = static_cast<QMouseEvent*>(event);
      const ShortPoint point{static_cast<std::int16_t>(mouse->position().x()), static_cast<std::int16_t>(mouse->position().y())};
      CalcEditorMouseDown(point, (mouse->modifiers() & Qt::ShiftModifier) != 0, display_->Context());
      Refresh();
      return true;
    } else if (event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Moves without the left button are consumed too, but leave the editor untouched.
      if ((mouse->buttons() & Qt::LeftButton) != 0) {
        CurrentSketchScope scope(sketch_);
        const ShortPoint point{static_cast<std::int16_t>(mouse->position().x()),
                               static_cast<std::int16_t>(mouse->position().y())};
        CalcEditorMouseDrag(point, display_->Context());
        Refresh();
      }
      return true;
    }
  }
  return CFGTDialog::eventFilter(watched, event);
}
