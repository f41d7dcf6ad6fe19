// The arrow tool's drag states through simulated clicks: selecting, extending with Shift, the
// marquee, dragging one and several objects through the sketch tick, a point on a path, and
// presses where an undefined object lies.
#include <gtest/gtest.h>

#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/points.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/point_checks.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// The clicks build on one another, so their order matters. A plain click on an unselected point
// replaces the selection, a click with Shift adds to it, and a click on empty space clears it.
TEST(ArrowSelection, ClicksSelectToggleAndExtendWithShift) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  view.Click(100, 100);
  EXPECT_EQ(view.Selection(), Objects{a});
  view.Click(200, 100);
  EXPECT_EQ(view.Selection(), Objects{b});
  view.Click(100, 100, kMouseShiftBits);
  // The comparison is ordered, with the most recently selected object first: b was selected before
  // Shift added a.
  EXPECT_EQ(view.Selection(), (Objects{a, b}));
  // Clicking an object that is already selected deselects it.
  view.Click(200, 100);
  // This click had no Shift, yet a stays selected. Clicking an object of a larger selection takes
  // out that object and leaves the others.
  EXPECT_EQ(view.Selection(), Objects{a});
  view.Click(400, 400);
  EXPECT_TRUE(view.Selection().empty());
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
}

TEST(ArrowSelection, AMarqueeSelectsWhatItCoversAndAShiftMarqueeKeepsTheEarlierSelection) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(150, 120);
  ObjectRecord* c = view.Point(300, 300);
  // The rectangle runs from 80 to 170 across and 80 to 140 down, so it covers a at (100, 100) and
  // b at (150, 120) but not c.
  view.Drag({80, 80}, {170, 140});
  EXPECT_EQ(view.Selection(), (Objects{b, a}));
  // Smaller than 8 by 8 pixels: nothing, and the click on empty space cleared the selection.
  view.Drag({290, 290}, {295, 295});
  EXPECT_TRUE(view.Selection().empty());
  view.Click(100, 100);
  view.Drag({290, 290}, {310, 310}, 4, kMouseShiftBits);
  // The Shift marquee caught just c. a comes from the click before it and stands behind c because
  // it was selected earlier.
  EXPECT_EQ(view.Selection(), (Objects{c, a}));
  // Selecting is not an edit: none of the clicks and marquees above may leave an undo step.
  EXPECT_EQ(view.UndoSteps(), 0);
}

// The midpoint hangs on a through the segment, so its position shows whether a drag updates
// dependents of dependents. b is never touched and must stay put.
TEST(ArrowDrag, TheTickCarriesAFreePointAndItsDependentsAndLeavesOneTranslateStep) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ExpectAt(m, 200, 100);

  view.Press({100, 100});
  view.Move({140, 160});
  EXPECT_EQ(GetDragState(nullptr), kDragStateDragging);
  // The move only sets the target; the tick moves the objects.
  ExpectAt(a, 100, 100);
  view.Idle();
  ExpectAt(a, 140, 160);
  // Halfway between a at (140, 160) and b at (300, 100): (140 + 300) / 2 = 220 and (160 + 100) / 2
  // = 130.
  ExpectAt(m, 220, 130);
  view.Move({120, 110});
  view.Idle();
  ExpectAt(a, 120, 110);
  // The release point differs from the last move, and the test calls no Idle afterwards. The
  // release itself must therefore bring a to (110, 90) instead of leaving it at (120, 110).
  view.Release({110, 90});
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_FALSE(Drag.active);
  ExpectAt(a, 110, 90);
  ExpectAt(b, 300, 100);
  ExpectAt(m, 205, 95);

  // Two ticks and the release moved the point three times, but one press-to-release gesture counts
  // as a single step.
  ASSERT_EQ(view.UndoSteps(), 1);
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameTranslate);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  // Undo goes back to the place before the press, not to one of the places passed on the way. The
  // midpoint is restored along with its parent.
  ExpectAt(a, 100, 100);
  ExpectAt(m, 200, 100);
  EXPECT_EQ(view.Selection(), Objects{a});
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  ExpectAt(a, 110, 90);
  ExpectAt(m, 205, 95);
}

TEST(ArrowDrag, PressingAnUnselectedObjectOverASelectedOneAndShiftDragsMoveTheWholeSelection) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* c = view.Point(300, 300);
  view.Click(100, 100);
  // The Shift press adds b to the selected a, and the drag then moves both by the same offset of
  // (10, 30). c is not selected and stays where it is.
  view.Drag({200, 100}, {210, 130}, 3, kMouseShiftBits);
  ExpectAt(a, 110, 130);
  ExpectAt(b, 210, 130);
  ExpectAt(c, 300, 300);
  EXPECT_EQ(view.UndoSteps(), 1);
  // Without Shift and nothing selected under the press, the pressed object moves alone.
  view.Drag({300, 300}, {320, 300});
  ExpectAt(c, 320, 300);
  ExpectAt(a, 110, 130);
  // The press without Shift replaced the selection of a and b by c, which is why a did not move
  // along.
  EXPECT_EQ(view.Selection(), Objects{c});
  EXPECT_EQ(view.UndoSteps(), 2);
}

