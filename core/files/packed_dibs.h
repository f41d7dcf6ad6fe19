// Packed device-independent bitmaps: one block holding a bitmap header (the 40-byte info header
// or a larger one, or the 12-byte core header), the colour table, the bit-field masks and the
// pixel rows, as the clipboard and the document's pictures carry them. The header's fields are
// little-endian and read byte by byte. Every function is told the block's size and refuses a
// block whose header, colour table or rows would reach past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"

inline constexpr std::uint32_t kDibCoreHeaderSize = 12;
inline constexpr std::uint32_t kDibInfoHeaderSize = 40;
inline constexpr std::uint32_t kDibCompressionRgb = 0;
inline constexpr std::uint32_t kDibCompressionBitFields = 3;

// The address of the pixel rows, or null when the block of size bytes is not a whole packed
// bitmap (for uncompressed rows, all of them must fit).
std::uint8_t* DibBitsOf(std::uint8_t* dib, std::size_t size);

// Turns a top-down (negative height), single-plane bitmap bottom-up by swapping its rows and
// making the height positive; any other bitmap is left as it is. 0, 100 without memory for the
// row being swapped, or kResultBadBitmap for a block that is not a whole packed bitmap.
[[nodiscard]] ResultCode MakeDibBottomUp(std::uint8_t* dib, std::size_t size);
