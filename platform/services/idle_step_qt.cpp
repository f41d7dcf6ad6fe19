#include "platform/services/idle_step.h"

#include "core/foundation/idle_task.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/views.h"
#include "platform/services/alert_presenter.h"

namespace {

bool IdleStepRunning = false;

}  // namespace

std::int32_t RunIdleStep(std::int32_t idleCount) {
  if (IdleStepRunning) return 1;
  IdleStepRunning = true;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(FrontSketch, &previous);
  std::int32_t more = 0;
  if (FrontSketch != nullptr) {
    more = IsAlertInProgress() ? 0 : (RunIdleTasks() ? 1 : 0);
    UpdateSketchViews(true);
  }
  (void)idleCount;
  SetCurrentSketch(previous, nullptr);
  IdleStepRunning = false;
  return more;
}
