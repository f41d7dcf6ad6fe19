#include "shell/dialogs/popup_menu_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "shell/dialogs/fgt_dialog.h"
#include "tests/shell/shell_fixture.h"

namespace {

class CommandDialog : public CFGTDialog {
 public:
  CommandDialog() : CFGTDialog(nullptr, false) {}
  void OnCommand(int command) override { commands.push_back(command); }
  std::vector<int> commands;
};

TEST(PopupMenuButton, WithoutItemsAPressAsksTheDialogForItsMenu) {
  QApplication& application = TestQtApplication();
  (void)application;
  CommandDialog dialog;
  auto* button = new PopupMenuButton("&Colour", 1248, &dialog);
  EXPECT_EQ(button->MnemonicKey(), QChar('C'));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  ASSERT_EQ(dialog.commands.size(), 1u);
  EXPECT_EQ(dialog.commands[0], 2000 + 1248);
}

TEST(PopupMenuButton, ItemsFollowTheCaptionAndEverySeparatorTakesACommandNumber) {
  QApplication& application = TestQtApplication();
  (void)application;
  CommandDialog dialog;
  PopupMenuButton button("Sizes", 1300, &dialog);
  button.SetItems({"A", "-", "B"}, 500);
  const std::unique_ptr<QMenu> menu = button.BuildItemsMenu();
  const QList<QAction*> actions = menu->actions();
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
