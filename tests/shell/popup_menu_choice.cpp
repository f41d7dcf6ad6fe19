#include "tests/shell/popup_menu_choice.h"

#include <QAction>
#include <QMenu>

namespace {

// Every item of the menu and its submenus with its path; the enabled one at path is kept.
void Collect(QMenu* menu, const QString& prefix, const QString& path, QStringList* offered, QAction** wanted) {
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    const QString itemPath = prefix + item->text();
    if (item->menu() != nullptr) {
      Collect(item->menu(), itemPath + "/", path, offered, wanted);
      continue;
    }
    offered->append(itemPath);
    if (*wanted == nullptr && itemPath == path && item->isEnabled()) *wanted = item;
  }
}

}  // namespace

PopupMenuChoice::PopupMenuChoice(QString path)
    : path_(std::move(path)), watch_("the popup menu", ActivePopupMenu, [this](QMenu* menu) { Act(menu); }) {}

void PopupMenuChoice::Act(QMenu* menu) {
  QAction* choice = nullptr;
  Collect(menu, {}, path_, &offered, &choice);
  menu->close();
  if (choice != nullptr) {
    chosen = true;
    choice->activate(QAction::Trigger);
  }
}
