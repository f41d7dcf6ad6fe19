// The menu manager: the platform builds the core's menus from a description and shows the items'
// states as the core's bindings change them.
#pragma once

#include <cstddef>
#include <cstdint>

// A change of one bound item as the core's bindings push it, with all the menu manager needs to
// show it, so that it never asks the bindings back: the binding, its command row and where its
// item is (the owner and menu it was bound with), the text index and its kind (variant) now, the
// kind before, the enable value, and textChanged when the text must be set again.
struct MenuItemUpdate {
  int binding;
  int row;
  std::uint32_t owner;  // 0 a menu item, 1 the text palette, 2 the Text submenu of the text-style row
  std::uintptr_t menu;
  int text;
  int variant;
  int previousVariant;
  std::int32_t enable;
  bool textChanged;
};
void UpdateMenuItemState(const MenuItemUpdate& update);
// Builds the core menus from a description: 0 built, 2 damaged description, 3 out of memory,
// 4 no menu bar to build them in.
int BuildCoreMenus(const std::uint8_t* description, std::size_t length);
void ShowCoreContextMenu(bool emptySpace, bool object);
