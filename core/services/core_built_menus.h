// Building blocks for menus the core fills itself (the custom tools menu): items and submenus
// appended to a menu the platform made, addressed by its handle.
#pragma once

#include <cstdint>

// Item kinds.
inline constexpr std::int32_t kCoreMenuSeparator = 0;
inline constexpr std::int32_t kCoreMenuHeading = 1;       // grayed
inline constexpr std::int32_t kCoreMenuSubheading = 2;    // grayed
inline constexpr std::int32_t kCoreMenuCommand = 3;

// Appends an item; a command (and a heading when id is given) takes the next id of the counter,
// handed back through id. False when the menu is gone.
bool AppendCoreMenuItem(std::uintptr_t menu, std::int32_t kind, const char* text, bool checked, bool ownerDrawn,
                        std::int32_t* idCounter, std::int32_t* id);
// Appends a submenu with the text; its handle comes back through popup.
bool AppendCoreSubmenu(std::uintptr_t menu, std::uintptr_t* popup, const char* text);
