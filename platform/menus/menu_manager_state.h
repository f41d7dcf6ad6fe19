// What the pieces of the menu manager share: the frame, the inserted-item list, the menus the
// manager knows (a binding names its menu by address, and only a menu still known here is
// touched) and the popups it made.
#pragma once

#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/menus/menu_manager.h"

struct MenuItemUpdate;

// An entry (item or popup) that the manager added to a menu.
struct InsertedMenuItem {
  QPointer<QAction> action;  // the item, or the popup's entry in its parent
  QPointer<QMenu> popup;     // a popup the manager made (destroyed on removal)
  QPointer<QWidget> menu;    // the menu it went into
  std::int32_t row;          // command row, -1 for none
  std::int32_t binding;      // its binding, -1 for none
  std::int16_t position;
  bool reused;               // a popup found in the base menu: kept on removal
};

struct MenuManagerState {
  QPointer<QMenuBar> base;
  std::vector<Accelerator> frameAccelerators;
  std::vector<Accelerator> merged;
  MenuCommandSink sink = nullptr;
  bool started = false;
  std::vector<InsertedMenuItem> inserted;
  std::map<std::uintptr_t, QPointer<QWidget>> knownMenus;
  QPointer<QMenu> colorMenu;
  QPointer<QMenu> colorPopup;
  QPointer<QMenu> textPopup;     // the Text submenu of the text style row, kept between builds
  // The one item of each command row that a build put into a menu, kept out of the menus between
  // builds; its data is the id of the row's binding while it stands in a menu, else invalid.
  std::map<std::int32_t, QPointer<QAction>> rowItems;
  QPointer<QMenu> arcPopup;      // Arc Sector and Arc Segment
  QPointer<QAction> arcItem;     // the item that shows it in place of its own command
  std::int32_t arcBinding = -1;
};
MenuManagerState& Menus();

std::uintptr_t MenuHandle(QWidget* menu);
// The menu of a handle while it exists.
QWidget* KnownMenu(std::uintptr_t handle);
void KnowMenu(QWidget* menu);
// The core item of an id in a menu, null when it is not there.
QAction* FindMenuItem(QWidget* menu, std::int32_t id);
// A new item that sends its id to the frame when chosen.
QAction* NewMenuItem(QWidget* owner, std::int32_t id, const QString& text);
void AppendColorMenuItems(QMenu* menu);
// A text shown as it is: its "&" characters doubled, at most 255 characters.
QString LiteralMenuText(const std::string& text);
void SetMenuItemFromBinding(const MenuItemUpdate& update);
void SetArcInteriorPopup(std::int32_t binding, QAction* item, bool on);
