// Test double of the abort key: every poll lets the manual clock run on a few milliseconds, as
// time passes while the core waits, and the Escape key is pressed at a chosen poll.
#pragma once

#include <cstdint>

struct AbortKeyDouble {
  std::int32_t escapeAtPoll = -1;  // -1: never
  std::uint32_t millisecondsPerPoll = 10;
  std::int32_t polls = 0;
};

extern AbortKeyDouble AbortKey;
