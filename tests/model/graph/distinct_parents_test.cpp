/*
 * Checks CheckDistinctParents, which decides from a construction's index whether the parents given
 * to it are different enough from one another. The tests go through the kinds of rule in turn: no
 * condition, all parents distinct, at least three distinct, and rules that compare chosen
 * positions. Tables of cases run through Check, and the last tests call the function directly with
 * long lists and bad arguments. The parents are blank records, since only their addresses matter.
 */
#include "core/model/graph/distinct_parents.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_record.h"

namespace {

// Parents are compared by identity only; five distinct objects named A to E.
struct Objects {
  // The pointers below refer to this array, so a copy of the struct would still point into the
  // original.
  ObjectRecord records[5]{};
  ObjectRecord* A = &records[0];
  ObjectRecord* B = &records[1];
  ObjectRecord* C = &records[2];
  ObjectRecord* D = &records[3];
  ObjectRecord* E = &records[4];
};

struct Case {
  std::int32_t construction;
  std::vector<ObjectRecord*> parents;
  bool expected;
};

void Check(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The count goes in separately from the pointer, so an empty list arrives as a count of 0.
    EXPECT_EQ(CheckDistinctParents(c.construction, c.parents.data(),
                                   static_cast<std::int32_t>(c.parents.size())),
              c.expected)
        << "case " << i << ", construction " << c.construction;
  }
}

TEST(DistinctParentsTest, NoConditionAcceptsAnything) {
  Objects o;
  Check({
      {IndependentObjectConstruction, {}, true},
      {MidpointConstruction, {o.A}, true},
      {CircleByCentreAndRadiusConstruction, {o.A, o.A}, true},
  });
  // Without a condition the parents are not looked at, so even a null array with a negative count
  // passes.
  EXPECT_TRUE(CheckDistinctParents(MidpointConstruction, nullptr, -3));
}

TEST(DistinctParentsTest, AllPairwiseDistinct) {
  Objects o;
  // The repeat of the first parent in last place shows that all pairs are compared and not just
  // neighbours. An empty list has no equal pair and passes.
  Check({
      {SegmentThroughTwoPointsConstruction, {o.A, o.B}, true},
      {SegmentThroughTwoPointsConstruction, {o.A, o.A}, false},
      {ActionButtonConstruction, {o.A, o.B, o.C, o.D}, true},
      {ActionButtonConstruction, {o.A, o.B, o.C, o.A}, false},  // first and last
      {ActionButtonConstruction, {o.A, o.B, o.C, o.C}, false},
      {ActionButtonConstruction, {}, true},
  });
}

TEST(DistinctParentsTest, AtLeastThreeDistinctForPolygons) {
  Objects o;
  // Different parents are counted, not entries: A, B, A, C has three and passes, while A, A, A, B,
  // B has two and fails despite its five entries. An empty list fails here, unlike under the
  // pairwise rule.
  Check({
      {PolygonInteriorConstruction, {o.A, o.B, o.A, o.B}, false},
      {PolygonInteriorConstruction, {o.A, o.B, o.A, o.C}, true},
      {PolygonInteriorConstruction, {o.A, o.B, o.C}, true},
      {PolygonInteriorConstruction, {o.A, o.A, o.A, o.B, o.B}, false},
      {PolygonInteriorConstruction, {o.A, o.B}, false},
      {PolygonInteriorConstruction, {}, false},
  });
}

TEST(DistinctParentsTest, ByteRules) {
  Objects o;
  // In the rule bytes quoted below, bit n + 1 stands for parent n: 0x06 sets bits 1 and 2, so
  // parents 0 and 1 are compared. 0x060C holds two such bytes, 0x06 for parents 0 and 1 and 0x0C
  // for parents 1 and 2, which is why parents 0 and 2 may be equal there.
  Check({
      // 0x060C: the vertex (parent 1) differs from both side points, which may coincide.
      {AngleBisectorConstruction, {o.A, o.B, o.A}, true},
      {AngleBisectorConstruction, {o.A, o.A, o.C}, false},
      {AngleBisectorConstruction, {o.A, o.C, o.C}, false},
      {MeasureAngleConstruction, {o.A, o.B, o.C}, true},
      // 0x06: parent 0 differs from parent 1, nothing else.
      {TranslateByVectorConstruction, {o.A, o.B, o.A}, true},
      {TranslateByVectorConstruction, {o.A, o.A, o.B}, false},
      // 0x0E: parents 0, 1 and 2 pairwise distinct.
      {ArcThroughThreePointsConstruction, {o.A, o.B, o.C}, true},
      {ArcThroughThreePointsConstruction, {o.A, o.B, o.A}, false},
      {ArcThroughThreePointsConstruction, {o.A, o.B, o.B}, false},
      // 0x1C: parents 1, 2 and 3 pairwise distinct; parent 0 is free.
      {TranslateMeasuredDistanceMarkedAngleConstruction, {o.A, o.A, o.B, o.C}, true},
      {TranslateMeasuredDistanceMarkedAngleConstruction, {o.A, o.B, o.C, o.B}, false},
      {TranslateMeasuredDistanceMarkedAngleConstruction, {o.A, o.B, o.C, o.C}, false},
      // 0x38: parents 2, 3 and 4 pairwise distinct.
      {RotateByMarkedAngleConstruction, {o.A, o.A, o.B, o.C, o.D}, true},
      {RotateByMarkedAngleConstruction, {o.A, o.B, o.C, o.D, o.C}, false},
      {RotateByMarkedAngleConstruction, {o.A, o.B, o.C, o.D}, true},  // parent 4 missing
      // 0x18: parent 2 differs from parent 3.
      {DilateBySegmentRatioConstruction, {o.A, o.B, o.C, o.D}, true},
      {DilateBySegmentRatioConstruction, {o.A, o.B, o.C, o.C}, false},
      {DilateBySegmentRatioConstruction, {o.A, o.A, o.C, o.E}, true},
  });
}

TEST(DistinctParentsTest, ByteRulesLookOnlyAtTheirParentsAndTheFirstEight) {
  Objects o;
  // A, B and C repeat from index 5 on, but the arc rule compares parents 0 to 2, so the repeats
  // must not count.
  std::vector<ObjectRecord*> many = {o.A, o.B, o.C, o.D, o.E, o.A, o.A, o.A, o.A, o.B, o.C};
  EXPECT_TRUE(CheckDistinctParents(ArcThroughThreePointsConstruction, many.data(),
                                   static_cast<std::int32_t>(many.size())));
  // Now parent 2 equals parent 0, inside the compared positions, and the same list fails.
  many[2] = o.A;
  EXPECT_FALSE(CheckDistinctParents(ArcThroughThreePointsConstruction, many.data(),
                                    static_cast<std::int32_t>(many.size())));
}

TEST(DistinctParentsTest, BadInputSatisfiesNoRule) {
  Objects o;
  // Two different parents that would satisfy the segment rule, so each refusal below is due to the
  // bad index, null array or negative count.
  ObjectRecord* parents[] = {o.A, o.B};
  EXPECT_FALSE(CheckDistinctParents(-1, parents, 2));
  EXPECT_FALSE(CheckDistinctParents(kConstructionCount, parents, 2));
  EXPECT_FALSE(CheckDistinctParents(SegmentThroughTwoPointsConstruction, nullptr, 2));
  EXPECT_FALSE(CheckDistinctParents(SegmentThroughTwoPointsConstruction, parents, -1));
}

}  // namespace
