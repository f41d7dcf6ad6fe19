#include "shell/dialogs/popup_menu_tracking.h"

#include <QMenu>
#include <vector>

#include "shell/dialogs/idle_step_timer.h"

QAction* TrackPopupMenu(QMenu& menu, QPoint at) {
  QAction* chosen = nullptr;
  const auto take = [&chosen](QAction* action) { chosen = action; };
  std::vector<QMetaObject::Connection> connections{QObject::connect(&menu, &QMenu::triggered, &menu, take)};
  // A submenu's item tells its own menu, whether or not the menus above it hear of it.
  for (QMenu* submenu : menu.findChildren<QMenu*>()) {
    connections.push_back(QObject::connect(submenu, &QMenu::triggered, &menu, take));
  }
  IdleStepTimer idle;
  idle.Start();
  menu.exec(at);
  idle.Stop();
  for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
  return chosen;
}
