/*
 * Supplies tick counts from the system clocks or from one manual counter, and sleeps toward
 * deadlines measured in them. Manual mode affects both counts and the sleep, and lasts until
 * UseSystemTickCount is called.
 */
#include "platform/services/tick_count.h"

#include <algorithm>
#include <chrono>
#include <ctime>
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

std::uint32_t CoarseTickCount() {
  if (manualMode) return manualTick;
#if defined(CLOCK_MONOTONIC_COARSE)
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
  }
#endif
  // Reached where the coarse clock is not available or its reading fails.
  return CurrentTickCount();
}

void SetManualTickCount(std::uint32_t tick) {
  manualMode = true;
  manualTick = tick;
}

void AdvanceManualTickCount(std::uint32_t milliseconds) {
  if (manualMode) manualTick += milliseconds;
}

void UseSystemTickCount() { manualMode = false; }

// In manual mode it returns at once, since sleeping would not move the clock; the longest argument
// caps the sleep otherwise.
void SleepTowardDeadline(Deadline deadline, std::uint32_t longest) {
  if (manualMode) return;
  const std::uint32_t now = CurrentTickCount();
  // This test has to come first, as a passed deadline would make the subtraction wrap to a huge
  // wait. Across the wrap it still works: deadline 5 at tick 4294967290 leaves 11 milliseconds.
  if (DeadlineReached(deadline, now)) return;
  // Before the deadline, the difference read modulo 2^32 is the time left.
  const std::uint32_t left = std::min(deadline - now, longest);
  std::this_thread::sleep_for(std::chrono::milliseconds(left));
}
