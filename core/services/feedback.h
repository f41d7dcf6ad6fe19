// Feedback the core gives on the screen beside drawing: the short flash that shows which
// objects were just marked for a transformation.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Flashes up to three objects of a mark group of the current sketch (null entries are skipped).
void FlashMarkAnimation(ObjectRecord* const* objects, std::int32_t count, std::int32_t role);
