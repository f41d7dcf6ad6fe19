/*
 * Checks two small drawing rules: how MapDrawingLayer rewrites a layer number in place, and how
 * TraceFadeInterval turns the traceFading preference into an interval of at least one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"

namespace {

struct LayerCase {
  std::int32_t layer;
  bool discrete;
  std::int32_t mapped;
};

TEST(MapDrawingLayer, MovesStraightAndPointLayersAndLeavesTheRest) {
  const LayerCase cases[] = {
      {6, false, 3},  {6, true, 3},   // straight objects
      {11, true, 10}, {11, false, 6},  // points: discrete or continuous images
      {0, false, 0},  {1, true, 1},  {2, false, 2}, {3, false, 3}, {4, true, 4},  {5, false, 5},
      {7, false, 7},  {8, true, 8},  {9, false, 9}, {10, true, 10}, {13, false, 13},
  };
  for (const LayerCase& c : cases) {
    // The layer is changed through the pointer, so a copy is passed and c.layer stays intact for
    // the message.
    std::int32_t layer = c.layer;
    MapDrawingLayer(&layer, c.discrete);
    EXPECT_EQ(layer, c.mapped) << "layer " << c.layer << " discrete " << c.discrete;
  }
}

struct FadeCase {
  std::int32_t setting;
  std::int32_t interval;
};

TEST(TraceFadeInterval, FollowsTheFadeSettingAndNeverDropsBelowOneTick) {
  // The division drops the remainder: 14 gives 3 * 2 / 4 = 1, 13 gives 4 * 2 / 4 = 2, and 0 gives
  // 34 / 4 = 8, the same as 1.
  const FadeCase cases[] = {
      {16, 1},  // (17 - 16) * 2 / 4 is 0, raised to 1
      {15, 1}, {14, 1}, {13, 2}, {9, 4}, {1, 8}, {0, 8},
  };
  SketchRecord sketch{};
  for (const FadeCase& c : cases) {
    sketch.preferences.traceFading = c.setting;
    EXPECT_EQ(TraceFadeInterval(&sketch), c.interval) << "setting " << c.setting;
  }
}

}  // namespace
