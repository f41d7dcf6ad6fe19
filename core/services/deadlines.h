// Millisecond deadlines: the core's only clock. Every time-based behaviour stores a deadline and
// polls it from the idle step. The service is the tick count; the arithmetic on it is the
// foundation's (core/foundation/deadline_arithmetic.h).
#pragma once

#include <cstdint>

#include "core/foundation/deadline_arithmetic.h"

std::uint32_t CurrentTickCount();

// Stores and answers the deadline a wait of milliseconds from now (see DeadlineAfter). The
// out-parameter may be null.
inline Deadline DeadlineStart(Deadline* deadline, std::uint32_t milliseconds) {
  const Deadline result = DeadlineAfter(CurrentTickCount(), milliseconds);
  if (deadline != nullptr) *deadline = result;
  return result;
}

// Whether the tick count has reached the deadline, comparing across the wrap of the count.
inline bool DeadlinePassed(Deadline deadline) { return DeadlineReached(deadline, CurrentTickCount()); }

// Sleeps until the deadline has passed, or for the longest milliseconds given if that comes
// first, so that a wait for a frame's time uses no processor. Returns at once when the deadline
// has passed, and when tests drive the tick count by hand (nothing moves it while this sleeps).
void SleepTowardDeadline(Deadline deadline, std::uint32_t longest);
