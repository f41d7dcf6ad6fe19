// The font size a style is drawn with once its script level is applied: superscripts, subscripts
// and scripts inside them step down the standard font sizes.
#pragma once

#include <cstdint>
#include <iterator>

#include "core/foundation/text_style.h"

// StandardFontSizes, 11 entries.
inline constexpr std::int16_t kStandardFontSizes[] = {6, 8, 9, 10, 12, 14, 24, 36, 48, 72, 96};
static_assert(std::size(kStandardFontSizes) == 11);

// The size for the current drawing (scaled while printing or drawing a picture).
std::int32_t ScriptLevelFontSize(const TextStyle* style);
// The same rule with scaled drawing (printing, pictures): scale > 0 multiplies the size first
// and the reduction is then proportional instead of stepping the standard sizes.
std::int32_t ScriptLevelFontSizeAtScale(const TextStyle* style, double scale);
