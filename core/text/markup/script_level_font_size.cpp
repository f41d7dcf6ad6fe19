/*
 * Reduces a style's font size by its script level, through the standard sizes when unscaled and by
 * four fifths a level otherwise.
 */
#include "core/text/markup/script_level_font_size.h"

#include <cmath>
#include <iterator>

#include "core/model/sketch/scaled_coordinates.h"

std::int32_t ScriptLevelFontSize(const TextStyle* style) {
  return ScriptLevelFontSizeAtScale(style, ScaledDrawing.scaledDrawing != 0 ? ScaledDrawing.scale : 0.0);
}

std::int32_t ScriptLevelFontSizeAtScale(const TextStyle* style, double scale) {
  const bool scaled = scale > 0.0;
  std::int32_t size = style->fields[kStyleSize];
  if (scaled) size = static_cast<std::int32_t>(size * scale);
  const std::int32_t level = style->fields[kStyleScriptLevel];
  if (level <= 0) return size;
  if (!scaled && level < 10) {
    for (std::int32_t i = level; i <= 9; ++i) {
      // Size 12 at level 1 first lies below 14, at i = 4, and gives entry 3, which is 10; at level
      // 2 it gives 9. Sizes from 96 up match nothing and fall to the proportional rule.
      if (size < kStandardFontSizes[i + 1]) return kStandardFontSizes[i - level];
    }
  }
  if (level > 5) return static_cast<std::int32_t>(size * std::pow(0.8, level) + 0.5);
  std::int32_t numerator = 1;
  std::int32_t denominator = 1;
  for (std::int32_t i = 0; i < level; ++i) {
    numerator *= 4;
    denominator *= 5;
  }
  return size * numerator / denominator;
}
