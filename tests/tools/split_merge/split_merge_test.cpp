// Splitting and merging points: the Split/Merge item's state for each selection, the four
// commands with undo and redo bringing back the same records with the same links, positions and
// data, the refusals, and running out of memory at every request of a step leaving the sketch
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "core/expr/loci.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/abort_key_double.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Copies a list's entries out in list order and keeps duplicates, so a polygon that uses one
// vertex twice still lists it twice. The copy stays as it was when a later command changes the
// list.
std::vector<ObjectRecord*> ListOf(PointerList list) {
  std::vector<ObjectRecord*> entries;
  const std::uint32_t count = PointerListLength(list);
  for (std::uint32_t i = 0; i < count; ++i) entries.push_back(static_cast<ObjectRecord*>(PointerListAt(list, i)));
  return entries;
}

// What undo must give back of each object: the record itself, its construction, links, data,
// position and label.
struct ObjectState {
  // Compared by address: undo has to bring back this very record, and an equal copy in another
  // record fails the comparison.
  ObjectRecord* object;
  std::int32_t construction;
  std::int32_t category;
  // Kept in list order, because the position of a parent carries its role: for a circle, parent 0
  // is the centre and parent 1 the point it passes through.
  Objects parents;
  Objects children;  // as a set: a restored dependent rejoins a survivor's list at its end
  // The raw words of the data list, compared word by word. If a word is itself an address, the
  // comparison covers the address and not what lies behind it.
  std::vector<void*> data;
  // Stays 0, like v, for an object that is not a point, so these two fields tell nothing about
  // segments, circles or loci.
  double h;
  double v;
  std::uint8_t labelShown;
  // Member by member and with no tolerance for the doubles: a position that comes back off by a
  // rounding error counts as a difference.
  bool operator==(const ObjectState&) const = default;
};

// Records each object of the sketch by value, so two snapshots taken around a command can be
// compared whole. An object a command takes out of the sketch shows up as a missing entry.
std::vector<ObjectState> Snapshot(const SketchHarness& view) {
  std::vector<ObjectState> states;
  for (ObjectRecord* object : view.Objects()) {
    ObjectState state{
        object, object->constructionIndex, object->category, ListOf(object->parents), ListOf(object->children), {}, 0,
        0,      ObjectLabelShown(object)};
    // Sorted by address to turn the list into a set. The parents are left unsorted on purpose,
    // since their order matters.
    std::sort(state.children.begin(), state.children.end());
    const std::uint32_t words = PointerListLength(object->data);
    for (std::uint32_t i = 0; i < words; ++i) state.data.push_back(PointerListData(object->data)[i]);
    // Positions are read for points alone; the other classes keep the zeros set above.
    if (object->objectClass == kPointClass) {
      state.h = view.PositionOf(object).h;
      state.v = view.PositionOf(object).v;
    }
    states.push_back(state);
  }
  // Compared as a set: the list keeps a dependency order, which a merge may have changed.
  std::sort(states.begin(), states.end(),
            [](const ObjectState& x, const ObjectState& y) { return x.object < y.object; });
  return states;
}

// Clears the selection and then selects one object at a time, so the last argument is the newest.
// Many tests rest on this: with two free points, the newest one is merged onto the older one. An
// empty list just deselects everything.
void SelectInOrder(std::initializer_list<ObjectRecord*> objects) {
  DeselectAll();
  for (ObjectRecord* object : objects) SelectObject(object);
}

struct ItemState {
  std::int32_t enabled;
  std::uint16_t text;
  std::uint16_t variant;
  std::uint16_t action;
  std::uint32_t param;
};

// Asks for the item's state for the current selection. The fields start at zero, so a field the
// call leaves alone reads as 0, which is what the rows for a disabled item expect.
ItemState MenuItem() {
  ItemState item{};
  item.enabled = SplitMergeMenuState(0, 0, &item.text, &item.variant, &item.action, &item.param);
  return item;
}

// GoogleTest makes a new fixture for each test, so each starts with its own harness and objects
// built in one test do not reach the next.
class SplitMerge : public ::testing::Test {
 protected:
  // Undo and redo in the tests depend on this registration. The memory helpers further down run
  // outside this fixture and register for themselves.
  void SetUp() override { RegisterSplitMergeUndo(); }

  // Builds a point on a path with as many data words as the path's row asks for, then places it.
  // The words have to fit the kind of path, so the count is looked up and not written as a
  // constant.
  ObjectRecord* PointOn(ObjectRecord* path, double h, double v) {
    ObjectRecord* point = view.Build(PointOnObjectConstruction, {path}, PathRowOfObject(path)->parameterWords);
    SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
    return point;
  }
  // The argument order is the parent order: a becomes parent 0 and b parent 1, which the tests
  // read back with ObjectParent.
  ObjectRecord* Segment(ObjectRecord* a, ObjectRecord* b) {
    return view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  }

  // Runs a step, then checks that undo gives back the sketch before it and redo the sketch after.
  template <typename Step>
  std::vector<ObjectState> DoUndoRedo(Step step) {
    const std::vector<ObjectState> before = Snapshot(view);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not compile
    // in a function that returns one.
    EXPECT_EQ(step(), kResultSuccess);
    EXPECT_TRUE(SketchInvariantsHold());
    const std::vector<ObjectState> after = Snapshot(view);
    EXPECT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_TRUE(SketchInvariantsHold());
    EXPECT_EQ(Snapshot(view), before) << "undo gives back the objects as they were";
    EXPECT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
    EXPECT_TRUE(SketchInvariantsHold());
    EXPECT_EQ(Snapshot(view), after) << "redo gives back the same records as the step made";
    // The sketch is left as redo made it. A test's checks after this call therefore look at the
    // redone state, and one more UndoCommand(0) takes the same step back.
    return after;
  }

