/*
 * Builds the notation toolbar and its popup of symbols from two tables, and sends each click to
 * the caption being edited in the front sketch. Insert handles editor keys and popup glyphs,
 * ToggleOverbar the bars over text; both change the caption, redraw the sketch, give the keyboard
 * back to it and refresh the buttons. Without a caption being edited they do nothing and the
 * buttons are greyed. A timer repeats the refresh while the palette is shown, because the editor
 * and the style at its caret change outside it.
 */
#include "shell/palettes/symbol_palette_bar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>
#include <algorithm>
#include <iterator>

#include "core/foundation/text_style.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"
#include "core/text/objects/caption_editing.h"
#include "platform/winapi/character_sets.h"
#include "shell/palettes/floating_palettes.h"

namespace {

// The palette's buttons in order; a row without a label is a separator. kind says what a click
// does with value: an editor key typed into the caption, an overbar toggled, the Symbol popup.
enum class NotationKind { kSeparator, kKey, kOverbar, kSymbolMenu };
struct NotationButton {
  NotationKind kind;
  const char* label;  // UTF-8
  const char* tip;
  std::int32_t value;
};
// A hex escape swallows every hex digit after it, so labels such as "A\xcc\x85" "B" are split to
// keep the letter B out of the escape. Symbol keys carry the glyph's code combined into
// kEditorKeySymbol.
constexpr NotationButton kNotationButtons[] = {
    /*  0 */ {NotationKind::kOverbar, "A\xcc\x85" "B\xcc\x85", "Segment", kOverlineBar},
    /*  1 */ {NotationKind::kOverbar, "AB\xe2\x83\x97", "Ray", kOverlineArrow},
    /*  2 */ {NotationKind::kOverbar, "AB\xe2\x83\xa1", "Line", kOverlineArrows},
    /*  3 */ {NotationKind::kOverbar, "A\xcc\x91" "B", "Arc", kOverlineArc},
    /*  4 */ {NotationKind::kSeparator, nullptr, nullptr, 0},
    /*  5 */ {NotationKind::kKey, "a/b", "Fraction", kEditorKeyFraction},
    /*  6 */ {NotationKind::kKey, "\xe2\x88\x9a", "Square Root", kEditorKeyRadical},
    /*  7 */ {NotationKind::kKey, "x\xc2\xb2", "Exponent", kEditorKeySuperscript},
    /*  8 */ {NotationKind::kKey, "x\xe2\x82\x82", "Subscript", kEditorKeySubscript},
    /*  9 */ {NotationKind::kSeparator, nullptr, nullptr, 0},
    {NotationKind::kKey, "( )", "Parentheses", kEditorKeyParentheses},
    {NotationKind::kKey, "[ ]", "Brackets", kEditorKeyBrackets},
    {NotationKind::kKey, "{ }", "Braces", kEditorKeyBraces},
    {NotationKind::kKey, "| |", "Absolute Value", kEditorKeyBars},
    {NotationKind::kSeparator, nullptr, nullptr, 0},
    {NotationKind::kKey, "\xe2\x88\xa0", "Angle", kEditorKeySymbol | 208},
    {NotationKind::kKey, "\xcf\x80", "Pi", kEditorKeySymbol | 112},
    {NotationKind::kKey, "\xc2\xb0", "Degrees", kEditorKeySymbol | 176},
    {NotationKind::kSymbolMenu, "\xce\xa3\xe2\x96\xbe", "Symbol", 0},
};
static_assert(std::size(kNotationButtons) == 19);

// The Symbol popup's glyphs, in order, eight to a column: codes of the symbol face, and the
// circle, parallel and triangle glyphs past its 256 codes.
constexpr std::int32_t kSymbolCodes[] = {258, 256, 257, 94,  64,  126, 187, 186, 185, 179, 163,
                                         184, 177, 183, 215, 165, 229, 213, 174, 222, 92,  36,
                                         34,  97,  98,  103, 68,  100, 101, 113, 106};
// At eight to a column, 31 glyphs fill three columns and seven cells of a fourth.
static_assert(std::size(kSymbolCodes) == 31);
constexpr int kSymbolsPerColumn = 8;
constexpr int kSymbolCellSize = 22;
constexpr char kSymbolCodeProperty[] = "figuretteSymbolCode";
constexpr std::int32_t kCircleGlyph = 256;
constexpr std::int32_t kParallelGlyph = 257;
constexpr std::int32_t kTriangleGlyph = 258;
constexpr int kRefreshMilliseconds = 100;
// Marks the actions whose check mark Refresh sets. Their data alone would not tell them apart,
// since the key actions carry a number there too.
constexpr char kOverbarProperty[] = "figuretteOverbar";

// The three extra glyphs must be caught before the default case, which narrows the code to 8 bits:
// 258 would turn into 2.
QString GlyphText(std::int32_t code) {
  switch (code) {
    case kCircleGlyph: return QString(QChar(0x25CB));
    case kParallelGlyph: return QString(QChar(0x2225));
    case kTriangleGlyph: return QString(QChar(0x25B3));
    default: return QString(QChar(winapi::SymbolCodeToUnicode(static_cast<std::uint8_t>(code))));
  }
}

// Null both without a front sketch and when that sketch has no caption being edited, so one test
// covers the two.
TextEditorRecord* FrontEditor() { return FrontSketch != nullptr ? FrontSketch->editor : nullptr; }

bool ShiftHeld() { return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; }

}  // namespace

