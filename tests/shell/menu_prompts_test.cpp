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
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/menus/menu_manager.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/framework/command_ids.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

std::string StatusLine(CMainFrame* frame) { return frame->statusBar()->currentMessage().toStdString(); }

struct ItemPrompt {
  const char* what;
  int row;  // of the core's commands; -1: the shell's own item of the id
  int id;
  const char* prompt;
};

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
      {"Window > Cascade", -1, kIdWindowCascade, "Arranges the document windows so that they overlap"},
      {"Window > Tile", -1, kIdWindowTileHorizontal, "Arranges the document windows side by side"},
      {"Help's first page", -1, 0xB000, "Opens this page of Figurette Help"},
      {"Help > About", -1, kIdAboutItem, "Shows the program's version and credits"},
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
  QMenu* window = OpenFromMenuBar(frame, frame->ActionOf(kIdWindowCascade));
  ASSERT_NE(window, nullptr);
  QAction* document = window->actions().back();
  ASSERT_TRUE(document->text().startsWith(QStringLiteral("&1 "))) << document->text().toStdString();
  ASSERT_TRUE(HoverItem(window, document));
  (void)PumpUntil([&] { return !StatusLine(frame).empty(); }, 300);
  EXPECT_EQ(StatusLine(frame), "Brings this document's window to the front");
  CloseMenus();
}

// The custom tools menu opens at once from a click on the Custom Tool button while no custom tool
// is in use; each of its items says what it does while the mouse is over it.
TEST(MenuPrompts, TheCustomToolsMenuSaysWhatEachOfItsItemsDoes) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  SketchViewDriver view(program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.ChooseTool(kToolTranslateArrow);
  {
    CurrentSketchScope scope(view.sketch);
    for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
  }
  ToolboxBar* toolbox = frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  QToolButton* custom = nullptr;
  for (int entry = 1; toolbox->ButtonOf(entry) != nullptr; ++entry) custom = toolbox->ButtonOf(entry);
  ASSERT_NE(custom, nullptr) << "the Custom Tool button is the last";

  std::vector<std::string> shown;
  std::vector<std::string> texts;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    poll.stop();
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || item->menu() != nullptr || !item->isEnabled()) continue;
      HoverItem(menu, item);
      (void)PumpUntil([&] { return !StatusLine(frame).empty(); }, 200);
      texts.push_back(item->text().toStdString());
      shown.push_back(StatusLine(frame));
    }
    menu->close();
  });
  poll.start(10);
  SystemClick(custom, QPoint(custom->width() / 2, custom->height() / 2));
  ASSERT_TRUE(PumpUntil([&] { return !poll.isActive(); }, 2000)) << "the menu opened";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(texts.front(), "Create New Tool...");
  EXPECT_EQ(shown.front(), "Create a new custom tool from the selected objects");
  EXPECT_EQ(StatusLine(frame), "") << "the prompt goes with the menu";
}

}  // namespace
