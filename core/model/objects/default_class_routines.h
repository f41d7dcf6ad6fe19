// Class routines that several object classes share: the class-data transfer of classes whose
// data is only their bounds (texts, buttons, pictures, tables), moving such an object by the
// image of its centre, the size of an object's class data, and whether it can be intersected.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/objects/object_classes.h"

struct ObjectRecord;
struct TransferBlock;

// Copies the bounds rectangle; stream records hold it as four little-endian 16-bit values.
[[nodiscard]] ResultCode TransferBoundsData(TransferBlock* block);
[[nodiscard]] ResultCode CopyFourShorts(void* destination, const void* source, std::int32_t direction,
                          const struct TransferSide* streamSide);
// Shifts the target's bounds by where the mapping takes the centre of the source's bounds.
void MapBoundsByCentre(const ObjectRecord* source, ObjectRecord* target, PointMapping mapping, const void* context);
// The text refresh of classes whose text is their label or button face: the text is laid out
// again (after a change of drawing scale) without being redrawn.
void DefaultTextRefresh(ObjectRecord* object);
