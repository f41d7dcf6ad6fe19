// The "+" key on 215,000 selected parameters: its one undo step keeps every parameter's value
// and definition, 80 bytes each, more than one undo chunk holds. Undo gives every value back, Redo
// the stepped ones; without memory for the step, nothing steps and the person is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/expr/parameters.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/key_entry.h"
#include "core/tools/commands/parameter_keys.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

// Fills a sketch with parameters, selects them all and sends one key press through the
// character-key handler, once with memory and once with large requests failing. The fixture's
// SetUp builds and selects the parameters, and Values takes snapshots that the tests compare
// before and after the press, Undo and Redo. The undo head and step count show whether the press
// was logged.
constexpr std::uint32_t kParameters = 215000;
// 215,000 parameters at 80 bytes take 17,200,000 bytes, above this 16,777,215. With 209,715
// parameters the data would be 16,777,200 bytes and fit, so a smaller count could defeat both
// tests.
constexpr std::size_t kOneChunk = 0xFFFFFF;

class ParameterKeysAtScale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The remembered step outlives a fixture, so it is dropped before and after each test;
    // otherwise a press could be joined to an earlier one.
    ForgetParameterStep();
    for (std::uint32_t i = 0; i < kParameters; ++i) {
      ObjectRecord* parameter = CreateParameter(0, 62, i);
      ASSERT_NE(parameter, nullptr);
      UpdateObject(parameter, nullptr, true);
      parameters.push_back(parameter);
    }
    ASSERT_EQ(sketch.Run(kSelectAllRow), kResultSuccess);
    // Confirms that Select All took the parameters and nothing else.
    ASSERT_EQ(SelectionCount(), kParameters);
  }
  void TearDown() override { ForgetParameterStep(); }

  // Values come in creation order, so two snapshots can be compared index by index.
  std::vector<double> Values() const {
    std::vector<double> values;
    values.reserve(parameters.size());
    for (ObjectRecord* each : parameters) values.push_back(GetParameterValue(each));
    return values;
  }

  CommandSketch sketch;
  RecordingAlerts alerts;
  std::vector<ObjectRecord*> parameters;
};

TEST_F(ParameterKeysAtScale, ThePlusKeyOnEveryParameterIsOneStepThatUndoesAndRedoesWhole) {
  const std::vector<double> before = Values();
  const std::int32_t steps = sketch.view().UndoSteps();
  ASSERT_TRUE(HandleCharacterKey('+'));
  ASSERT_EQ(sketch.view().UndoSteps(), steps + 1);
  // Guards the premise of the test: the newest record really is larger than one chunk.
  EXPECT_GT(UndoRecordSize(CurrentSketch->undoHead), kOneChunk);
  const std::vector<double> stepped = Values();
  // The fatal check stops at the first wrong value instead of reporting thousands.
  for (std::uint32_t i = 0; i < kParameters; ++i) ASSERT_EQ(stepped[i], before[i] + 1) << i;
  ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
  EXPECT_EQ(Values(), before);
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(sketch.Run(kRedoRow), kResultSuccess);
  EXPECT_EQ(Values(), stepped);
  EXPECT_TRUE(SketchInvariantsHold());
  EXPECT_TRUE(alerts.Calls().empty());
}

TEST_F(ParameterKeysAtScale, WithoutMemoryForTheStepNoParameterSteps) {
  const std::vector<double> before = Values();
  UndoRecord* const head = CurrentSketch->undoHead;
  {
    FailingAllocator allocator(FailingAllocator::Cushion::kFull);
    // Smaller requests still succeed, so it is the step's large block that fails. The enclosing
    // scope ends the failures before the checks run.
    allocator.FailRequestsOfAtLeast(kOneChunk);
    (void)HandleCharacterKey('+');
  }
  ASSERT_EQ(alerts.Calls().size(), 1u) << "the person is told";
  EXPECT_EQ(alerts.Calls()[0].code, 100);
  EXPECT_EQ(alerts.Calls()[0].text, "There's not enough memory available to complete that operation.");
  EXPECT_EQ(Values(), before);
  // An unchanged head means that no partly built step was left in the log.
  EXPECT_EQ(CurrentSketch->undoHead, head);
  EXPECT_EQ(SelectionCount(), kParameters);
  EXPECT_TRUE(SketchInvariantsHold());
}

}  // namespace