  SketchHarness view;
};

// Builds one sketch holding every kind of object the table needs and then changes nothing but the
// selection, so each row depends on its selection and not on the rows before it.
TEST_F(SplitMerge, TheItemOffersTheCommandThatFitsTheSelection) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* c = view.Point(100, 200);
  ObjectRecord* ab = Segment(a, b);
  ObjectRecord* ac = Segment(a, c);
  // Gives ab a dependent point, which serves the rows for a point on a path, both alone and
  // selected after its path.
  ObjectRecord* on = PointOn(ab, 150, 100);
  ObjectRecord* lone = view.Point(300, 300);
  ObjectRecord* d = view.Point(400, 100);
  ObjectRecord* dLine = Segment(d, view.Point(400, 200));
  // Hangs on a by way of ac. It stands for a point built on the free one: merging a onto it would
  // make it depend on itself.
  ObjectRecord* m = view.Build(MidpointConstruction, {ac});
  ObjectRecord* across = Segment(view.Point(100, 400), view.Point(300, 400));
  ObjectRecord* down = Segment(view.Point(200, 300), view.Point(200, 500));
  ObjectRecord* meet = view.Build(StraightIntersectionConstruction, {across, down});
  struct Case {
    const char* what;
    // The braces in the table initialise this member directly, which keeps the list's array alive
    // as long as cases. A Case copied out of this scope would refer to an array that is gone.
    std::initializer_list<ObjectRecord*> selection;  // oldest first
    ItemState expected;
  };
  // The last number is the parameter the commands take: 0 works between points (Split Point, Merge
  // Points), 1 works with parents or a path (Split From, Merge To).
  const Case cases[] = {
      {"nothing selected", {}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"a free point with two separate dependents", {a}, {1, kSplitPointItemText, 0, kSplitPointAction, 0}},
      {"a free point with one dependent", {d}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"a point on a path", {on}, {1, kSplitFromItemText, kVariantParentsCategory, kSplitPointAction, 1}},
      {"a point on a path, newest after its path",
       {ab, on},
       {1, kSplitFromItemText, kVariantPointAndOthers, kSplitPointAction, 1}},
      {"two free points", {lone, d}, {1, kMergePointsItemText, 0, kMergeAction, 0}},
      {"a free point and a constructed point", {on, lone}, {1, kMergePointsItemText, 0, kMergeAction, 0}},
      {"a free point and a path", {lone, ab}, {1, kMergeToItemText, kVariantPointAndOthers, kMergeAction, 1}},
      {"a free point and a point built on it", {a, m}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"a free point and a path built on it", {d, dLine}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"two paths", {ab, ac}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"an intersection, newest after its parents",
       {across, down, meet},
       {1, kSplitFromItemText, kVariantPointAndOthers, kSplitPointAction, 1}},
      {"an intersection after one of its parents", {down, meet}, {0, kSplitMergeItemText, 0, 0, 0}},
      {"an intersection after its parents and another object",
       {lone, across, down, meet},
       {0, kSplitMergeItemText, 0, 0, 0}},
      {"an intersection after its parents and two other objects",
       {lone, ab, across, down, meet},
       {0, kSplitMergeItemText, 0, 0, 0}},
  };
  for (const Case& each : cases) {
    SelectInOrder(each.selection);
    const ItemState item = MenuItem();
    // Only whether it is zero counts for this field; the other four must match exactly.
    EXPECT_EQ(item.enabled != 0, each.expected.enabled != 0) << each.what;
    EXPECT_EQ(item.text, each.expected.text) << each.what;
    EXPECT_EQ(item.variant, each.expected.variant) << each.what;
    EXPECT_EQ(item.action, each.expected.action) << each.what;
    EXPECT_EQ(item.param, each.expected.param) << each.what;
  }
}

// With two dependents the old point keeps the first, ab, and a new free point takes ac. Both move
// away from the old spot in opposite directions.
TEST_F(SplitMerge, SplittingAPointSharedByTwoSegmentsSpreadsTwoPointsAroundTheOldSpot) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* ab = Segment(a, view.Point(200, 100));
  ObjectRecord* ac = Segment(a, view.Point(100, 200));
  SelectInOrder({a});
  DoUndoRedo([] { return SplitPointCommand(0); });
  ObjectRecord* other = ObjectParent(ac, 0);
  EXPECT_EQ(ObjectParent(ab, 0), a);
  ASSERT_NE(other, a);
  EXPECT_EQ(other->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(ListOf(other->children), Objects{ac});
  EXPECT_EQ(ListOf(a->children), Objects{ab});
  // The points sit 15 pixels out at 15 degrees and at the opposite angle. From (100, 100), a goes
  // to about (114.49, 96.12) and the new point to about (85.51, 103.88); v grows downwards, so
  // subtracting the sine moves a up.
  const double first = 15 * std::numbers::pi / 180;
  EXPECT_NEAR(view.PositionOf(a).h, 100 + 15 * std::cos(first), 1e-9);
  EXPECT_NEAR(view.PositionOf(a).v, 100 - 15 * std::sin(first), 1e-9);
  EXPECT_NEAR(view.PositionOf(other).h, 100 - 15 * std::cos(first), 1e-9);
  EXPECT_NEAR(view.PositionOf(other).v, 100 + 15 * std::sin(first), 1e-9);
  EXPECT_EQ(view.Selection().size(), 2u);
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameSplitPoint);
}

