// The class-data transfer that points, straight objects and circles share: one field of
// doubles, exactly as long in memory as in a stored record, moved as 8-byte records in the
// document byte order; after a transfer or swap into an object its derived fields are
// recomputed.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct TransferBlock;

using DerivedFieldsRoutine = void (*)(ObjectRecord* object);

// fieldOffset is from the start of the object record; doubles is the field's count of f64.
[[nodiscard]] ResultCode TransferDoublesField(TransferBlock* block, std::uintptr_t fieldOffset, std::int32_t doubles,
                                              DerivedFieldsRoutine recompute);
