// Travel through a range of values, shared by the drivers that move a point along a path and
// that change a parameter: round and round (passing one end continues from the other), back and
// forth (reflecting at the ends), or once around back to the starting value.
#pragma once

#include <cstdint>

struct RangeTravel {
  double low;
  double high;
  double target;  // where a single trip ends (its starting value)
  std::int32_t mode;  // kTravelLoop, kTravelBackAndForth or kTravelOnce
};

// Brings a value that ran past an end of the range back into it by whole range lengths.
double WrapIntoRange(double value, double low, double high);
// The value after one step from current; a reflection negates *step. *finished is set when a
// single trip arrived at its target.
double TravelStep(double current, double* step, const RangeTravel& range, bool* finished);
