// Menu item bindings: each item of a core menu (or the text palette, or the Text submenu of the
// text-style row) is bound to one command row. Item states are refreshed lazily through the
// command-group dirty bits and pushed to the menu manager as they change.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/tools/commands/command_rows.h"

// owner 0 a menu item, 1 the text palette, 2 the Text submenu binding of the text-style row.
struct MenuItemRef {
    std::uint32_t owner;
    std::uintptr_t menu;
    std::uint32_t item;
};

// What the item shows and does: text index and variant, enable value, action and its parameter.
struct MenuBindingState {
    std::uint16_t text;
    std::uint16_t variant;
    std::int32_t enable;
    std::uint16_t action;
    std::uint32_t param;
};

// false when the pool cannot grow to hold count more bindings (nothing changes then).
bool ReserveMenuBindings(int count);
// The binding's index (0-based), -1 when it cannot be added; its menu id is 0x9000 + index.
int AddMenuBinding(MenuItemRef item, int row);
void RemoveMenuBinding(int index);
void FreeMenuBindings();
bool CommandNumberToRow(int number, int* row);
bool FindMenuBindingOfRow(int row, int* index);
int MenuBindingRow(int index);
MenuItemRef MenuBindingItem(int index);
MenuBindingState GetMenuBindingState(int index);
void SetMenuBindingState(int index, const MenuBindingState& state);
// Runs the bound command; 0 when it ran, a result code otherwise.
ResultCode ExecuteMenuBinding(int index);
bool IsCommandInContextMenu(int index, bool emptySpace, bool object);
void SetMenuShiftVariant(bool on);
bool GetMenuShiftVariant();
int CommandRowGroup(int row);
// Whether the row may run now: memory is not low unless the row allows it, and no drag is under
// way unless the row allows that.
bool IsCommandRowAllowed(int row);
// Whether a key may run the row's command: after the pending refresh, a binding of the row is
// enabled and the row allowed.
bool IsCommandRowAvailable(int row);
