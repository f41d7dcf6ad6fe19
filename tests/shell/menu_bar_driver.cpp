#include "tests/shell/menu_bar_driver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "shell/app/main_frame.h"
#include "tests/shell/shell_fixture.h"

namespace {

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
    if (!PumpUntil([&] { return title->menu()->isVisible(); }, 1000)) return nullptr;
    return title->menu();
  }
  return nullptr;
}

bool HoverItem(QMenu* menu, const QAction* item) {
  const QRect box = menu->actionGeometry(const_cast<QAction*>(item));
  for (int step = 8; step >= 0; --step) {
    SystemMouse(menu, QEvent::MouseMove, box.center() + QPoint(step * 3, 0));
    PumpEvents(2);
  }
  return menu->activeAction() == item;
}

QMenu* OpenSubmenu(QMenu* menu, QAction* item) {
  if (item->menu() == nullptr || !HoverItem(menu, item)) return nullptr;
  return PumpUntil([&] { return item->menu()->isVisible(); }, 1500) ? item->menu() : nullptr;
}

void ClickItem(QMenu* menu, const QAction* item) {
  const QPoint at = menu->actionGeometry(const_cast<QAction*>(item)).center();
  SystemMouse(menu, QEvent::MouseButtonPress, at);
  SystemMouse(menu, QEvent::MouseButtonRelease, at);
  PumpEvents(10);
}

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    PumpEvents(5);
  }
}
