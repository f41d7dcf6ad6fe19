// The two ways traces fade toward the background. On true-colour displays each channel moves a
// sixteenth of its remaining distance per pass, through per-channel tables rebuilt toward the
// current background; on palette displays a random 8x8 dissolve resets two pixels of every cell
// per step, so 32 steps reach the background.
#pragma once

#include <cstdint>

struct FadeTables {
  std::uint8_t full[3][256];  // red, green, blue of 24- and 32-bit pixels
  std::uint8_t five[3][32];   // per-channel tables for 16-bit pixels (5 bits each)
};

inline constexpr std::int32_t kFadeStrength = 16;
inline constexpr std::int32_t kFadeBands = 4;

// One fading step of a channel value (0..levels-1) toward the background channel target
// (0..255), levels being 256 or 32.
std::int32_t FadeChannelStep(std::int32_t value, std::int32_t target, std::int32_t strength, std::int32_t levels);
// Tables toward a PackedColor background.
void BuildFadeTables(std::uint32_t background, std::int32_t strength, FadeTables* tables);
// Fades rows of pixels in place: 16 bits are 5-5-5 (blue lowest), 24 and 32 bits are bytes in
// blue-green-red order (a fourth byte is not touched); other depths are left unchanged. Rows are
// ((width * bits + 31) / 32) * 4 bytes apart.
void ApplyFadeTables(const FadeTables& tables, std::uint8_t* bits, std::int32_t width, std::int32_t height,
                     std::int32_t bitsPerPixel);

// Thirty-two 8x8 monochrome masks kept two to a 16-byte block: block k / 2 interleaves the rows
// of masks k and k + 1, so mask k's row r is byte (k mod 2) + 2r, each row padded to 16 bits.
// Clear bits are the pixels a step resets; every mask has two, and together they cover the cell.
struct DissolvePatterns {
  std::uint8_t blocks[16][16];
  std::uint8_t Row(std::int32_t pattern, std::int32_t row) const { return blocks[pattern / 2][(pattern % 2) + 2 * row]; }
};
inline constexpr std::int32_t kDissolvePatternCount = 32;
// Built from the core's pseudo-random generator, which it advances.
void BuildDissolvePatterns(DissolvePatterns* patterns);
