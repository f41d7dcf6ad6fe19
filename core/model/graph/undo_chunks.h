// The chunk type registry of undo records: which routine replays a chunk in each direction and
// which releases what it owns when its record is freed.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

void ReleaseUndoChunkData(std::uint8_t type, std::uint32_t length, std::uint8_t* data, bool redoSide);
