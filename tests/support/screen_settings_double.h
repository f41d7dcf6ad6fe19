// Test double of the screen settings: a chosen resolution (the program's default unless set) and
// a white window, which gives black for colour groups 9 to 11.
#pragma once

#include <cstdint>

#include "core/model/sketch/preferences.h"

struct ScreenSettingsDouble {
  std::int32_t resolution = kDefaultScreenResolution;
  std::uint32_t windowColour = 0xFFFFFF;
};

extern ScreenSettingsDouble ScreenSettings;
