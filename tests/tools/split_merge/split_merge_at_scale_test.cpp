// Split Point and Merge Points of a point with more dependents than one undo chunk can list: a
// free point with 540,000 translated images, each a use of its own. Split Point gives each image
// a point of its own (a record of some 17 MB: the point's children and a triple for each image);
// Merge Points of it onto another point relinks every image (32 bytes each, some 17 MB). Each is
// chosen as the Split/Merge item says, and Undo and Redo give the sketch back exactly; without
// memory for the merge's record, it answers out of memory and nothing changes (the same for
// Split Point from the menu bar: tests/shell/large_split_merge_shell_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/split_merge/split_merge.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/translated_images.h"

namespace {

constexpr std::uint32_t kImages = 540000;
constexpr ResultCode kOutOfMemory = 100;
// Past the 24-bit length of one chunk, however the record is laid out.
constexpr std::size_t kOneChunk = 0xFFFFFF;

// What undo and redo must give back: each object with its parents in their slots, its
// children and its position. The lists are folded into sums so that half a million objects
// take no list each: one sum of the entries whatever their order, one that follows it.
struct ObjectState {
  ObjectRecord* object;
  std::uintptr_t parents;
  std::uint32_t childCount;
  std::uintptr_t children;
  std::uintptr_t childOrder;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

std::uintptr_t OrderedSum(PointerList list, bool ordered) {
  std::uint32_t count = 0;
  void** items = PointerListItems(list, &count);
  std::uintptr_t sum = 0;
  for (std::uint32_t i = 0; i < count; ++i) sum = (ordered ? sum * 31 : sum) + reinterpret_cast<std::uintptr_t>(items[i]);
  return sum;
}

// The objects in the sketch's order, or by record when a change may leave them in another
// dependency order (a merge does) and children lists in another order.
std::vector<ObjectState> SketchState(bool ordered) {
  std::vector<ObjectState> state;
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) {
    const RealPoint at = IsPointObject(each) ? PointPosition(each) : RealPoint{0, 0};
    state.push_back({each, OrderedSum(each->parents, true), PointerListLength(each->children),
                     OrderedSum(each->children, false), ordered ? OrderedSum(each->children, true) : 0, at.h, at.v});
  }
  if (!ordered) {
    std::sort(state.begin(), state.end(), [](const ObjectState& x, const ObjectState& y) { return x.object < y.object; });
  }
  return state;
}

// Compared without a message for each of half a million objects.
::testing::AssertionResult SameState(const std::vector<ObjectState>& expected, bool ordered) {
  const std::vector<ObjectState> now = SketchState(ordered);
  if (now.size() != expected.size()) {
    return ::testing::AssertionFailure() << now.size() << " objects, " << expected.size() << " expected";
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!(now[i] == expected[i])) return ::testing::AssertionFailure() << "object " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

class SplitMergeAtScale : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSplitMergeUndo();
    point = sketch.Point(200, 200);
    ASSERT_TRUE(AddTranslatedImages(point, kImages, 0.001, 0.001));
    ASSERT_EQ(PointerListLength(point->children), kImages);
  }

  // The command as the Split/Merge item offers it for the selection, then Undo and Redo.
  void RunUndoRedo(const char* itemText, bool ordered) {
    ASSERT_STREQ(CommandSketch::MenuText(sketch.State(kSplitMergeRow).text), itemText);
    const std::vector<ObjectState> before = SketchState(ordered);
    const std::int32_t steps = sketch.view().UndoSteps();
    ASSERT_EQ(sketch.Run(kSplitMergeRow), kResultSuccess);
    ASSERT_EQ(sketch.view().UndoSteps(), steps + 1) << "one step";
    EXPECT_GT(UndoRecordSize(CurrentSketch->undoHead), kOneChunk);
    EXPECT_TRUE(SketchInvariantsHold());
    const std::vector<ObjectState> after = SketchState(ordered);
    ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
    EXPECT_TRUE(SameState(before, ordered)) << "undo gives the sketch back as it was";
    EXPECT_TRUE(SketchInvariantsHold());
    ASSERT_EQ(sketch.Run(kRedoRow), kResultSuccess);
    EXPECT_TRUE(SameState(after, ordered)) << "redo makes the same change again";
    EXPECT_TRUE(SketchInvariantsHold());
    EXPECT_TRUE(alerts.Calls().empty());
  }

  // Without memory for the step's record (the one request larger than a chunk fails), the
  // command says so and the sketch, its selection and its history stay as they were.
  void RunWithoutMemory() {
    const std::vector<ObjectState> before = SketchState(true);
    const std::uint32_t selected = SelectionCount();
    UndoRecord* const head = CurrentSketch->undoHead;
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailRequestsOfAtLeast(kOneChunk);
      // The answer the program tells the person as the out-of-memory message.
      EXPECT_EQ(sketch.Run(kSplitMergeRow), kOutOfMemory);
    }
    EXPECT_TRUE(SameState(before, true));
    EXPECT_EQ(SelectionCount(), selected);
    EXPECT_EQ(CurrentSketch->undoHead, head);
    EXPECT_TRUE(SketchInvariantsHold());
    alerts.Clear();
  }

  CommandSketch sketch;
  RecordingAlerts alerts;
  ObjectRecord* point = nullptr;
};

TEST_F(SplitMergeAtScale, SplitPointOfAPointWithHalfAMillionUsesUndoesAndRedoesWhole) {
  sketch.Select({point});
  RunUndoRedo("&Split Point", true);
}

TEST_F(SplitMergeAtScale, MergePointsOfAPointWithHalfAMillionDependentsUndoesAndRedoesWhole) {
  sketch.Select({sketch.Point(400, 300), point});
  // A merge leaves the objects in a dependency order of their new links, which undo keeps.
  RunUndoRedo("&Merge Points", false);
}

TEST_F(SplitMergeAtScale, MergePointsWithoutMemoryForItsStepChangesNothing) {
  sketch.Select({sketch.Point(400, 300), point});
  RunWithoutMemory();
}

}  // namespace
