// The command rows and the menu bar's items in the running program: every row of the core and of
// the shell that the menus hold has exactly one item, and that item is enabled, checked and named
// as the row's state says, whatever the selection, the Shift variant and the open windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/menus/menu_manager.h"
#include "platform/winapi/qt_text.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/app/splash_window.h"
#include "shell/document/fgt_doc_manager.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

constexpr std::int32_t kMenuTextGroup = 1;
// Item kinds whose text is the row's text as it stands, and the kinds shown checked.
constexpr std::uint16_t kPlainText = 0;
constexpr std::uint16_t kCheckedText = 8;
constexpr std::uint16_t kCheckedCategoryText = 2;
const QString kTextSubmenuTitle = QStringLiteral("Te&xt");

// Every item of the menu bar's menus and of their submenus, at any depth.
std::vector<QAction*> MenuBarItems(QMenuBar* bar) {
  std::vector<QAction*> items;
  std::vector<QMenu*> menus;
  for (QAction* title : bar->actions()) {
    if (title->menu() != nullptr) menus.push_back(title->menu());
  }
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* item : menu->actions()) {
      items.push_back(item);
      if (item->menu() != nullptr) menus.push_back(item->menu());
    }
  }
  return items;
}

// Every item of the menu bar that stands for a binding of the core, by the binding's row.
std::map<int, std::vector<QAction*>> CoreItemsByRow(QMenuBar* bar) {
  std::map<int, std::vector<QAction*>> items;
  for (QAction* item : MenuBarItems(bar)) {
    std::int32_t binding = 0;
    if (item->data().isValid() && MenuIdToBinding(item->data().toInt(), &binding)) {
      items[MenuBindingRow(binding)].push_back(item);
    }
    // The text style row stands in the menus as the Text submenu.
    if (item->menu() != nullptr && item->text() == kTextSubmenuTitle) items[kTextStyleRow].push_back(item);
  }
  return items;
}

std::string RowText(std::uint16_t text) {
  char bytes[256];
  GetIndexedString256(kMenuTextGroup, text, bytes);
  return winapi::QStringFromCp1252(bytes, static_cast<qsizetype>(std::strlen(bytes))).toStdString();
}

// The item's text without its key.
std::string Label(const QAction* item) { return item->text().section(QLatin1Char('\t'), 0, 0).toStdString(); }

// Each row's item by row, as the menus hold it now.
std::map<int, QAction*> ItemOfEachRow(QMenuBar* bar) {
  std::map<int, QAction*> items;
  for (const auto& [row, found] : CoreItemsByRow(bar)) {
    if (found.size() == 1) items[row] = found.front();
  }
  return items;
}

void ExpectItemsAsTheCoreSays(CMainFrame* frame, const char* situation) {
  SCOPED_TRACE(situation);
  PrepareMenusForShowing(GetMenuShiftVariant());
  frame->UpdateCommandStates();
  const std::map<int, std::vector<QAction*>> items = CoreItemsByRow(frame->menuBar());
  int rowsInMenus = 0;
  for (int row = 0; row < kCommandRowCount; ++row) {
    SCOPED_TRACE(row);
    int binding = -1;
    const auto found = items.find(row);
    const std::size_t count = found == items.end() ? 0 : found->second.size();
    if (!FindMenuBindingOfRow(row, &binding)) {
      EXPECT_EQ(count, 0u) << "an item without a row in the menus";
      continue;
    }
    ++rowsInMenus;
    ASSERT_EQ(count, 1u) << "one item per row";
    const QAction* item = found->second.front();
    const MenuBindingState state = GetMenuBindingState(binding);
    EXPECT_EQ(item->isEnabled(), state.enable != 0);
    const bool checked = state.variant == kCheckedText || state.variant == kCheckedCategoryText;
    EXPECT_EQ(item->isChecked(), checked);
    const std::string label = Label(item);
    if (row == kTextStyleRow) {
      EXPECT_EQ(label, kTextSubmenuTitle.toStdString());
    } else if (state.variant == kPlainText || state.variant == kCheckedText) {
      EXPECT_EQ(label, RowText(state.text));
    } else {
      EXPECT_FALSE(label.empty());
      EXPECT_EQ(label.find('^'), std::string::npos) << label << ": the template is filled in";
    }
  }
  EXPECT_GT(rowsInMenus, 90) << "the shipped menus hold nearly every row";
}

