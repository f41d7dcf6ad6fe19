// The Symbolic Notation and Text palettes while a caption is typed in the running program: each
// of the notation palette's buttons puts its notation into the caption (or switches its overbar),
// and the keys typed after the click land in the caption, as they do after a glyph of the Symbol
// popup; the Text palette comes up by itself when the preference asks for it, and shows the
// caption's font.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <cstdio>
#include <string>

#include "core/foundation/text_style.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/shell_command_hooks.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "shell/app/main_frame.h"
#include "shell/palettes/floating_palettes.h"
#include "shell/palettes/symbol_palette_bar.h"
#include "shell/palettes/text_palette_bar.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// The palette lies inside the main window in its bottom dock, whole, above the status line.
void ExpectDockedAtTheBottom(QMainWindow* main, QToolBar* palette) {
  EXPECT_FALSE(palette->isWindow()) << "docked, not a window of its own";
  EXPECT_EQ(main->toolBarArea(palette), Qt::BottomToolBarArea);
  const QRect inMain(palette->mapTo(main, QPoint(0, 0)), palette->size());
  EXPECT_TRUE(main->rect().contains(inMain)) << "whole inside the main window";
  EXPECT_LE(inMain.bottom(), main->statusBar()->geometry().top()) << "above the status line";
  EXPECT_GE(inMain.top(), main->centralWidget()->geometry().bottom()) << "below the documents";
}

struct PaletteProgram : ViewUnderTest {
  // Keys go where the keyboard is, as a person's typing does.
  void Type(const std::string& text) {
    for (const char c : text) {
      QWidget* focus = QApplication::focusWidget();
      if (focus == nullptr) continue;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(focus, &press);
    }
    PumpEvents(5);
  }
  // A new caption at the point, being edited, with the keyboard in the sketch.
  void StartCaption(QPoint at) {
    view->activateWindow();
    view->setFocus();
    ChooseTool(kToolText);
    Click(at);
    // A palette coming up with the caption may be activated by the window system first.
    PumpUntil([this] { return QApplication::focusWidget() == static_cast<QWidget*>(view); }, 1000);
  }
  std::string FinishedCaptionMarkup() {
    Click(QPoint(500, 400));
    PumpEvents(5);
    const Objects objects = PageObjects();
    if (objects.size() != 1) return "(" + std::to_string(objects.size()) + " objects)";
    const MarkupNode* markup = TextData(objects[0])->markup;
    std::string text(static_cast<std::size_t>(MarkupSerialize(markup, nullptr, nullptr)), '\0');
    MarkupSerialize(markup, text.data(), nullptr);
    return text;
  }
  SymbolPaletteBar* ShowSymbols() {
    (void)ShowFloatingPalette(kPaletteSymbolicNotation, true);  // it was hidden
    auto* palette = dynamic_cast<SymbolPaletteBar*>(FloatingPalette(kPaletteSymbolicNotation, false));
    if (palette != nullptr) palette->Refresh();
    return palette;
  }
};

std::string SerializedMarkup(const MarkupNode* markup) {
  std::string text(static_cast<std::size_t>(MarkupSerialize(markup, nullptr, nullptr)), '\0');
  MarkupSerialize(markup, text.data(), nullptr);
  return text;
}

// A click on a palette button as a window manager delivers it: the palette's window is made
// active first, then the button is pressed and released.
void ClickButton(QWidget* palette, QWidget* button) {
  palette->activateWindow();
  PumpEvents(5);
  ClickWithMouse(button);
  PumpEvents(5);
}

// The palette's buttons by their tips, and what the caption's markup holds after "x", the
// button and "7" were typed: the notation with the 7 in its first part, or the overbar's style
// over the 7, or the symbol (its code in hexadecimal) and then the 7.
struct ButtonCase {
  const char* tip;
  const char* expected;
};
constexpr ButtonCase kButtons[] = {
    {"Segment", "<SO2<T1x7>>"},       {"Ray", "<SO3<T1x7>>"},
    {"Line", "<SO4<T1x7>>"},          {"Arc", "<SO5<T1x7>>"},
    {"Fraction", "</<T1x7><T1x?>>"},  {"Square Root", "<R<T1x7>>"},
    {"Exponent", "<+<T1x7><T1x?>>"},  {"Subscript", "<-<T1x7><T1x?>>"},
    {"Parentheses", "<(<T1x7>>"},     {"Brackets", "<[<T1x7>>"},
    {"Braces", "<{<T1x7>>"},          {"Absolute Value", "<|<T1x7>>"},
    {"Angle", "<!D0><T1x7>"},         {"Pi", "<!70><T1x7>"},
    {"Degrees", "<!B0><T1x7>"},
};

