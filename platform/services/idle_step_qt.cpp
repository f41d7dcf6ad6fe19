/*
 * Gives the idle tasks one turn with the front sketch made current, refreshes its views, then puts
 * the earlier sketch back. The answer is the wait in ticks until the next step is due, and a call
 * made from inside a running step gets 0 at once.
 */
#include "platform/services/idle_step.h"

#include <algorithm>

#include "core/foundation/idle_task.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "platform/services/alert_presenter.h"

namespace {

bool IdleStepRunning = false;

}  // namespace

std::int32_t RunIdleStep(std::int32_t idleCount) {
  if (IdleStepRunning) return 0;
  IdleStepRunning = true;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(FrontSketch, &previous);
  std::int32_t wait = kNoIdleStepDue;
  if (FrontSketch != nullptr) {
    if (!IsAlertInProgress() && RunIdleTasks()) {
      // A deadline already past gives a negative difference, which counts as 0: wake 100 at tick
      // 130 reads as -30.
      Deadline wake = kNoDeadline;
      // Tasks that only wait for a deadline let the program sleep until the earliest of them.
      wait = IdleWantedAtOnce(&wake) ? 0 : std::max(0, static_cast<std::int32_t>(wake - CurrentTickCount()));
    }
    UpdateSketchViews(true);
  }
  (void)idleCount;
  SetCurrentSketch(previous, nullptr);
  IdleStepRunning = false;
  return wait;
}
