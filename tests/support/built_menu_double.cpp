/*
 * Implements the core's menu-appending calls by writing to the one live recorder, which its
 * constructor publishes through Active and its destructor withdraws. Appends go to items_, and a
 * submenu also stores its full path in submenuTexts_. Lines joins the two, and IdOf searches its
 * result by position.
 */
#include "tests/support/built_menu_double.h"

#include "core/services/core_built_menus.h"

namespace {

BuiltMenuRecorder* Active = nullptr;

bool Refused() {
  return Active == nullptr ||
         (Active->failFrom > 0 && static_cast<std::int32_t>(Active->items_.size()) + 1 >= Active->failFrom);
}

}  // namespace

BuiltMenuRecorder::BuiltMenuRecorder() { Active = this; }
BuiltMenuRecorder::~BuiltMenuRecorder() { Active = nullptr; }

std::vector<std::string> BuiltMenuRecorder::Lines() const {
  std::vector<std::string> lines;
  for (const BuiltMenuItem& item : items_) {
    std::string prefix;
    // Handle 1 is the top menu, so the first submenu has handle 2 and path 0.
    if (item.menu != kTopMenu) prefix = submenuTexts_[item.menu - 2];
    if (item.kind == kCoreMenuHeading || item.kind == kCoreMenuSubheading) {
      lines.push_back(prefix + "[" + item.text + "]");
    } else {
      lines.push_back(prefix + item.text + (item.checked ? " *" : ""));
    }
  }
  return lines;
}

std::int32_t BuiltMenuRecorder::IdOf(const std::string& line) const {
  const std::vector<std::string> lines = Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return items_[i].id;
  }
  return 0;
}

std::int32_t BuiltMenuRecorder::CommandIdOf(const std::string& text) const {
  for (const BuiltMenuItem& item : items_) {
    if (item.kind == kCoreMenuCommand && item.text == text) return item.id;
  }
  return 0;
}

bool AppendCoreMenuItem(std::uintptr_t menu, std::int32_t kind, const char* text, bool checked, bool,
                        std::int32_t* idCounter, std::int32_t* id) {
  if (Refused()) return false;
  std::int32_t itemId = 0;
  // A command uses up an id even if the caller does not ask for it; other kinds do so only when
  // asked. A separator reports 0 and leaves the counter alone.
  if (kind == kCoreMenuCommand || id != nullptr) itemId = kind == kCoreMenuSeparator ? 0 : (*idCounter)++;
  if (id != nullptr) *id = itemId;
  Active->items_.push_back({menu, kind, kind == kCoreMenuSeparator ? "-" : (text != nullptr ? text : ""), checked, itemId});
  return true;
}

bool AppendCoreSubmenu(std::uintptr_t menu, std::uintptr_t* popup, const char* text) {
  if (Refused()) return false;
  std::string prefix = menu != BuiltMenuRecorder::kTopMenu ? Active->submenuTexts_[menu - 2] : "";
  // Stored before the handle is computed from the new size.
  Active->submenuTexts_.push_back(prefix + (text != nullptr ? text : "") + "/");
  *popup = Active->submenuTexts_.size() + 1;
  Active->items_.push_back({menu, -1, std::string(text != nullptr ? text : "") + "/", false, 0});
  return true;
}