// Point b serves in different places: as the second end of ab, as the point the circle passes
// through and as the first end of ray. Each use has to end up with a separate point.
TEST_F(SplitMerge, EachSeparateUseOfThePointHangsOnAPointOfItsOwn) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* ab = Segment(a, b);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {a, b});
  ObjectRecord* ray = Segment(b, view.Point(300, 300));
  SelectInOrder({b});
  DoUndoRedo([] { return SplitPointCommand(0); });
  const Objects users{ab, circle, ray};
  std::vector<ObjectRecord*> points;
  // The shared point was parent 1 of ab and of circle but parent 0 of ray, so the index depends on
  // the user.
  for (ObjectRecord* user : users) points.push_back(ObjectParent(user, user == ray ? 0 : 1));
  std::sort(points.begin(), points.end());
  // After sorting, equal pointers lie side by side, so unique returns the end just when all three
  // differ.
  EXPECT_EQ(std::unique(points.begin(), points.end()), points.end()) << "three groups, three points";
}

// One segment makes a single group, so nothing could be given to a second point. The refusal must
// show its alert, leave every record alone and record no step for undo.
TEST_F(SplitMerge, APointWhoseDependentsFormOneGroupIsNotSplit) {
  ObjectRecord* a = view.Point(100, 100);
  Segment(a, view.Point(200, 100));
  SelectInOrder({a});
  const std::vector<ObjectState> before = Snapshot(view);
  RecordingAlerts alerts;
  EXPECT_EQ(SplitPointCommand(0), 110);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].caption, "Split/Merge");
  EXPECT_EQ(alerts.Calls()[0].text, "The children of that point cannot be split apart.");
  EXPECT_EQ(Snapshot(view), before);
  EXPECT_EQ(view.UndoSteps(), 0);
}

// From (150.3, 100) ten pixels each way give (160.3, 110), and the expected h is the whole number
// 160. The fraction in the start position is there to make this visible.
TEST_F(SplitMerge, SplitFromFreesAPointOnAPathTenPixelsRightAndDown) {
  ObjectRecord* ab = Segment(view.Point(100, 100), view.Point(300, 100));
  ObjectRecord* on = PointOn(ab, 150.3, 100);
  ObjectRecord* onSegment = Segment(on, view.Point(150, 300));
  SelectInOrder({on});
  DoUndoRedo([] { return SplitPointCommand(1); });
  EXPECT_EQ(on->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(on->category, kPointCategory);
  EXPECT_EQ(PointerListLength(on->parents), 0);
  // The link is cut from both sides: the point has lost its parent, and the path no longer lists
  // the point as a child.
  EXPECT_TRUE(ListOf(ab->children).empty());
  EXPECT_EQ(view.PositionOf(on).h, 160);
  EXPECT_EQ(view.PositionOf(on).v, 110);
  EXPECT_EQ(ObjectParent(onSegment, 0), on) << "what was built on the point stays on it";
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameSplitFrom);
}

// The undo of Split From finds no room to join the point to its parent again: it changes nothing
// and keeps what it needs, so that the next undo, with memory, puts the point back on its path.
TEST_F(SplitMerge, AnUndoOfSplitFromWithoutMemoryCanBeTriedAgain) {
  ObjectRecord* ab = Segment(view.Point(100, 100), view.Point(300, 100));
  ObjectRecord* on = PointOn(ab, 150, 100);
  Segment(on, view.Point(150, 300));
  // Taken before the split, because the split empties the point's list of parents and changes its
  // construction.
  const Objects onParents = ListOf(on->parents);
  const std::int32_t construction = on->constructionIndex;
  SelectInOrder({on});
  ASSERT_EQ(SplitPointCommand(1), kResultSuccess);
  const std::int32_t steps = view.UndoSteps();
  // The path's children list is filled to its capacity, so that joining it needs a new block.
  std::uint32_t count = 0;
  for (double h = 200; PointerListCount(ab->children, &count) > count; h += 5) PointOn(ab, h, 100);
  // Building the extra points must not have added a step, or the undo below would take back
  // something other than the split.
  ASSERT_EQ(view.UndoSteps(), steps);
  const std::vector<ObjectState> before = Snapshot(view);
  {
    RecordingAlerts alerts;
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    std::vector<PointerList> filler;
    // With every request refused, a list that can still be made comes from memory already held.
    // Making lists until one fails uses that up, so the undo cannot be served from it.
    for (PointerList list = 0; PointerListNew(2, 0, &list);) filler.push_back(list);
    EXPECT_EQ(UndoCommand(0), kResultOutOfMemory);
    // Given back before the retry, which needs the room again.
    for (PointerList& list : filler) PointerListFree(&list);
  }
  EXPECT_EQ(Snapshot(view), before);
  EXPECT_EQ(view.UndoSteps(), steps);
  EXPECT_TRUE(SketchInvariantsHold());
  // The same step again, now with the allocator's refusals over. It succeeds only if the failed
  // attempt left the step on the undo side with its saved links whole.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(on->constructionIndex, construction);
  EXPECT_EQ(ListOf(on->parents), onParents);
  EXPECT_EQ(view.PositionOf(on).v, 100) << "back on its path";
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  EXPECT_EQ(on->constructionIndex, IndependentObjectConstruction);
  EXPECT_TRUE(SketchInvariantsHold());
}

// The curve class that loci are made of, for one test.
struct CurveClassInstalled {
  // Tied to a scope so that the class is taken away again even when an ASSERT returns from the
  // test early.
  CurveClassInstalled() { InstallCurveClass(); }
  ~CurveClassInstalled() { UninstallCurveClass(); }
};

