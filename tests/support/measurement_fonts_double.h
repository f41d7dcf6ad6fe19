// Test double of the screen measurement fonts: fixed metrics of the sample value text, or a
// failure to create the fonts.
#pragma once

#include <cstdint>

struct MeasurementFontsDouble {
  bool fails = false;
  std::int32_t height = 13;
  std::int32_t width = 52;
  int calls = 0;
};

extern MeasurementFontsDouble MeasurementFonts;
