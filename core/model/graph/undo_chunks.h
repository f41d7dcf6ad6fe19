// The chunk type registry of undo records: which routine replays a chunk in each direction and
// which releases what it owns when its record is freed.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

void ReleaseUndoChunkData(std::uint8_t type, std::uint32_t length, std::uint8_t* data, bool redoSide);
// Frees the objects at entries [from, to) of a chunk of created or deleted objects that only their
// record holds (one back in the sketch stays), oldest first.
void FreeRecordedObjects(const std::uint8_t* data, std::uint32_t from, std::uint32_t to);