SymbolPaletteBar::SymbolPaletteBar(QWidget* parent) : QToolBar(parent) {
  setWindowTitle("Symbolic Notation");
  setObjectName("SymbolicNotation");
  // A click on the palette leaves the keyboard with the caption being typed: its buttons take no
  // focus, and dragged out to float, its window is one that a window manager does not activate.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) { KeepKeyboardAway(floating); });
  // The Symbol popup: one grid of glyph buttons, eight to a column.
  symbolMenu_ = new QMenu(this);
  auto* grid = new QWidget(symbolMenu_);
  auto* cells = new QGridLayout(grid);
  cells->setSpacing(0);
  cells->setContentsMargins(2, 2, 2, 2);
  for (std::size_t i = 0; i < std::size(kSymbolCodes); ++i) {
    const std::int32_t code = kSymbolCodes[i];
    auto* cell = new QToolButton(grid);
    cell->setText(GlyphText(code));
    cell->setProperty(kSymbolCodeProperty, code);
    cell->setAutoRaise(true);
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setFixedSize(kSymbolCellSize, kSymbolCellSize);
    connect(cell, &QToolButton::clicked, this, [this, code] {
      // A button inside a widget action does not close its menu when clicked, so the popup is
      // closed here, before Insert returns the keyboard to the sketch.
      symbolMenu_->close();
      (void)Insert(kEditorKeySymbol | code);  // greyed when it cannot insert
    });
    // Fills downwards first: the tenth glyph, i = 9, goes to row 1 of column 1, counted from 0.
    cells->addWidget(cell, static_cast<int>(i % kSymbolsPerColumn), static_cast<int>(i / kSymbolsPerColumn));
  }
  auto* holder = new QWidgetAction(symbolMenu_);
  holder->setDefaultWidget(grid);
  symbolMenu_->addAction(holder);
  for (const NotationButton& button : kNotationButtons) {
    if (button.kind == NotationKind::kSeparator) {
      addSeparator();
      continue;
    }
    QAction* action = addAction(QString::fromUtf8(button.label));
    action->setToolTip(button.tip);
    // For an overbar, Refresh compares this value with the caption's current overline.
    action->setData(button.value);
    switch (button.kind) {
      case NotationKind::kKey:
        connect(action, &QAction::triggered, this, [this, key = button.value] { (void)Insert(key); });  // greyed when it cannot insert
        break;
      case NotationKind::kOverbar:
        // A click flips the check mark by itself; the Refresh at the end of ToggleOverbar then
        // sets it to what the caption really has.
        action->setCheckable(true);
        action->setProperty(kOverbarProperty, true);
        connect(action, &QAction::triggered, this, [this, value = button.value] { (void)ToggleOverbar(value); });  // greyed when it cannot
        break;
      case NotationKind::kSymbolMenu:
        symbolAction_ = action;
        connect(action, &QAction::triggered, this, [this] { OpenSymbolMenu(); });
        break;
      case NotationKind::kSeparator:
        break;
    }
  }
  // The toolbar creates its buttons as actions are added, so their focus policy can be set only
  // after the loop above.
  for (QToolButton* button : findChildren<QToolButton*>()) button->setFocusPolicy(Qt::NoFocus);
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMilliseconds);
  connect(refresh_, &QTimer::timeout, this, [this] { Refresh(); });
}