QAction* ActionWithTip(QWidget* palette, const char* tip) {
  for (QAction* action : palette->actions()) {
    if (action->toolTip() == QLatin1String(tip)) return action;
  }
  return nullptr;
}

// A new caption with an x typed, then the palette's button with the tip clicked.
void TypeXThenClickButton(PaletteProgram& t, const char* tip) {
  SymbolPaletteBar* palette = t.ShowSymbols();
  ASSERT_NE(palette, nullptr);
  t.StartCaption(QPoint(100, 100));
  t.Type("x");
  palette->Refresh();
  QAction* action = ActionWithTip(palette, tip);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  ClickButton(palette, palette->widgetForAction(action));
}

TEST(SymbolicNotationPalette, EachButtonPutsItsNotationIntoTheCaptionAndTypingGoesOnThere) {
  for (const ButtonCase& test : kButtons) {
    SCOPED_TRACE(test.tip);
    PaletteProgram t;
    ASSERT_NO_FATAL_FAILURE(TypeXThenClickButton(t, test.tip));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(t.view)) << "the keyboard is back in the sketch";
    t.Type("7");
    const std::string markup = t.FinishedCaptionMarkup();
    EXPECT_NE(markup.find(test.expected), std::string::npos) << markup;
    EXPECT_NE(markup.find("<T1xx>"), std::string::npos) << "the x typed before stays: " << markup;
  }
}

// An overbar switched on and off again: the second click takes it away from what is typed next.
TEST(SymbolicNotationPalette, AnOverbarButtonSwitchesOffAgain) {
  PaletteProgram t;
  SymbolPaletteBar* palette = t.ShowSymbols();
  ASSERT_NE(palette, nullptr);
  t.StartCaption(QPoint(100, 100));
  palette->Refresh();
  QAction* segment = ActionWithTip(palette, "Segment");
  ASSERT_NE(segment, nullptr);
  ClickButton(palette, palette->widgetForAction(segment));
  t.Type("a");
  palette->Refresh();
  EXPECT_TRUE(segment->isChecked()) << "the button shows the overbar of the text at the caret";
  ClickButton(palette, palette->widgetForAction(segment));
  t.Type("b");
  const std::string markup = t.FinishedCaptionMarkup();
  // The caption's own style carries the bar of the a; the b has it switched off.
  EXPECT_NE(markup.find("O2<"), std::string::npos) << markup;
  EXPECT_NE(markup.find("<T1xa><SO1<T1xb>>"), std::string::npos) << markup;
}

// The first "?" a structure shows in an empty slot of the caption being typed, and where it
// stands in the view.
MarkupNode* FirstPlaceholder(MarkupNode* node) {
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (IsRunPlaceholder(child)) return child;
    if (MarkupNode* below = FirstPlaceholder(child)) return below;
  }
  return nullptr;
}
bool PlaceholderPoint(QPoint* at) {
  TextEditorRecord* editor = OpenCaptionEditor();
  if (editor == nullptr || editor->tree == nullptr) return false;
  MarkupNode* placeholder = FirstPlaceholder(editor->tree);
  if (placeholder == nullptr) return false;
  ShortPoint top{};
  ShortPoint bottom{};
  CaretPointsAt(editor->tree, &editor->context, MarkupNodePosition(placeholder), &top, &bottom);
  *at = QPoint(top.h + placeholder->metrics.width / 2, (top.v + bottom.v) / 2);
  return true;
}

