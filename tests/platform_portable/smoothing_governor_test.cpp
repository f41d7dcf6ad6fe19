/*
 * Tests the state machine that turns smoothing off when redraws are slow and tries it again once
 * plain ones are fast. Begin reports whether the coming redraw is smoothed; End judges its time
 * and area and steps the state: 0 smoothing, 1 probation, 2 plain, 3 trial. The state is the
 * global SmoothingGovernor, so the fixture resets it, and points CurrentSketch at its own sketch,
 * for each test. Time comes from a settable clock, so a slow redraw costs no waiting.
 */
#include <gtest/gtest.h>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/smoothing_governor.h"
#include "platform/ports/smoothing_probe.h"
#include "tests/support/settable_clock.h"

namespace {

struct GovernorFixture : ::testing::Test {
  // The old pointer is taken here, before the body replaces it.
  GovernorFixture() : saved(CurrentSketch) {
    sketch.visibleArea = ShortRect{0, 0, 400, 300};
    CurrentSketch = &sketch;
    SmoothingGovernor = SmoothingGovernorState{};
  }
  // Puts the old pointer back while sketch still exists; otherwise CurrentSketch would point into
  // a destroyed fixture.
  ~GovernorFixture() override { CurrentSketch = saved; }

  // One redraw lasting the given time over a big (more than a quarter) or small area.
  bool Redraw(std::uint32_t milliseconds, bool bigArea = true) {
    bool smooth = false;
    // The answer is given before End steps the state, so Redraw returns what held before this
    // redraw, not after it.
    SmoothingGovernorBegin(&smooth);
    clock.Advance(milliseconds);
    // The small area is 100 of 120000 units, far below the quarter of 30000.
    const ShortRect area = bigArea ? ShortRect{0, 0, 400, 300} : ShortRect{0, 0, 10, 10};
    SmoothingGovernorEnd(&area);
    return smooth;
  }

