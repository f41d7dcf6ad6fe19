/*
 * Builds small graphs of dependent objects on a test page and checks what is recomputed when a
 * point moves and where points land in their draw layer. A recomputation runs along one path: a
 * root is moved, CollectDescendants threads its dependents on chainLink, and UpdateAndRedrawEach
 * works down that chain while UpdatedObjects gathers what was recomputed. Both the links and that
 * list outlive a pass, so they are reset before the next one. The ring tests read the circular
 * list at sketch->layerRings[11] and compare its order with the expected one. A last table checks
 * the steps between text sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_text_style.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/page_test.h"
#include "tests/support/test_constructions.h"

namespace {

class ConstructionGraph : public PageTest {
 protected:

  // As a member it exists before the test body starts and is destroyed before the PageTest base,
  // so the test constructions are there for as long as a body uses them.
  TestConstructions constructions;
};

// Moves a free point and recomputes what depends on it, as a drag would.
std::vector<ObjectRecord*> MoveAndRecompute(ObjectRecord* point, double h, double v) {
  MovePoint(point, h, v);
  ObjectRecord* chain = point;
  // Roots are themselves linked through chainLink, so a link left from an earlier walk would bring
  // old objects in as further roots.
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  // Building the graph and earlier moves may have left entries; clearing here makes the returned
  // list describe this pass alone.
  UpdatedObjects.clear();
  UpdateAndRedrawEach(chain, true, nullptr);
  return UpdatedObjects;
}

// Two branches share b: a leads to ab, m and the perpendicular, c leads to bc. Moving one end must
// leave the other branch out, and the recomputed objects must come in list order, so that a parent
// is up to date before its child reads it.
TEST_F(ConstructionGraph, MovingAFreePointRecomputesExactlyItsDescendantsInListOrder) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(100, 0);
  ObjectRecord* c = FreePoint(50, 80);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  ObjectRecord* perpendicular = Construct(kTestPerpendicular, {ab, m});
  ObjectRecord* bc = Construct(kTestSegment, {b, c});
  ASSERT_NE(perpendicular, nullptr);
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(SketchObjects(), (std::vector<ObjectRecord*>{a, b, c, ab, m, perpendicular, bc}));
  EXPECT_DOUBLE_EQ(PointAt(m).h, 50);

  // Emptied so that whatever the rectangle holds afterwards was put there by this move.
  sketch->updateRect = kEmptyShortRect;
  // A copy, since the recomputation overwrites m->bounds and the old place is needed for the check
  // below.
  const ShortRect oldBounds = m->bounds;
  const std::vector<ObjectRecord*> updated = MoveAndRecompute(a, -40, 20);
  EXPECT_EQ(updated, (std::vector<ObjectRecord*>{a, ab, m, perpendicular}));
  // The ends are now (-40, 20) and (100, 0), so the midpoint is ((-40 + 100) / 2, (20 + 0) / 2) =
  // (30, 10).
  EXPECT_DOUBLE_EQ(PointAt(m).h, 30);
  EXPECT_DOUBLE_EQ(PointAt(m).v, 10);
  // The update rectangle holds the midpoint's old and new places.
  EXPECT_TRUE(ShortRectInside(&oldBounds, &sketch->updateRect));
  EXPECT_TRUE(ShortRectInside(&m->bounds, &sketch->updateRect));

  EXPECT_EQ(MoveAndRecompute(c, 0, 0), (std::vector<ObjectRecord*>{c, bc}));
}

// The segments themselves do not meet: ab lies at v = 0 while cd runs from v = 50 to 80. The
// crossing is still expected to be defined, so it is the lines through the segments that count,
// and only parallel ones leave it without a solution.
TEST_F(ConstructionGraph, AnObjectWithoutSolutionIsUndefinedWithItsDependentsUntilItHasOneAgain) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(100, 0);
  ObjectRecord* c = FreePoint(0, 50);
  ObjectRecord* d = FreePoint(100, 80);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  ObjectRecord* cd = Construct(kTestSegment, {c, d});
  ObjectRecord* crossing = Construct(kTestIntersection, {ab, cd});
  ObjectRecord* beyond = Construct(kTestOffsetPoint, {crossing}, nullptr, {5, 5});
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(crossing->defined, 1);

  MoveAndRecompute(d, 100, 50);  // parallel to ab
  EXPECT_EQ(crossing->defined, 0);
  EXPECT_EQ(beyond->defined, 0);
  // Undefined objects add nothing to the update rectangle.
  ShortRect area = kEmptyShortRect;
  // Starting from an empty rectangle, the union must leave it empty; old bounds still stored in
  // the undefined object must not leak in.
  UnionObjectBounds(&area, beyond);
  EXPECT_TRUE(ShortRectIsEmpty(&area));

  // From (0, 50) to (100, 100) the slope is 0.5, so the lines meet again at h = -100 and both
  // objects must recover without being rebuilt.
  MoveAndRecompute(d, 100, 100);
  EXPECT_EQ(crossing->defined, 1);
  EXPECT_EQ(beyond->defined, 1);
  EXPECT_DOUBLE_EQ(PointAt(beyond).h, PointAt(crossing).h + 5);
}

TEST_F(ConstructionGraph, CollectDescendantsListsAnObjectOfTwoRootsOnce) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* unrelated = FreePoint(5, 5);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  // Two roots are passed as a chain of their own, a then b, closed by null. The segment ab
  // descends from both and is where a duplicate would show.
  a->chainLink = b;
  b->chainLink = nullptr;
  ObjectRecord* chain = a;
  const std::int32_t count = CollectDescendants(&chain, false);
  std::vector<ObjectRecord*> collected;
  // The count cannot bound this walk, as it is 5 for four entries; the null link ends it.
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) collected.push_back(each);
  EXPECT_EQ(collected, (std::vector<ObjectRecord*>{a, b, ab, m}));
  EXPECT_EQ(count, 5);  // one more than the chain in the multi-root case
  (void)unrelated;
}

// The plan names its objects one by one. Although ab depends on the moved point, its entry asks
// for a redraw alone, so it must not turn up in UpdatedObjects.
TEST_F(ConstructionGraph, ApplyUpdatePlanRecomputesOrOnlyRedrawsByEntryFlags) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  MovePoint(a, -10, 0);
  UpdatedObjects.clear();
  // The entry with a null object ends the plan; no length is passed.
  const UpdatePlanEntry plan[] = {{a, kPlanRecompute}, {ab, kPlanRedraw}, {nullptr, 0}};
  ShortRect rectangle = kEmptyShortRect;
  ApplyUpdatePlan(plan, &rectangle, false);
  EXPECT_EQ(UpdatedObjects, (std::vector<ObjectRecord*>{a}));
  EXPECT_TRUE(ShortRectInside(&a->bounds, &rectangle));
}

TEST_F(ConstructionGraph, AnEmptyParentListMakesAnIndependentObjectAndImagesTakeTheParentCategory) {
  CreationStatus status = 0;
  // A midpoint without parents has nothing to derive from, so it must come out as a free object
  // and not as a midpoint.
  ObjectRecord* lone = Construct(kTestMidpoint, {}, &status);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->constructionIndex, kTestFree);

  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* m = Construct(kTestMidpoint, {Construct(kTestSegment, {a, b})});
  ObjectRecord* image = Construct(kTestTranslation, {m}, nullptr, {3, 4});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(m->category, 11);
  EXPECT_EQ(image->category, kPointCategory);
  EXPECT_EQ(image->objectClass, kPointClass);
  EXPECT_EQ(image->colour, m->colour);
}

// Worked through: a, then b before it, gives b, a; m goes to the newest end, giving b, a, m; the
// constrained point goes to the oldest end; c lands just after it. Read from the oldest, that is
// on, c, b, a, m.
TEST_F(ConstructionGraph, PointRingPutsConstrainedPointsThenFreePointsNewestFirstThenTheRest) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  ObjectRecord* on = Construct(kTestPointOn, {ab});
  ObjectRecord* c = FreePoint(5, 5);
  std::vector<ObjectRecord*> ring;
  ObjectRecord* head = sketch->layerRings[11];
  // The layer holds the newest entry and its ringNext is the oldest, so the walk starts one past
  // the head and stops after storing it. The ring has no null link to stop at.
  for (ObjectRecord* each = head->ringNext;; each = each->ringNext) {
    ring.push_back(each);
    if (each == head) break;
  }
  EXPECT_EQ(ring, (std::vector<ObjectRecord*>{on, c, b, a, m}));
  // Here m is the head, so its removal must hand the head to the entry before it, a.
  RemoveFromDrawLayer(m);
  EXPECT_EQ(sketch->layerRings[11], a);
}

// The point ring after a mixed run of free, constrained and other points entering and leaving,
// against the ring's rule played on a plain list: constrained points go in as the oldest entry,
// a free point before the first entry after the leading constrained ones (newest at the end
// when the newest entry is a constrained point), the rest as the newest entry.
TEST_F(ConstructionGraph, PointRingKeepsItsOrderThroughRunsOfInsertionsAndRemovals) {
  enum Kind { kFree, kOn, kOther };
  std::vector<std::pair<ObjectRecord*, Kind>> model;  // oldest first, the newest last
  const auto modelInsert = [&](ObjectRecord* object, Kind kind) {
    if (kind == kOn || model.empty()) {
      model.insert(model.begin(), {object, kind});
      return;
    }
    if (kind == kFree && model.back().second != kOn) {
      // Skips the leading constrained entries. With on, on, b, m the index stops at 2 and the new
      // free point goes before b. The last entry is known not to be constrained here, so the walk
      // has an end.
      std::size_t at = 0;
      while (at + 1 < model.size() && model[at].second == kOn) ++at;
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), {object, kind});
      return;
    }
    model.push_back({object, kind});
  };
  // Segments on every pair of seven free points, so that no point on one or midpoint repeats.
  std::vector<ObjectRecord*> ends;
  // The positions lie on a parabola, so no three of the points are in line.
  for (int i = 0; i < 7; ++i) {
    ends.push_back(FreePoint(i * 10, i * i));
    modelInsert(ends.back(), kFree);
  }
  std::vector<ObjectRecord*> segments;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    for (std::size_t j = i + 1; j < ends.size(); ++j) segments.push_back(Construct(kTestSegment, {ends[i], ends[j]}));
  }
  // Points on segments use up the list from the front and midpoints from the back. Seven ends give
  // 21 segments and the steps below take 11 and 5, so the two never share one; at() throws if a
  // counter runs off the list.
  std::size_t ons = 0;
  std::size_t middles = 0;
  const auto ring = [&] {
    std::vector<ObjectRecord*> entries;
    ObjectRecord* head = sketch->layerRings[11];
    // With no head there is no ringNext to follow, and the model is then expected to be empty too.
    if (head == nullptr) return entries;
    for (ObjectRecord* each = head->ringNext;; each = each->ringNext) {
      entries.push_back(each);
      if (each == head) break;
    }
    return entries;
  };
  const auto expected = [&] {
    std::vector<ObjectRecord*> entries;
    for (const auto& entry : model) entries.push_back(entry.first);
    return entries;
  };
  // Steps: f free point, o point on the segment, m midpoint, r the removal of the entry at an
  // index, i the insertion back of the last removed; runs of each so that the kept place in the ring is used.
  const char* const steps = "fffooofffmfffr0iooffr3fffmmoffr1ifffoofffr5ffmr0mfffiooofffr9r0fff";
  std::vector<ObjectRecord*> removed;
  for (const char* step = steps; *step != 0; ++step) {
    switch (*step) {
      case 'f': modelInsert(FreePoint(step - steps, 3), kFree); break;
      case 'o': modelInsert(Construct(kTestPointOn, {segments.at(ons++)}), kOn); break;
      case 'm': modelInsert(Construct(kTestMidpoint, {segments.at(segments.size() - 1 - middles++)}), kOther); break;
      case 'r': {
        // Moves step on to the digit, which the loop's own increment then passes. An index is
        // therefore one digit, 0 to 9, counted from the oldest entry.
        const std::size_t at = static_cast<std::size_t>(*++step - '0');
        ASSERT_LT(at, model.size());
        removed.push_back(model[at].first);
        RemoveFromDrawLayer(model[at].first);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case 'i': {
        ASSERT_FALSE(removed.empty());
        ObjectRecord* back = removed.back();
        removed.pop_back();
        // The model entry went with the removal, so the kind is worked out again from the object's
        // construction.
        const Kind kind = back->constructionIndex == kTestFree ? kFree
                          : back->constructionIndex == kTestPointOn ? kOn : kOther;
        InsertInDrawLayer(back);
        modelInsert(back, kind);
        break;
      }
      default: FAIL() << "unknown step " << *step;
    }
    // Compared after each step, so that a failure names the first operation that broke the order
    // and not a later one.
    ASSERT_EQ(ring(), expected()) << "after step " << (step - steps) << " of " << steps;
  }
}

TEST(TextSizeSteps, StepThroughTheListOfSizes) {
  struct Case {
    std::int16_t size;
    bool up;
    std::int16_t expected;
  };
  // A size between two steps goes to its neighbour, 11 up to 12 or down to 10. At the ends 8 and
  // 128 stay put, and 300 stays 300 when stepped up because growing must never shrink the text,
  // while 200 stepped down drops to 128.
  const Case cases[] = {{11, true, 12}, {11, false, 10}, {200, false, 128}, {6, true, 8},
                        {128, true, 128}, {8, false, 8}, {12, true, 14}, {12, false, 10}, {300, true, 300}};
  for (const Case& c : cases) EXPECT_EQ(StepTextSize(c.size, c.up), c.expected) << c.size << " " << c.up;
}

}  // namespace
