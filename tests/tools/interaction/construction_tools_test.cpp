// The toolbox's construction tools by clicks: each builds its object from existing and new
// points, a press, drag and release builds as two clicks, Escape cancels a half-made object,
// a second click on the first point is refused, each construction undoes and redoes, and two
// open documents keep their tools apart.
#include <gtest/gtest.h>

#include "core/model/sketch/motion_state.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/sketch_harness.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

struct ToolCase {
  const char* name;
  std::int32_t tool;
  std::int32_t construction;
  std::int32_t category;
};

constexpr ToolCase kTools[] = {
    {"compass", kToolCompass, CircleByCentreAndPointConstruction, kCircleCategory},
    {"segment", kToolSegment, SegmentThroughTwoPointsConstruction, kSegmentCategory},
    {"ray", kToolRay, RayThroughTwoPointsConstruction, kRayCategory},
    {"line", kToolLine, LineThroughTwoPointsConstruction, kLineCategory},
};

TEST(ConstructionTools, EachBuildsItsObjectFromAnExistingAndANewPointAndUndoesAndRedoes) {
  for (const ToolCase& k : kTools) {
    SCOPED_TRACE(k.name);
    SketchHarness view;
    ObjectRecord* a = view.Point(100, 100);
    view.ChooseTool(k.tool);
    view.Click(100, 100);
    EXPECT_EQ(CurrentToolEngineView().placedCount, 1);
    // The preview follows the mouse, unhittable, before the second click.
    view.Move({200, 160});
    ObjectRecord* preview = CurrentToolEngineView().preview;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->toolPreview, 1);
    view.Click(200, 160);
    const Objects objects = view.Objects();
    ASSERT_EQ(objects.size(), 3u);
    ObjectRecord* b = objects[1];
    ObjectRecord* made = objects[2];
    EXPECT_EQ(made->constructionIndex, k.construction);
    EXPECT_EQ(made->category, k.category);
    EXPECT_EQ(made->toolPreview, 0);
    EXPECT_EQ(b->toolPreview, 0);
    EXPECT_EQ(ObjectParent(made, 0), a);
    EXPECT_EQ(ObjectParent(made, 1), b);
    EXPECT_DOUBLE_EQ(view.PositionOf(b).h, 200);
    EXPECT_EQ(view.Selection(), Objects{made});
    ASSERT_EQ(view.UndoSteps(), 1);
    EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameConstruct);
    EXPECT_EQ(UndoRecordVariant(view.sketch()->undoHead), 2 * (k.category - 1));

    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_EQ(view.Objects(), Objects{a});
    EXPECT_EQ(view.Selection(), Objects{a});
    ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
    EXPECT_EQ(view.Objects().size(), 3u);
    EXPECT_TRUE(IsInSketch(made));
  }
}

TEST(ConstructionTools, APressDragAndReleaseBuildsASegmentAsTwoClicksAndTheToolStartsAgain) {
  SketchHarness view;
  view.ChooseTool(kToolSegment);
  view.Drag({50, 50}, {150, 90});
  const Objects objects = view.Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[2]->constructionIndex, SegmentThroughTwoPointsConstruction);
  EXPECT_DOUBLE_EQ(view.PositionOf(objects[0]).h, 50);
  EXPECT_DOUBLE_EQ(view.PositionOf(objects[1]).h, 150);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_EQ(ActiveModes & kModeToolInUse, 0);
  // The next move away from the last point starts the tool again; a segment from an existing
  // endpoint reuses it.
  view.Move({300, 300});
  EXPECT_EQ(GetDragState(nullptr), kDragStateToolInUse);
  view.Click(150, 90);
  view.Click(250, 90);
  EXPECT_EQ(view.Objects().size(), 5u);
  EXPECT_EQ(ObjectParent(view.Objects().back(), 0), objects[1]);
  EXPECT_EQ(view.UndoSteps(), 2);
}

TEST(ConstructionTools, EscapeCancelsAHalfMadeObjectAndLeavesNothingBehind) {
  SketchHarness view;
  ObjectRecord* a = view.Point(10, 10);
  view.ChooseTool(kToolLine);
  view.Click(100, 100);
  view.Move({180, 120});
  EXPECT_EQ(view.Objects().size(), 4u);  // a, the first point, the hover point, the preview
  view.Escape();
  EXPECT_EQ(view.Objects(), Objects{a});
  EXPECT_EQ(ToolId, kToolTranslateArrow);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_EQ(ActiveModes & kModeToolInUse, 0);
  EXPECT_EQ(view.UndoSteps(), 0);
  // Escape again with the arrow current clears the selection.
  view.Click(10, 10);
  ASSERT_EQ(view.Selection(), Objects{a});
  view.Escape();
  EXPECT_TRUE(view.Selection().empty());
}

TEST(ConstructionTools, ASecondClickOnTheFirstPointIsRefusedAndItsNewPointGoes) {
  SketchHarness view;
  view.ChooseTool(kToolSegment);
  view.Click(100, 100);
  view.Move({130, 130});
  view.Click(100, 100);
  EXPECT_TRUE(view.Objects().empty());
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_EQ(ToolId, kToolSegment);
  EXPECT_EQ(view.UndoSteps(), 0);
  // The next press sets the tool up afresh.
  view.Click(100, 100);
  EXPECT_EQ(GetDragState(nullptr), kDragStateToolInUse);
  EXPECT_EQ(CurrentToolEngineView().placedCount, 1);
}

