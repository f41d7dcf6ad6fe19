// Test double of the screen: a chosen resolution (the program's default unless set) and window
// colour (white unless set), standing for what the desktop reports.
#pragma once

#include <cstdint>

#include "core/model/sketch/preferences.h"

struct ScreenSettingsDouble {
  std::int32_t resolution = kDefaultScreenResolution;
  std::uint32_t windowColour = 0xFFFFFF;
};

extern ScreenSettingsDouble ScreenSettings;
