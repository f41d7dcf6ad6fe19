/*
 * Checks that the fade interval is (17 - setting) * 2 / 4 in whole numbers: 13 gives 8 / 4 = 2,
 * and 0 gives 34 / 4, rounded down to 8.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"

namespace {

struct FadeCase {
  std::int32_t setting;
  std::int32_t interval;
};

TEST(TraceFadeInterval, FollowsTheFadeSettingAndNeverDropsBelowOneTick) {
  const FadeCase cases[] = {
      {16, 1},  // (17 - 16) * 2 / 4 rounds down to 0; the floor of 1 applies
      {15, 1}, {14, 1}, {13, 2}, {9, 4}, {1, 8}, {0, 8},
  };
  SketchRecord sketch{};
  for (const FadeCase& c : cases) {
    sketch.preferences.traceFading = c.setting;
    EXPECT_EQ(TraceFadeInterval(&sketch), c.interval) << "setting " << c.setting;
  }
}

}  // namespace
