// The markup menu: items sized by their styled text, chosen by a click, refused when grayed,
// and drawn with a mark when checked.
#include "shell/dialogs/markup_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidgetAction>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// The length passed is the string's size in bytes, not its number of characters. The tree belongs
// to the caller, which here hands it to Trees to be freed.
MarkupNode* Text(const std::string& text) {
  return MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size()), false);
}

// Owns the markup trees behind the menu items. Declare it before the menu: locals are destroyed in
// reverse order, so the menu goes first and its items do not outlive their text.
struct Trees {
  ~Trees() {
    for (MarkupNode* tree : all) MarkupNodeFree(tree);
  }
  MarkupNode* Add(const std::string& text) { return all.emplace_back(Text(text)); }
  std::vector<MarkupNode*> all;
};

// Starts the program and waits until it has a front sketch. The checks are EXPECT because a
// constructor cannot use gtest's fatal ASSERT, so a failed start is reported and the test goes on.
struct MenuProgram {
  MenuProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    EXPECT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  }
  RunningProgram program;
};

// The cast is unchecked, so the action must be one that AddMarkupItem returned, not a plain
// QAction.
QWidget* ItemWidget(QAction* action) { return static_cast<QWidgetAction*>(action)->defaultWidget(); }

TEST(MarkupMenu, AnItemIsAsTallAsItsTextAndAClickChoosesItsCommand) {
  MenuProgram t;
  Trees trees;
  MarkupMenu menu;
  MarkupNode* tall = trees.Add("Tall");
  QAction* first = menu.AddMarkupItem(tall, 3001);
  QAction* grayed = menu.AddMarkupItem(trees.Add("Grayed"), 3002, false);
  QAction* checked = menu.AddMarkupItem(trees.Add("Checked"), 3003, true, true);
  // The height is the text's ascent plus descent and 6 more, so a text with ascent 12 and descent
  // 4 gives 22.
  EXPECT_EQ(ItemWidget(first)->height(), tall->metrics.ascent + tall->metrics.descent + 6);
  EXPECT_GT(ItemWidget(first)->width(), tall->metrics.width);
  int chosen = -1;
  // The work must be in place before Track, which answers once the menu has closed. The grayed
  // item is clicked first, while the menu is still open to show that the click had no effect.
  ShownWindowWork clicking("the markup menu", OnceVisible(&menu), [&](MarkupMenu*) {
    ClickWithMouse(ItemWidget(grayed));
    EXPECT_TRUE(menu.isVisible()) << "a grayed item is not chosen";
    ClickWithMouse(ItemWidget(checked));
  });
  chosen = menu.Track(QPoint(10, 10));
  EXPECT_EQ(chosen, 3003);
  EXPECT_EQ(first->data().toInt(), 3001);
}

TEST(MarkupMenu, TheKeysMoveToAnItemAndReturnChoosesIt) {
  MenuProgram t;
  Trees trees;
  MarkupMenu menu;
  (void)menu.AddMarkupItem(trees.Add("One"), 3001);
  (void)menu.AddMarkupItem(trees.Add("Two"), 3002);
  ShownWindowWork typing("the markup menu", OnceVisible(&menu), [&](MarkupMenu*) {
    // The first Down reaches One and the second reaches Two, so Return answers 3002. A single Down
    // would not tell a moving highlight from a fixed first item.
    for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&menu, &press);
    }
  });
  EXPECT_EQ(menu.Track(QPoint(10, 10)), 3002);
}

TEST(MarkupMenu, ClosedWithoutAChoiceAnswersNone) {
  MenuProgram t;
  Trees trees;
  MarkupMenu menu;
  (void)menu.AddMarkupItem(trees.Add("Only"), 3001);
  ShownWindowWork closing("the markup menu", OnceVisible(&menu), [](MarkupMenu* shown) { shown->close(); });
  // Zero stands for no choice, so an item's command must be nonzero to be told apart from it.
  EXPECT_EQ(menu.Track(QPoint(10, 10)), 0);
}

TEST(MarkupMenu, GrayedAndCheckedItemsAreDrawnApart) {
  MenuProgram t;
  Trees trees;
  MarkupMenu menu;
  // The four items share one text, so a difference between their images comes from the state and
  // not from the words.
  QAction* plain = menu.AddMarkupItem(trees.Add("Same"), 1);
  QAction* grayed = menu.AddMarkupItem(trees.Add("Same"), 2, false);
  QAction* checked = menu.AddMarkupItem(trees.Add("Same"), 3, true, true);
  QAction* both = menu.AddMarkupItem(trees.Add("Same"), 4, false, true);
  const QImage plainImage = ItemWidget(plain)->grab().toImage();
  EXPECT_NE(ItemWidget(grayed)->grab().toImage(), plainImage);
  EXPECT_NE(ItemWidget(checked)->grab().toImage(), plainImage);
  // This compares with the grayed item, not the plain one, since graying alone would already make
  // the image differ from the plain one.
  EXPECT_NE(ItemWidget(both)->grab().toImage(), ItemWidget(grayed)->grab().toImage())
      << "a grayed item shows its check mark too";
}

}  // namespace
