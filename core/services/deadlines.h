// Millisecond deadlines: the core's only clock. Every time-based behaviour stores a deadline and
// polls it from the idle step. The tick count is an unsigned 32-bit millisecond count that wraps
// after about 49 days; deadlines compare modulo that wrap.
#pragma once

#include <cstdint>

using Deadline = std::uint32_t;

// The deadline 0 means none and has always passed.
inline constexpr Deadline kNoDeadline = 0;
// Waits longer than this cannot be told apart from a deadline that passed long ago.
inline constexpr std::uint32_t kLongestWait = 0x7FFFFFFF;

std::uint32_t CurrentTickCount();

// Stores and answers the tick count plus milliseconds (at most kLongestWait); 0 milliseconds
// gives kNoDeadline. A sum that wraps to exactly 0 is moved one tick on, so that a real wait
// never reads as none. The out-parameter may be null.
Deadline DeadlineStart(Deadline* deadline, std::uint32_t milliseconds);

// Whether the tick count has reached the deadline, comparing across the wrap of the count.
bool DeadlinePassed(Deadline deadline);
