// The menu manager: the platform builds the core's menus from a description and shows the items'
// states as the core's bindings change them.
#pragma once

#include <cstddef>
#include <cstdint>

// The binding's item shows text textIndex of kind textKind (previously previousTextKind) and the
// enable value; textChanged when the text must be set again.
void UpdateMenuItemState(int binding, int textIndex, int textKind, int previousTextKind, std::int32_t enable,
                         bool textChanged);
// Builds the core menus from a description: 0 built, 2 damaged description, 3 out of memory,
// 4 no menu bar to build them in.
int BuildCoreMenus(const std::uint8_t* description, std::size_t length);
void ShowCoreContextMenu(bool emptySpace, bool object);
