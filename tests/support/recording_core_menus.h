// Test double for the menus the core fills itself (core/services/core_built_menus.h): the items
// appended to any handle are kept in order, so that a test can read what a menu would show.
//
//   ClearRecordedCoreMenuItems();
//   CalcEditorBuildMenu(1, kCalcMenuUnits);
//   RecordedCoreMenuItems()[0].text == "pixels"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecordedCoreMenuItem {
  std::uintptr_t menu;
  std::int32_t kind;
  std::string text;
  bool checked;
  std::int32_t id;
};

const std::vector<RecordedCoreMenuItem>& RecordedCoreMenuItems();
void ClearRecordedCoreMenuItems();
// The id of the first command item with the text, 0 when there is none.
std::int32_t RecordedCoreMenuId(const std::string& text);
