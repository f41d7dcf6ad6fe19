// What Animate and Move buttons start: drivers for their targets, configured from an Animate
// button's per-target settings, or pairing each object of a Move button with its destination so
// that all of them arrive together. The buttons reach these through their motion services.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

// Free points wander, points on paths travel along them; *running tells whether any driver
// started. 107 when no target can be animated.
[[nodiscard]] ResultCode StartButtonAnimation(ObjectRecord* button, bool* running);
// The targets alternate object, destination, object...; the speed index runs from 0 (slowest)
// through 2 (fastest) to 3 (immediate); with follow, a destination that moves is followed. 106 when an object or a
// destination does not exist, 107 when nothing would move.
[[nodiscard]] ResultCode StartButtonMove(ObjectRecord* button, std::int32_t speed, bool follow, bool* running);
void StopButtonMotion(ObjectRecord* button);
void StopEveryMotion();
