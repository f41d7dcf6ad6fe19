// The custom-tool drop-down of the toolbox: a popup the core fills with its tools (ids from
// 1280), tracked at a point; the chosen item goes back to the core with the Shift state.
#pragma once

#include <QPoint>
#include <cstdint>

struct CustomToolMenuSource {
  bool (*build)(std::uintptr_t menu);           // fills the menu; false: nothing to show
  void (*choose)(std::int32_t id, bool shift);  // the chosen item
  void (*release)();                            // frees what build made
};
// The chosen id, 0 when nothing was chosen.
std::int32_t ShowCustomToolDropDown(QPoint at, const CustomToolMenuSource& source);
