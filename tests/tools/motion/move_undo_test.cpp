// The move undo chunk: a drag's states at the press swapped back and forth, a point that keeps
// its place along a moving path (its stored parameter in an object data sub-chunk), a rotating
// drag about the marked centre, and damaged chunks refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/graph/marks.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_undo.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/point_checks.h"

namespace {

// Drives a sketch through simulated clicks and drags, replays the undo record that each drag
// leaves, and compares positions before and after. UndoCommand undoes when given zero and redoes
// when given the redo flag, so one record serves both directions. Each test builds its own harness
// and objects, and its expected positions follow from the offset or turn of the drag. The last
// test goes beneath the command and hands bytes built in place straight to ReplayMoveRecord.
TEST(MoveUndo, APointMovedWithItsPathKeepsItsPlaceAlongItThroughUndoAndRedo) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* on = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
  // The point sits 50 along a segment 200 long, a place of 0.25.
  SetPointPosition(on, RealPoint{150, 100}, 1, nullptr);
  view.Click(100, 100);
  view.Click(300, 100, kMouseShiftBits);
  view.Click(150, 100, kMouseShiftBits);
  ASSERT_EQ(view.Selection().size(), 3u);
  // The offset is (20, 30), which takes a from (100, 100) to (120, 130). Both ends of the segment
  // are selected along with the point, so the path shifts whole.
  view.Drag({150, 100}, {170, 130}, 2, kMouseShiftBits);
  ExpectAt(a, 120, 130);
  ExpectAt(on, 170, 130);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ExpectAt(a, 100, 100);
  ExpectAt(on, 150, 100);
  // Its stored place went back too: stretching the path keeps it at a quarter.
  SetPointPosition(b, RealPoint{500, 100}, 1, nullptr);
  // The segment is updated before the point because the point's position is worked out from it: a
  // quarter of the new length 400 is 100, which gives x = 200.
  UpdateObject(ab, nullptr, true);
  UpdateObject(on, nullptr, true);
  ExpectAt(on, 200, 100);
  // b returns to where undo left it, so redo starts from the same sketch that undo produced.
  SetPointPosition(b, RealPoint{300, 100}, 1, nullptr);
  UpdateObject(ab, nullptr, true);
  UpdateObject(on, nullptr, true);
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  ExpectAt(on, 170, 130);
  EXPECT_EQ(view.Selection().size(), 3u);
}

TEST(MoveUndo, TheRotateArrowTurnsTheDraggedPointAboutTheMarkedCentre) {
  SketchHarness view;
  ObjectRecord* centre = view.Point(200, 200);
  ObjectRecord* a = view.Point(300, 200);
  ASSERT_TRUE(SetMarkedRole(0, centre, false));
  view.ChooseTool(kToolRotateArrow);
  // Both ends of the drag lie 100 from the centre, one to its right and one below it, so the drag
  // is an exact quarter turn.
  view.Drag({300, 200}, {200, 300}, 3);
  ExpectAt(a, 200, 300);
  ExpectAt(centre, 200, 200);
  EXPECT_EQ(UndoRecordNameId(view.sketch()->undoHead), kUndoNameTranslate + 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ExpectAt(a, 300, 200);
}

TEST(MoveUndo, DraggingATranslatedImageMovesItsPreImage) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* from = view.Point(0, 300);
  ObjectRecord* to = view.Point(50, 300);
  ObjectRecord* image = view.Build(TranslateByVectorConstruction, {a, from, to});
  ASSERT_NE(image, nullptr);
  ExpectAt(image, 150, 100);
  // The image is a shifted by (50, 0). Dragging it by (20, 20) has to move a by the same amount,
  // and the check on the vector's end point shows that the vector itself was left alone.
  view.Drag({150, 100}, {170, 120}, 2);
  ExpectAt(image, 170, 120);
  ExpectAt(a, 120, 120);
  ExpectAt(to, 50, 300);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ExpectAt(a, 100, 100);
  ExpectAt(image, 150, 100);
}

TEST(MoveUndo, ADamagedMoveChunkIsRefusedWithoutTouchingTheSketch) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  // References without their ending null, then a sub-chunk that overruns the chunk.
  std::vector<std::uint8_t> chunk(sizeof(ObjectRecord*));
  std::memcpy(chunk.data(), &a, sizeof a);
  EXPECT_EQ(ReplayMoveRecord(static_cast<std::uint32_t>(chunk.size()), chunk.data()), kResultDamagedUndoRecord);
  // Growing with zeros turns the second pointer slot into the null that ends the references and
  // leaves four bytes for a sub-chunk header.
  chunk.resize(2 * sizeof(ObjectRecord*) + 4, 0);
  // The kind goes in the top 8 bits and the length in the low 24. A length of 64 cannot fit, since
  // the chunk ends right after this header.
  const std::uint32_t header = static_cast<std::uint32_t>(kUndoStateSnapshot) << 24 | 64;
  std::memcpy(chunk.data() + 2 * sizeof(ObjectRecord*), &header, sizeof header);
  EXPECT_EQ(ReplayMoveRecord(static_cast<std::uint32_t>(chunk.size()), chunk.data()), kResultDamagedUndoRecord);
  ExpectAt(a, 100, 100);
}

}  // namespace