// A click on the "?" left in a fraction's empty denominator, then typing: the digit takes the
// place of the "?".
TEST(SymbolicNotationPalette, TypingAfterAClickOnAPlaceholderReplacesIt) {
  PaletteProgram t;
  ASSERT_NO_FATAL_FAILURE(TypeXThenClickButton(t, "Fraction"));
  t.Type("7");
  QPoint denominator;
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_TRUE(PlaceholderPoint(&denominator));
  }
  t.Click(denominator);
  PumpEvents(5);
  t.Type("5");
  const std::string markup = t.FinishedCaptionMarkup();
  EXPECT_NE(markup.find("</<T1x7><T1x5>>"), std::string::npos) << markup;
  EXPECT_EQ(markup.find('?'), std::string::npos) << markup;
}

// The Symbol popup: 31 glyphs, eight to a column; the triangle chosen goes in, then the typing.
// Exponents put into a caption being typed, each into the last one's selected script, nest down
// to the deepest level a text may have; a click on the Exponent button past it leaves the caption
// as it was, typing goes on, and the caption is kept with a stored form that reads back.
TEST(SymbolicNotationPalette, AnExponentPastTheDeepestNestingLeavesTheCaptionAsItWas) {
  PaletteProgram t;
  ASSERT_NO_FATAL_FAILURE(TypeXThenClickButton(t, "Exponent"));
  SymbolPaletteBar* palette = t.ShowSymbols();
  ASSERT_NE(palette, nullptr);
  QAction* exponent = ActionWithTip(palette, "Exponent");
  ASSERT_NE(exponent, nullptr);
  const auto editedText = [&t]() {
    CurrentSketchScope scope(t.sketch);
    TextEditorRecord* editor = OpenCaptionEditor();
    return editor != nullptr ? SerializedMarkup(editor->tree) : std::string("(no editor)");
  };
  const auto editedHeight = [&t]() {
    CurrentSketchScope scope(t.sketch);
    TextEditorRecord* editor = OpenCaptionEditor();
    return editor != nullptr ? MarkupTreeHeight(editor->tree) : -1;
  };
  {
    // Down to the limit by the editor's key, as the button gives it: the press that changes
    // nothing is the one past it.
    CurrentSketchScope scope(t.sketch);
    TextEditorRecord* editor = OpenCaptionEditor();
    ASSERT_NE(editor, nullptr);
    bool changed = true;
    for (int press = 0; press < 4 * kMarkupMaxDepth && changed; ++press) {
      const std::string before = SerializedMarkup(editor->tree);
      EditorKey(editor, kEditorKeySuperscript, false);
      changed = SerializedMarkup(editor->tree) != before;
      ASSERT_LE(MarkupTreeHeight(editor->tree), kMarkupMaxDepth);
    }
    ASSERT_FALSE(changed) << "the exponents reach the limit";
  }
  EXPECT_GE(editedHeight(), kMarkupMaxDepth - 2);
  const std::string before = editedText();
  ASSERT_TRUE(exponent->isEnabled());
  ClickButton(palette, palette->widgetForAction(exponent));
  EXPECT_EQ(editedText(), before) << "the click past the limit changed the caption";
  EXPECT_LE(editedHeight(), kMarkupMaxDepth);
  t.Type("7");
  const std::string markup = t.FinishedCaptionMarkup();
  EXPECT_NE(markup.find("<T1x7>"), std::string::npos) << "typing goes on after the refused click: " << markup;
  EXPECT_NE(markup.find("<T1xx>"), std::string::npos);
  MarkupNode* reread = nullptr;
  EXPECT_LE(MarkupParse(&reread, markup.c_str(), nullptr), kMarkupParseWarning);
  EXPECT_LE(MarkupTreeHeight(reread), kMarkupMaxDepth);
  MarkupNodeFree(reread);
}

