// Test double of the screen settings: a chosen resolution (96 unless set) and a white window,
// which gives black for colour groups 9 to 11.
#pragma once

#include <cstdint>

struct ScreenSettingsDouble {
  std::int32_t resolution = 96;
  std::uint32_t windowColour = 0xFFFFFF;
};

extern ScreenSettingsDouble ScreenSettings;
