/*
 * Pins the generator's exact output for one seed and checks that putting a saved seed back replays
 * the same values.
 */
#include "core/foundation/random.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreRandomTest, SequenceFromSeedOne) {
  SetRandomSeed(1);
  EXPECT_EQ(CoreRandom(), 16838);
  // The seed is the generator's whole state: 1103527590 >> 16 is 16838, the value just returned.
  EXPECT_EQ(GetRandomSeed(), 1103527590u);
  EXPECT_EQ(CoreRandom(), 5758);
  EXPECT_EQ(CoreRandom(), 10113);
}

TEST(CoreRandomTest, RestoringTheSeedRepeatsTheSequence) {
  SetRandomSeed(12345);
  const std::uint32_t saved = GetRandomSeed();
  const int first = CoreRandom();
  const int second = CoreRandom();
  SetRandomSeed(saved);
  EXPECT_EQ(CoreRandom(), first);
  EXPECT_EQ(CoreRandom(), second);
  for (int i = 0; i < 1000; ++i) {
    const int value = CoreRandom();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

}  // namespace
