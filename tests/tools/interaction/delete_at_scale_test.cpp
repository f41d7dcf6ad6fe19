// Deleting at the scale of a large sketch: a chain of dependents a million deep, and a selection
// larger than a 16-bit count, each deleted as one step that undo brings back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/delete_selection.h"
#include "tests/support/page_test.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/small_stack.h"
#include "tests/support/test_constructions.h"

namespace {

std::uint32_t ObjectCount() {
  std::uint32_t count = 0;
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) ++count;
  return count;
}

class DeleteAtScale : public PageTest {
 protected:

  TestConstructions constructions;
};

TEST_F(DeleteAtScale, DeletingTheRootOfAMillionDeepChainTakesItAllAndUndoBringsItBack) {
  constexpr std::uint32_t kDepth = 1000000;
  std::vector<ObjectRecord*> chain{FreePoint(0, 0)};
  chain.reserve(kDepth + 1);
  for (std::uint32_t i = 0; i < kDepth; ++i) {
    chain.push_back(Construct(kTestOffsetPoint, {chain.back()}, nullptr, {1, 0}));
    ASSERT_NE(chain.back(), nullptr);
  }
  DeselectAll();
  SelectObject(chain.front());
  ResultCode deleted = kResultSuccess;
  OnSmallStack([&deleted] { deleted = DeleteSelection(); });
  ASSERT_EQ(deleted, kResultSuccess);
  EXPECT_EQ(CurrentSketch->firstObject, nullptr);

  ResultCode undone = kResultSuccess;
  OnSmallStack([&undone] { undone = UndoOrRedo(true); });
  ASSERT_EQ(undone, kResultSuccess);
  ASSERT_EQ(ObjectCount(), kDepth + 1);
  ObjectRecord* each = CurrentSketch->firstObject;
  for (std::uint32_t i = 0; i <= kDepth; ++i, each = each->next) {
    ASSERT_EQ(each, chain[i]) << i;
    ASSERT_EQ(PointerListLength(each->parents), i == 0 ? 0u : 1u) << i;
    if (i > 0) {
      ASSERT_EQ(ObjectParent(each, 0), chain[i - 1]) << i;
    }
    ASSERT_EQ(PointerListLength(each->children), i == kDepth ? 0u : 1u) << i;
  }
  EXPECT_TRUE(SketchInvariantsHold());

  ResultCode redone = kResultSuccess;
  OnSmallStack([&redone] { redone = UndoOrRedo(false); });
  ASSERT_EQ(redone, kResultSuccess);
  EXPECT_EQ(CurrentSketch->firstObject, nullptr);
}

// A point with a hundred thousand segments to other points: clearing every third segment leaves
// the others in the point's children list in the order they were built, and undo brings the
// third back to it.
TEST_F(DeleteAtScale, ClearingAThirdOfAHundredThousandChildrenOfOnePointKeepsTheOthersInOrder) {
  constexpr std::uint32_t kCount = 100000;
  ObjectRecord* hub = FreePoint(0, 0);
  std::vector<ObjectRecord*> segments;
  std::vector<ObjectRecord*> kept;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    ObjectRecord* end = FreePoint(1 + i % 500, i / 500);
    segments.push_back(Construct(kTestSegment, {hub, end}));
    ASSERT_NE(segments.back(), nullptr);
    if (i % 3 != 0) kept.push_back(segments.back());
  }
  DeselectAll();
  for (std::uint32_t i = 0; i < kCount; i += 3) SelectObject(segments[i]);
  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  auto children = [hub] {
    std::vector<ObjectRecord*> listed;
    for (std::uint32_t i = 0; i < PointerListLength(hub->children); ++i) {
      listed.push_back(static_cast<ObjectRecord*>(PointerListAt(hub->children, i)));
    }
    return listed;
  };
  EXPECT_EQ(children(), kept);
  EXPECT_TRUE(SketchInvariantsHold());

  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  std::vector<ObjectRecord*> restored = children();
  ASSERT_EQ(restored.size(), kCount);
  EXPECT_EQ(std::vector<ObjectRecord*>(restored.begin(), restored.begin() + kept.size()), kept);
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(children(), kept);
  EXPECT_TRUE(SketchInvariantsHold());
}

// More selected objects than a 16-bit count holds: deleting them is no lack of memory.
TEST_F(DeleteAtScale, ClearingSeventyThousandSelectedObjectsTakesThemAllAsOneStep) {
  constexpr std::uint32_t kCount = 70000;
  std::vector<ObjectRecord*> points;
  for (std::uint32_t i = 0; i < kCount; ++i) points.push_back(FreePoint(i % 500, i / 500));
  DeselectAll();
  for (ObjectRecord* point : points) SelectObject(point);
  ASSERT_EQ(SelectionCount(), kCount);

  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  EXPECT_EQ(CurrentSketch->firstObject, nullptr);
  EXPECT_EQ(SelectionCount(), 0u);
  EXPECT_TRUE(SketchInvariantsHold());

  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  ASSERT_EQ(ObjectCount(), kCount);
  std::uint32_t i = 0;
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) ASSERT_EQ(each, points[i++]);
  // Undo selects what it brought back.
  EXPECT_EQ(SelectionCount(), kCount);
}

}  // namespace
