// The smoothing governor: under "When Speed Permits" it decides, redraw by redraw, whether to
// draw anti-aliased, from whether the previous redraws kept to their deadlines (100 ms smoothed,
// 50 ms plain). Slow smoothed redraws switch smoothing off; fast plain redraws of large areas
// earn a trial and then switch it back on. One state for the whole process.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/services/deadlines.h"

struct SmoothingGovernorState {
  std::int32_t state = 1;  // 0 smoothing, 1 on probation, 2 plain, 3 trial
  Deadline deadline = 0;
  std::uint32_t base = 0;
  std::int32_t countdown = 0;
  std::int32_t counter = 0;
};
extern SmoothingGovernorState SmoothingGovernor;

inline constexpr std::uint32_t kSmoothRedrawMilliseconds = 100;
inline constexpr std::uint32_t kPlainRedrawMilliseconds = 50;

// Back to state 1, the counts kept; after the anti-aliasing preference changed.
void ResetSmoothingGovernor();
// Whether this redraw is smoothed; starts its deadline.
void SmoothingGovernorBegin(bool* smooth);
// The redraw of the update area ended; the visible area is the current sketch's.
void SmoothingGovernorEnd(const ShortRect* updateArea);
// The transition itself, for a redraw that was slow or big (big counts only when not slow).
void SmoothingGovernorStep(bool slow, bool big);