// The locus follows traced while driver runs round the circle, through the chain driver, spoke,
// midpoint. Freeing traced breaks that chain, so the locus goes in the same step and undo has to
// bring it back.
TEST_F(SplitMerge, SplitFromTakesAwayTheLociThePointNoLongerFollowsItsDriverIn) {
  const CurveClassInstalled curves;
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(300, 200)});
  ObjectRecord* driver = PointOn(circle, 300, 200);
  ObjectRecord* spoke = Segment(driver, view.Point(200, 400));
  ObjectRecord* traced = view.Build(MidpointConstruction, {spoke});
  ObjectRecord* locus = ConstructLocus(traced, driver, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  SelectInOrder({traced});
  DoUndoRedo([] { return SplitPointCommand(1); });
  EXPECT_FALSE(IsInSketch(locus));
  EXPECT_EQ(traced->constructionIndex, IndependentObjectConstruction);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  // The second half needs the locus back in place, so a failure here ends the test.
  ASSERT_TRUE(IsInSketch(locus));

  // A locus that the point itself drives stays.
  SelectInOrder({driver});
  ASSERT_EQ(SplitPointCommand(1), kResultSuccess);
  EXPECT_TRUE(IsInSketch(locus));
  // The driver is still the third parent of the locus after it has been freed from the circle.
  EXPECT_EQ(ObjectParent(locus, 2), driver);
}

// The segments cross at (200, 200), so the freed point lands ten pixels right and down, at (210,
// 210).
TEST_F(SplitMerge, SplitFromFreesAnIntersectionSelectedWithItsParents) {
  ObjectRecord* across = Segment(view.Point(100, 200), view.Point(300, 200));
  ObjectRecord* down = Segment(view.Point(200, 100), view.Point(200, 300));
  ObjectRecord* meet = view.Build(StraightIntersectionConstruction, {across, down});
  SelectInOrder({across, down, meet});
  ASSERT_EQ(MenuItem().action, kSplitPointAction);
  // The menu is asked inside the step, while the selection made above still stands, so the command
  // runs with the parameter the item itself offers.
  DoUndoRedo([] { return SplitPointCommand(MenuItem().param); });
  EXPECT_EQ(meet->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(view.PositionOf(meet).h, 210);
  EXPECT_EQ(view.PositionOf(meet).v, 210);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.PositionOf(meet).h, 200) << "the intersection is computed again";
}

// The selection order {b, a} makes a the point that goes. The segment ac is kept as a record and
// gets b as its first parent, so its midpoint moves to halfway between (300, 300) and (100, 200),
// which is (200, 250).
TEST_F(SplitMerge, MergingAFreePointOntoAPointRebuildsItsDependentsThere) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 300);
  ObjectRecord* c = view.Point(100, 200);
  ObjectRecord* ac = Segment(a, c);
  ObjectRecord* m = view.Build(MidpointConstruction, {ac});
  SelectInOrder({b, a});
  DoUndoRedo([] { return MergeCommand(0); });
  EXPECT_FALSE(IsInSketch(a));
  EXPECT_EQ(ListOf(ac->parents), (Objects{b, c}));
  EXPECT_NEAR(view.PositionOf(m).h, 200, 1e-9);
  EXPECT_NEAR(view.PositionOf(m).v, 250, 1e-9);
  // The merged point has left the sketch, so the selection must hold just the one that stays.
  EXPECT_EQ(view.Selection(), Objects{b});
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameMergePoints);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.Selection().size(), 2u) << "both points are selected again";
}

// Merging d onto a turns the vertices a, b, c, d into a, b, c, a. The list stays four long, and
// the category counts the three different points in it.
TEST_F(SplitMerge, APolygonsCategoryFollowsItsDistinctVerticesThroughMergeSplitAndUndo) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* c = view.Point(200, 200);
  ObjectRecord* d = view.Point(100, 200);
  ObjectRecord* square = view.Build(PolygonInteriorConstruction, {a, b, c, d});
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(square->category, kQuadrilateralCategory);
  SelectInOrder({a, d});
  DoUndoRedo([] { return MergeCommand(0); });
  ASSERT_TRUE(IsInSketch(square));
  EXPECT_EQ(ListOf(square->parents), (Objects{a, b, c, a}));
  EXPECT_EQ(square->category, kTriangleCategory) << "three distinct vertices after the merge";
  // Splitting the point used twice gives the polygon its fourth vertex back.
  SelectInOrder({a});
  // A single polygon is the one dependent here, yet the split is possible because it uses the
  // point in two places. One place keeps a and the other gets a new point.
  DoUndoRedo([] { return SplitPointCommand(0); });
  EXPECT_EQ(square->category, kQuadrilateralCategory);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(square->category, kTriangleCategory) << "undoing the split";
}

// Newest-goes applies where both points are free. The point on the path is constructed, so the
// free one is merged whichever was selected first.
TEST_F(SplitMerge, AFreePointSelectedFirstIsStillTheOneMerged) {
  ObjectRecord* free = view.Point(100, 100);
  // Built before ab and the point on it. After the merge it hangs on a younger object, so it has
  // to move behind that object to keep parents ahead of their dependents.
  ObjectRecord* user = Segment(free, view.Point(100, 300));
  ObjectRecord* ab = Segment(view.Point(0, 0), view.Point(200, 0));
  ObjectRecord* on = PointOn(ab, 50, 0);
  SelectInOrder({free, on});
  DoUndoRedo([] { return MergeCommand(0); });
  EXPECT_FALSE(IsInSketch(free));
  EXPECT_EQ(ObjectParent(user, 0), on);
  EXPECT_TRUE(SketchInvariantsHold()) << "the segment moved after the point it now hangs on";
}