// False only when no caption is being edited; true says the key was passed on, not that it changed
// the text. A held Shift goes along with the key.
bool SymbolPaletteBar::Insert(int editorKey) {
  TextEditorRecord* editor = FrontEditor();
  if (editor == nullptr) return false;
  {
    CurrentSketchScope scope(FrontSketch);
    // The key comes before the scrolling, since it may move the caret, and both come before the
    // redraw.
    EditorKey(editor, editorKey, ShiftHeld());
    (void)ScrollCaretIntoView();  // whether the sketch scrolled is of no use here
  }
  UpdateSketchViews(false);
  ReturnKeyboardToSketch();
  Refresh();
  return true;
}

// Answers what the core's toggle answered, or false without a caption being edited.
bool SymbolPaletteBar::ToggleOverbar(int overline) {
  if (FrontEditor() == nullptr) return false;
  bool toggled = false;
  {
    CurrentSketchScope scope(FrontSketch);
    toggled = ToggleTextStyleField(kStyleOverline, static_cast<std::int16_t>(overline), ShiftHeld());
  }
  UpdateSketchViews(false);
  ReturnKeyboardToSketch();
  Refresh();
  return toggled;
}

void SymbolPaletteBar::OpenSymbolMenu() {
  if (FrontEditor() == nullptr) return;
  QWidget* button = widgetForAction(symbolAction_);
  // Opens just below its own button, or at the mouse when the toolbar has no widget for the
  // action.
  const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  symbolMenu_->exec(at);
  // exec returns only after the popup has closed, so the keyboard also goes back when no symbol
  // was chosen.
  ReturnKeyboardToSketch();
}

void SymbolPaletteBar::Refresh() {
  TextEditorRecord* editor = FrontEditor();
  const bool editing = editor != nullptr;
  // Stays 0 when the core gives no current style.
  std::int16_t overline = 0;
  if (editing) {
    TextStyle style{};
    CurrentSketchScope scope(FrontSketch);
    if (CurrentTextStyle(&style)) overline = style.fields[kStyleOverline];
  }
  for (QAction* action : actions()) {
    action->setEnabled(editing);
    // At most the bar matching the current overline is checked, and none without an editor.
    // setChecked does not emit triggered, so this toggles nothing in the caption.
    if (action->property(kOverbarProperty).toBool()) action->setChecked(editing && action->data().toInt() == overline);
  }
  // The popup's cells are not actions of the toolbar, so the loop above does not reach them.
  for (QToolButton* cell : symbolMenu_->findChildren<QToolButton*>()) cell->setEnabled(editing);
}

// A docked palette has no window of its own to treat. One that floats may have no native window
// yet, in which case the flag is set when showEvent calls this again.
void SymbolPaletteBar::KeepKeyboardAway(bool floating) {
  if (!floating) return;
  setAttribute(Qt::WA_ShowWithoutActivating);
  if (windowHandle() != nullptr) windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void SymbolPaletteBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  // isWindow() is true for the palette when it floats and false when it is docked.
  KeepKeyboardAway(isWindow());
  Refresh();
  refresh_->start();
}

void SymbolPaletteBar::hideEvent(QHideEvent* event) {
  // A hidden palette has nothing to keep up to date; showEvent refreshes before it starts the
  // timer again.
  refresh_->stop();
  QToolBar::hideEvent(event);
}
