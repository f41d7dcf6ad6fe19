#include "tests/support/core_state_listener.h"

#include "core/model/graph/sketch_invariants.h"
#include "core/model/sketch/current_sketch.h"
#include "core/startup/core_state.h"
#include "tests/support/double_resets.h"

namespace {

void ExpectSketchLeftBehindHolds(SketchRecord* sketch, const char* role, const ::testing::TestInfo& test) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  const SketchInvariantReport report = CheckSketchInvariants();
  SetCurrentSketch(previous, nullptr);
  if (!report.holds) {
    ADD_FAILURE() << "the " << role << " sketch that " << test.test_suite_name() << "." << test.name()
                  << " left behind is broken: " << report.firstBroken;
  }
}

// Installed while the test program's globals are made, before GoogleTest runs any test; the
// listener list owns it.
const bool kListenerInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CoreStateListener);
  return true;
}();

}  // namespace

void CoreStateListener::OnTestStart(const ::testing::TestInfo&) {
  ResetTestDoubles();
  ResetCoreState();
}

void CoreStateListener::OnTestEnd(const ::testing::TestInfo& test) {
  // A freed sketch is never left current or in front: freeing clears both.
  if (CurrentSketch != nullptr) ExpectSketchLeftBehindHolds(CurrentSketch, "current", test);
  if (FrontSketch != nullptr && FrontSketch != CurrentSketch) ExpectSketchLeftBehindHolds(FrontSketch, "front", test);
}
