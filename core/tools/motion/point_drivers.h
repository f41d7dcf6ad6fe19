// The motion drivers of points: a point wandering over the window, a point travelling along its
// path (round and round, back and forth, or once around), and an object moving to a destination,
// which Move buttons use. Speeds are pixels per tick; a motion speed unit is three times the
// preferences' normal speed.
#pragma once

#include <cstdint>

// Travel modes along a path.
inline constexpr std::int32_t kTravelLoop = 0;
inline constexpr std::int32_t kTravelBackAndForth = 1;
inline constexpr std::int32_t kTravelOnce = 2;

// Destination kinds: the destination's position taken once, or followed while it moves.
inline constexpr std::int32_t kDestinationCaptured = 0;
inline constexpr std::int32_t kDestinationFollowed = 2;

double MotionSpeedUnit();

// Installs the three classes into the driver class table (and, with false, removes them).
void InstallPointDrivers(bool install);
