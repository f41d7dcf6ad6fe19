#include "core/tools/commands/custom_colors.h"

#include <algorithm>

#include "core/model/sketch/preferences.h"
#include "core/foundation/colours.h"

void UseStoredCustomColours() {
  ColorMenuList* list = NewDefaultColorMenuList();
  // Short of memory the menu keeps the colours it shows.
  if (list == nullptr) return;
  const std::int32_t count = std::clamp(Preferences.customColourCount, 0, kCustomColourLimit);
  std::copy(Preferences.customColours, Preferences.customColours + count, list->colors);
  SetColorMenuColors(list);
}
