/*
 * Drives a sketch's periodic step from the idle list. Starting a tick queues the task with its
 * step already due; each step makes its sketch current, runs the hooks and trace fading, updates
 * the views and then restores the previous sketch. The step's result says whether another one is
 * needed. Late steps raise a flag in TickPacing, and RunIdlePass turns that flag into a longer or
 * shorter delay for background sketches.
 */
#include "core/model/sketch/sketch_tick.h"

#include <cstddef>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/short_geometry.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/services/drawing.h"
#include "core/services/views.h"

BackgroundPacing TickPacing{0, 0};
CORE_STATE(TickPacing);

namespace {

// The ticks running now, one inside another when what a tick runs runs a tick.
std::int32_t TicksRunning = 0;
// A count rather than a flag, so the end of an inner tick does not hide the outer one still
// running.
CORE_STATE(TicksRunning);

// The delay grows while ticks overrun, up to the first step at or above this limit...
constexpr std::int32_t kDelayLimit = 250;
constexpr std::int32_t kDelayRaise = 30;
// ...and shrinks in smaller steps once they keep up again.
constexpr std::int32_t kDelayLower = 15;

SketchTickTask* TickOf(IdleTask* task) {
  // The idle task is the tick record's first member.
  static_assert(offsetof(SketchTickTask, task) == 0);
  return reinterpret_cast<SketchTickTask*>(task);
}

}  // namespace

void StartSketchTick(SketchRecord* sketch) {
  SketchTickTask* tick = &sketch->tick;
  if (tick->task.active != 0) return;
  tick->sketch = sketch;
  InsertIdleTask(&tick->task, SketchTick, kIdlePriorityTick);
  // The deadline is now, so the first step does not wait out an interval.
  tick->stepDeadline = CurrentTickCount();
  DeadlineStart(&tick->redrawDeadline, kTickRedrawInterval);
}

void StopSketchTick(SketchRecord* sketch) {
  SketchTickTask* tick = &sketch->tick;
  if (tick->task.active == 0) return;
  SketchRecord* previous = nullptr;
  // The stopAllMotion hook works on the current sketch, so this one is made current first and the
  // previous one put back at the end.
  SetCurrentSketch(sketch, &previous);
  if (ActivityHooks.stopAllMotion != nullptr) ActivityHooks.stopAllMotion();
  if (sketch == FrontSketch) InvalidateFrontSketchViews(0);
  RemoveIdleTask(&tick->task);
  SetCurrentSketch(previous, nullptr);
}

bool SketchTickRunning() { return TicksRunning > 0; }

void RunSketchTickNow(bool restart) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->tick.task.active == 0) return;
  // Without restart the old deadline stands, and the call below does nothing if the step is not
  // due yet.
  if (restart) sketch->tick.stepDeadline = CurrentTickCount();
  SketchTick(nullptr, kIdleStep);
}

int SketchTick(IdleTask* task, int) {
  SketchTickTask* tick = task != nullptr ? TickOf(task) : &CurrentSketch->tick;
  // An early call leaves before the current sketch or the running count is touched, so nothing has
  // to be undone.
  if (!DeadlinePassed(tick->stepDeadline)) {
    IdleWakeBy(tick->stepDeadline);
    return kIdleWait;
  }
  SketchRecord* sketch = tick->sketch;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  ++TicksRunning;
  ++tick->tickCount;
  // Tested before the deadline is restarted below, so it measures the time since the previous step
  // began.
  if (DeadlinePassed(tick->redrawDeadline)) TickPacing.overrun = 1;

  std::uint32_t interval = kTickStepInterval;
  const bool front = sketch == FrontSketch;
  if (Preferences.backgroundPacing != 0 && !front) interval += static_cast<std::uint32_t>(TickPacing.delay);
  // Both deadlines restart before the work, so the time the work takes counts towards the next
  // interval.
  DeadlineStart(&tick->stepDeadline, interval);
  DeadlineStart(&tick->redrawDeadline, kTickRedrawInterval);

  int result = ActivityHooks.animationTick != nullptr && ActivityHooks.animationTick() != 0 ? 1 : 0;
  if (sketch->preferences.traceFading > 0 && !ShortRectIsEmpty(&sketch->traceArea)) {
    result = 1;
    // The countdown is tested before it is lowered: an interval of 2 is seen as 2, 1, 0, and the
    // trace fades on the third step.
    if (tick->traceFadeCountdown-- <= 0) {
      StepCurrentSketchTraceFading();
      tick->traceFadeCountdown = TraceFadeInterval(sketch);
    }
  }
  if (sketch->editor != nullptr) {
    if (ActivityHooks.blinkEditorCaret != nullptr) ActivityHooks.blinkEditorCaret(sketch->editor);
    result = 1;
  }
  if (sketch->buttonQueue != nullptr) {
    result = 1;
    if (ActivityHooks.serviceButtonQueue != nullptr) ActivityHooks.serviceButtonQueue();
  }
  UpdateSketchViews(!front);
  --TicksRunning;
  SetCurrentSketch(previous, nullptr);
  if (result == 0) return 0;
  // Nothing moves again before the next step.
  IdleWakeBy(tick->stepDeadline);
  return kIdleWait;
}

bool RunIdlePass() {
  // Cleared before the tasks run, so the test afterwards sees just the ticks of this pass.
  TickPacing.overrun = 0;
  const bool remaining = RunIdleTasks();
  if (TickPacing.overrun != 0) {
    // Starting from 0, raises alone go 30, 60 up to 240 and end at 270. The steps keep the delay a
    // multiple of 15, so lowering ends exactly at 0.
    if (TickPacing.delay < kDelayLimit) TickPacing.delay += kDelayRaise;
  } else if (TickPacing.delay > 0) {
    TickPacing.delay -= kDelayLower;
  }
  return remaining;
}
