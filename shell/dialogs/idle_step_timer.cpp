#include "shell/dialogs/idle_step_timer.h"

#include "platform/services/idle_step.h"

namespace {

constexpr int kIdleStepInterval = 20;
// Shared by every timer: a slow step on one is followed by a skipped tick on whichever runs next.
bool SkipNextTick = false;

}  // namespace

IdleStepTimer::IdleStepTimer() {
  timer_.setInterval(kIdleStepInterval);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void IdleStepTimer::Start() { timer_.start(); }
void IdleStepTimer::Stop() { timer_.stop(); }

void IdleStepTimer::Tick() {
  if (SkipNextTick) {
    SkipNextTick = false;
    return;
  }
  sinceTick_.start();
  (void)RunIdleStep(0);  // whether more idle work is wanted: the next tick comes either way
  if (sinceTick_.elapsed() > kIdleStepInterval) SkipNextTick = true;
}