// Merging a onto b would leave ab with b at both ends, so it is removed. Its midpoint falls
// together with b, and md, which hung on the midpoint, gets b in its place.
TEST_F(SplitMerge, MergingASegmentsEndpointOntoTheOtherRemovesTheSegment) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* ab = Segment(a, b);
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ObjectRecord* d = view.Point(150, 300);
  ObjectRecord* md = Segment(m, d);
  SelectInOrder({b, a});
  DoUndoRedo([] { return MergeCommand(0); });
  EXPECT_FALSE(IsInSketch(ab));
  EXPECT_FALSE(IsInSketch(m)) << "the midpoint of the collapsed segment is the point itself";
  EXPECT_EQ(ListOf(md->parents), (Objects{b, d}));
}

// Rebuilt on b, ac is the same segment as bc, and then mac is the same midpoint as mbc. The
// replacement thus runs down the chain: each double gives way and its users move to the object
// already there.
TEST_F(SplitMerge, MergingOntoAPointWithTheSameConstructionReusesTheExistingObjects) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* c = view.Point(150, 300);
  ObjectRecord* ac = Segment(a, c);
  ObjectRecord* mac = view.Build(MidpointConstruction, {ac});
  ObjectRecord* bc = Segment(b, c);
  ObjectRecord* mbc = view.Build(MidpointConstruction, {bc});
  ObjectRecord* user = Segment(mac, view.Point(0, 0));
  // Hangs on the merged point and on a midpoint that gives way, so one merge must replace both of
  // its parents and keep their order.
  ObjectRecord* twice = Segment(mac, a);
  SelectInOrder({b, a});
  DoUndoRedo([] { return MergeCommand(0); });
  EXPECT_FALSE(IsInSketch(ac));
  EXPECT_FALSE(IsInSketch(mac));
  EXPECT_EQ(ObjectParent(user, 0), mbc);
  EXPECT_EQ(ListOf(twice->parents), (Objects{mbc, b})) << "both its parents were replaced";
  // Ten objects before: five points, counting the one at (0, 0) but not the midpoints, would be
  // four, so the count is four points, four segments and two midpoints. Less a, ac and mac, seven
  // remain.
  EXPECT_EQ(view.Objects().size(), 7u);
}

// A segment from the merged point that, rebuilt on the other point, is an existing segment
// drawn the other way: what hangs on its direction turns round with it.
struct ReversedSegment {
  ObjectRecord* a;
  ObjectRecord* b;
  ObjectRecord* ad;  // gives way to db, which runs from d to b
  ObjectRecord* db;
  ObjectRecord* first;  // the intersections of ad with the circle
  ObjectRecord* second;
  ObjectRecord* existing;  // db's second intersection with the circle, built before the merge
  ObjectRecord* on;        // a point on ad
  ObjectRecord* parallel;  // through p, parallel to ad: it takes its direction from ad
  ObjectRecord* onParallel;
};

// Builds the sketch and leaves b and then a selected, so the caller can run the merge at once.
// Segment ad runs from a to d while db runs from d to b, so putting b in place of a gives db with
// its ends swapped.
ReversedSegment BuildReversedSegment(SketchHarness& view) {
  ReversedSegment s{};
  ObjectRecord* d = view.Point(300, 150);
  s.b = view.Point(150, 150);
  s.a = view.Point(160, 170);
  s.db = view.Build(SegmentThroughTwoPointsConstruction, {d, s.b});
  s.ad = view.Build(SegmentThroughTwoPointsConstruction, {s.a, d});
  // Centre (225, 160), radius 40. Both segments pass near the centre: ad meets the circle at h of
  // about 185.5 and 264.7, db at about 186.3 and 263.7, so matching intersections lie within a
  // pixel of each other.
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {view.Point(225, 160), view.Point(265, 160)});
  s.first = view.Build(StraightCircleIntersectionFirstConstruction, {s.ad, circle});
  s.second = view.Build(StraightCircleIntersectionSecondConstruction, {s.ad, circle});
  s.existing = view.Build(StraightCircleIntersectionSecondConstruction, {s.db, circle});
  s.on = view.Build(PointOnObjectConstruction, {s.ad}, PathRowOfObject(s.ad)->parameterWords);
  // This spot lies exactly on ad: 21 of the 140 pixels from a to d in h, a fraction of 0.15, gives
  // v = 170 - 0.15 * 20 = 167.
  SetPointPosition(s.on, RealPoint{181, 167}, 1, nullptr);
  s.parallel = view.Build(ParallelLineConstruction, {view.Point(200, 300), s.ad});
  s.onParallel = view.Build(PointOnObjectConstruction, {s.parallel}, PathRowOfObject(s.parallel)->parameterWords);
  SetPointPosition(s.onParallel, RealPoint{260, 290}, 1, nullptr);
  SelectInOrder({s.b, s.a});
  return s;
}

// Copies the bytes of the parameter into a double, which works whatever the alignment and type of
// the words it is stored in.
double StoredParameter(ObjectRecord* point) {
  double t = 0;
  std::memcpy(&t, PathStoredParameter(point), sizeof t);
  return t;
}

