// Flashing objects: the dim level runs from the mode's start to past its far end, the step
// grows when a cycle overran and shrinks back when there is time, and afterwards the objects,
// their chain and the dim level are as they were.
#include "platform/render/object_flash.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/idle_task.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/renderer_state.h"
#include "tests/support/platform/drawing_fixture.h"

namespace {

// Writes down the dim level and the objects' flash flag at every idle pass of a flash.
struct LevelWatch {
  IdleTask task{};
  std::vector<std::int32_t> levels;
  const ObjectRecord* object = nullptr;
  bool flashing = true;
};
LevelWatch* Watch = nullptr;

int WatchLevel(IdleTask*, int) {
  Watch->levels.push_back(GetDimLevel());
  Watch->flashing = Watch->flashing && (Watch->object->drawFlags & kDrawFlashing) != 0;
  return 1;
}

TEST(ObjectFlash, TheStepGrowsWhenACycleOverranAndShrinksTowardsOne) {
  struct Case {
    std::int32_t step;
    bool overran;
    std::int32_t next;
  };
  const Case cases[] = {{1, true, 2}, {-1, true, -2}, {3, true, 4}, {3, false, 2}, {1, false, 1},
                        {-3, false, -2}, {-1, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextFlashStep(c.step, c.overran), c.next) << c.step << " " << c.overran;
  }
}

TEST(ObjectFlash, TheDimLevelRunsThroughTheModesRangeAndEverythingIsAsBeforeAfterwards) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x0000FF);
  struct Case {
    std::int32_t mode;
    std::int32_t first;
    bool rising;
  };
  const Case cases[] = {{kFlashFadeOut, 1, true}, {1, 10, true}, {2, 10, false}, {kFlashFadeIn, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ObjectRecord objects[2] = {};
    objects[0].chainLink = &objects[1];
    objects[1].drawFlags = kDrawGhost;
    LevelWatch watch;
    watch.object = &objects[1];
    Watch = &watch;
    InsertIdleTask(&watch.task, WatchLevel, kIdlePriorityTick);
    SetDimLevel(0);
    FlashObjects(&objects[0], c.mode, false);
    RemoveIdleTask(&watch.task);
    Watch = nullptr;

    ASSERT_FALSE(watch.levels.empty());
    EXPECT_EQ(watch.levels.front(), c.first);
    for (std::size_t i = 1; i < watch.levels.size(); ++i) {
      EXPECT_EQ(watch.levels[i] > watch.levels[i - 1], c.rising) << i;
    }
    for (std::int32_t level : watch.levels) {
      EXPECT_GE(level, 1);
      EXPECT_LE(level, kMostDimLevel);
    }
    EXPECT_TRUE(watch.flashing) << "drawn as flashing throughout";
    EXPECT_EQ(GetDimLevel(), 0);
    EXPECT_EQ(objects[0].chainLink, &objects[1]);
    EXPECT_EQ(objects[1].chainLink, nullptr);
    EXPECT_EQ(objects[0].drawFlags, 0);
    EXPECT_EQ(objects[1].drawFlags, kDrawGhost);
  }
}

}  // namespace
