// Merge Points chosen from the menu bar in the running program, where the merged point's segment,
// rebuilt on the other point, is a segment already drawn the other way: the segment gives way to
// it, its intersections with a circle trade places and the point on it takes 1 minus its
// parameter, so that each stays where it was on the screen. Undo and Redo from the Edit menu
// give back exactly the sketch before and after; with memory running out from each request of
// the command on, the person is told and nothing changes.
#include <gtest/gtest.h>

// Before the Qt headers, whose keywords would take the path interface's slot table for one.
#include "core/model/objects/path_interface.h"

#include <QAction>
#include <QPoint>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

// Compared in full with each alert of a refused merge, so an alert for some other reason or a
// change of wording in the program fails the memory test.
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

// Each object with its construction, parents, stored data and position, in the sketch's order.
struct ObjectState {
  // The record's address is part of the state: undo and redo have to bring back the same records
  // in the same order, not equal copies of them.
  ObjectRecord* object;
  std::int32_t construction;
  std::vector<void*> parents;
  // The raw words of the object's data list. A stored parameter is compared bit by bit here, and a
  // word that is a pointer only by its address.
  std::vector<void*> data;
  double h;
  double v;
  // Memberwise, with exact comparison of the doubles: a position recomputed with a tiny rounding
  // difference counts as a change.
  bool operator==(const ObjectState&) const = default;
};

// Makes the sketch current while it reads. Objects that are not points keep h and v at 0, so they
// are told apart by their other fields alone.
std::vector<ObjectState> StateOf(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  std::vector<ObjectState> state;
  for (ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) {
    ObjectState entry{each, each->constructionIndex, {}, {}, 0, 0};
    for (std::uint32_t i = 0; i < PointerListLength(each->parents); ++i) entry.parents.push_back(PointerListAt(each->parents, i));
    for (std::uint32_t i = 0; i < PointerListLength(each->data); ++i) entry.data.push_back(PointerListData(each->data)[i]);
    if (IsPointObject(each)) {
      entry.h = PointPosition(each).h;
      entry.v = PointPosition(each).v;
    }
    state.push_back(entry);
  }
  return state;
}

// Constructs an object in the current sketch, so callers hold a CurrentSketchScope. The data list
// stays 0 unless dataWords asks for zeroed words to be filled in later. Only an object reported as
// newly created is updated, and the result may be null. The checks are EXPECT because ASSERT needs
// a function returning void.
ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                    std::uint32_t dataWords = 0) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) EXPECT_TRUE(PointerListAppend(&list, parent));
  PointerList data = 0;
  if (dataWords != 0) {
    EXPECT_TRUE(PointerListNew(dataWords, dataWords, &data));
    std::memset(PointerListData(data), 0, dataWords * sizeof(PoolWord));
  }
  const CreatedObject created = ConstructObject(construction, nullptr, list, data, CreationOptions{});
  if (created.object != nullptr && created.status == kCreatedNew) UpdateObject(created.object, nullptr, true);
  return created.object;
}

// The parameter lies in the object's data words, so its bytes are copied into a double rather than
// read through a cast pointer.
double ParameterOf(SketchRecord* sketch, ObjectRecord* point) {
  CurrentSketchScope scope(sketch);
  double t = 0;
  std::memcpy(&t, PathStoredParameter(point), sizeof t);
  return t;
}

// SetUp leaves b and a selected, ready to merge, with d joined to both: db runs from d to b and ad
// from a to d. Putting a on b would turn ad into a segment from b to d, which is db reversed.
class ReversedMergeInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    t.ChooseTool(kToolPoint);
    // The click order fixes the indices below: the sketch lists the points as d, b, a, centre and
    // rim.
    for (const QPoint& each : {kD, kB, kA, kCentre, kRim}) t.Click(each);
    const ViewUnderTest::Objects points = t.PageObjects();
    ASSERT_EQ(points.size(), 5u);
    d = points[0];
    b = points[1];
    a = points[2];
    {
      CurrentSketchScope scope(t.sketch);
      db = Build(SegmentThroughTwoPointsConstruction, {d, b});
      ad = Build(SegmentThroughTwoPointsConstruction, {a, d});
      ObjectRecord* circle = Build(CircleByCentreAndPointConstruction, {points[3], points[4]});
      first = Build(StraightCircleIntersectionFirstConstruction, {ad, circle});
      second = Build(StraightCircleIntersectionSecondConstruction, {ad, circle});
      // The point starts with zeroed parameter words, as many as the path row of ad asks for; the
      // position set below gives it its real place.
      on = Build(PointOnObjectConstruction, {ad}, PathRowOfObject(ad)->parameterWords);
      ASSERT_NE(on, nullptr);
      // A seventh of the way from a to d.
      const RealPoint from = PointPosition(a);
      const RealPoint to = PointPosition(d);
      SetPointPosition(on, RealPoint{from.h + (to.h - from.h) / 7, from.v + (to.v - from.v) / 7}, 1, nullptr);
    }
    t.ChooseTool(kToolTranslateArrow);
    // Clicked alone, b replaces the selection, then Shift adds a. The merge of this pair moves a
    // onto b.
    t.Click(kB);
    t.Click(kA, Qt::ShiftModifier);
    PumpEvents(20);
    ASSERT_EQ(t.Selection().size(), 2u);
    // Taken last, so that the undo steps of the setup do not count: a head that differs from this
    // one means the merge was recorded.
    head = t.sketch->undoHead;
    before = StateOf(t.sketch);
  }

  RealPoint At(ObjectRecord* point) {
    CurrentSketchScope scope(t.sketch);
    return PointPosition(point);
  }

  ::testing::AssertionResult InvariantsHold() {
    CurrentSketchScope scope(t.sketch);
    return SketchInvariantsHold();
  }

  // The circle has radius 40 and both segments cross it close to its centre, so each has two
  // intersections, near h 186 and 264. From a to b is about 24 pixels, near enough for everything
  // on ad to shift only slightly.
  static constexpr QPoint kD{300, 150};
  static constexpr QPoint kB{150, 150};
  static constexpr QPoint kA{160, 172};
  static constexpr QPoint kCentre{225, 160};
  static constexpr QPoint kRim{265, 160};

  ViewUnderTest t;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* d = nullptr;
  ObjectRecord* db = nullptr;
  ObjectRecord* ad = nullptr;
  ObjectRecord* first = nullptr;
  ObjectRecord* second = nullptr;
  ObjectRecord* on = nullptr;
  UndoRecord* head = nullptr;
  std::vector<ObjectState> before;
};

