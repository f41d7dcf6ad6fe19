/*
 * Lists the items of the popup menu its watch hands over, closes that menu, and only then triggers
 * the first enabled item matching the prefix.
 */
#include "tests/shell/context_menu_choice.h"

#include <QAction>
#include <QMenu>

ContextMenuChoice::ContextMenuChoice(std::string prefix)
    : prefix_(std::move(prefix)), watch_("the context menu", ActivePopupMenu, [this](QMenu* menu) { Act(menu); }) {}

void ContextMenuChoice::Act(QMenu* menu) {
  QAction* choice = nullptr;
  for (QAction* item : menu->actions()) {
    offered.push_back(item->isSeparator() ? std::string() : item->text().toStdString());
    // An empty prefix picks nothing, so the menu is only listed and closed.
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
