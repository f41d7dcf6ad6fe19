#include "core/foundation/deadline_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A deadline of wait ms after the count start, compared with the count at start + later.
struct DeadlineCase {
  std::uint32_t start;
  std::uint32_t wait;
  std::uint32_t later;
  Deadline deadline;
  bool reached;
};

TEST(DeadlineArithmetic, DeadlinesLieTheWaitAheadAndAreReachedAcrossTheWrap) {
  const DeadlineCase cases[] = {
      {1000, 0, 0, kNoDeadline, true},                          // no wait: always reached
      {1000, 50, 49, 1050, false},
      {1000, 50, 50, 1050, true},
      {0xFFFFFFF0u, 0x40, 0x3F, 0x30, false},                  // the deadline lies past the wrap
      {0xFFFFFFF0u, 0x40, 0x40, 0x30, true},
      {0xFFFFFF00u, 0x100, 0x100, 1, false},                   // wraps to 0: one tick later
      {0xFFFFFF00u, 0x100, 0x101, 1, true},
      {123, 0xFFFFFFFFu, kLongestWait - 1, 123 + kLongestWait, false},  // cut to the longest wait
      {123, 0xFFFFFFFFu, kLongestWait, 123 + kLongestWait, true},
  };
  for (const DeadlineCase& c : cases) {
    const Deadline deadline = DeadlineAfter(c.start, c.wait);
    EXPECT_EQ(deadline, c.deadline) << "start " << c.start << " wait " << c.wait;
    EXPECT_EQ(DeadlineReached(deadline, c.start + c.later), c.reached)
        << "start " << c.start << " wait " << c.wait << " later " << c.later;
  }
}

}  // namespace
