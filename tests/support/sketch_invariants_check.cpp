#include "tests/support/sketch_invariants_check.h"

#include "core/model/sketch_invariants.h"
#include "core/tools/undo/undo_log.h"

::testing::AssertionResult SketchInvariantsHold() {
  const SketchInvariantReport report = CheckSketchInvariants();
  if (report.holds) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report.firstBroken;
}

ResultCode CheckedUndoOrRedo(bool undo) {
  const ResultCode result = UndoOrRedo(undo);
  EXPECT_TRUE(SketchInvariantsHold()) << (undo ? "after an undo" : "after a redo");
  return result;
}
