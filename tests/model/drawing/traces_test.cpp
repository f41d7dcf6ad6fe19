/*
 * Checks the area a sketch keeps around its drawn traces, and the command group that is marked as
 * needing an update when that area starts or stops being empty. Adding a trace draws it and joins
 * its clipped bounds to the area; erasing clears the views and empties it. Only the front sketch
 * marks the group.
 */
#include "core/model/drawing/traces.h"

#include <gtest/gtest.h>

#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/recording_drawing_port.h"

namespace {

constexpr std::uint16_t kTraceGroupBit = 1u << 13;

class Traces : public ::testing::Test {
 protected:
  // The members are built before this body runs, so it drops the marks that making the sketch left
  // behind.
  Traces() { FlushCommandStates(); }

  DrawingSketch sketch;
  RecordingDrawingPort port;
};

TEST_F(Traces, TheFirstTraceOfTheFrontSketchMakesEraseTracesAvailable) {
  ObjectRecord* point = sketch.FreeObject(kPointClass, ShortRect{100, 100, 106, 106});
  AddTraceArea(port.get(), point);
  // The bounds grow by 7 on each side: 100 to 106 becomes 93 to 113.
  EXPECT_EQ(sketch.sketch()->traceArea, (ShortRect{93, 93, 113, 113}));
  EXPECT_NE(DirtyCommandGroups() & kTraceGroupBit, 0u);

  FlushCommandStates();
  point->bounds = ShortRect{630, 470, 636, 476};  // grown beyond the window: clipped to it
  AddTraceArea(port.get(), point);
  EXPECT_EQ(sketch.sketch()->traceArea, (ShortRect{93, 93, 640, 480}));
  EXPECT_EQ(DirtyCommandGroups() & kTraceGroupBit, 0u);  // it was not empty before
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kTrace), (std::vector<ObjectRecord*>{point, point}));
}

TEST_F(Traces, ATraceOutsideTheWindowAddsNothing) {
  ObjectRecord* point = sketch.FreeObject(kPointClass, ShortRect{900, 900, 906, 906});
  AddTraceArea(port.get(), point);
  // The bounds are clipped before they are joined, so a point at 900 leaves the area empty.
  EXPECT_TRUE(ShortRectIsEmpty(&sketch.sketch()->traceArea));
  ShortRect visible;
  EXPECT_FALSE(GetTraceAreaInWindow(&visible));
}

TEST_F(Traces, TheTraceAreaInTheWindowIsClippedToTheVisibleArea) {
  sketch.sketch()->traceArea = ShortRect{-100, 50, 200, 900};
  ShortRect visible;
  ASSERT_TRUE(GetTraceAreaInWindow(&visible));
  EXPECT_EQ(visible, (ShortRect{0, 50, 200, 480}));
}

TEST_F(Traces, ErasingClearsTheViewsWithTheSketchCurrentAndEmptiesTheArea) {
  DrawingSketch other;  // current and front now
  SketchRecord* traced = sketch.sketch();
  traced->traceArea = ShortRect{10, 10, 50, 50};
  EraseTraces(traced);
  EXPECT_TRUE(ShortRectIsEmpty(&traced->traceArea));
  ASSERT_EQ(RecordingDrawingPort::Count(DrawCallKind::kViewTracesCleared), 1);
  // The views must be cleared while the traced sketch is current; afterwards the former current
  // sketch is put back.
  EXPECT_EQ(DrawingLog().back().currentSketch, traced);
  EXPECT_EQ(CurrentSketch, other.sketch());
  EXPECT_EQ(DirtyCommandGroups() & kTraceGroupBit, 0u);  // not the front sketch

  // This sketch never had a trace, yet erasing marks the group because it is the front one.
  EraseTraces(other.sketch());
  EXPECT_NE(DirtyCommandGroups() & kTraceGroupBit, 0u);
}

}  // namespace
