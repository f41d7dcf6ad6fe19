// The point tool through simulated clicks: a free point on nothing, a point on a path, the
// intersection of two paths, and an existing point reused.
#include <gtest/gtest.h>

#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/sketch_harness.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Choosing the tool already puts it in use. The click then turns the hover into a lasting point
// that is selected and costs exactly one undo step.
TEST(PointTool, AClickOnNothingMakesAFreePointThatIsSelectedAndUndoable) {
  SketchHarness view;
  view.ChooseTool(kToolPoint);
  EXPECT_EQ(GetDragState(nullptr), kDragStateToolInUse);
  EXPECT_NE(ActiveModes & kModeToolInUse, 0);
  view.Click(120, 80);
  ASSERT_EQ(view.Objects().size(), 1u);
  ObjectRecord* point = view.Objects()[0];
  EXPECT_EQ(point->constructionIndex, IndependentObjectConstruction);
  // Zero marks a placed object; the hover point that follows the mouse carries 1 here, as the
  // Escape test below checks.
  EXPECT_EQ(point->toolPreview, 0);
  EXPECT_DOUBLE_EQ(view.PositionOf(point).h, 120);
  EXPECT_DOUBLE_EQ(view.PositionOf(point).v, 80);
  EXPECT_EQ(view.Selection(), Objects{point});
  EXPECT_EQ(view.UndoSteps(), 1);

  // The record outlives its removal: undo only takes it out of the sketch, and redo puts the same
  // record back, so the pointer can be asked about after both.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_FALSE(IsInSketch(point));
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  EXPECT_TRUE(IsInSketch(point));
}

struct PathCase {
  const char* name;
  std::int32_t construction;
};

// The segment ab runs level at v = 100 and cd upright at h = 200, so they cross at (200, 100).
TEST(PointTool, AClickOnOnePathMakesAPointOnItAndOnTwoPathsTheirIntersection) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* c = view.Point(200, 0);
  ObjectRecord* d = view.Point(200, 200);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* cd = view.Build(SegmentThroughTwoPointsConstruction, {c, d});
  ASSERT_NE(cd, nullptr);
  view.ChooseTool(kToolPoint);

  // One unit off ab but 50 from cd, so only ab is hit. The new point is put onto the path: (150,
  // 101) becomes (150, 100).
  view.Click(150, 101);
  ObjectRecord* on = view.Objects().back();
  EXPECT_EQ(on->constructionIndex, PointOnObjectConstruction);
  EXPECT_EQ(ObjectParent(on, 0), ab);
  EXPECT_DOUBLE_EQ(view.PositionOf(on).h, 150);
  EXPECT_DOUBLE_EQ(view.PositionOf(on).v, 100);

  // One unit off both segments at once. The point lands on the exact crossing, not where the mouse
  // was.
  view.Click(201, 99);
  ObjectRecord* crossing = view.Objects().back();
  EXPECT_EQ(crossing->constructionIndex, StraightIntersectionConstruction);
  EXPECT_DOUBLE_EQ(view.PositionOf(crossing).h, 200);
  EXPECT_DOUBLE_EQ(view.PositionOf(crossing).v, 100);

  // An existing point is reused: nothing new, no undo step.
  const auto before = view.Objects().size();
  // Compared with the count after the click, so the steps left by the two clicks above do not
  // matter.
  const auto steps = view.UndoSteps();
  view.Click(100, 100);
  EXPECT_EQ(view.Objects().size(), before);
  EXPECT_EQ(view.UndoSteps(), steps);
  EXPECT_EQ(view.Selection(), Objects{a});
}

}  // namespace

namespace {

// The hover point is a real object in the sketch before any click, so Escape has to remove it as
// well as change the tool, and no undo step may remain of it.
TEST(PointTool, EscapeWhileHoveringLeavesNothingAndSelectsTheArrow) {
  SketchHarness view;
  view.ChooseTool(kToolPoint);
  view.Move({50, 60});
  ASSERT_EQ(view.Objects().size(), 1u);  // the hover point
  EXPECT_EQ(view.Objects()[0]->toolPreview, 1);
  view.Escape();
  EXPECT_TRUE(view.Objects().empty());
  EXPECT_EQ(ToolId, kToolTranslateArrow);
  EXPECT_EQ(view.UndoSteps(), 0);
}

}  // namespace
