// Transfers a fixed class-data record whose stored layout changed between
// format versions: one converter reads the older layouts and writes the current one.
#pragma once

#include <cstdint>

#include "core/model/transfer/class_data_transfer.h"

// Called with (destination, source, into the object, from the object, block); the block gives the
// stream side's versions and, for a stream source, the stored length.
using VersionedRecordConverter = ResultCode (*)(void* destination, const void* source, std::int32_t intoObject,
                                                std::int32_t fromObject, TransferBlock* block);

// A size query answers storedLength for a memory or stream destination and liveLength for an
// object. A transfer calls the converter once; a stream source offers storedLength bytes, those
// beyond the stored record reading as zero. A swap does nothing.
[[nodiscard]] ResultCode TransferVersionedRecord(TransferBlock* block, std::uintptr_t fieldOffset,
                                                 std::uint32_t storedLength, std::uint32_t liveLength,
                                                 VersionedRecordConverter converter);