TEST(SymbolicNotationPalette, TheSymbolPopupPutsTheGlyphChosenIntoTheCaption) {
  PaletteProgram t;
  SymbolPaletteBar* palette = t.ShowSymbols();
  ASSERT_NE(palette, nullptr);
  t.StartCaption(QPoint(100, 100));
  palette->Refresh();
  int glyphs = 0;
  int columns = 0;
  bool chosen = false;
  ShownWindowWork choose("the symbol popup", OnceVisible(palette->SymbolMenu()), [&](QMenu* menu) {
    QToolButton* triangle = nullptr;
    QList<int> lefts;
    for (QToolButton* cell : menu->findChildren<QToolButton*>()) {
      ++glyphs;
      if (!lefts.contains(cell->x())) lefts.append(cell->x());
      if (cell->text() == QString(QChar(0x25B3))) triangle = cell;
    }
    columns = static_cast<int>(lefts.size());
    if (triangle == nullptr) {
      menu->close();
      return;
    }
    chosen = true;
    triangle->click();
  });
  ClickButton(palette, palette->widgetForAction(palette->SymbolAction()));
  EXPECT_TRUE(chosen);
  EXPECT_EQ(glyphs, 31);
  EXPECT_EQ(columns, 4);
  t.Type("7");
  const std::string markup = t.FinishedCaptionMarkup();
  EXPECT_NE(markup.find("<!102><T1x7>"), std::string::npos) << markup;  // 258 in hexadecimal
}

// The preference "Show Text Palette When Editing Captions" brings the Text palette up as a caption
// opens for typing, on the screen inside the main window's bottom edge; its font box shows the
// caption's font.
TEST(TextPalette, ItComesUpForACaptionWhenThePreferenceSaysSoAndShowsItsFont) {
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    PaletteProgram t;
    t.sketch->preferences.showTextPalette = wanted ? 1 : 0;
    ASSERT_FALSE(FloatingPaletteVisible(kPaletteText));
    t.StartCaption(QPoint(100, 100));
    t.Type("abc");
    EXPECT_EQ(FloatingPaletteVisible(kPaletteText), wanted);
    if (!wanted) {
      EXPECT_NE(t.FinishedCaptionMarkup().find("abc"), std::string::npos);
      continue;
    }
    auto* palette = dynamic_cast<TextPaletteBar*>(FloatingPalette(kPaletteText, false));
    ASSERT_NE(palette, nullptr);
    palette->SyncWithTextStyle();
    TextStyle style{};
    {
      CurrentSketchScope scope(t.sketch);
      ASSERT_TRUE(CurrentTextStyle(&style));
    }
    const FontEntry* font = FontEntryForNumber(style.fields[kStyleFont]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(palette->FontCombo()->currentText().toStdString(), std::string(font->faceName));
    ExpectDockedAtTheBottom(t.program.app.MainFrame(), palette);
    EXPECT_NE(t.FinishedCaptionMarkup().find("abc"), std::string::npos) << "the typing went into the caption";
  }
}