TEST_F(SplitMerge, MergingOntoASegmentRunningTheOtherWayTurnsRoundWhatHangsOnItsDirection) {
  const ReversedSegment s = BuildReversedSegment(view);
  // Positions and parameters are read before the merge, because the surviving records are changed
  // in place and would no longer show the old values.
  const RealPoint second = view.PositionOf(s.second);
  const RealPoint first = view.PositionOf(s.first);
  const RealPoint onParallel = view.PositionOf(s.onParallel);
  const double t = StoredParameter(s.on);
  const double tParallel = StoredParameter(s.onParallel);
  // Guards the tolerance of 15 used below: if the two intersections lay close together, swapping
  // them would pass unnoticed.
  ASSERT_GT(std::abs(first.h - second.h), 50) << "the two intersections lie far apart";
  DoUndoRedo([] { return MergeCommand(0); });
  EXPECT_FALSE(IsInSketch(s.ad)) << "the segment gives way to the one drawn the other way";
  // The second intersection along a to d is the first along d to b, at much the same place.
  ASSERT_TRUE(IsInSketch(s.second));
  EXPECT_EQ(s.second->constructionIndex, StraightCircleIntersectionFirstConstruction);
  EXPECT_EQ(ListOf(s.second->parents)[0], s.db);
  EXPECT_NEAR(view.PositionOf(s.second).h, second.h, 15);
  // The first turns into db's second, which was there already: it gives way to it.
  EXPECT_FALSE(IsInSketch(s.first));
  EXPECT_NEAR(view.PositionOf(s.existing).h, first.h, 15);
  // The point on the segment stands as far from b as it stood from a.
  EXPECT_NEAR(StoredParameter(s.on), 1 - t, 1e-12);
  EXPECT_EQ(ListOf(s.on->parents), Objects{s.db});
  // With t = 0.15 the stored value becomes 0.85, and 0.85 of the way from d at 300 to b at 150 is
  // 172.5, the same as 150 + 0.15 * 150.
  EXPECT_NEAR(view.PositionOf(s.on).h, 150 + t * 150, 1e-9);
  // The parallel now runs the other way: the point on it keeps its place.
  EXPECT_EQ(ListOf(s.parallel->parents)[1], s.db);
  EXPECT_NEAR(StoredParameter(s.onParallel), 1 - tParallel, 1e-12);
  // The line runs through a point at h 200 and this point stood near 260. With its parameter not
  // turned round it would land on the far side of 200, well outside the tolerance of 30.
  EXPECT_NEAR(view.PositionOf(s.onParallel).h, onParallel.h, 30) << "on the same side of the point it runs through";
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  // This record had left the sketch altogether, while second had stayed and changed its
  // construction; one undo must put both back.
  EXPECT_EQ(s.first->constructionIndex, StraightCircleIntersectionFirstConstruction);
  EXPECT_EQ(s.second->constructionIndex, StraightCircleIntersectionSecondConstruction);
  EXPECT_NEAR(StoredParameter(s.on), t, 1e-12);
  EXPECT_NEAR(view.PositionOf(s.second).h, second.h, 1e-9);
}

// The path is level at v = 100, so (180, 160) projects to (180, 100). Unlike a merge onto a point,
// the record of p survives with a new construction, and the segment built on it needs no new
// parent.
TEST_F(SplitMerge, MergingAFreePointOntoAPathPutsItOnThePathAtItsProjection) {
  ObjectRecord* ab = Segment(view.Point(100, 100), view.Point(300, 100));
  ObjectRecord* p = view.Point(180, 160);
  ObjectRecord* user = Segment(p, view.Point(180, 400));
  SelectInOrder({ab, p});
  DoUndoRedo([] { return MergeCommand(1); });
  EXPECT_EQ(p->constructionIndex, PointOnObjectConstruction);
  EXPECT_EQ(p->category, kPointOnPathCategory);
  EXPECT_EQ(ListOf(p->parents), Objects{ab});
  EXPECT_NEAR(view.PositionOf(p).h, 180, 1e-9);
  EXPECT_NEAR(view.PositionOf(p).v, 100, 1e-9);
  EXPECT_EQ(ObjectParent(user, 0), p);
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameMergeTo);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.PositionOf(p).v, 160);
}

TEST_F(SplitMerge, AMergeSlidesThePointThereOverHalfASecondUnlessAKeyCutsItShort) {
  // The abort key's double lets 10 ms pass at each poll: a slide of 24 waits of 20 ms polls
  // about 48 times, and a key at the third poll ends it there.
  struct Case {
    std::int32_t escapeAtPoll;
    std::int32_t fewestPolls;
    std::int32_t mostPolls;
  };
  // 24 waits of 20 ms make 480 ms, or 48 polls at 10 ms each; the range of 40 to 60 leaves some
  // slack. An escapeAtPoll of -1 stands for no key at all.
  const Case cases[] = {{-1, 40, 60}, {3, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapeAtPoll);
    // Each pass adds new points to the same sketch; what the pass before left there is not
    // selected and plays no part.
    ObjectRecord* a = view.Point(100, 100);
    ObjectRecord* b = view.Point(300, 300);
    ObjectRecord* user = Segment(a, view.Point(100, 200));
    SelectInOrder({b, a});
    // A fresh double sets the poll count back, so the limits below apply to this pass alone.
    AbortKey = AbortKeyDouble{};
    AbortKey.escapeAtPoll = c.escapeAtPoll;
    EXPECT_EQ(MergeCommand(0), kResultSuccess);
    EXPECT_GE(AbortKey.polls, c.fewestPolls);
    EXPECT_LE(AbortKey.polls, c.mostPolls);
    EXPECT_EQ(ObjectParent(user, 0), b) << "merged all the same";
    // The record is read after it has left the sketch: it lives on for undo, and the slide must
    // not have altered its stored position.
    EXPECT_EQ(PointPosition(a).h, 100) << "the merged point keeps its place for undo";
  }
  // The double is shared by the whole program, so the escape set for the last pass must not carry
  // over into later tests. The loop uses no ASSERT, so this line is reached even after a failed
  // check.
  AbortKey = AbortKeyDouble{};
}

