// The numbers along an axis: formatted with "%f" while they are of an ordinary size, else as a
// mantissa followed by "·10" and a separate exponent drawn raised; both in the 8-bit character set.
#pragma once

#include <cstddef>

#include "platform/winapi/gdi.h"

inline constexpr std::size_t kAxisTextSize = 48;
inline constexpr std::size_t kAxisExponentSize = 8;

void FormatAxisNumber(char text[kAxisTextSize], char exponent[kAxisExponentSize], double value);

// The fonts axis numbers are drawn in: the larger for the number, the smaller for an exponent.
struct AxisLabelFonts {
  winapi::HFONT larger;
  winapi::HFONT smaller;
};
AxisLabelFonts CreateAxisLabelFonts();
void DeleteAxisLabelFonts(const AxisLabelFonts& fonts);

struct AxisLabelSize {
  std::int32_t width;
  std::int32_t height;
  std::int32_t exponentWidth;
};
AxisLabelSize MeasureAxisLabel(winapi::HDC dc, const AxisLabelFonts& fonts, const char* text, const char* exponent);