  SketchRecord sketch{};
  SketchRecord* saved;
  SettableClock clock{5000};
};

struct Transition {
  const char* name;
  SmoothingGovernorState before;
  bool slow, big;
  SmoothingGovernorState after;
};

TEST_F(GovernorFixture, EveryTransitionOfTheTable) {
  //           state deadline base countdown counter
  const Transition cases[] = {
      {"smoothing, slow: probation", {0, 0, 70, 0, 0}, true, false, {1, 0, 70, 0, 0}},
      {"smoothing, big: base down", {0, 0, 70, 0, 0}, false, true, {0, 0, 69, 0, 0}},
      {"smoothing, big: not below 60", {0, 0, 60, 0, 0}, false, true, {0, 0, 60, 0, 0}},
      {"probation, slow: plain, base + 10", {1, 0, 20, 0, 0}, true, false, {2, 0, 30, 30, 0}},
      {"probation, big: smoothing", {1, 0, 20, 0, 0}, false, true, {0, 0, 20, 0, 0}},
      {"plain, slow: countdown again", {2, 0, 20, 5, 0}, true, false, {2, 0, 20, 20, 0}},
      {"plain, big: count down", {2, 0, 20, 5, 0}, false, true, {2, 0, 20, 4, 0}},
      {"plain, big: trial", {2, 0, 20, 1, 0}, false, true, {3, 0, 20, 0, 15}},
      {"trial, slow: set back", {3, 0, 20, 0, 15}, true, false, {3, 0, 20, 0, 13}},
      {"trial, slow: back to plain", {3, 0, 20, 0, 2}, true, false, {2, 0, 20, 20, 0}},
      {"trial, big: count up", {3, 0, 20, 0, 29}, false, true, {3, 0, 20, 0, 30}},
      {"trial, big: smoothing again", {3, 0, 20, 0, 30}, false, true, {1, 0, 20, 0, 31}},
      {"neither: nothing", {2, 0, 20, 5, 0}, false, false, {2, 0, 20, 5, 0}},
  };
  for (const Transition& c : cases) {
    // Each row sets the whole state, so no row depends on the one before. The deadline column is
    // not compared below.
    SmoothingGovernor = c.before;
    SmoothingGovernorStep(c.slow, c.big);
    EXPECT_EQ(SmoothingGovernor.state, c.after.state) << c.name;
    EXPECT_EQ(SmoothingGovernor.base, c.after.base) << c.name;
    EXPECT_EQ(SmoothingGovernor.countdown, c.after.countdown) << c.name;
    EXPECT_EQ(SmoothingGovernor.counter, c.after.counter) << c.name;
  }
}

TEST_F(GovernorFixture, WalkThroughOffAfterOneSlowRedrawAndBackAfterTenAndSixteen) {
  // Goes the way of the probation row: plain, with 10 added to a base of 0, and the countdown
  // starts from the new base.
  EXPECT_TRUE(Redraw(150));  // the first smoothed redraw takes over 100 ms
  EXPECT_EQ(SmoothingGovernor.state, 2);
  EXPECT_EQ(SmoothingGovernor.base, 10u);
  // Each one takes 1 off the countdown of 10; the tenth opens the trial with the counter at 15.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Redraw(20)) << i;  // plain, big, within 50 ms
  EXPECT_EQ(SmoothingGovernor.state, 3);
  // The counter climbs from 15 to 30, which is still the trial; one more makes it 31 and ends it.
  for (int i = 0; i < 15; ++i) Redraw(20);
  EXPECT_EQ(SmoothingGovernor.state, 3);
  EXPECT_FALSE(Redraw(20));  // the sixteenth
  EXPECT_EQ(SmoothingGovernor.state, 1);
  EXPECT_TRUE(Redraw(20));   // smoothing again, and fast: state 0
  EXPECT_EQ(SmoothingGovernor.state, 0);
  // Starting at state 0, two slow smoothed redraws are needed.
  EXPECT_TRUE(Redraw(150));
  EXPECT_EQ(SmoothingGovernor.state, 1);
  EXPECT_TRUE(Redraw(150));
  EXPECT_EQ(SmoothingGovernor.state, 2);
}

TEST_F(GovernorFixture, ASlowRedrawNeverCountsAsBigAndSmallFastOnesChangeNothing) {
  SmoothingGovernor.state = 2;
  SmoothingGovernor.base = 10;
  SmoothingGovernor.countdown = 3;
  // 80 ms is over the 50 ms allowed a plain redraw, though under the 100 ms of a smoothed one.
  // Slow wins over big: the countdown returns to base, from 3 to 10, instead of dropping to 2.
  Redraw(80);  // slow for a plain redraw, over the whole window
  EXPECT_EQ(SmoothingGovernor.countdown, 10);
  Redraw(10, false);
  EXPECT_EQ(SmoothingGovernor.countdown, 10);
  ResetSmoothingGovernor();
  EXPECT_EQ(SmoothingGovernor.state, 1);
  EXPECT_EQ(SmoothingGovernor.base, 10u);  // the counts are kept
}

// For version 4.0 the third field decides: with 1 it is refused, with 2 only the exact text
// "Service Pack 6" passes among those tried.
TEST(SystemAllowsSmoothing, OldSystemsByVersionAndServicePack) {
  struct Case {
    SystemVersion version;
    bool allowed;
  } cases[] = {
      {{4, 0, 1, ""}, false},                 // the first 9x release
      {{4, 10, 1, ""}, true},                 // its successor
      {{4, 0, 2, "Service Pack 6"}, true},
      {{4, 0, 2, "Service Pack 6a"}, false},  // exactly, no suffix
      {{4, 0, 2, "Service Pack 5"}, false},
      {{5, 0, 2, ""}, true},
      {{10, 0, 2, ""}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemAllowsSmoothing(c.version), c.allowed)
        << c.version.major << "." << c.version.minor << " " << c.version.servicePack;
  }
}

}  // namespace
