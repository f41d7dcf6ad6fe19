/*
 * Drives a sketch's periodic tick by hand: a settable clock moves time, idle passes run the queued
 * task, and counting hooks and a recording drawing port show what a tick did. Starting queues the
 * task with its deadlines, a pass that finds the step due ticks and sets the next deadline, and
 * the task leaves the idle list once nothing needs it. Hooks, pacing and preferences are globals,
 * so the fixture sets them before a test and puts them back after it.
 */
#include "core/model/sketch/sketch_tick.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/idle_task.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/recording_drawing_port.h"
#include "tests/support/settable_clock.h"

namespace {

int AnimationSteps = 0;
int StillMoving = 1;
std::vector<SketchRecord*> StoppedIn;
int CaretBlinks = 0;
int QueueServices = 0;

// The result tells the tick whether motion goes on: with 1 the task stays queued, with 0 it stays
// only if something else needs ticks.
std::int32_t CountAnimationStep() {
  ++AnimationSteps;
  return StillMoving;
}
// Notes the sketch that is current at the call, which shows whether the stop ran inside the right
// sketch.
void RecordStop() { StoppedIn.push_back(CurrentSketch); }
void CountBlink(TextEditorRecord*) { ++CaretBlinks; }
void CountQueueService() { ++QueueServices; }

class SketchTicks : public ::testing::Test {
 protected:
  SketchTicks() : clock(1000) {
    AnimationSteps = 0;
    StillMoving = 1;
    StoppedIn.clear();
    CaretBlinks = 0;
    QueueServices = 0;
    ActivityHooks = SketchActivityHooks{};
    ActivityHooks.animationTick = CountAnimationStep;
    ActivityHooks.stopAllMotion = RecordStop;
    ActivityHooks.blinkEditorCaret = CountBlink;
    ActivityHooks.serviceButtonQueue = CountQueueService;
    TickPacing = BackgroundPacing{0, 0};
    savedPacing = Preferences.backgroundPacing;
  }
  ~SketchTicks() override {
    ActivityHooks = SketchActivityHooks{};
    TickPacing = BackgroundPacing{0, 0};
    Preferences.backgroundPacing = savedPacing;
  }

  // Idle passes every millisecond up to the time given; the number of ticks that ran.
  int PassUntil(std::uint32_t time, SketchRecord* sketch) {
    const std::uint32_t before = sketch->tick.tickCount;
    // A pass at every millisecond skips over no deadline, so a tick runs at exactly the time it
    // falls due. If the clock has already reached the time given, no pass runs and the answer is
    // 0.
    while (clock.Now() < time) {
      clock.Advance(1);
      RunIdlePass();
    }
    return static_cast<int>(sketch->tick.tickCount - before);
  }

  SettableClock clock;
  DrawingSketch front;
  RecordingDrawingPort port;
  std::int32_t savedPacing = 0;
};

TEST_F(SketchTicks, StartQueuesTheTaskOnceWithTheStepDueNowAndTheRedrawIn100Ms) {
  SketchRecord* sketch = front.sketch();
  StartSketchTick(sketch);
  EXPECT_EQ(sketch->tick.task.active, 1);
  EXPECT_EQ(sketch->tick.task.priority, 0);
  EXPECT_EQ(sketch->tick.stepDeadline, 1000u);
  EXPECT_EQ(sketch->tick.redrawDeadline, 1100u);
  // A second start while the task is queued must change nothing; starting afresh would move the
  // step deadline to 1005.
  clock.Advance(5);
  StartSketchTick(sketch);
  EXPECT_EQ(sketch->tick.stepDeadline, 1000u);
}

TEST_F(SketchTicks, TheFrontSketchTicksEvery16MsAndRefreshesItsViewsUnforced) {
  SketchRecord* sketch = front.sketch();
  StartSketchTick(sketch);
  RunIdlePass();
  EXPECT_EQ(sketch->tick.tickCount, 1u);
  EXPECT_EQ(sketch->tick.stepDeadline, 1016u);
  EXPECT_EQ(PassUntil(1015, sketch), 0);
  EXPECT_EQ(PassUntil(1016, sketch), 1);
  // From 1016 to 1176 there are ten more steps; with the ticks at 1000 and 1016 that makes 12
  // animation steps.
  EXPECT_EQ(PassUntil(1016 + 16 * 10, sketch), 10);
  EXPECT_EQ(AnimationSteps, 12);
  const std::vector<DrawCall>& log = DrawingLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, DrawCallKind::kViewsUpdated);
  EXPECT_EQ(log.back().value, 0);
  EXPECT_EQ(log.back().currentSketch, sketch);
}

