/*
 * Passes each menu item update to the most recently constructed RecordingMenus, and drops it when
 * none is registered. Building menus answers a fixed 4 and the context menu does nothing, so
 * neither leaves a record.
 */
#include "tests/support/recording_menus.h"

namespace {

RecordingMenus* Active = nullptr;

}  // namespace

RecordingMenus::RecordingMenus() { Active = this; }
RecordingMenus::~RecordingMenus() { Active = nullptr; }

std::vector<MenuItemUpdate> RecordingMenus::UpdatesOf(int binding) const {
  std::vector<MenuItemUpdate> of;
  for (const MenuItemUpdate& update : updates_) {
    if (update.binding == binding) of.push_back(update);
  }
  return of;
}

void UpdateMenuItemState(const MenuItemUpdate& update) {
  if (Active != nullptr) Active->updates_.push_back(update);
}

int BuildCoreMenus(const std::uint8_t*, std::size_t) { return 4; }

void ShowCoreContextMenu(bool, bool) {}
