// Showing and hiding a coordinate system as a whole: its grid, its axes, the origin and the unit
// points shown alongside them appear or vanish together in a single Hide or Show step. A point that some
// other shown object is built on stays when the system is hidden.
#pragma once

#include "core/foundation/result_code.h"

struct ObjectRecord;

// The grid and both its axes are shown.
bool CoordinateSystemShown(const ObjectRecord* system);
// The pieces that change leave the selection; the rest of it stays. Without memory for the undo
// step the change stands without one (kResultOutOfMemory).
[[nodiscard]] ResultCode SetCoordinateSystemVisible(ObjectRecord* system, bool show);
// The same change without an undo step, for a caller that records it within a step of its own:
// the pieces that changed, linked through their chain links (null when none did).
ObjectRecord* ChangeCoordinateSystemVisibility(ObjectRecord* system, bool show);