// The free point feeds the traced midpoint through a segment, and the circle is the path the locus
// is driven along. Putting the point on that circle removes the locus in the same step, and undo
// must restore both.
TEST_F(SplitMerge, MergingOntoTheDrivingPathOfALocusTakesTheLocusAway) {
  const CurveClassInstalled curves;
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(300, 200)});
  ObjectRecord* driver = PointOn(circle, 300, 200);
  ObjectRecord* free = view.Point(200, 400);
  ObjectRecord* traced = view.Build(MidpointConstruction, {Segment(driver, free)});
  ObjectRecord* locus = ConstructLocus(traced, driver, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  SelectInOrder({circle, free});
  DoUndoRedo([] { return MergeCommand(1); });
  EXPECT_FALSE(IsInSketch(locus));
  EXPECT_EQ(ListOf(free->parents), Objects{circle});
}

// Calls the commands directly, without asking the menu first, so they have to check the selection
// themselves. The exact code is left open; what counts is that nothing changes.
TEST_F(SplitMerge, CommandsRefuseSelectionsTheyCannotTake) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* ab = Segment(a, view.Point(200, 100));
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ObjectRecord* lone = view.Point(300, 300);
  const std::vector<ObjectState> before = Snapshot(view);
  struct Case {
    const char* what;
    std::initializer_list<ObjectRecord*> selection;
    // Both commands have this signature, so one table and the memory helpers below can drive
    // either of them.
    ResultCode (*command)(std::uint32_t);
    std::uint32_t param;
  };
  const Case cases[] = {
      {"merge a point onto one built on it", {m, a}, MergeCommand, 0},
      {"merge a point onto a path built on it", {ab, a}, MergeCommand, 1},
      {"merge onto a path that is a point", {m, lone}, MergeCommand, 1},
      {"merge two constructed objects", {ab, m}, MergeCommand, 0},
      {"split a free point from parents", {lone}, SplitPointCommand, 1},
      {"split a constructed point apart", {m}, SplitPointCommand, 0},
  };
  for (const Case& each : cases) {
    SelectInOrder(each.selection);
    EXPECT_NE(each.command(each.param), kResultSuccess) << each.what;
    EXPECT_EQ(Snapshot(view), before) << each.what;
  }
  // Checked once after all rows: no refused command may have left a step behind, and building the
  // sketch adds none either.
  EXPECT_EQ(view.UndoSteps(), 0);
}

// Memory runs out from each request of the step on, in a fresh sketch each time: every failure
// leaves the sketch and the selection as they were and adds no step, until the step has memory
// enough; that step then undoes.
template <typename Build>
void ExpectEveryFailureLeavesTheSketch(Build build, ResultCode (*command)(std::uint32_t), std::uint32_t param) {
  RegisterSplitMergeUndo();
  // Each pass refuses memory one request later than the last. A step that needs five requests
  // fails in passes 1 to 5 and succeeds in pass 6, so each of its requests has been the first to
  // fail.
  for (int request = 1;; ++request) {
    // Ends the search if a step goes on failing however much memory it is given.
    ASSERT_LT(request, 200);
    SCOPED_TRACE(request);
    // Built anew in each pass and before the failing allocator exists, so the request numbers
    // count the command's own requests and not those of the setup.
    SketchHarness view;
    build(view);
    const std::vector<ObjectState> before = Snapshot(view);
    const Objects selection = view.Selection();
    const std::int32_t steps = view.UndoSteps();
    ResultCode result = kResultSuccess;
    {
      RecordingAlerts alerts;
      // Lives just for the command. The snapshots, the checks and the undo below run after the
      // block, with memory available.
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      result = command(param);
    }
    if (result == kResultSuccess) {
      // Success in the first pass, where every request is refused, would mean the command makes no
      // request at all and the loop had tested nothing.
      EXPECT_GT(request, 1) << "the step asks for memory, so its first request was refused";
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
      EXPECT_EQ(Snapshot(view), before);
      return;
    }
    // A failure with some other code would mean the command was refused for a different reason
    // than memory.
    EXPECT_EQ(result, kResultOutOfMemory);
    EXPECT_EQ(Snapshot(view), before);
    EXPECT_EQ(view.Selection(), selection);
    EXPECT_EQ(view.UndoSteps(), steps);
    EXPECT_TRUE(SketchInvariantsHold());
  }
}

// The step made, memory runs out from each request of its undo on (and, the step undone, of its
// redo): each refused replay leaves the sketch as it was before the replay, whole, and the same
// replay with memory again completes, until the replay has memory enough the first time.
template <typename Build>
void ExpectEveryReplayWholeOrNothing(Build build, ResultCode (*command)(std::uint32_t), std::uint32_t param) {
  RegisterSplitMergeUndo();
  // Undo and redo are searched separately, each starting again from the first request, since they
  // may need different amounts of memory.
  for (const bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "redo" : "undo");
    for (int request = 1;; ++request) {
      ASSERT_LT(request, 200);
      SCOPED_TRACE(request);
      SketchHarness view;
      build(view);
      const std::vector<ObjectState> before = Snapshot(view);
      ASSERT_EQ(command(param), kResultSuccess);
      const std::vector<ObjectState> after = Snapshot(view);
      if (redo) {
        // To test redo, the step is first undone with memory available, so the refused replay
        // starts from the state before the command.
        ASSERT_EQ(UndoCommand(0), kResultSuccess);
      }
      // The two snapshots swap roles: undo should lead to before and must leave after alone when
      // refused, redo the reverse.
      const std::vector<ObjectState>& replayed = redo ? after : before;
      const std::vector<ObjectState>& unchanged = redo ? before : after;
      const std::uint32_t which = redo ? kUndoCommandRedo : 0;
      ResultCode result = kResultSuccess;
      {
        RecordingAlerts alerts;
        FailingAllocator allocator;
        allocator.FailFromRequest(request);
        result = UndoCommand(which);
      }
      EXPECT_TRUE(SketchInvariantsHold());
      if (result == kResultSuccess) {
        EXPECT_EQ(Snapshot(view), replayed);
        // Leaves the loop over requests alone, so the pass for redo still follows the one for
        // undo.
        break;
      }
      EXPECT_EQ(result, kResultOutOfMemory);
      EXPECT_EQ(Snapshot(view), unchanged) << "a refused replay changes nothing";
      // Runs the same replay on the same sketch, which shows that the refused attempt kept its
      // step and all that the step needs.
      ASSERT_EQ(UndoCommand(which), kResultSuccess) << "and can be tried again";
      EXPECT_EQ(Snapshot(view), replayed);
      EXPECT_TRUE(SketchInvariantsHold());
    }
  }
}