TEST_F(SketchTicks, BetweenStepsTheTickAsksForNoPassBeforeItsNextStep) {
  SketchRecord* sketch = front.sketch();
  StartSketchTick(sketch);
  // The passes at 1000 and 1016 tick. Those at 1001 and 1015 do not, and must leave the wake time
  // at 1016; the last one moves it to 1032.
  for (const std::uint32_t now : {1000u, 1001u, 1015u, 1016u}) {
    SCOPED_TRACE(now);
    clock.Set(now);
    EXPECT_TRUE(RunIdlePass());
    Deadline wake = kNoDeadline;
    EXPECT_FALSE(IdleWantedAtOnce(&wake));
    EXPECT_EQ(wake, sketch->tick.stepDeadline);
    EXPECT_EQ(wake, now < 1016 ? 1016u : 1032u);
  }
  EXPECT_EQ(sketch->tick.tickCount, 2u);
}

TEST_F(SketchTicks, TheTaskLeavesTheIdleListWhenNothingNeedsTicks) {
  SketchRecord* sketch = front.sketch();
  StillMoving = 0;
  StartSketchTick(sketch);
  RunIdlePass();
  EXPECT_EQ(sketch->tick.task.active, 0);
  EXPECT_EQ(AnimationSteps, 1);
}

TEST_F(SketchTicks, AnEditorOrAQueuedButtonKeepsTheTickGoing) {
  SketchRecord* sketch = front.sketch();
  StillMoving = 0;
  // The address of an int can pose as an editor because the blink hook ignores its argument; what
  // matters is that the pointer is not null.
  int editorStandIn = 0;
  sketch->editor = reinterpret_cast<TextEditorRecord*>(&editorStandIn);
  StartSketchTick(sketch);
  RunIdlePass();
  EXPECT_EQ(sketch->tick.task.active, 1);
  EXPECT_EQ(CaretBlinks, 1);

  sketch->editor = nullptr;
  ObjectRecord* button = front.FreeObject(10, ShortRect{0, 0, 20, 10});
  sketch->buttonQueue = button;
  PassUntil(1016, sketch);
  EXPECT_EQ(sketch->tick.task.active, 1);
  EXPECT_EQ(QueueServices, 1);

  sketch->buttonQueue = nullptr;
  PassUntil(1032, sketch);
  EXPECT_EQ(sketch->tick.task.active, 0);
}

TEST_F(SketchTicks, FadingTracesStepEveryIntervalOfTicksWhileThereAreTraces) {
  SketchRecord* sketch = front.sketch();
  StillMoving = 0;
  sketch->preferences.traceFading = 9;  // a step every (17 - 9) * 2 / 4 = 4 ticks after the first
  sketch->traceArea = ShortRect{10, 10, 50, 50};
  StartSketchTick(sketch);
  RunIdlePass();
  PassUntil(1000 + 16 * 10, sketch);  // ticks 1 to 11
  EXPECT_EQ(sketch->tick.tickCount, 11u);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kTraceFadingStep), 3);  // ticks 1, 6 and 11
  EXPECT_EQ(sketch->tick.task.active, 1);

  // The twelfth tick, at 1176, finds no traces left and no motion, so it takes the task off the
  // list.
  ShortRectSetEmpty(&sketch->traceArea);
  PassUntil(1000 + 16 * 11, sketch);
  EXPECT_EQ(sketch->tick.task.active, 0);
}

