// Test double of the screen: a chosen resolution (96 unless set) and window colour (white unless
// set), standing for what the desktop reports.
#pragma once

#include <cstdint>

struct ScreenSettingsDouble {
  std::int32_t resolution = 96;
  std::uint32_t windowColour = 0xFFFFFF;
};

extern ScreenSettingsDouble ScreenSettings;
