// The Construct commands that build on the selection taken oldest first, run as their menu items
// run them, with memory running out from each request on: every refused run answers out of memory (the program shows the message)
// and leaves the objects, the selection and the history as they were, until the command has
// memory enough and builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/foundation/result_code.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/tools/commands/construct_commands.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

constexpr ResultCode kOutOfMemory = 100;

struct Case {
  const char* name;
  // The command as its menu item runs it.
  std::function<ResultCode()> command;
  // Builds the objects and selects what the command takes.
  std::function<void(CommandSketch&)> build;
};

void ExpectEveryFailureChangesNothing(const Case& each) {
  SCOPED_TRACE(each.name);
  int refused = 0;
  for (int request = 1;; ++request) {
    ASSERT_LT(request, 300);
    SCOPED_TRACE(request);
    CommandSketch sketch;
    RecordingAlerts alerts;
    each.build(sketch);
    const std::vector<ObjectRecord*> objects = sketch.view().Objects();
    const std::vector<ObjectRecord*> selection = sketch.view().Selection();
    const std::int32_t steps = sketch.view().UndoSteps();
    ResultCode result = kResultSuccess;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      result = each.command();
    }
    if (result == kResultSuccess) {
      EXPECT_GT(sketch.view().Objects().size(), objects.size()) << "it built";
      EXPECT_EQ(sketch.view().UndoSteps(), steps + 1);
      EXPECT_GT(refused, 0) << "the first request was refused";
      return;
    }
    ++refused;
    EXPECT_EQ(result, kOutOfMemory);
    EXPECT_EQ(sketch.view().Objects(), objects);
    EXPECT_EQ(sketch.view().Selection(), selection);
    EXPECT_EQ(sketch.view().UndoSteps(), steps);
    EXPECT_TRUE(SketchInvariantsHold());
  }
}

TEST(ConstructMemory, ACommandWithoutMemoryForTheSelectionOrItsObjectsChangesNothing) {
  const Case cases[] = {
      {"segments around three points", [] { return SegmentsCommand(SegmentThroughTwoPointsConstruction); },
       [](CommandSketch& sketch) {
         sketch.Select({sketch.Point(100, 100), sketch.Point(200, 100), sketch.Point(150, 200)});
       }},
      {"points on two segments", [] { return PointsOnObjectsCommand(0); },
       [](CommandSketch& sketch) {
         ObjectRecord* ab =
             sketch.Build(SegmentThroughTwoPointsConstruction, {sketch.Point(0, 0), sketch.Point(200, 0)});
         ObjectRecord* cd =
             sketch.Build(SegmentThroughTwoPointsConstruction, {sketch.Point(0, 100), sketch.Point(200, 100)});
         sketch.Select({ab, cd});
       }},
  };
  for (const Case& each : cases) ExpectEveryFailureChangesNothing(each);
}

}  // namespace
