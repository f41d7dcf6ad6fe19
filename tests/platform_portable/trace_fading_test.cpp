#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "core/foundation/random.h"
#include "platform/ports/trace_fading.h"

namespace {

TEST(FadeChannelStep, MovesASixteenthAndAtLeastTheMinimumWithoutPassingTheTarget) {
  struct Case {
    int value, target, levels, faded;
  } cases[] = {
      {250, 255, 256, 254},  // the step is 0: the minimum 4 would pass the target
      {0, 255, 256, 15},     // 16 * 255 / 256
      {255, 0, 256, 240},
      {100, 100, 256, 100},
      {200, 180, 256, 196},  // -1.25 truncates to -1: the minimum 4
      {0, 255, 32, 1},       // 5-bit: target 31, step (16 / 8) * 31 / 32 = 1
      {31, 0, 32, 30},
      {10, 80, 32, 10},      // the target 80 / 8 is 10: already there
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FadeChannelStep(c.value, c.target, kFadeStrength, c.levels), c.faded)
        << c.value << " toward " << c.target << " in " << c.levels;
  }
}

TEST(FadeChannelStep, FortyPassesAlwaysReachTheBackground) {
  for (int levels : {256, 32}) {
    for (int target = 0; target < 256; ++target) {
      for (int start = 0; start < levels; ++start) {
        int v = start;
        for (int pass = 0; pass < 40; ++pass) v = FadeChannelStep(v, target, kFadeStrength, levels);
        ASSERT_EQ(v, target / (256 / levels)) << start << " toward " << target << " in " << levels;
      }
    }
  }
}

TEST(ApplyFadeTables, FadesEachDepthInItsOwnByteOrder) {
  FadeTables tables{};
  BuildFadeTables(0xFFFFFF, kFadeStrength, &tables);  // toward white
  // 32 bits in blue-green-red order with an untouched fourth byte; 2 pixels per row.
  std::vector<std::uint8_t> pixels32 = {0, 0, 0, 7, 255, 255, 255, 9};
  ApplyFadeTables(tables, pixels32.data(), 2, 1, 32);
  EXPECT_EQ(pixels32, (std::vector<std::uint8_t>{15, 15, 15, 7, 255, 255, 255, 9}));
  // 24 bits: rows padded to 4 bytes; the padding stays.
  std::vector<std::uint8_t> pixels24 = {0, 0, 0, 0xAA, 0, 0, 0, 0xAA};
  ApplyFadeTables(tables, pixels24.data(), 1, 2, 24);
  EXPECT_EQ(pixels24, (std::vector<std::uint8_t>{15, 15, 15, 0xAA, 15, 15, 15, 0xAA}));
  // 16 bits: 5-5-5, each channel one level of 31 toward white.
  std::vector<std::uint8_t> pixels16 = {0x00, 0x00, 0x00, 0x00};
  ApplyFadeTables(tables, pixels16.data(), 1, 1, 16);
  EXPECT_EQ(pixels16[0] | (pixels16[1] << 8), (1 << 10) | (1 << 5) | 1);
  // Other depths are left as they are.
  std::vector<std::uint8_t> pixels8 = {3, 4, 5, 6};
  ApplyFadeTables(tables, pixels8.data(), 4, 1, 8);
  EXPECT_EQ(pixels8, (std::vector<std::uint8_t>{3, 4, 5, 6}));
}

TEST(DissolvePatterns, EachOfTheThirtyTwoClearsTwoPixelsAndTogetherEveryPixelOnce) {
  SetRandomSeed(12345);
  DissolvePatterns patterns{};
  BuildDissolvePatterns(&patterns);
  std::bitset<64> cleared;
  for (int k = 0; k < kDissolvePatternCount; ++k) {
    int clear = 0;
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((patterns.Row(k, row) >> bit) & 1) continue;
        ++clear;
        EXPECT_FALSE(cleared[row * 8 + bit]) << "pixel cleared twice";
        cleared[row * 8 + bit] = true;
      }
    }
    EXPECT_EQ(clear, 2) << "pattern " << k;
  }
  EXPECT_TRUE(cleared.all());
  // The padding byte of every row stays set.
  for (int k = 0; k < kDissolvePatternCount; k += 2) EXPECT_EQ(patterns.blocks[k / 2][0] | 0, patterns.Row(k, 0));
}

}  // namespace
