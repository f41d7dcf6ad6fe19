// Glyph coverage is blended into 32-bit pixels several at a time; each byte must come out as the
// one-pixel rule gives it, for every coverage and row length.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/winapi/font_faces_qt.h"

using namespace winapi;

namespace {

// source * a / 255 + destination * (255 - a) / 255 per byte, rounded as Qt's raster blending.
std::uint32_t BlendedByRule(std::uint32_t source, std::uint32_t a, std::uint32_t destination) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
    const std::uint32_t c = s * a + d * (255 - a);
    result |= ((c + (c >> 8) + 0x80) >> 8) << shift;
  }
  return result;
}

TEST(GlyphBlending, EveryCoverageAndRowLengthGivesTheOnePixelRule) {
  std::mt19937 random(5);
  for (int count = 1; count <= 11; ++count) {
    for (int trial = 0; trial < 300; ++trial) {
      const std::uint32_t colour = 0xFF000000u | (random() & 0xFFFFFF);
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count) + 2);
      for (auto& p : pixels) p = random();
      std::vector<std::uint8_t> coverage(4 * static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        // Every coverage value turns up; 0 and 255 often.
        const int pick = static_cast<int>(random() % 260);
        const std::uint8_t a = static_cast<std::uint8_t>(pick >= 256 ? (pick % 2 ? 255 : 0) : pick);
        for (int k = 0; k < 4; ++k) coverage[static_cast<std::size_t>(4 * i + k)] = a;
      }
      std::vector<std::uint32_t> expected = pixels;
      for (int i = 0; i < count; ++i) {
        expected[static_cast<std::size_t>(i) + 1] =
            BlendedByRule(colour, coverage[static_cast<std::size_t>(4 * i)], pixels[static_cast<std::size_t>(i) + 1]);
      }
      BlendCoverageRow(pixels.data() + 1, coverage.data(), count, colour);
      ASSERT_EQ(pixels, expected) << count << " pixels, trial " << trial;  // neighbours untouched too
    }
  }
}

}  // namespace
