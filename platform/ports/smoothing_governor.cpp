/*
 * Steps a four-state machine once per redraw: Begin picks smooth or plain and starts the deadline,
 * End turns the elapsed time and the area into slow or big, and Step moves the state. Begin and
 * End must therefore pair up around a redraw.
 */
#include "platform/ports/smoothing_governor.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

SmoothingGovernorState SmoothingGovernor;

namespace {
constexpr std::uint32_t kBaseFloor = 60;
constexpr std::uint32_t kBaseGrowth = 10;
constexpr std::int32_t kTrialStart = 15;
constexpr std::int32_t kTrialEnd = 30;
constexpr std::int32_t kTrialSetback = 2;
}  // namespace

void ResetSmoothingGovernor() { SmoothingGovernor.state = 1; }

void SmoothingGovernorBegin(bool* smooth) {
  *smooth = SmoothingGovernor.state <= 1;
  DeadlineStart(&SmoothingGovernor.deadline, *smooth ? kSmoothRedrawMilliseconds : kPlainRedrawMilliseconds);
}

void SmoothingGovernorStep(bool slow, bool big) {
  SmoothingGovernorState& g = SmoothingGovernor;
  if (!slow && !big) return;
  switch (g.state) {
    case 0:
      if (slow) g.state = 1;
      else if (g.base > kBaseFloor) --g.base;
      // Fast large redraws shorten later waits by one each, down to 60.
      break;
    case 1:
      if (slow) {
        g.state = 2;
        // Each failed probation lengthens the wait: from a base of 0, the first asks for 10 fast
        // large redraws.
        g.base += kBaseGrowth;
        g.countdown = static_cast<std::int32_t>(g.base);
      } else {
        g.state = 0;
      }
      break;
    case 2:
      if (slow) {
        g.countdown = static_cast<std::int32_t>(g.base);
      } else if (--g.countdown == 0) {
        g.state = 3;
        g.counter = kTrialStart;
      }
      break;
    case 3:
      // The trial still draws plain. From 15, eight slow redraws in a row end it, while sixteen
      // fast large ones lead back to probation.
      if (slow) {
        g.counter -= kTrialSetback;
        if (g.counter <= 0) {
          g.state = 2;
          g.countdown = static_cast<std::int32_t>(g.base);
        }
      } else if (g.counter++ >= kTrialEnd) {
        g.state = 1;
      }
      break;
    default: break;
  }
}

void SmoothingGovernorEnd(const ShortRect* area) {
  const bool slow = DeadlinePassed(SmoothingGovernor.deadline);
  bool big = false;
  if (!slow && CurrentSketch != nullptr) {
    const ShortRect& visible = CurrentSketch->visibleArea;
    const std::int32_t updated = (area->right - area->left) * (area->bottom - area->top);
    const std::int32_t window = (visible.right - visible.left) * (visible.bottom - visible.top);
    // Big means over a quarter of the visible area.
    big = 4 * updated > window;
  }
  SmoothingGovernorStep(slow, big);
}