TEST(MenuRows, EveryRowInTheMenusHasOneItemThatShowsTheCoresState) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  SketchViewDriver view(program);
  ExpectItemsAsTheCoreSays(frame, "an empty sketch");

  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.Click({300, 120});
  view.ChooseTool(kToolTranslateArrow);
  {
    CurrentSketchScope scope(view.sketch);
    for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
  }
  ExpectItemsAsTheCoreSays(frame, "two points selected");

  SetMenuShiftVariant(true);
  ExpectItemsAsTheCoreSays(frame, "two points selected, Shift held");
  SetMenuShiftVariant(false);

  {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
  }
  ExpectItemsAsTheCoreSays(frame, "nothing selected, two steps to undo");
}

// Building the menus again, as installing a document's menus does, puts the same item of each
// row back, with the state the core gives it now, and the item chosen runs its row.
TEST(MenuRows, EachRowKeepsItsOneItemAcrossMenuBuilds) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  SketchViewDriver view(program);
  const std::map<int, QAction*> first = ItemOfEachRow(frame->menuBar());
  ASSERT_GT(first.size(), 90u);

  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.Click({200, 100});
  for (const char* build : {"the menus built again", "and once more"}) {
    SCOPED_TRACE(build);
    frame->InstallMenus(nullptr, true);
    const std::map<int, QAction*> again = ItemOfEachRow(frame->menuBar());
    ASSERT_EQ(again.size(), first.size());
    for (const auto& [row, item] : first) {
      SCOPED_TRACE(row);
      const auto found = again.find(row);
      ASSERT_NE(found, again.end());
      EXPECT_EQ(found->second, item) << "the row's item is the one the first build made";
    }
    ExpectItemsAsTheCoreSays(frame, build);
    // Undo, chosen from the menu bar, takes the newest point back.
    const std::size_t before = view.PageObjects().size();
    QAction* undo = first.at(kUndoRow);
    QMenu* menu = OpenFromMenuBar(frame, undo);
    ASSERT_NE(menu, nullptr);
    ClickItem(menu, undo);
    CloseMenus();
    EXPECT_EQ(view.PageObjects().size(), before - 1);
  }
}

// Every item of the menu bar that the shell built from one of its rows, by the row's id.
std::map<std::int32_t, std::vector<QAction*>> ShellItemsById(QMenuBar* bar) {
  std::map<std::int32_t, std::vector<QAction*>> items;
  for (QAction* item : MenuBarItems(bar)) {
    ShellRowName row = kShellNewRow;
    int index = 0;
    const std::int32_t id = item->data().isValid() ? item->data().toInt() : 0;
    if (id >= kShellRowIdFirst && ShellRowOfId(id, &row, &index)) items[id].push_back(item);
  }
  return items;
}

// The number of items of each shell row that the menus should hold now.
struct ShellRowsShown {
  int windows;
  int recentFiles;
};

void ExpectShellItemsAsTheirRowsSay(CMainFrame* frame, const ShellRowsShown& shown, const char* situation) {
  SCOPED_TRACE(situation);
  frame->UpdateCommandStates();
  std::map<int, int> itemsOfRow;
  for (const auto& [id, found] : ShellItemsById(frame->menuBar())) {
    ShellRowName row = kShellNewRow;
    int index = 0;
    ASSERT_TRUE(ShellRowOfId(id, &row, &index));
    SCOPED_TRACE(testing::Message() << "row " << row << " index " << index);
    ASSERT_EQ(found.size(), 1u) << "one item per row and index";
    const QAction* item = found.front();
    EXPECT_EQ(item, frame->ShellItemOfRow(row, index)) << "the item the frame keeps for it";
    const ShellRowState state = StateOfShellRow(row, index);
    EXPECT_TRUE(state.bound) << "the menus hold items only of rows with something to act on";
    EXPECT_EQ(item->isEnabled(), state.enabled);
    EXPECT_EQ(item->isCheckable(), ShellRowCheckable(row));
    EXPECT_EQ(item->isChecked(), state.checked);
    EXPECT_FALSE(state.text.isEmpty());
    EXPECT_EQ(item->text().toStdString(), state.text.toStdString());
    ++itemsOfRow[row];
  }
  EXPECT_EQ(itemsOfRow[kShellCascadeRow], 1);
  EXPECT_EQ(itemsOfRow[kShellTileRow], 1);
  EXPECT_EQ(itemsOfRow[kShellAboutRow], 1);
  EXPECT_GT(itemsOfRow[kShellHelpPageRow], 0);
  EXPECT_EQ(itemsOfRow[kShellWindowRow], shown.windows);
  EXPECT_EQ(itemsOfRow[kShellRecentFileRow], shown.recentFiles);
}