TEST_F(SketchTicks, BackgroundDelayRisesWhileTicksOverrunAndFallsWhenTheyKeepUp) {
  Preferences.backgroundPacing = 1;
  DrawingSketch background;  // now current and front...
  FrontSketch = front.sketch();  // ...but the first sketch is in front
  SketchRecord* sketch = background.sketch();
  StartSketchTick(sketch);

  const std::int32_t rising[] = {30, 60, 90, 120, 150, 180, 210, 240, 270, 270, 270};
  for (std::int32_t expected : rising) {
    // The longest wait is 16 + 270 = 286 ms, so 400 ms makes every pass here late. A late tick
    // adds 30 to the delay until the ninth reaches the limit of 270.
    clock.Advance(400);  // past the step and the redraw deadline
    RunIdlePass();
    EXPECT_EQ(TickPacing.delay, expected);
  }
  // The delay has topped out: the late background sketch now waits the step plus 270 ms.
  EXPECT_EQ(sketch->tick.stepDeadline - clock.Now(), 16u + 270u);
  EXPECT_EQ(DrawingLog().back().kind, DrawCallKind::kViewsUpdated);
  EXPECT_EQ(DrawingLog().back().value, 1);  // a background sketch's views are refreshed at once

  const std::int32_t falling[] = {255, 240, 225};
  for (std::int32_t expected : falling) {
    // The next step is still about 285 ms away, so these passes come early, and each takes 15 off
    // the delay, half of what a late tick adds.
    clock.Advance(1);
    RunIdlePass();
    EXPECT_EQ(TickPacing.delay, expected);
  }
}

TEST_F(SketchTicks, WithoutPacingEveryBackgroundSketchSteps16MsApart) {
  Preferences.backgroundPacing = 0;
  DrawingSketch background;
  FrontSketch = front.sketch();
  SketchRecord* sketch = background.sketch();
  // A delay left over from paced running must not count when the preference is off: the wait is
  // 16, not 16 + 120 = 136.
  TickPacing.delay = 120;
  StartSketchTick(sketch);
  RunIdlePass();
  EXPECT_EQ(sketch->tick.stepDeadline - clock.Now(), 16u);
}

TEST_F(SketchTicks, StopEndsTheMotionInItsSketchRepaintsTheFrontViewsAndRemovesTheTask) {
  SketchRecord* sketch = front.sketch();
  // With another sketch current, the stop has to switch to its own sketch for the hook and then
  // restore the one that was current.
  DrawingSketch other;  // current now
  StartSketchTick(sketch);
  StopSketchTick(sketch);
  EXPECT_EQ(StoppedIn, (std::vector<SketchRecord*>{sketch}));
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kFrontViewsInvalidated), 0);  // the front is the other one
  EXPECT_EQ(sketch->tick.task.active, 0);
  EXPECT_EQ(CurrentSketch, other.sketch());

  StartSketchTick(other.sketch());
  StopSketchTick(other.sketch());
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kFrontViewsInvalidated), 1);
  StopSketchTick(other.sketch());  // not active: nothing more
  EXPECT_EQ(StoppedIn.size(), 2u);
}

TEST_F(SketchTicks, RunNowTicksAtOnceWhenRestartedAndOnlyThen) {
  SketchRecord* sketch = front.sketch();
  StartSketchTick(sketch);
  RunIdlePass();
  // The clock still reads 1000 and the next step is due at 1016, so without a restart there is
  // nothing to run.
  RunSketchTickNow(false);
  EXPECT_EQ(sketch->tick.tickCount, 1u);
  RunSketchTickNow(true);
  EXPECT_EQ(sketch->tick.tickCount, 2u);
}

}  // namespace
