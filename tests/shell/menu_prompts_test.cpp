// Prompts of menu items in the running program, with the menus opened as a person opens them: a
// click on a title of the menu bar, then the mouse over an item shows that item's prompt in the
// main window's status line; the custom tools menu beside the Custom Tool button does the same for
// its own items.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/menus/menu_manager.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/app/shell_rows.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

std::string StatusLine(CMainFrame* frame) { return frame->statusBar()->currentMessage().toStdString(); }

struct ItemPrompt {
  const char* what;
  int row;  // of the core's commands; -1: the shell's own item of the id
  int id;
  const char* prompt;
};

// Points placed with the Point tool at each place, then all of them selected with the arrow.
void PlaceSelectedPoints(SketchViewDriver& view, std::initializer_list<ShortPoint> places) {
  view.ChooseTool(kToolPoint);
  for (ShortPoint at : places) view.Click(at);
  view.ChooseTool(kToolTranslateArrow);
  CurrentSketchScope scope(view.sketch);
  for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
}

TEST(MenuPrompts, AnItemHoveredInAMenuOpenedFromTheMenuBarShowsItsPrompt) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  const ItemPrompt items[] = {
      {"File > Open...", 16, 0, "Opens an existing document"},
      {"File > New Sketch", 22, 0, "Creates a new document"},
      {"Edit > Preferences...", 74, 0, "Changes the units, precision, colors and other preferences"},
      {"Display > Show Toolbox", 76, 0, "Shows or hides the toolbox"},
      {"Window > Cascade", -1, ShellRowId(kShellCascadeRow), "Arranges the document windows so that they overlap"},
      {"Window > Tile", -1, ShellRowId(kShellTileRow), "Arranges the document windows side by side"},
      {"Help's first page", -1, ShellRowId(kShellHelpPageRow), "Opens this page of Figurette Help"},
      {"Help > About", -1, ShellRowId(kShellAboutRow), "Shows the program's version and credits"},
  };
  for (const ItemPrompt& c : items) {
    SCOPED_TRACE(c.what);
    QAction* item = c.row >= 0 ? frame->CoreItemOfRow(c.row) : frame->ActionOf(c.id);
    ASSERT_NE(item, nullptr);
    QMenu* menu = OpenFromMenuBar(frame, item);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(HoverItem(menu, item)) << "the mouse is over the item";
    (void)PumpUntil([&] { return StatusLine(frame) == c.prompt; }, 300);
    EXPECT_EQ(StatusLine(frame), c.prompt);
    CloseMenus();
    EXPECT_EQ(StatusLine(frame), "") << "the prompt goes with the menu";
  }
  // The Window menu's item of the open document, added as the menu opens.
  QMenu* window = OpenFromMenuBar(frame, frame->ActionOf(ShellRowId(kShellCascadeRow)));
  ASSERT_NE(window, nullptr);
  QAction* document = window->actions().back();
  ASSERT_TRUE(document->text().startsWith(QStringLiteral("&1 "))) << document->text().toStdString();
  ASSERT_TRUE(HoverItem(window, document));
  (void)PumpUntil([&] { return !StatusLine(frame).empty(); }, 300);
  EXPECT_EQ(StatusLine(frame), "Brings this document's window to the front");
  CloseMenus();
}

