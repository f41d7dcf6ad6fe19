// Test double for the menu manager (core/services/menus.h): every item update the core pushes is
// recorded while a RecordingMenus object lives.
//
//   RecordingMenus menus;
//   ... core code under test ...
//   EXPECT_EQ(menus.Updates().size(), 1u);
#pragma once

#include <vector>

#include "core/services/menus.h"

class RecordingMenus {
 public:
  RecordingMenus();
  ~RecordingMenus();
  RecordingMenus(const RecordingMenus&) = delete;
  RecordingMenus& operator=(const RecordingMenus&) = delete;

  const std::vector<MenuItemUpdate>& Updates() const { return updates_; }
  void Clear() { updates_.clear(); }
  // The updates of one binding, oldest first.
  std::vector<MenuItemUpdate> UpdatesOf(int binding) const;

  std::vector<MenuItemUpdate> updates_;
};
