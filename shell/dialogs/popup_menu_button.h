// A push button with a drop-down arrow. With items of its own a press opens a menu of them
// (under its caption, grayed) and the chosen item's command goes to the button's handler; without
// items a press asks the handler, by the command kPopupButtonCommandBase + its id, to open a menu
// itself.
// The sketches keep moving while either menu is up.
#pragma once

#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

inline constexpr int kPopupButtonCommandBase = 2000;

class PopupMenuButton : public QPushButton {
 public:
  // firstCommand: the command of the first item ("-" items are separators and take a number too).
  PopupMenuButton(const QString& caption, int controlId, QWidget* parent);
  void SetItems(const QStringList& items, int firstCommand);
  // What the button tells its command to (its dialog or page); without one a press does nothing.
  using ChoiceHandler = std::function<void(int command)>;
  void SetChoiceHandler(ChoiceHandler handler) { handler_ = std::move(handler); }
  // The upper-cased character after the caption's first "&", 0 for none.
  QChar MnemonicKey() const { return mnemonic_; }
  // The menu a press opens: the caption grayed, a separator, then the items; each action's data
  // is its command.
  std::unique_ptr<QMenu> BuildItemsMenu() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Drop();
  void SendCommand(int command);

  QStringList items_;
  int firstCommand_ = 0;
  ChoiceHandler handler_;
  QChar mnemonic_;
};
