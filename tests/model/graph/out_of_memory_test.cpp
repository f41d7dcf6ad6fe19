/*
 * Makes object building, hiding and redoing fail at chosen moments and checks that a refused
 * operation leaves the sketch as it was. The fixture makes a sketch with two points current, and
 * the tests compare snapshots of the graph or look at the fields that would have changed. Failures
 * come from the allocator, except in the batch test, where the item callback refuses. An operation
 * that is meant to succeed after a failure needs the allocator healed first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/test_constructions.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// A free page with a small pool, so that parent and child lists must grow it.
class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    sketch = CreateSketch(24, nullptr);
    ASSERT_NE(sketch, nullptr);
    SetCurrentSketch(sketch, nullptr);
    a = CheckedFreePoint(0, 0);
    b = CheckedFreePoint(100, 0);
  }
  // Healing comes first because a failed ASSERT can leave a test while the allocator is still
  // refusing requests.
  void TearDown() override {
    allocator.Heal();
    FreeSketch(sketch);
  }

  // Equality covers the objects in order, the length of each child list and the undo head.
  // Geometry, hidden state and which children a list holds go unnoticed.
  struct Graph {
    Objects objects;
    std::vector<std::uint16_t> children;
    UndoRecord* undoHead;
    bool operator==(const Graph&) const = default;
  };
  Graph Snapshot() const {
    Graph graph{SketchObjects(), {}, sketch->undoHead};
    for (ObjectRecord* each : graph.objects) graph.children.push_back(PointerListLength(each->children));
    return graph;
  }

  TestConstructions constructions;
  FailingAllocator allocator;
  SketchRecord* sketch = nullptr;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
};

// Every allocation a construction makes fails in turn: the sketch is as before, or the object
// was built whole with its step.
TEST_F(OutOfMemory, AConstructionThatRunsOutOfMemoryLeavesTheSketchAsItWas) {
  for (int i = 0; i < 30; ++i) CheckedFreePoint(i, i);  // fill the pool
  const Graph before = Snapshot();
  bool failedSome = false;
  // Fails request 1 alone, then request 2 alone, and so on. A round that still builds the segment
  // must undo it and purge the history, since later rounds compare against the one snapshot taken
  // before the loop.
  for (int request = 1; request <= 8; ++request) {
    allocator.FailOnlyRequest(request);
    ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
    allocator.Heal();
    if (ab == nullptr) {
      failedSome = true;
      EXPECT_EQ(Snapshot(), before) << "request " << request;
      continue;
    }
    EXPECT_EQ(SketchObjects().back(), ab);
    EXPECT_NE(sketch->undoHead, before.undoHead);
    ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
    PurgeUndoHistory(sketch, 0);
    EXPECT_TRUE(SketchInvariantsHold());
  }
  // Without this the test would also pass if no request had made a construction fail.
  EXPECT_TRUE(failedSome);
}

ObjectRecord* MakeMidpointOfFirst(std::int32_t index, void* context, CreationStatus* status) {
  auto* points = static_cast<ObjectRecord**>(context);
  PointerList parents = 0;
  PointerListAppend(&parents, points[0]);
  PointerListAppend(&parents, points[1]);
  if (index == 1) return nullptr;  // the second item cannot be made
  const CreatedObject made = ConstructObject(kTestSegment, nullptr, parents, 0, {.insert = true});
  *status = made.status;
  return made.object;
}

TEST_F(OutOfMemory, ABatchWithAFailedItemUndoesEveryItem) {
  const Graph before = Snapshot();
  ObjectRecord* points[2] = {a, b};
  // Item 0 is already inserted when item 1 returns null, so the batch has to take it out again
  // through UndoBatchItem.
  EXPECT_EQ(ConstructObjectBatch(true, false, 2, MakeMidpointOfFirst, UndoBatchItem, points, kUndoNameConstruct),
            nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OutOfMemory, AHideWithoutMemoryForItsRecordIsRefusedAndLeavesTheObjectShown) {
  allocator.FailNext(100);
  EXPECT_EQ(SetObjectHiddenAsStep(a, kHiddenByUser), kResultOutOfMemory);
  EXPECT_TRUE(SketchInvariantsHold());
  allocator.Heal();
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(sketch->undoHead, nullptr);
  UndoNameSpec name{kUndoNameHide, kUndoVariantDerived, false, nullptr};
  // Objects are passed as a chain linked through chainLink; clearing the link makes a chain of
  // just this one object.
  a->chainLink = nullptr;
  allocator.FailNext(100);
  EXPECT_EQ(RecordObjectsUndo(&name, a, kUndoHidden, false), kResultOutOfMemory);
  EXPECT_TRUE(SketchInvariantsHold());
}

TEST_F(OutOfMemory, ARedoThatCannotReattachAnObjectAnswers100AndChangesNothing) {
  ObjectRecord* ab = CheckedConstruct(kTestSegment, {a, b});
  ASSERT_NE(ab, nullptr);
  ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
  // Two children that no step records fill a's child list.
  for (int i = 0; i < 2; ++i) {
    ObjectTemplate offset{};
    offset.constructionIndex = kTestOffsetPoint;
    PointerList parents = 0;
    PointerListAppend(&parents, a);
    ASSERT_NE(ConstructObjectFromTemplate(&offset, nullptr, parents, 0, nullptr, false).object, nullptr);
  }
  ASSERT_EQ(PointerListLength(a->children), 2);
  // Fill the pool to its last word while the system allocator refuses to let it grow.
  allocator.FailFromRequest(1);
  std::vector<PointerList> fillers;
  // Falling sizes leave no usable gap: space too small for 256 may still take 64, and the last
  // size picks up single entries.
  for (std::uint32_t size : {256u, 64u, 16u, 4u, 1u}) {
    PointerList list = 0;
    while (PointerListNew(size, 0, &list)) fillers.push_back(list);
  }
  const Graph undone = Snapshot();
  EXPECT_EQ(CheckedUndoOrRedo(false), kResultOutOfMemory);
  EXPECT_EQ(Snapshot(), undone);
  EXPECT_FALSE(IsInSketch(ab));
  allocator.Heal();
  for (PointerList& list : fillers) PointerListFree(&list);
  ASSERT_EQ(CheckedUndoOrRedo(false), kResultSuccess);
  // The redo puts the segment back at its old place, index 2 behind the two fixture points and
  // ahead of the two later children, and a's child count goes from 2 to 3.
  EXPECT_EQ(SketchObjects()[2], ab);
  EXPECT_EQ(PointerListLength(a->children), 3);
}

}  // namespace
