// The "+" and "-" keys on the selected parameters, with the clock set by hand: presses less than
// 750 ms apart on the same sketch and selection and in the same direction are one undo step.
#include "core/tools/commands/parameter_keys.h"

#include <gtest/gtest.h>

#include "core/expr/parameters.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/settable_clock.h"

namespace {

class ParameterStepping : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetParameterStep();
    p_ = sketch_.Parameter(0);
    twice_ = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {p_});
    ASSERT_NE(twice_, nullptr);
    SelectObject(p_);
  }
  void TearDown() override { ForgetParameterStep(); }

  double Value() const { return GetParameterValue(p_); }
  int UndoSteps() const {
    int steps = 0;
    for (UndoRecord* each = sketch_.sketch()->undoHead; each != nullptr; each = UndoRecordOlder(each)) ++steps;
    return steps;
  }

  SettableClock clock_{1000};
  CalculationSketch sketch_;
  ObjectRecord* p_ = nullptr;
  ObjectRecord* twice_ = nullptr;
};

TEST_F(ParameterStepping, QuickPressesJoinOneStepAndEachStepUndoes) {
  StepSelectedParameters(true);
  EXPECT_EQ(Value(), 1);
  EXPECT_EQ(CalculationSketch::Value(twice_), 2);
  clock_.Advance(100);
  StepSelectedParameters(true);
  clock_.Advance(749);
  StepSelectedParameters(true);
  EXPECT_EQ(Value(), 3);
  EXPECT_EQ(UndoSteps(), 1);
  clock_.Advance(750);  // not less than 750 ms: a new step
  StepSelectedParameters(true);
  EXPECT_EQ(Value(), 4);
  EXPECT_EQ(UndoSteps(), 2);

  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Value(), 3);
  EXPECT_EQ(CalculationSketch::Value(twice_), 6);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(CalculationSketch::Value(twice_), 0);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(Value(), 3);
}

// A press that runs out of memory is told, whether for its step or for the parameter's new
// value; a value not written stays as it was.
TEST_F(ParameterStepping, APressWithoutMemoryIsToldAndAValueNotWrittenStays) {
  bool completed = false;
  int told = 0;
  for (int failing = 1; failing < 100 && !completed; ++failing) {
    SCOPED_TRACE(failing);
    ForgetParameterStep();  // every press a step of its own
    const double before = Value();
    RecordingAlerts alerts;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(failing);
      StepSelectedParameters(true);
      completed = allocator.Failures() == 0;
    }
    if (Value() == before) {
      ++told;
      ASSERT_EQ(alerts.Calls().size(), 1u) << "a press that changed nothing is told";
      EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory);
    } else {
      EXPECT_EQ(Value(), before + 1);
      EXPECT_TRUE(alerts.Calls().empty());
    }
    clock_.Advance(1000);
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(told, 1) << "the step and the value both ask for memory";
}

TEST_F(ParameterStepping, ADirectionOrSelectionChangeStartsANewStep) {
  StepSelectedParameters(true);
  clock_.Advance(100);
  StepSelectedParameters(false);  // the other direction
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(UndoSteps(), 2);
  clock_.Advance(100);
  StepSelectedParameters(false);
  EXPECT_EQ(UndoSteps(), 2);
  EXPECT_EQ(Value(), -1);

  ObjectRecord* q = sketch_.Parameter(10);
  SelectObject(q);  // both selected now
  clock_.Advance(100);
  StepSelectedParameters(false);
  EXPECT_EQ(UndoSteps(), 3);
  EXPECT_EQ(Value(), -2);
  EXPECT_EQ(GetParameterValue(q), 9);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Value(), -1);
  EXPECT_EQ(GetParameterValue(q), 10);
}

TEST_F(ParameterStepping, TheKeyboardStepIsTakenInDisplayUnits) {
  SetParameterSettings(p_, ParameterSettingsView{-10, 10, 1, 1, -0.25, true, 2});
  StepSelectedParameters(false);
  EXPECT_EQ(Value(), -0.25);
  // Objects that are not parameters are left alone.
  DeselectAll();
  SelectObject(twice_);
  clock_.Advance(1000);
  StepSelectedParameters(true);
  EXPECT_EQ(Value(), -0.25);
}

}  // namespace
