// The driver of Move buttons: a point carried to where its destination is. A free point goes in a
// straight line; a point on a path slides along its path to the place nearest the destination;
// any other point moves the free points it is built from, as a drag of it would, so that it goes
// there with them. Speeds are pixels per tick, 0 moving in one jump.
#pragma once

#include <cstdint>

// Destination kinds: the destination's position taken once, or followed while it moves.
inline constexpr std::int32_t kDestinationCaptured = 0;
inline constexpr std::int32_t kDestinationFollowed = 2;

// Installs the class into the driver class table (and, with false, removes it).
void InstallDestinationDriver(bool install);
