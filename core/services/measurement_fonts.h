// The measurement fonts of the screen, which value texts and axis numbers are drawn in: the
// platform creates them and measures the sample value "-0.123456" in the first one.
#pragma once

#include <cstdint>

// Creates the screen measurement fonts and measures the sample text; false when the fonts
// cannot be made.
bool MeasureSampleValueWidth(std::int32_t* height, std::int32_t* width);
