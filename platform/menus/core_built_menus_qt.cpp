/*
 * Lets the core fill Qt menus through opaque handles and runs the custom-tool drop-down built that
 * way. The drop-down makes its pop-up known first, so that the build callback can append to it by
 * handle, then passes on the choice and finally forgets the handles.
 */
#include <QAction>
#include <QGuiApplication>
#include <QMenu>

#include "core/services/core_built_menus.h"
#include "platform/menus/core_built_menus.h"
#include "platform/menus/menu_manager_state.h"

bool AppendCoreMenuItem(std::uintptr_t menu, std::int32_t kind, const char* text, bool checked, bool ownerDrawn,
                        std::int32_t* idCounter, std::int32_t* id) {
  auto* target = qobject_cast<QMenu*>(KnownMenu(menu));
  if (target == nullptr) return false;
  if (kind == kCoreMenuSeparator) {
    target->addSeparator();
    return true;
  }
  std::int32_t itemId = 0;
  // A command always uses up an id; other kinds do so only when the caller asks for it, and get 0
  // otherwise.
  if (kind == kCoreMenuCommand || id != nullptr) itemId = (*idCounter)++;
  if (id != nullptr) *id = itemId;
  // The items answer the menu that shows them, not the frame.
  auto* item = new QAction(ownerDrawn ? QString() : LiteralMenuText(text != nullptr ? text : ""), target);
  item->setData(itemId);
  target->addAction(item);
  item->setEnabled(kind == kCoreMenuCommand);
  // Only a checked item is checkable, so an unchecked one cannot toggle when chosen.
  item->setCheckable(checked);
  item->setChecked(checked);
  return true;
}

bool AppendCoreSubmenu(std::uintptr_t menu, std::uintptr_t* popup, const char* text) {
  auto* target = qobject_cast<QMenu*>(KnownMenu(menu));
  if (target == nullptr) return false;
  auto* submenu = target->addMenu(LiteralMenuText(text != nullptr ? text : ""));
  KnowMenu(submenu);
  *popup = MenuHandle(submenu);
  return true;
}

std::int32_t ShowCustomToolDropDown(QPoint at, const CustomToolMenuSource& source) {
  QMenu popup;
  KnowMenu(&popup);
  std::int32_t chosenId = 0;
  if (source.build(MenuHandle(&popup))) {
    const bool shiftBefore = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    const auto choose = [&chosenId](const QAction* item) { chosenId = item->data().toInt(); };
    QObject::connect(&popup, &QMenu::triggered, &popup, choose);
    // A submenu's item tells its own menu, whether or not the menus above it hear of it.
    for (QMenu* submenu : popup.findChildren<QMenu*>()) QObject::connect(submenu, &QMenu::triggered, &popup, choose);
    popup.exec(at);
    const bool shiftAfter = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    // Zero stands for no choice. Shift counts if it was down either when the menu opened or when
    // it closed.
    if (chosenId != 0) source.choose(chosenId, shiftBefore || shiftAfter);
  }
  // Release runs even when build returned false, and after choose, which may still need what build
  // made.
  source.release();
  for (QMenu* submenu : popup.findChildren<QMenu*>()) Menus().knownMenus.erase(MenuHandle(submenu));
  Menus().knownMenus.erase(MenuHandle(&popup));
  return chosenId;
}
