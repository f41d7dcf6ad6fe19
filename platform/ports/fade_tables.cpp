/*
 * Fades pixels toward a background colour through lookup tables. BuildFadeTables works out one
 * step for each possible channel value, and ApplyFadeTables then replaces the channels of a bitmap
 * in place, so that repeated passes bring each pixel to the background.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/ports/trace_fading.h"

// The step is a share of the distance left. With 256 levels, strength 32, value 100 and target 200
// it is 32 * 100 / 256 = 12, giving 112.
std::int32_t FadeChannelStep(std::int32_t value, std::int32_t target, std::int32_t strength, std::int32_t levels) {
  const std::int32_t scale = 256 / levels;
  const std::int32_t t = target / scale;
  if (value == t) return t;
  const std::int32_t step = (strength / scale) * (t - value) / levels;
  // Near the target the division rounds to 0, and without a minimum step the fade would stop
  // short: 198 with target 200 goes straight to 200.
  const std::int32_t minimum = levels == 32 ? 1 : 4;
  if (std::abs(step) >= minimum) return value + step;
  // Move the minimum step toward the target without passing it.
  return value < t ? std::min(value + minimum, t) : std::max(value - minimum, t);
}

void BuildFadeTables(std::uint32_t background, std::int32_t strength, FadeTables* tables) {
  for (int channel = 0; channel < 3; ++channel) {
    const std::int32_t target = static_cast<std::int32_t>((background >> (8 * channel)) & 0xFF);
    for (std::int32_t v = 0; v < 256; ++v) {
      tables->full[channel][v] = static_cast<std::uint8_t>(FadeChannelStep(v, target, strength, 256));
    }
    // Five-bit channels have their own table; the target is divided by 8 to match, so 255 becomes
    // 31.
    for (std::int32_t v = 0; v < 32; ++v) {
      tables->five[channel][v] = static_cast<std::uint8_t>(FadeChannelStep(v, target, strength, 32));
    }
  }
}

void ApplyFadeTables(const FadeTables& tables, std::uint8_t* bits, std::int32_t width, std::int32_t height,
                     std::int32_t bitsPerPixel) {
  if (bits == nullptr || width <= 0 || height <= 0) return;
  // Bitmap rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and fill 12.
  const std::int64_t rowBytes = ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = bits + rowBytes * y;
    switch (bitsPerPixel) {
      case 16:
        for (std::int32_t x = 0; x < width; ++x) {
          const std::uint16_t p = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
          const std::uint16_t blue = tables.five[2][p & 0x1F];
          const std::uint16_t green = tables.five[1][(p >> 5) & 0x1F];
          const std::uint16_t red = tables.five[0][(p >> 10) & 0x1F];
          // The pixel is 5-5-5 with red highest; the top bit is carried over unchanged.
          const std::uint16_t faded = static_cast<std::uint16_t>((p & 0x8000) | (red << 10) | (green << 5) | blue);
          row[2 * x] = static_cast<std::uint8_t>(faded);
          row[2 * x + 1] = static_cast<std::uint8_t>(faded >> 8);
        }
        break;
      case 24:
      case 32: {
        const std::int32_t step = bitsPerPixel / 8;
        for (std::int32_t x = 0; x < width; ++x) {
          std::uint8_t* p = row + step * x;
          // Blue comes first in memory while the tables start with red, hence the reversed index.
          // A fourth byte is left alone.
          p[0] = tables.full[2][p[0]];
          p[1] = tables.full[1][p[1]];
          p[2] = tables.full[0][p[2]];
        }
        break;
      }
      default: return;
    }
  }
}
