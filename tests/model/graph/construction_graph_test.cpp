#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_text_style.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/test_constructions.h"

namespace {

class ConstructionGraph : public ::testing::Test {
 protected:
  void SetUp() override { std::tie(document, sketch) = NewDocumentWithPage(); }
  void TearDown() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }

  TestConstructions constructions;
  DocumentRecord* document = nullptr;
  SketchRecord* sketch = nullptr;
};

// Moves a free point and recomputes what depends on it, as a drag would.
std::vector<ObjectRecord*> MoveAndRecompute(ObjectRecord* point, double h, double v) {
  MovePoint(point, h, v);
  ObjectRecord* chain = point;
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdatedObjects.clear();
  UpdateAndRedrawEach(chain, true, nullptr);
  return UpdatedObjects;
}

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

  sketch->updateRect = kEmptyShortRect;
  const ShortRect oldBounds = m->bounds;
  const std::vector<ObjectRecord*> updated = MoveAndRecompute(a, -40, 20);
  EXPECT_EQ(updated, (std::vector<ObjectRecord*>{a, ab, m, perpendicular}));
  EXPECT_DOUBLE_EQ(PointAt(m).h, 30);
  EXPECT_DOUBLE_EQ(PointAt(m).v, 10);
  // The update rectangle holds the midpoint's old and new places.
  EXPECT_TRUE(ShortRectInside(&oldBounds, &sketch->updateRect));
  EXPECT_TRUE(ShortRectInside(&m->bounds, &sketch->updateRect));

  EXPECT_EQ(MoveAndRecompute(c, 0, 0), (std::vector<ObjectRecord*>{c, bc}));
}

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
  UnionObjectBounds(&area, beyond);
  EXPECT_TRUE(ShortRectIsEmpty(&area));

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
  a->chainLink = b;
  b->chainLink = nullptr;
  ObjectRecord* chain = a;
  const std::int32_t count = CollectDescendants(&chain, false);
  std::vector<ObjectRecord*> collected;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) collected.push_back(each);
  EXPECT_EQ(collected, (std::vector<ObjectRecord*>{a, b, ab, m}));
  EXPECT_EQ(count, 5);  // one more than the chain in the multi-root case
  (void)unrelated;
}

TEST_F(ConstructionGraph, ApplyUpdatePlanRecomputesOrOnlyRedrawsByEntryFlags) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  MovePoint(a, -10, 0);
  UpdatedObjects.clear();
  const UpdatePlanEntry plan[] = {{a, kPlanRecompute}, {ab, kPlanRedraw}, {nullptr, 0}};
  ShortRect rectangle = kEmptyShortRect;
  ApplyUpdatePlan(plan, &rectangle, false);
  EXPECT_EQ(UpdatedObjects, (std::vector<ObjectRecord*>{a}));
  EXPECT_TRUE(ShortRectInside(&a->bounds, &rectangle));
}

TEST_F(ConstructionGraph, AnEmptyParentListMakesAnIndependentObjectAndImagesTakeTheParentCategory) {
  CreationStatus status = 0;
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

TEST_F(ConstructionGraph, PointRingPutsConstrainedPointsThenFreePointsNewestFirstThenTheRest) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(10, 0);
  ObjectRecord* ab = Construct(kTestSegment, {a, b});
  ObjectRecord* m = Construct(kTestMidpoint, {ab});
  ObjectRecord* on = Construct(kTestPointOn, {ab});
  ObjectRecord* c = FreePoint(5, 5);
  std::vector<ObjectRecord*> ring;
  ObjectRecord* head = sketch->layerRings[11];
  for (ObjectRecord* each = head->ringNext;; each = each->ringNext) {
    ring.push_back(each);
    if (each == head) break;
  }
  EXPECT_EQ(ring, (std::vector<ObjectRecord*>{on, c, b, a, m}));
  RemoveFromDrawLayer(m);
  EXPECT_EQ(sketch->layerRings[11], a);
}

TEST(TextSizeSteps, StepThroughTheListOfSizes) {
  struct Case {
    std::int16_t size;
    bool up;
    std::int16_t expected;
  };
  const Case cases[] = {{11, true, 12}, {11, false, 10}, {200, false, 128}, {6, true, 8},
                        {128, true, 128}, {8, false, 8}, {12, true, 14}, {12, false, 10}, {300, true, 300}};
  for (const Case& c : cases) EXPECT_EQ(StepTextSize(c.size, c.up), c.expected) << c.size << " " << c.up;
}

}  // namespace
