/*
 * Finds the menu that holds an action, then opens it with mouse events, pumping events until each
 * popup is visible. A full choice runs from the title click through hovered submenus to the item's
 * click, then closes what is left. Nothing is kept between calls except the open popups
 * themselves, so a caller that only opens menus must end with CloseMenus.
 */
#include "tests/shell/menu_bar_driver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "shell/app/main_frame.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Compares by pointer and descends into submenus, so an entry that merely leads to the item counts
// too.
bool Holds(QMenu* menu, const QAction* item) {
  for (QAction* action : menu->actions()) {
    if (action == item || (action->menu() != nullptr && Holds(action->menu(), item))) return true;
  }
  return false;
}

}  // namespace

QMenu* OpenFromMenuBar(CMainFrame* frame, const QAction* item) {
  QMenuBar* bar = frame->menuBar();
  for (QAction* title : bar->actions()) {
    if (title->menu() == nullptr || !Holds(title->menu(), item)) continue;
    SystemClick(bar, bar->actionGeometry(title).center());
    if (!PumpUntil([&] { return title->menu()->isVisible(); }, kShownWindowWait)) return nullptr;
    return title->menu();
  }
  return nullptr;
}

bool HoverItem(QMenu* menu, const QAction* item) {
  const QRect box = menu->actionGeometry(const_cast<QAction*>(item));
  // Nine moves, from 24 pixels right of the centre (8 * 3) down to the centre itself.
  for (int step = 8; step >= 0; --step) {
    SystemMouse(menu, QEvent::MouseMove, box.center() + QPoint(step * 3, 0));
    PumpEvents(2);
  }
  return menu->activeAction() == item;
}

QMenu* OpenSubmenu(QMenu* menu, QAction* item) {
  if (item->menu() == nullptr || !HoverItem(menu, item)) return nullptr;
  return PumpUntil([&] { return item->menu()->isVisible(); }, kShownWindowWait) ? item->menu() : nullptr;
}

QMenu* MenuHolding(const QAction* item) {
  // An action can also sit in widgets that are not menus; the cast skips those.
  for (QObject* holder : item->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
  }
  return nullptr;
}

QMenu* OpenMenusDownTo(CMainFrame* frame, const QAction* item) {
  QMenu* menu = OpenFromMenuBar(frame, item);
  // Each pass goes one submenu deeper; a failed opening makes menu null and ends the loop.
  while (menu != nullptr && !menu->actions().contains(const_cast<QAction*>(item))) {
    QAction* entry = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->menu() != nullptr && Holds(action->menu(), item)) entry = action;
    }
    menu = entry != nullptr ? OpenSubmenu(menu, entry) : nullptr;
  }
  return menu;
}

void ClickItem(QMenu* menu, const QAction* item) {
  const QPoint at = menu->actionGeometry(const_cast<QAction*>(item)).center();
  SystemMouse(menu, QEvent::MouseButtonPress, at);
  SystemMouse(menu, QEvent::MouseButtonRelease, at);
  PumpEvents(10);
}

void CloseMenus() {
  // Closing a submenu can leave its parent as the active popup, hence the loop.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    PumpEvents(5);
  }
}

bool ChooseFromMenuBar(CMainFrame* frame, const QAction* item) {
  QMenu* menu = OpenMenusDownTo(frame, item);
  if (menu == nullptr) return false;
  ClickItem(menu, item);
  CloseMenus();
  return true;
}
