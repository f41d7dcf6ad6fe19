// Bits of ObjectRecord::drawFlags that the core sets; the platform's renderers read them beside
// bits of their own.
#pragma once

#include <cstdint>

// Drawn highlighted, above the rest of its layer: a tool's target, the object a dialog is picking.
inline constexpr std::uint8_t kObjectHighlightBit = 0x01;