// The items the menus build beside the core's rows: the Text submenu's sizes and fonts, the
// colour swatches and, while the selection is an arc, the arc interior's two forms, each reached
// through its submenus from the menu bar.
TEST(MenuPrompts, TheTextSizesFontsColorsAndArcInteriorsSayWhatTheyDo) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  SketchViewDriver view(program);
  PlaceSelectedPoints(view, {{100, 200}, {200, 100}, {300, 200}});
  constexpr int kArcThroughThreePointsRow = 102;
  QAction* arc = frame->CoreItemOfRow(kArcThroughThreePointsRow);
  ASSERT_NE(arc, nullptr);
  QMenu* construct = OpenFromMenuBar(frame, arc);
  ASSERT_NE(construct, nullptr);
  ClickItem(construct, arc);
  CloseMenus();
  ASSERT_EQ(view.PageObjects().size(), 4u) << "the arc was constructed";
  {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
    (void)SelectObject(view.PageObjects().back());
  }
  frame->UpdateCommandStates();

  auto expectPrompts = [&](const std::vector<ItemPrompt>& items) {
    for (const ItemPrompt& c : items) {
      SCOPED_TRACE(c.what);
      // Opening the menus shows the arc interior's forms; look for the item once they have been open.
      ASSERT_NE(OpenFromMenuBar(frame, arc), nullptr);
      CloseMenus();
      QAction* item = frame->ActionOf(c.id);
      ASSERT_NE(item, nullptr) << "the menus hold the item";
      QMenu* menu = OpenMenusDownTo(frame, item);
      ASSERT_NE(menu, nullptr) << "its submenus open";
      ASSERT_TRUE(HoverItem(menu, item)) << "the mouse is over the item";
      (void)PumpUntil([&] { return StatusLine(frame) == c.prompt; }, 300);
      EXPECT_EQ(StatusLine(frame), c.prompt);
      CloseMenus();
      EXPECT_EQ(StatusLine(frame), "") << "the prompt goes with the menu";
    }
  };
  expectPrompts({
      {"Arc Interior > Arc Sector", -1, kIdArcSector,
       "Constructs the sector of the selected arc: the region between the arc and its two radii"},
      {"Arc Interior > Arc Segment", -1, kIdArcSegment,
       "Constructs the segment of the selected arc: the region between the arc and its chord"},
  });

  // The arc's angle measured from the menu bar: a text to style and colour, selected.
  constexpr int kArcAngleRow = 38;
  QAction* measure = frame->CoreItemOfRow(kArcAngleRow);
  ASSERT_NE(measure, nullptr);
  QMenu* measureMenu = OpenFromMenuBar(frame, measure);
  ASSERT_NE(measureMenu, nullptr);
  ClickItem(measureMenu, measure);
  CloseMenus();
  ASSERT_EQ(view.PageObjects().size(), 5u) << "the arc's angle was measured";
  expectPrompts({
      {"Text > Increase Size", -1, kIdLargerText, "Makes the selected texts one size larger"},
      {"Text > Decrease Size", -1, kIdSmallerText, "Makes the selected texts one size smaller"},
      {"Text > the first font", -1, kIdFirstFontItem, "Shows the selected texts in this font"},
      {"Color > the first swatch", -1, kIdFirstColorSwatch, "Gives the selected objects this color"},
      {"Color > the last swatch", -1, kIdFirstColorSwatch + 15, "Gives the selected objects this color"},
  });
}

// The custom tools menu opens at once from a click on the Custom Tool button while no custom tool
// is in use; each of its items says what it does while the mouse is over it.
TEST(MenuPrompts, TheCustomToolsMenuSaysWhatEachOfItsItemsDoes) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  SketchViewDriver view(program);
  PlaceSelectedPoints(view, {{100, 100}});
  ToolboxBar* toolbox = frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  QToolButton* custom = nullptr;
  for (int entry = 1; toolbox->ButtonOf(entry) != nullptr; ++entry) custom = toolbox->ButtonOf(entry);
  ASSERT_NE(custom, nullptr) << "the Custom Tool button is the last";

  std::vector<std::string> shown;
  std::vector<std::string> texts;
  ShownWindowWork hovering("the custom tools menu", ShownPopupMenu, [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || item->menu() != nullptr || !item->isEnabled()) continue;
      HoverItem(menu, item);
      (void)PumpUntil([&] { return !StatusLine(frame).empty(); }, 200);
      texts.push_back(item->text().toStdString());
      shown.push_back(StatusLine(frame));
    }
    menu->close();
  });
  SystemClick(custom, QPoint(custom->width() / 2, custom->height() / 2));
  ASSERT_TRUE(PumpUntil([&] { return hovering.done; }, kShownWindowWait)) << "the menu opened";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(texts.front(), "Create New Tool...");
  EXPECT_EQ(shown.front(), "Create a new custom tool from the selected objects");
  EXPECT_EQ(StatusLine(frame), "") << "the prompt goes with the menu";
}

}  // namespace
