#include "platform/services/tick_count.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/services/deadlines.h"

namespace {

bool manualMode = false;
std::uint32_t manualTick = 0;

}  // namespace

std::uint32_t CurrentTickCount() {
  if (manualMode) return manualTick;
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // The count is kept modulo 2^32, as the deadlines expect.
  return static_cast<std::uint32_t>(milliseconds);
}

void SetManualTickCount(std::uint32_t tick) {
  manualMode = true;
  manualTick = tick;
}

void AdvanceManualTickCount(std::uint32_t milliseconds) {
  if (manualMode) manualTick += milliseconds;
}

void UseSystemTickCount() { manualMode = false; }

void SleepTowardDeadline(Deadline deadline, std::uint32_t longest) {
  if (manualMode) return;
  const std::uint32_t now = CurrentTickCount();
  if (DeadlineReached(deadline, now)) return;
  // Before the deadline, the difference read modulo 2^32 is the time left.
  const std::uint32_t left = std::min(deadline - now, longest);
  std::this_thread::sleep_for(std::chrono::milliseconds(left));
}
