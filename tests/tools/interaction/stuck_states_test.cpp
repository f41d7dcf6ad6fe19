// States that lose what they hold: a drag whose object is deleted under it, a tool whose placed
// point vanishes, a press whose object goes away. Each ends soundly.
#include <gtest/gtest.h>

#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_harness.h"

namespace {

TEST(StuckStates, ADragWhoseObjectIsDeletedEndsAndTakesItsUndoStepAlong) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  view.Press({100, 100});
  view.Move({150, 150});
  view.Idle();
  ASSERT_TRUE(Drag.active);
  ASSERT_EQ(view.UndoSteps(), 1);
  DeselectAll();
  DeleteSketchObject(ab, true, true);
  DeleteSketchObject(a, true, true);
  EXPECT_FALSE(Drag.active);
  EXPECT_EQ(view.UndoSteps(), 0);
  // The rest of the gesture finds nothing to move and nothing to end.
  view.Move({200, 200});
  view.Idle();
  view.Release({200, 200});
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_DOUBLE_EQ(view.PositionOf(b).h, 300);
  EXPECT_EQ(UndoCommand(0), kResultNothingToUndo);
}

TEST(StuckStates, AToolWhosePlacedPointVanishesEndsAndStartsAgainAtTheNextMove) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  view.ChooseTool(kToolSegment);
  view.Click(100, 100);
  view.Move({160, 100});
  ASSERT_EQ(CurrentToolEngineView().placedCount, 1);
  // The preview goes with its point, as a deletion takes dependents first.
  DeleteSketchObject(CurrentToolEngineView().preview, true, true);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_EQ(ActiveModes & kModeToolInUse, 0);
  EXPECT_EQ(view.Objects(), std::vector<ObjectRecord*>{a});
  view.Move({300, 300});
  EXPECT_EQ(GetDragState(nullptr), kDragStateToolInUse);
  view.Click(300, 300);
  view.Click(100, 100);
  EXPECT_EQ(view.Objects().size(), 3u);
  EXPECT_EQ(view.UndoSteps(), 1);
}

TEST(StuckStates, APressWhoseObjectGoesAwayIsForgotten) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  view.Press({100, 100});
  ASSERT_EQ(CurrentPress().pressed, a);
  DeselectAll();
  DeleteSketchObject(a, true, true);
  EXPECT_EQ(CurrentPress().pressed, nullptr);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  view.Move({140, 140});
  view.Release({140, 140});
  EXPECT_TRUE(view.Objects().empty());
}

}  // namespace

namespace {

// Memory running out at any point while a drag starts: either the drag runs with its one undo step, or
// it does not start, leaves no step and moves nothing.
TEST(StuckStates, ADragStartingOutOfMemoryEitherRunsWholeOrLeavesEverythingAsItWas) {
  int refused = 0;
  for (int request = 1; request <= 16; ++request) {
    SCOPED_TRACE(request);
    SketchHarness view;
    ObjectRecord* a = view.Point(100, 100);
    ObjectRecord* b = view.Point(300, 100);
    view.Build(SegmentThroughTwoPointsConstruction, {a, b});
    view.Press({100, 100});
    bool started = false;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      view.Move({150, 150});
      started = Drag.active;
    }
    view.Idle();
    view.Release({150, 150});
    EXPECT_FALSE(Drag.active);
    EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
    if (started) {
      EXPECT_EQ(view.UndoSteps(), 1);
      EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 150);
    } else {
      ++refused;
      EXPECT_EQ(view.UndoSteps(), 0);
      EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
    }
  }
  // The planning, the snapshot and the undo record each ask for memory.
  EXPECT_GE(refused, 3);
}

}  // namespace
