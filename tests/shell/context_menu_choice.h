// Context menus in tests: the menu opens in a loop of its own until a choice closes it, so a
// ContextMenuChoice made before the click chooses the item whose text begins with the prefix
// (or closes the menu when none does) and keeps what the menu offered.
#pragma once

#include <string>
#include <vector>

#include "tests/support/platform/shown_window_work.h"

class QMenu;

class ContextMenuChoice {
 public:
  explicit ContextMenuChoice(std::string prefix);
  std::vector<std::string> offered;  // "" for a separator
  bool chosen = false;

 private:
  void Act(QMenu* menu);
  std::string prefix_;
  ShownWindowWork watch_;  // the looking ends with the choice
};
