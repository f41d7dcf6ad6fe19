/*
 * Turns the core's invariant report into a gtest result and wraps test steps so that the check
 * follows each of them. A broken invariant is reported without ending the test, and the caller
 * still gets the step's own result.
 */
#include "tests/support/sketch_invariants_check.h"

#include "core/model/graph/sketch_invariants.h"
#include "core/model/graph/undo_log.h"

::testing::AssertionResult SketchInvariantsHold() {
  const SketchInvariantReport report = CheckSketchInvariants();
  if (report.holds) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report.firstBroken;
}

[[nodiscard]] ResultCode CheckedUndoOrRedo(bool undo) {
  const ResultCode result = UndoOrRedo(undo);
  // The check runs whatever the result was, so an undo or redo that fails must leave the sketch
  // whole too.
  EXPECT_TRUE(SketchInvariantsHold()) << (undo ? "after an undo" : "after a redo");
  return result;
}

ObjectRecord* CheckedFreePoint(double h, double v) {
  ObjectRecord* point = FreePoint(h, v);
  EXPECT_TRUE(SketchInvariantsHold()) << "after a free point";
  return point;
}

ObjectRecord* CheckedConstruct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                               CreationStatus* status, std::initializer_list<double> data) {
  ObjectRecord* object = Construct(construction, parents, status, data);
  EXPECT_TRUE(SketchInvariantsHold()) << "after construction " << construction;
  return object;
}
