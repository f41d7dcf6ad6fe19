#include "core/services/deadlines.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/settable_clock.h"

namespace {

TEST(Deadlines, NoWaitGivesTheDeadlineThatHasAlwaysPassed) {
  SettableClock clock(5000);
  Deadline deadline = 77;
  EXPECT_EQ(DeadlineStart(&deadline, 0), kNoDeadline);
  EXPECT_EQ(deadline, kNoDeadline);
  EXPECT_TRUE(DeadlinePassed(kNoDeadline));
  clock.Set(0);
  EXPECT_TRUE(DeadlinePassed(kNoDeadline));
}

// A deadline started at `start` for `wait` ms, checked `later` ms afterwards.
struct DeadlineCase {
  std::uint32_t start;
  std::uint32_t wait;
  std::uint32_t later;
  bool passed;
};

TEST(Deadlines, PassOnceTheWaitIsOverAcrossTheWrapOfTheCount) {
  const DeadlineCase cases[] = {
      {1000, 50, 10, false},          // due in 50 ms, still pending after 10 ms
      {1000, 50, 49, false},
      {1000, 50, 50, true},           // reached exactly
      {1000, 50, 5000, true},
      {0xFFFFFFF0u, 0x40, 0x10, false},  // the deadline lies past the wrap
      {0xFFFFFFF0u, 0x40, 0x3F, false},
      {0xFFFFFFF0u, 0x40, 0x40, true},
      {0xFFFFFFF0u, 0x40, 0x1000, true},
      {0x7FFFFFF0u, 0x40, 0x20, false},  // the sign bit of the count flips on the way
      {0x7FFFFFF0u, 0x40, 0x40, true},
  };
  for (const DeadlineCase& c : cases) {
    SettableClock clock(c.start);
    const Deadline deadline = DeadlineStart(nullptr, c.wait);
    clock.Advance(c.later);
    EXPECT_EQ(DeadlinePassed(deadline), c.passed)
        << "start " << c.start << " wait " << c.wait << " later " << c.later;
  }
}

TEST(Deadlines, AWaitThatWrapsToZeroIsStillAWait) {
  SettableClock clock(0xFFFFFF00u);
  Deadline deadline = 0;
  DeadlineStart(&deadline, 0x100);
  EXPECT_NE(deadline, kNoDeadline);
  EXPECT_FALSE(DeadlinePassed(deadline));
  clock.Advance(0x100);
  EXPECT_FALSE(DeadlinePassed(deadline));  // one tick late rather than at once
  clock.Advance(1);
  EXPECT_TRUE(DeadlinePassed(deadline));
}

TEST(Deadlines, LongestWaitIsHonouredAndLongerWaitsAreCutToIt) {
  SettableClock clock(123);
  const Deadline longest = DeadlineStart(nullptr, kLongestWait);
  const Deadline longer = DeadlineStart(nullptr, 0xFFFFFFFFu);
  EXPECT_EQ(longer, longest);
  clock.Advance(kLongestWait - 1);
  EXPECT_FALSE(DeadlinePassed(longest));
  clock.Advance(1);
  EXPECT_TRUE(DeadlinePassed(longest));
}

TEST(Deadlines, TheSystemClockRunsForwardOnceManualModeEnds) {
  {
    SettableClock clock(0);
  }
  // Read before the deadline starts, so a tick between the two cannot make the wait look empty.
  const std::uint32_t first = CurrentTickCount();
  const Deadline deadline = DeadlineStart(nullptr, 1);
  while (!DeadlinePassed(deadline)) {
  }
  EXPECT_GE(CurrentTickCount() - first, 1u);
}

}  // namespace
