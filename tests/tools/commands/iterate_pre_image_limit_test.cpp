// Iterate with more pre-images selected than a rule's record can count (65,535, in 16 bits):
// the item is greyed, and the command reached any other way beeps and opens no dialog; the
// sketch stays as it was, for a rule made of the counted part alone would map other objects
// than the ones chosen. One pre-image fewer and the item is offered again.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/graph/selection.h"
#include "core/model/objects/iterations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_rows.h"
#include "tests/support/command_sketch.h"
#include "tests/support/recording_alerts.h"

namespace {

TEST(IteratePreImageLimit, MorePreImagesThanARuleCountsBeepAndMakeNothing) {
  CommandSketch sketch;
  RecordingAlerts alerts;
  ResetBeepCount();
  for (std::int32_t i = 0; i <= kMostIterationPreImages; ++i) sketch.Point(10 + i % 500, 10 + i / 500);
  ASSERT_EQ(sketch.Run(kSelectAllRow), kResultSuccess);
  ASSERT_EQ(SelectionCount(), static_cast<std::uint32_t>(kMostIterationPreImages) + 1);
  ObjectRecord* const last = CurrentSketch->lastObject;
  UndoRecord* const head = CurrentSketch->undoHead;
  EXPECT_EQ(sketch.State(kIterateRow).enable, 0);
  EXPECT_NE(sketch.Run(kIterateRow), kResultSuccess);
  EXPECT_EQ(BeepCount(), 0);
  EXPECT_EQ(RunCommandAction(kActionIterate, 0), kResultSuccess);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_TRUE(alerts.Calls().empty());
  EXPECT_EQ(CurrentSketch->lastObject, last);
  EXPECT_EQ(CurrentSketch->undoHead, head);
  EXPECT_EQ(SelectionCount(), static_cast<std::uint32_t>(kMostIterationPreImages) + 1);
  DeselectObject(last);
  EXPECT_NE(sketch.State(kIterateRow).enable, 0);
}

}  // namespace