TEST_F(ReversedMergeInTheProgram, WhatHangsOnTheSegmentKeepsItsPlaceAndUndoAndRedoReplayExactly) {
  const RealPoint firstAt = At(first);
  const RealPoint secondAt = At(second);
  const RealPoint onAt = At(on);
  const double parameter = ParameterOf(t.sketch, on);
  // The clicks put them about 79 apart. Were the constructions not swapped, each would jump to the
  // other's place, far beyond the tolerance of 15 below.
  ASSERT_GT(std::abs(firstAt.h - secondAt.h), 50) << "the two intersections lie far apart";
  t.Command(kSplitMergeRow);
  PumpEvents(20);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  ASSERT_NE(t.sketch->undoHead, head) << "one step";
  EXPECT_TRUE(InvariantsHold());
  {
    CurrentSketchScope scope(t.sketch);
    EXPECT_FALSE(IsInSketch(ad)) << "the segment gives way to the one drawn the other way";
    EXPECT_EQ(PointerListAt(first->parents, 0), db);
    EXPECT_EQ(first->constructionIndex, StraightCircleIntersectionSecondConstruction);
    EXPECT_EQ(second->constructionIndex, StraightCircleIntersectionFirstConstruction);
    EXPECT_EQ(PointerListAt(on->parents, 0), db);
  }
  // Worked through: a seventh of the way from a (160) to d (300) is h 180. On db, six sevenths
  // from d (300) to b (150) is about 171.4, within 15. An unchanged parameter of 1/7 would land
  // near 278.6.
  EXPECT_NEAR(ParameterOf(t.sketch, on), 1 - parameter, 1e-12);
  // Each stays near where it was: a moved onto b, some twenty pixels away.
  EXPECT_NEAR(At(first).h, firstAt.h, 15);
  EXPECT_NEAR(At(second).h, secondAt.h, 15);
  EXPECT_NEAR(At(on).h, onAt.h, 15);
  // Recorded before the undo, since redo is compared with this exact state.
  const std::vector<ObjectState> after = StateOf(t.sketch);
  t.Command(kUndoRow);
  PumpEvents(20);
  EXPECT_TRUE(StateOf(t.sketch) == before) << "undo gives the sketch back exactly";
  EXPECT_TRUE(InvariantsHold());
  t.Command(kRedoRow);
  PumpEvents(20);
  EXPECT_TRUE(StateOf(t.sketch) == after) << "redo makes exactly the same merge again";
  EXPECT_TRUE(InvariantsHold());
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

TEST_F(ReversedMergeInTheProgram, WithoutMemoryFromEachRequestOnTheMergeSaysSoAndChangesNothing) {
  QAction* item = t.program.app.MainFrame()->CoreItemOfRow(kSplitMergeRow);
  ASSERT_NE(item, nullptr);
  const ViewUnderTest::Objects selection = t.Selection();
  int refused = 0;
  // Each round lets one more request succeed before memory fails, so the command is stopped at
  // each request in turn until it gets through.
  for (int request = 1;; ++request) {
    // Ends the otherwise unbounded loop if the merge never succeeds.
    ASSERT_LT(request, 400);
    SCOPED_TRACE(request);
    t.program.alerts.Clear();
    // Refreshes the item's state as opening the menu would; triggering a disabled action does
    // nothing, and the round would then test nothing.
    t.program.app.MainFrame()->OnInitMenu(nullptr);
    ASSERT_TRUE(item->isEnabled());
    {
      // Lives only for the trigger, so the event pumping and the checks after it have memory
      // again.
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequest(request);
      item->trigger();
    }
    PumpEvents(5);
    // A new undo head means the command got all the memory it asked for: no alert may appear, and
    // the loop ends.
    if (t.sketch->undoHead != head) {
      EXPECT_TRUE(t.program.alerts.Alerts().empty());
      CurrentSketchScope scope(t.sketch);
      EXPECT_EQ(first->constructionIndex, StraightCircleIntersectionSecondConstruction) << "merged at last";
      break;
    }
    ++refused;
    ASSERT_FALSE(t.program.alerts.Alerts().empty()) << "the person is told";
    for (const auto& alert : t.program.alerts.Alerts()) EXPECT_EQ(alert.text, kOutOfMemoryText);
    // ASSERT rather than EXPECT, because the next round starts from this same sketch and would be
    // meaningless on a half-changed one.
    ASSERT_TRUE(StateOf(t.sketch) == before) << "nothing changed";
    EXPECT_EQ(t.Selection(), selection);
    EXPECT_TRUE(InvariantsHold());
  }
  // Without this the test would pass even if the first round merged at once and no failure had
  // been exercised.
  EXPECT_GT(refused, 0) << "memory ran out on the way";
}

}  // namespace
