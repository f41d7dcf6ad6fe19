// Split Point chosen from the menu bar in the running program on a point with 540,000 translated
// images, each a use of its own: its step, some 17 MB, is more than one undo chunk holds. Undo
// and Redo from the Edit menu give the sketch back; without memory for the step's record, or for
// the lists the split works out its groups in, the person is told there is not enough memory and
// nothing changes.
#include <gtest/gtest.h>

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
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/translated_images.h"

namespace {

constexpr std::uint32_t kImages = 540000;
constexpr std::size_t kOneChunk = 0xFFFFFF;
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

// Each object with its first parent, its children and its position, in the sketch's order.
struct ObjectState {
  ObjectRecord* object;
  void* firstParent;
  std::uint32_t childCount;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

std::vector<ObjectState> StateOf(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  std::vector<ObjectState> state;
  for (ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) {
    const RealPoint at = IsPointObject(each) ? PointPosition(each) : RealPoint{0, 0};
    void* parent = PointerListLength(each->parents) != 0 ? PointerListAt(each->parents, 0) : nullptr;
    state.push_back({each, parent, PointerListLength(each->children), at.h, at.v});
  }
  return state;
}

class LargeSplitInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    t.ChooseTool(kToolPoint);
    t.Click(QPoint(100, 100));
    ASSERT_EQ(t.PageObjects().size(), 1u);
    point = t.PageObjects()[0];
    {
      CurrentSketchScope scope(t.sketch);
      // Beyond the window, which need not paint half a million points for each change.
      ASSERT_TRUE(AddTranslatedImages(point, kImages, 5000, 0.0001));
    }
    t.ChooseTool(kToolTranslateArrow);
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
      (void)SelectObject(point);
    }
    PumpEvents(20);
    before = StateOf(t.sketch);
    head = t.sketch->undoHead;
  }

  // Split/Merge from the menu with every request of at least the size refused: the person is
  // told once, and the sketch and its history are as they were.
  void ExpectSplitWithoutMemoryFrom(std::size_t refused) {
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailRequestsOfAtLeast(refused);
      t.Command(kSplitMergeRow);
      PumpEvents(20);
    }
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "the person is told";
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
    EXPECT_EQ(t.sketch->undoHead, head);
    EXPECT_TRUE(StateOf(t.sketch) == before) << "nothing changed";
  }

  ViewUnderTest t;
  ObjectRecord* point = nullptr;
  std::vector<ObjectState> before;
  UndoRecord* head = nullptr;
};

::testing::AssertionResult InvariantsHold(SketchRecord* sketch) {
  CurrentSketchScope scope(sketch);
  return SketchInvariantsHold();
}

TEST_F(LargeSplitInTheProgram, SplitPointFromTheMenuBarUndoesAndRedoesAStepLargerThanAChunk) {
  t.Command(kSplitMergeRow);
  PumpEvents(20);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  ASSERT_NE(t.sketch->undoHead, head) << "one step";
  EXPECT_GT(UndoRecordSize(t.sketch->undoHead), kOneChunk);
  const std::vector<ObjectState> after = StateOf(t.sketch);
  EXPECT_EQ(after.size(), before.size() + kImages - 1) << "a point for each image but the first";
  t.Command(kUndoRow);
  PumpEvents(20);
  EXPECT_TRUE(StateOf(t.sketch) == before) << "undo gives the sketch back as it was";
  EXPECT_TRUE(InvariantsHold(t.sketch));
  t.Command(kRedoRow);
  PumpEvents(20);
  EXPECT_TRUE(StateOf(t.sketch) == after) << "redo makes the same split again";
  EXPECT_TRUE(InvariantsHold(t.sketch));
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

TEST_F(LargeSplitInTheProgram, SplitPointWithoutMemoryForItsStepSaysSoAndChangesNothing) {
  ExpectSplitWithoutMemoryFrom(kOneChunk);
}

// The point's groups are worked out in lists of their own before anything changes: a list of the
// groups, one for each of the half million uses, outgrows the step's record. Without memory for
// it the person is told, and nothing changes.
TEST_F(LargeSplitInTheProgram, SplitPointWithoutMemoryForItsGroupsSaysSoAndChangesNothing) {
  // Between the step's record (some 17 MB) and the list of the groups (24 bytes a group, grown
  // past 20 MB on the way to half a million).
  constexpr std::size_t kMoreThanTheRecord = 20u << 20;
  ExpectSplitWithoutMemoryFrom(kMoreThanTheRecord);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(InvariantsHold(t.sketch));
  // With memory again the same item splits the point.
  t.Command(kSplitMergeRow);
  PumpEvents(20);
  EXPECT_NE(t.sketch->undoHead, head);
  EXPECT_EQ(StateOf(t.sketch).size(), before.size() + kImages - 1);
}

}  // namespace
