// The core's command rows and the menu bar's items in the running program: every row the menus
// hold has exactly one item, and that item is enabled, checked and named as the core's state of
// the row says, whatever the selection and the Shift variant.
#include <gtest/gtest.h>

#include <QAction>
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
#include "shell/app/main_frame.h"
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

// Every item of the menu bar that stands for a binding of the core, by the binding's row.
std::map<int, std::vector<QAction*>> CoreItemsByRow(QMenuBar* bar) {
  std::map<int, std::vector<QAction*>> items;
  std::vector<QMenu*> menus;
  for (QAction* title : bar->actions()) {
    if (title->menu() != nullptr) menus.push_back(title->menu());
  }
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* item : menu->actions()) {
      std::int32_t binding = 0;
      if (item->data().isValid() && MenuIdToBinding(item->data().toInt(), &binding)) {
        items[MenuBindingRow(binding)].push_back(item);
      }
      // The text style row stands in the menus as the Text submenu.
      if (item->menu() != nullptr && item->text() == kTextSubmenuTitle) items[kTextStyleRow].push_back(item);
      if (item->menu() != nullptr) menus.push_back(item->menu());
    }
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

}  // namespace
