// The motion drivers of points: a point wandering over the window and a point travelling along its
// path (round and round, back and forth, or once around). Speeds are pixels per tick; a motion speed unit is three times the
// preferences' normal speed.
#pragma once

#include <cstdint>

// Travel modes along a path.
inline constexpr std::int32_t kTravelLoop = 0;
inline constexpr std::int32_t kTravelBackAndForth = 1;
inline constexpr std::int32_t kTravelOnce = 2;

double MotionSpeedUnit();
// A speed kept within the bounds every driver allows (a range around the normal speed).
double ClampMotionSpeed(double speed);

// Installs the two classes into the driver class table (and, with false, removes them).
void InstallPointDrivers(bool install);
