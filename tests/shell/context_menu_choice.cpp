#include "tests/shell/context_menu_choice.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {
constexpr int kPollInterval = 20;
constexpr int kPolls = 100;
}  // namespace

ContextMenuChoice::ContextMenuChoice(std::string prefix) : prefix_(std::move(prefix)) {
  QTimer::singleShot(kPollInterval, &timers_, [this] { Act(); });
}

void ContextMenuChoice::Act() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) {
    if (++tries_ < kPolls) QTimer::singleShot(kPollInterval, &timers_, [this] { Act(); });
    return;
  }
  QAction* choice = nullptr;
  for (QAction* item : menu->actions()) {
    offered.push_back(item->isSeparator() ? std::string() : item->text().toStdString());
    if (choice == nullptr && !prefix_.empty() && !item->isSeparator() && item->isEnabled() &&
        item->text().startsWith(QString::fromStdString(prefix_))) {
      choice = item;
    }
  }
  menu->close();
  if (choice != nullptr) {
    chosen = true;
    choice->activate(QAction::Trigger);
  }
}