TEST(SplitMergeMemory, RunningOutLeavesTheSketchAsItWas) {
  // Three uses of one point, twice as parent 0 of a segment and once as parent 1 of a circle, so
  // the split has to make two new points and a failure can fall between them.
  auto sharedPoint = [](SketchHarness& view) {
    ObjectRecord* a = view.Point(100, 100);
    view.Build(SegmentThroughTwoPointsConstruction, {a, view.Point(200, 100)});
    view.Build(SegmentThroughTwoPointsConstruction, {a, view.Point(100, 200)});
    view.Build(CircleByCentreAndPointConstruction, {view.Point(0, 0), a});
    SelectInOrder({a});
  };
  // Brings several outcomes into one merge: a segment that gives way to an existing one and hands
  // over its midpoint, one that is simply rebuilt on b, and one between a and b that collapses.
  auto mergeable = [](SketchHarness& view) {
    ObjectRecord* a = view.Point(100, 100);
    ObjectRecord* b = view.Point(200, 100);
    ObjectRecord* c = view.Point(150, 300);
    ObjectRecord* ac = view.Build(SegmentThroughTwoPointsConstruction, {a, c});
    view.Build(MidpointConstruction, {ac});
    view.Build(SegmentThroughTwoPointsConstruction, {b, c});
    view.Build(SegmentThroughTwoPointsConstruction, {a, view.Point(0, 0)});
    view.Build(SegmentThroughTwoPointsConstruction, {a, b});
    SelectInOrder({b, a});
  };
  // The selection is already made by the builder, and the records it returns are not needed here.
  auto reversed = [](SketchHarness& view) { (void)BuildReversedSegment(view); };
  auto onPath = [](SketchHarness& view) {
    ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {view.Point(0, 0), view.Point(200, 0)});
    ObjectRecord* p = view.Point(50, 50);
    view.Build(SegmentThroughTwoPointsConstruction, {p, view.Point(0, 300)});
    SelectInOrder({ab, p});
  };
  // Merging the free point onto the circle also removes the locus, so running out of memory is
  // tried on a step that both changes a point and takes objects away.
  auto lociOnPath = [](SketchHarness& view) {
    ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(300, 200)});
    ObjectRecord* driver = view.Build(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
    ObjectRecord* free = view.Point(200, 400);
    ObjectRecord* spoke = view.Build(SegmentThroughTwoPointsConstruction, {driver, free});
    ConstructLocus(view.Build(MidpointConstruction, {spoke}), driver, circle, nullptr);
    SelectInOrder({circle, free});
  };
  auto constructed = [](SketchHarness& view) {
    ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {view.Point(0, 0), view.Point(200, 0)});
    ObjectRecord* on = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
    SelectInOrder({on});
  };
  using Sketch = std::function<void(SketchHarness&)>;
  enum Check { kEveryFailure, kEveryReplay };
  struct Case {
    const char* what;
    Check check;
    // Each lambda has a type of its own; std::function gives them a common one so that they fit in
    // one table.
    Sketch build;
    ResultCode (*command)(std::uint32_t);
    std::uint32_t param;
    bool curves;  // the sketch holds a locus, which needs the curve class
  };
  const Case cases[] = {
      {"split point", kEveryFailure, sharedPoint, SplitPointCommand, 0, false},
      {"merge to the path of a locus", kEveryFailure, lociOnPath, MergeCommand, 1, true},
      {"split from", kEveryFailure, constructed, SplitPointCommand, 1, false},
      {"merge points", kEveryFailure, mergeable, MergeCommand, 0, false},
      {"merge to a path", kEveryFailure, onPath, MergeCommand, 1, false},
      {"merge points onto a segment running the other way", kEveryFailure, reversed, MergeCommand, 0, false},
      {"undo and redo of merge points", kEveryReplay, mergeable, MergeCommand, 0, false},
      {"undo and redo of merge points onto a segment running the other way", kEveryReplay, reversed, MergeCommand, 0,
       false},
      {"undo and redo of merge to a path", kEveryReplay, onPath, MergeCommand, 1, false},
      {"undo and redo of split point", kEveryReplay, sharedPoint, SplitPointCommand, 0, false},
      {"undo and redo of split from", kEveryReplay, constructed, SplitPointCommand, 1, false},
  };
  // A failed ASSERT in a helper returns from that helper alone, so the remaining rows still run,
  // and the trace names the row that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the helpers, so the class is installed before their sketches are built and
    // stays until the last of them is gone. It is removed again at the end of the row.
    std::optional<CurveClassInstalled> curves;
    if (c.curves) curves.emplace();
    if (c.check == kEveryFailure) {
      ExpectEveryFailureLeavesTheSketch(c.build, c.command, c.param);
    } else {
      ExpectEveryReplayWholeOrNothing(c.build, c.command, c.param);
    }
  }
}

}  // namespace
