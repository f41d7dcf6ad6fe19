/*
 * Stores each appended menu item in one process-wide list, which keeps growing until a test clears
 * it.
 */
#include "tests/support/recording_core_menus.h"

#include "core/services/core_built_menus.h"

namespace {

std::vector<RecordedCoreMenuItem>& Items() {
  static std::vector<RecordedCoreMenuItem> items;
  return items;
}

}  // namespace

const std::vector<RecordedCoreMenuItem>& RecordedCoreMenuItems() { return Items(); }

void ClearRecordedCoreMenuItems() { Items().clear(); }

std::int32_t RecordedCoreMenuId(const std::string& text) {
  for (const RecordedCoreMenuItem& item : Items()) {
    if (item.kind == kCoreMenuCommand && item.text == text) return item.id;
  }
  return 0;
}

bool AppendCoreMenuItem(std::uintptr_t menu, std::int32_t kind, const char* text, bool checked, bool,
                        std::int32_t* idCounter, std::int32_t* id) {
  std::int32_t itemId = 0;
  // Commands always take an id, other kinds only when the caller asks for one. With the counter at
  // 5, a command gets 5 and leaves 6; an item without an id records 0 and leaves the counter
  // alone.
  if (kind == kCoreMenuCommand || id != nullptr) itemId = (*idCounter)++;
  if (id != nullptr) *id = itemId;
  Items().push_back(RecordedCoreMenuItem{menu, kind, text != nullptr ? text : "", checked, itemId});
  return true;
}
