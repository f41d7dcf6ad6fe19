/*
 * Tests a popup button through the dialog that holds it. One test sends a synthetic left press and
 * records the command number the handler gets; the other builds the items menu and reads its
 * actions without showing it.
 */
#include "shell/dialogs/popup_menu_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "shell/dialogs/fgt_dialog.h"
#include "tests/shell/shell_fixture.h"

namespace {

TEST(PopupMenuButton, WithoutItemsAPressAsksItsHandlerForTheMenu) {
  QApplication& application = TestQtApplication();
  (void)application;
  CFGTDialog dialog(nullptr, false);
  auto* button = new PopupMenuButton("&Colour", 1248, &dialog);
  std::vector<int> commands;
  button->SetChoiceHandler([&commands](int command) { commands.push_back(command); });
  EXPECT_EQ(button->MnemonicKey(), QChar('C'));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  ASSERT_EQ(commands.size(), 1u);
  // With no items, the press reports the control id plus 2000: id 1248 gives 3248.
  EXPECT_EQ(commands[0], 2000 + 1248);
}

TEST(PopupMenuButton, ItemsFollowTheCaptionAndEverySeparatorTakesACommandNumber) {
  QApplication& application = TestQtApplication();
  (void)application;
  CFGTDialog dialog(nullptr, false);
  PopupMenuButton button("Sizes", 1300, &dialog);
  button.SetItems({"A", "-", "B"}, 500);
  const std::unique_ptr<QMenu> menu = button.BuildItemsMenu();
  const QList<QAction*> actions = menu->actions();
  // The disabled caption and a separator come first, so items start at index 2: "A" is 500, "-"
  // becomes a separator that still uses 501, and "B" is 502.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), "Sizes");
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), "A");
  EXPECT_EQ(actions[2]->data().toInt(), 500);
  EXPECT_TRUE(actions[3]->isSeparator());
  EXPECT_EQ(actions[3]->data().toInt(), 501);
  EXPECT_EQ(actions[4]->data().toInt(), 502);
}

}  // namespace
