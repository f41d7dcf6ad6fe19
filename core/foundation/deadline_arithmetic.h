// Millisecond deadlines as arithmetic on a tick count: an unsigned 32-bit millisecond count that
// wraps after about 49 days, so that deadlines compare modulo that wrap. The count itself is a
// service (CurrentTickCount, core/services/deadlines.h), which starts and polls deadlines with it.
#pragma once

#include <algorithm>
#include <cstdint>

using Deadline = std::uint32_t;

// The deadline 0 means none and has always passed.
inline constexpr Deadline kNoDeadline = 0;
// Waits longer than this cannot be told apart from a deadline that passed long ago.
inline constexpr std::uint32_t kLongestWait = 0x7FFFFFFF;

// The deadline a wait of milliseconds (at most kLongestWait) after the count now; 0 milliseconds
// gives kNoDeadline. A sum that wraps to exactly 0 is moved one tick on, so that a real wait
// never reads as none.
constexpr Deadline DeadlineAfter(std::uint32_t now, std::uint32_t milliseconds) {
  if (milliseconds == 0) return kNoDeadline;
  const Deadline deadline = now + std::min(milliseconds, kLongestWait);
  return deadline == kNoDeadline ? 1 : deadline;
}

// Whether the count now has reached the deadline. The difference read as signed is the time
// since the deadline, correct across the wrap of the count for waits up to kLongestWait.
constexpr bool DeadlineReached(Deadline deadline, std::uint32_t now) {
  return deadline == kNoDeadline || now - deadline <= kLongestWait;
}
