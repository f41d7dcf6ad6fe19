// The program's menu manager services until the Qt menus are built from the core's description:
// no core menu exists, so no item is updated and none is shown.
#include "core/services/menus.h"

void UpdateMenuItemState(int, int, int, int, std::int32_t, bool) {}

int BuildCoreMenus(const std::uint8_t*, std::size_t) { return 4; }

void ShowCoreContextMenu(bool, bool) {}
