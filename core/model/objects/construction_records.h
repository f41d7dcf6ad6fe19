// Construction-record hooks of fixed size: the parameter record that unit points and plotted
// points keep in their data handle, moved between an object, memory and a document stream.
#pragma once

#include "core/foundation/result_code.h"

struct TransferBlock;

// The unit length of a unit point: one 8-byte value.
[[nodiscard]] ResultCode TransferUnitPointRecord(TransferBlock* block);
// The coordinates a plotted point was given: two 8-byte values.
[[nodiscard]] ResultCode TransferPlottedPointRecord(TransferBlock* block);
