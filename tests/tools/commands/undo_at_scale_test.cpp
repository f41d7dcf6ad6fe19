// Undo steps larger than one undo chunk holds: on a sketch of 2^21 objects (a grid of point,
// point, segment triples), Hide, Show All Hidden, Clear, Cut, Copy, Paste and a drag of everything,
// each chosen as its menu item says, make one step whose undo leaves the sketch as it was. Their
// lists run over several chunks: a hidden entry is 16 bytes, a reference 8, a chunk 16 MiB.
// The program benchmark runs the same at 2^22 (BM_ScaleUndoOfEverything).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/files/streams.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/support/command_sketch.h"
#include "tests/support/construction_clipboard_double.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

constexpr std::uint32_t kObjects = 1u << 21;

// What undo must give back: the objects in their order, with how each is hidden, whether it
// exists, and where a point stands.
struct ObjectState {
  ObjectRecord* object;
  std::int32_t hidden;
  std::int32_t defined;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

std::vector<ObjectState> SketchState() {
  std::vector<ObjectState> state;
  state.reserve(kObjects);
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) {
    const bool point = IsPointObject(each);
    const RealPoint at = point ? PointPosition(each) : RealPoint{0, 0};
    state.push_back({each, each->hidden, each->defined, at.h, at.v});
  }
  return state;
}

// Compared without a message for each of two million objects.
::testing::AssertionResult SameState(const std::vector<ObjectState>& expected) {
  const std::vector<ObjectState> now = SketchState();
  if (now.size() != expected.size()) {
    return ::testing::AssertionFailure() << now.size() << " objects, " << expected.size() << " expected";
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!(now[i] == expected[i])) return ::testing::AssertionFailure() << "object " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

class UndoAtScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClipboardDouble();
    ASSERT_TRUE(StreamsInit());  // the copy goes through a memory stream
    std::uint32_t made = 0;
    for (std::uint32_t cell = 0; made < kObjects; ++cell) {
      const double h = 10 + cell % 500 * 2;
      const double v = 10 + cell / 500 % 400 * 2;
      ObjectRecord* a = sketch.Point(h, v);
      ++made;
      if (made == kObjects) break;
      ObjectRecord* b = sketch.Point(h + 1, v + 1);
      ++made;
      if (made == kObjects) break;
      sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
      ++made;
    }
    before = SketchState();
  }

  void SelectAll() { ASSERT_EQ(sketch.Run(kSelectAllRow), kResultSuccess); }

  void UndoBack() {
    ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
    EXPECT_TRUE(SameState(before));
    EXPECT_TRUE(SketchInvariantsHold());
  }

  CommandSketch sketch;
  RecordingAlerts alerts;
  std::vector<ObjectState> before;
};

TEST_F(UndoAtScale, HideAndShowAllHiddenOfEveryObjectEachUndoAsOneStep) {
  SelectAll();
  const std::int32_t steps = sketch.view().UndoSteps();
  ASSERT_EQ(sketch.Run(kHideRow), kResultSuccess);
  EXPECT_EQ(sketch.view().UndoSteps(), steps + 1);
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) {
    ASSERT_EQ(each->hidden, kHiddenByUser);
  }
  UndoBack();
  EXPECT_EQ(SelectionCount(), kObjects) << "undo of the hide selects what it shows";

  ASSERT_EQ(sketch.Run(kHideRow), kResultSuccess);
  const std::vector<ObjectState> hidden = SketchState();
  ASSERT_EQ(sketch.Run(kShowAllHiddenRow), kResultSuccess);
  EXPECT_TRUE(SameState(before)) << "every object is shown again";
  ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
  EXPECT_TRUE(SameState(hidden)) << "undo of the show hides them again";
  EXPECT_TRUE(SketchInvariantsHold());
}

TEST_F(UndoAtScale, ClearOfEveryObjectUndoesWholeAndRedoesWhole) {
  SelectAll();
  ASSERT_EQ(sketch.Run(kClearRow), kResultSuccess);
  EXPECT_EQ(CurrentSketch->firstObject, nullptr);
  UndoBack();
  ASSERT_EQ(sketch.Run(kRedoRow), kResultSuccess);
  EXPECT_EQ(CurrentSketch->firstObject, nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
}

TEST_F(UndoAtScale, CutAndPasteOfHalfTheObjectsEachUndoAsOneStep) {
  // Whole triples, half the objects: a segment comes with the points it joins.
  constexpr std::uint32_t kHalf = kObjects / 2 - kObjects / 2 % 3;
  DeselectAll();
  std::uint32_t index = 0;
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr && index < kHalf; each = each->next, ++index) {
    (void)SelectObject(each);
  }
  ASSERT_EQ(sketch.Run(kCutRow), kResultSuccess);
  const std::vector<ObjectState> cut = SketchState();
  EXPECT_EQ(cut.size(), kObjects - kHalf);
  ASSERT_EQ(sketch.Run(kPasteRow), kResultSuccess);
  EXPECT_EQ(SketchState().size(), kObjects) << "what was cut comes back as new objects";
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
  EXPECT_TRUE(SameState(cut)) << "undo of the paste takes the pasted objects away";
  EXPECT_TRUE(SketchInvariantsHold());
  UndoBack();
  EXPECT_TRUE(alerts.Calls().empty());
}

// Half the grid's references fit one chunk; a paste of all of it makes a list of created
// objects longer than a chunk.
TEST_F(UndoAtScale, PasteOfACopyOfEveryObjectUndoesAndRedoesWhole) {
  SelectAll();
  ASSERT_EQ(sketch.Run(kCopyRow), kResultSuccess);
  ASSERT_EQ(sketch.Run(kPasteRow), kResultSuccess);
  ASSERT_EQ(SketchState().size(), 2 * kObjects);
  UndoBack();
  ASSERT_EQ(sketch.Run(kRedoRow), kResultSuccess);
  EXPECT_EQ(SketchState().size(), 2 * kObjects);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_TRUE(alerts.Calls().empty());
}

TEST_F(UndoAtScale, DragOfEveryObjectUndoesAsOneStep) {
  SelectAll();
  const std::int32_t steps = sketch.view().UndoSteps();
  // With Shift the press keeps the selection, which moves whole.
  sketch.view().Drag({10, 10}, {30, 25}, 3, kMouseShiftBits);
  EXPECT_EQ(sketch.view().UndoSteps(), steps + 1);
  const RealPoint moved = PointPosition(CurrentSketch->firstObject);
  EXPECT_EQ(moved.h, 30);
  EXPECT_EQ(moved.v, 25);
  EXPECT_EQ(PointPosition(CurrentSketch->lastObject->previous).h, before[kObjects - 2].h + 20) << "the last point too";
  UndoBack();
  ASSERT_EQ(sketch.Run(kRedoRow), kResultSuccess);
  EXPECT_EQ(PointPosition(CurrentSketch->firstObject).h, 30);
}

}  // namespace