TEST(ConstructionTools, TheCompassTakesItsCentreOnAPathAndItsRadiusPointAtACrossing) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* c = view.Point(200, 0);
  ObjectRecord* d = view.Point(200, 200);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* cd = view.Build(SegmentThroughTwoPointsConstruction, {c, d});
  view.ChooseTool(kToolCompass);
  view.Click(150, 101);
  view.Click(199, 101);
  ObjectRecord* circle = view.Objects().back();
  ASSERT_EQ(circle->constructionIndex, CircleByCentreAndPointConstruction);
  ObjectRecord* centre = ObjectParent(circle, 0);
  ObjectRecord* rim = ObjectParent(circle, 1);
  EXPECT_EQ(centre->constructionIndex, PointOnObjectConstruction);
  EXPECT_EQ(ObjectParent(centre, 0), ab);
  EXPECT_EQ(rim->constructionIndex, StraightIntersectionConstruction);
  const Objects crossed{ObjectParent(rim, 0), ObjectParent(rim, 1)};
  EXPECT_TRUE(crossed == (Objects{ab, cd}) || crossed == (Objects{cd, ab}));
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_FALSE(IsInSketch(centre));
  EXPECT_FALSE(IsInSketch(rim));
  EXPECT_EQ(view.Objects().size(), 6u);
}

TEST(ConstructionTools, ShiftConstrainsTheSecondPointTo15DegreeSteps) {
  struct Case {
    ShortPoint point;
    ShortPoint expected;
  };
  // From an anchor at (0, 0): slopes of 10, 20, 45 and 90 percent.
  const Case cases[] = {
      {{100, 10}, {100, 0}},
      {{100, 20}, {100, 27}},
      {{100, 45}, {100, 58}},
      {{100, -90}, {100, -100}},
      {{-20, 100}, {-27, 100}},
      {{0, 0}, {1, 1}},
  };
  for (const Case& k : cases) {
    const ShortPoint got = ConstrainDragTo15Degrees(k.point, ShortPoint{0, 0});
    EXPECT_EQ(got.h, k.expected.h) << k.point.h << "," << k.point.v;
    EXPECT_EQ(got.v, k.expected.v) << k.point.h << "," << k.point.v;
  }
  SketchHarness view;
  view.ChooseTool(kToolSegment);
  view.Click(100, 100);
  view.Click(200, 120, kMouseShiftBits);
  ObjectRecord* end = view.Objects()[1];
  EXPECT_DOUBLE_EQ(view.PositionOf(end).h, 200);
  EXPECT_DOUBLE_EQ(view.PositionOf(end).v, 127);
}

// What the tool engine keeps of a sketch is all zero: no tool in use there.
bool NoToolKept(const SketchRecord* sketch) {
  const ToolEngineRecord& kept = sketch->toolEngine;
  return kept.builtInToolId == 0 && kept.placed == nullptr && kept.placedCount == 0 && kept.hover == nullptr &&
         kept.given.object == nullptr;
}

// Two open documents keep their tools apart: a half-made segment is held in its own page's
// record, another document brought to the front ends it there and begins with nothing kept, and
// a tool used in that document leaves the first page's record empty.
TEST(ConstructionTools, EachDocumentKeepsItsOwnToolInUse) {
  SketchHarness first;
  ObjectRecord* a = first.Point(100, 100);
  first.ChooseTool(kToolSegment);
  first.Click(100, 100);
  first.Move({160, 120});
  ASSERT_EQ(first.sketch()->toolEngine.builtInToolId, kToolSegment);
  EXPECT_EQ(first.sketch()->toolEngine.placedCount, 1);
  EXPECT_NE(first.sketch()->toolEngine.hover, nullptr);
  {
    SketchHarness second;
    // The first page's half-made segment went with its tool, and nothing of it is kept.
    EXPECT_TRUE(NoToolKept(first.sketch()));
    EXPECT_EQ(first.Objects(), Objects{a});
    EXPECT_TRUE(NoToolKept(second.sketch()));
    second.ChooseTool(kToolLine);
    second.Click(50, 50);
    EXPECT_EQ(second.sketch()->toolEngine.builtInToolId, kToolLine);
    EXPECT_EQ(CurrentToolEngineView().placedCount, 1);
    EXPECT_TRUE(NoToolKept(first.sketch()));
    second.Click(150, 50);
    EXPECT_EQ(second.Objects().size(), 3u);
    EXPECT_EQ(first.Objects(), Objects{a});
    // The next line starts in the second document and is still in use when it closes.
    second.Click(300, 200);
    EXPECT_EQ(second.sketch()->toolEngine.placedCount, 1);
  }
  // Closing the second document, its tool in use, leaves the first page as it was.
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  EXPECT_EQ(first.Objects(), Objects{a});
  EXPECT_TRUE(NoToolKept(first.sketch()));
}

}  // namespace
