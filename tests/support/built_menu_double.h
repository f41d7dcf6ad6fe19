// Test double for the menus the core fills itself (core/services/core_built_menus.h): every item
// and submenu appended is recorded as a line "menu path: text", with the id it took.
//
//   BuiltMenuRecorder menu;
//   BuildCustomToolsMenu(BuiltMenuRecorder::kTopMenu, &record, 1280);
//   EXPECT_EQ(menu.Lines()[0], "Create New Tool...");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuiltMenuItem {
  std::uintptr_t menu;
  std::int32_t kind;
  std::string text;  // a submenu's text ends in "/"; a separator is "-"
  bool checked;
  std::int32_t id;  // 0 when none was given
};

class BuiltMenuRecorder {
 public:
  static constexpr std::uintptr_t kTopMenu = 1;
  BuiltMenuRecorder();
  ~BuiltMenuRecorder();
  BuiltMenuRecorder(const BuiltMenuRecorder&) = delete;
  BuiltMenuRecorder& operator=(const BuiltMenuRecorder&) = delete;

  const std::vector<BuiltMenuItem>& Items() const { return items_; }
  // The items as texts, a submenu's items prefixed with its text and "/", headings in brackets.
  std::vector<std::string> Lines() const;
  // The id of the item whose line is given, 0 when none.
  std::int32_t IdOf(const std::string& line) const;
  // The id of the first command item with the text, in any menu; 0 when none.
  std::int32_t CommandIdOf(const std::string& text) const;
  // Forgets what was appended, as a menu built again starts empty.
  void Clear() {
    items_.clear();
    submenuTexts_.clear();
  }
  // Appending fails from the nth item on (0: never).
  std::int32_t failFrom = 0;

  std::vector<BuiltMenuItem> items_;
  std::vector<std::string> submenuTexts_;  // by submenu handle - 2
};
