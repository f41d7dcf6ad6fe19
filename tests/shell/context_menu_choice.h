// Context menus in tests: the menu opens in a loop of its own until a choice closes it, so a
// ContextMenuChoice made before the click chooses the item whose text begins with the prefix
// (or closes the menu when none does) and keeps what the menu offered.
#pragma once

#include <QObject>
#include <string>
#include <vector>

class ContextMenuChoice {
 public:
  explicit ContextMenuChoice(std::string prefix);
  std::vector<std::string> offered;  // "" for a separator
  bool chosen = false;

 private:
  void Act();
  std::string prefix_;
  int tries_ = 0;
  QObject timers_;  // the polls end with the choice
};