// The Text palette's colour drop-down is the popup of the colour buttons: the 16 swatches, the
// colour of the text at the caret checked; a swatch chosen colours what is typed next.
TEST(TextPalette, ItsColourDropDownIsTheColourButtonsPopupMarkingTheTextsColour) {
  PaletteProgram t;
  t.sketch->preferences.showTextPalette = 1;
  t.StartCaption(QPoint(100, 100));
  t.Type("a");
  auto* palette = dynamic_cast<TextPaletteBar*>(FloatingPalette(kPaletteText, false));
  ASSERT_NE(palette, nullptr);
  palette->SyncWithTextStyle();
  ASSERT_TRUE(palette->ColourMenuButton()->isEnabled());
  struct Seen {
    QMenu* menu = nullptr;
    int swatches = 0;
    int others = 0;
    int checked = -1;
  };
  // Drops the menu, notes what it holds and chooses the swatch of the index.
  auto drop = [&](int choose) {
    Seen seen;
    ShownWindowWork choosing("the colour menu", ActivePopupMenu, [&](QMenu* menu) {
      seen.menu = menu;
      QAction* chosen = nullptr;
      for (QAction* item : menu->actions()) {
        const int index = item->data().toInt() - kIdFirstColorSwatch;
        if (item->isSeparator() || index < 0 || index >= kColorMenuColorCount) {
          ++seen.others;
          continue;
        }
        ++seen.swatches;
        if (item->isChecked()) seen.checked = index;
        if (index == choose) chosen = item;
      }
      if (chosen == nullptr) {
        menu->close();
        return;
      }
      menu->setActiveAction(chosen);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    ClickButton(palette, palette->ColourMenuButton());
    return seen;
  };
  // The caption's own colour, as the menu lists it (-1: none of the list's).
  int before = -1;
  {
    CurrentSketchScope scope(t.sketch);
    TextStyle style{};
    ASSERT_TRUE(CurrentTextStyle(&style));
    PackedColor colour = kNoColor;
    if (style.fields[kStyleRed] > 0) RgbTripletToColor(&style, &colour);
    for (int i = 0; i < kColorMenuColorCount && colour != kNoColor; ++i) {
      if (before < 0 && SameRgb(colour, ActiveMenuColors()[i])) before = i;
    }
  }
  ASSERT_NE(before, 5);
  const Seen first = drop(5);
  EXPECT_EQ(first.menu, GetColorPopupMenu());
  EXPECT_EQ(first.swatches, kColorMenuColorCount);
  EXPECT_EQ(first.others, 0);
  EXPECT_EQ(first.checked, before) << "the colour of the text at the caret";
  t.view->activateWindow();
  t.view->setFocus();
  t.Type("b");
  const Seen second = drop(-1);
  EXPECT_EQ(second.checked, 5) << "the colour chosen";
  t.view->activateWindow();
  t.view->setFocus();
  PackedColor colour = ActiveMenuColors()[5];
  TextStyle expected{};
  TextStyleInit(&expected, 0);
  ColorToRgbTriplet(colour, &expected);
  const std::string markup = t.FinishedCaptionMarkup();
  char fields[64];
  std::snprintf(fields, sizeof fields, "R%XG%XL%X", expected.fields[kStyleRed], expected.fields[kStyleGreen],
                expected.fields[kStyleBlue]);
  EXPECT_NE(markup.find(fields), std::string::npos) << fields << " in " << markup;
  EXPECT_NE(markup.find("<T1xb>"), std::string::npos) << markup;
}

// The Symbolic Notation palette docks at the bottom just right of the Text palette when the row
// has room for both, and at the start of a row of its own below it in a narrow main window.
TEST(SymbolicNotationPalette, DocksBesideTheTextPaletteOrInARowBelowIt) {
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow);
    PaletteProgram t;
    QMainWindow* main = t.program.app.MainFrame();
    main->showNormal();
    main->resize(narrow ? 420 : 1260, 640);
    PumpEvents(5);
    t.sketch->preferences.showTextPalette = 1;
    t.StartCaption(QPoint(100, 100));
    auto* text = dynamic_cast<QToolBar*>(FloatingPalette(kPaletteText, false));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isVisible());
    ExpectDockedAtTheBottom(main, text);
    ASSERT_FALSE(FloatingPaletteVisible(kPaletteSymbolicNotation));
    SymbolPaletteBar* symbols = t.ShowSymbols();
    ASSERT_NE(symbols, nullptr);
    PumpEvents(5);
    EXPECT_TRUE(symbols->Placed());
    ExpectDockedAtTheBottom(main, symbols);
    EXPECT_EQ(symbols->allowedAreas(), Qt::AllToolBarAreas) << "it may dock at any edge";
    EXPECT_EQ(text->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    const QRect under(text->mapTo(main, QPoint(0, 0)), text->size());
    const QRect placed(symbols->mapTo(main, QPoint(0, 0)), symbols->size());
    if (narrow) {
      EXPECT_GT(placed.top(), under.bottom()) << "a row of its own below";
    } else {
      EXPECT_EQ(placed.top(), under.top()) << "in the Text palette's row";
      EXPECT_GE(placed.left(), under.left() + text->sizeHint().width()) << "just right of it";
      EXPECT_LE(placed.left(), under.left() + text->sizeHint().width() + 12);
    }
    EXPECT_FALSE(placed.intersects(under));
    // Hidden and shown again, it keeps its place.
    (void)ShowFloatingPalette(kPaletteSymbolicNotation, false);
    (void)ShowFloatingPalette(kPaletteSymbolicNotation, true);
    PumpEvents(5);
    EXPECT_EQ(QRect(symbols->mapTo(main, QPoint(0, 0)), symbols->size()), placed);
  }
}

}  // namespace