TEST(ArrowDrag, APressHeldStillPastTheDelayBecomesADragWithoutMoving) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  view.Press({100, 100});
  view.Move({102, 101});
  // Two pixels across and one down are too little to turn a press into a drag while the delay has
  // not run out.
  EXPECT_EQ(GetDragState(nullptr), kDragStatePressed);
  // The harness's clock is moved on by hand, so no real time passes. The next move is still just
  // three pixels from the press, so it is the elapsed time that starts the drag.
  view.clock().Advance(kPressDelay);
  view.Move({103, 101});
  EXPECT_EQ(GetDragState(nullptr), kDragStateDragging);
  view.Idle();
  // The offset is measured from the press, so the small moves made before the drag began are not
  // lost.
  ExpectAt(a, 103, 101);
  view.Release({103, 101});
}

TEST(ArrowDrag, APointOnAPathStaysOnItAndItsUndoPutsItBack) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* on = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
  // The segment runs from 100 to 300, so 150 lies a quarter of the way along it.
  SetPointPosition(on, RealPoint{150, 100}, 1, nullptr);
  view.Drag({150, 100}, {250, 140});
  // The mouse ended 40 pixels below the segment. The point takes the nearest place on it, and its
  // parent a is not dragged along.
  ExpectAt(on, 250, 100);
  ExpectAt(a, 100, 100);
  // The stored place along the path moved too: moving the path keeps the point at 3/4.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ExpectAt(on, 150, 100);
  SetPointPosition(b, RealPoint{500, 100}, 1, nullptr);
  // The parent is updated before the child: the point's place is worked out from the segment,
  // which must already reach to b's new position.
  UpdateObject(ab, nullptr, true);
  UpdateObject(on, nullptr, true);
  // The undo put the stored place back to 1/4, and the segment is now 400 long: 100 + 400 / 4 =
  // 200. A place still at 3/4 would give 400.
  ExpectAt(on, 200, 100);
}

TEST(ArrowDrag, AnUndefinedObjectIsNeverPressedAndADragCanMakeADependentUndefinedAndBack) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* c = view.Point(200, 50);
  ObjectRecord* d = view.Point(200, 150);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* cd = view.Build(SegmentThroughTwoPointsConstruction, {c, d});
  ObjectRecord* x = view.Build(StraightIntersectionConstruction, {ab, cd});
  ASSERT_TRUE(x->defined);
  view.Press({300, 100});
  // The segments cross at (200, 100). With b at 150 the segment ab ends before it reaches cd, so
  // there is no crossing and x becomes undefined.
  view.Move({150, 100});
  view.Idle();
  EXPECT_FALSE(x->defined);
  view.Release({150, 100});
  // A press where the undefined point would be finds the segment through its place, not it.
  view.Press({200, 100});
  EXPECT_EQ(CurrentPress().pressed, cd);
  view.Release({200, 100});
  // This is 20 pixels above c, the upper end of cd, so the press hits nothing and starts a
  // marquee.
  view.Press({200, 30});
  EXPECT_EQ(GetDragState(nullptr), kDragStateMarquee);
  view.Release({200, 30});
  ExpectAt(b, 150, 100);
  // Taking b back past x = 200 restores the crossing. The same object x becomes defined again; it
  // was not deleted while undefined.
  view.Drag({150, 100}, {300, 100});
  EXPECT_TRUE(x->defined);
  ExpectAt(x, 200, 100);
}

TEST(ArrowDrag, AnArrowClickOnACrossingConstructsTheIntersectionAndSelectsIt) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* c = view.Point(200, 0);
  ObjectRecord* d = view.Point(200, 200);
  view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  view.Build(SegmentThroughTwoPointsConstruction, {c, d});
  const auto before = view.Objects().size();
  // The click is two pixels right of and one below the crossing. The new point must still land
  // exactly on (200, 100), because it is constructed from the two segments and not placed at the
  // mouse.
  view.Click(202, 101);
  ASSERT_EQ(view.Objects().size(), before + 1);
  ObjectRecord* x = view.Objects().back();
  EXPECT_EQ(x->constructionIndex, StraightIntersectionConstruction);
  EXPECT_EQ(view.Selection(), Objects{x});
  ExpectAt(x, 200, 100);
}

}  // namespace

namespace {

TEST(ArrowLabelDrag, APressOnAShownLabelDragsTheLabelAloneAndLeavesTheSelection) {
  InstallObjectLabelHooks();
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ASSERT_EQ(SetLabelShown(a, true, false), kResultSuccess);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(a, &box));
  // Two pixels inside the lower left corner of the box, so that the press surely falls on the
  // label. The casts are needed because the arithmetic yields int, which braces will not narrow to
  // 16 bits.
  const ShortPoint grab{static_cast<std::int16_t>(box.left + 2), static_cast<std::int16_t>(box.bottom - 2)};
  view.Press(grab);
  EXPECT_EQ(GetDragState(nullptr), kDragStateLabel);
  // Moved left and up by 10 pixels: the box follows as far as its anchor allows.
  view.Move(ShortPoint{static_cast<std::int16_t>(grab.h - 10), static_cast<std::int16_t>(grab.v - 10)});
  view.Release(ShortPoint{static_cast<std::int16_t>(grab.h - 10), static_cast<std::int16_t>(grab.v - 10)});
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  ShortRect moved;
  ASSERT_TRUE(GetLabelRect(a, &moved));
  // Here the box follows by the full 10 pixels, so this move stays within what the anchor allows.
  EXPECT_EQ(moved.left, box.left - 10);
  EXPECT_EQ(moved.top, box.top - 10);
  EXPECT_TRUE(view.Selection().empty());
  ExpectAt(a, 100, 100);
  // Moving a label leaves no undo step, unlike dragging the point itself.
  EXPECT_EQ(view.UndoSteps(), 0);
}

}  // namespace