// The list of windows as the Window menu shows it, opened from the menu bar (left open).
std::vector<QAction*> OpenWindowMenu(CMainFrame* frame) {
  std::vector<QAction*> listed;
  QMenu* window = OpenFromMenuBar(frame, frame->ShellItemOfRow(kShellCascadeRow));
  if (window == nullptr) return listed;
  for (int i = 0; i < ShellRowIndexCount(kShellWindowRow); ++i) {
    QAction* item = frame->ShellItemOfRow(kShellWindowRow, i);
    if (item != nullptr && window->actions().contains(item)) listed.push_back(item);
  }
  return listed;
}

// The shell's rows in the menus: Window's and Help's items, the recent files and the list of
// windows each have one item, shown as the row says, and kept while the windows come and go;
// Window > a document and Help > About, chosen from the menu bar, do what their rows do.
TEST(MenuRows, EveryShellRowInTheMenusHasOneItemThatShowsItsRowsState) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  if (SplashWnd* splash = SplashWnd::Current()) splash->CloseSplash();
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  PumpEvents(10);
  ExpectShellItemsAsTheirRowsSay(frame, {0, 0}, "one untitled document, the Window menu not yet shown");

  // File > New Sketch, from the menu bar: the core's row runs the shell's.
  QAction* newSketch = frame->CoreItemOfRow(kNewSketchRow);
  ASSERT_NE(newSketch, nullptr);
  ASSERT_TRUE(ChooseFromMenuBar(frame, newSketch));
  ASSERT_TRUE(PumpUntil([&] { return frame->MdiArea()->subWindowList().size() == 2; }));
  program.app.DocManager()->AddToRecentFileList(QString::fromStdString(program.folder.PathOf("first.fgt")));
  program.app.DocManager()->AddToRecentFileList(QString::fromStdString(program.folder.PathOf("second.fgt")));
  ASSERT_NE(OpenFromMenuBar(frame, newSketch), nullptr);  // the File menu shows the recent files
  CloseMenus();

  const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList(QMdiArea::CreationOrder);
  std::vector<QAction*> listed = OpenWindowMenu(frame);
  ASSERT_EQ(listed.size(), 2u);
  ExpectShellItemsAsTheirRowsSay(frame, {2, 2}, "two documents, the Window menu open");
  EXPECT_FALSE(listed[0]->isChecked());
  EXPECT_TRUE(listed[1]->isChecked()) << "the newest window is the active one";
  ClickItem(MenuHolding(listed[0]), listed[0]);
  CloseMenus();
  EXPECT_EQ(frame->MdiArea()->activeSubWindow(), windows[0]) << "Window > the first document";

  const std::vector<QAction*> again = OpenWindowMenu(frame);
  EXPECT_EQ(again, listed) << "the same items, shown again";
  ExpectShellItemsAsTheirRowsSay(frame, {2, 2}, "the first document chosen");
  EXPECT_TRUE(again[0]->isChecked());
  EXPECT_FALSE(again[1]->isChecked());
  CloseMenus();

  // Help > About, from the menu bar.
  QAction* about = frame->ShellItemOfRow(kShellAboutRow);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text().toStdString(), "&About Figurette...");
  ASSERT_TRUE(ChooseFromMenuBar(frame, about));
  SplashWnd* shown = SplashWnd::Current();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->WindowMode(), SplashWnd::kAbout);
  shown->CloseSplash();
  PumpEvents(10);

  // One window closed: the list shrinks to it, with the item the first showing made.
  windows[1]->close();
  ASSERT_TRUE(PumpUntil([&] { return frame->MdiArea()->subWindowList().size() == 1; }));
  listed = OpenWindowMenu(frame);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], again[0]);
  ExpectShellItemsAsTheirRowsSay(frame, {1, 2}, "one document left");
  CloseMenus();
}

}  // namespace
