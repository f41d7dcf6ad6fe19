// A text style: eleven small signed values, named by the letters "P#WSUOTRGL+" in markup text.
// 0 means "inherited from the enclosing element", except the script level, which adds up down
// the tree. Font numbers are font table rows + 1; red, green and blue are stored + 1.
#pragma once

#include <cstdint>

struct TextStyle {
  std::int16_t font;         // P
  std::int16_t size;         // #
  std::int16_t bold;         // W
  std::int16_t italic;       // S
  std::int16_t underline;    // U
  std::int16_t overline;     // O: overline mark
  std::int16_t width;        // T
  std::int16_t red;          // R
  std::int16_t green;        // G
  std::int16_t blue;         // L
  std::int16_t scriptLevel;  // +
};
static_assert(sizeof(TextStyle) == 22);
