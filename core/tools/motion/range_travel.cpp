/*
 * Advances a value through a range by wrapping, reflecting or stopping at a target. TravelStep
 * chooses by the range's mode and relies on WrapIntoRange to continue from the other end; the
 * caller carries the value and the signed step from call to call.
 */
#include "core/tools/motion/range_travel.h"

#include <cmath>

#include "core/tools/motion/point_drivers.h"

double WrapIntoRange(double value, double low, double high) {
  const double span = high - low;
  if (span <= 0) return low;
  // A value equal to either end stays put. In 0 to 10, 23 becomes 13, then 3; fmod handles what
  // five lengths don't cover.
  for (int i = 0; i < 5 && value > high; ++i) value -= span;
  if (value > high) value = low + std::fmod(value - high, span);
  for (int i = 0; i < 5 && value < low; ++i) value += span;
  if (value < low) value = high - std::fmod(low - value, span);
  return value;
}

double TravelStep(double current, double* step, const RangeTravel& range, bool* finished) {
  *finished = false;
  const bool forward = *step > 0;
  double next = current + *step;
  const double span = range.high - range.low;
  if (range.mode == kTravelBackAndForth && span > 0) {
    for (int pass = 0; pass < 4; ++pass) {
      const bool heading = *step > 0;
      const double end = heading ? range.high : range.low;
      const double over = heading ? next - range.high : range.low - next;
      if (over <= 0) break;
      // Reflections repeat every 2 * span, so whole periods can go; at most two more reflections
      // then suffice.
      if (pass == 2) next = heading ? range.high + std::fmod(over, 2 * span) : range.low - std::fmod(over, 2 * span);
      // In 0 to 10, 8 plus 5 gives 13, which reflects to 7.
      next = 2 * end - next;
      *step = -*step;
    }
  } else if (range.mode == kTravelOnce) {
    // The strict comparison with current lets a trip start on its target without ending at once.
    const bool reached = forward ? (range.target > current && range.target <= next)
                                 : (range.target < current && range.target >= next);
    if (reached) {
      *finished = true;
      return range.target;
    }
    const double wrapped = WrapIntoRange(next, range.low, range.high);
    const bool wrappedPast = wrapped != next && (forward ? wrapped >= range.target : wrapped <= range.target);
    *finished = wrappedPast;
    next = wrappedPast ? range.target : wrapped;
  } else {
    next = WrapIntoRange(next, range.low, range.high);
  }
  return next;
}
