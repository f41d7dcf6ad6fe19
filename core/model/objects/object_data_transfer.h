// Moves the parameter data of a construction (a block of 4-byte units in the object's data handle).
// In memory and in streams a 4-byte prefix comes first: the construction code and a
// category code (in memory the in-memory numbers, in a stream the stored codes; in the handheld
// form construction, data length, category and 0 in one byte each).
#pragma once

#include <cstdint>

#include "core/model/transfer/class_data_transfer.h"

inline constexpr std::uint32_t kObjectDataPrefixSize = 4;

// Parent modes: with 1 the prefix carries the category of parent 0.
inline constexpr std::int32_t kPrefixWithoutCategory = 0;
inline constexpr std::int32_t kPrefixWithParentCategory = 1;

// Moves length bytes between an object's data and a stream record; towardsMemory is 1 when reading
// the stream. Answers the bytes moved.
using ObjectDataConverter = std::int32_t (*)(void* destination, const void* source, std::int32_t length,
                                             std::int32_t towardsMemory);
// Copies length / 8 records of 8 bytes (doubles) in the document byte order.
std::int32_t CopyDataAsRecords(void* destination, const void* source, std::int32_t length, std::int32_t towardsMemory);

// Moves the object's data with its prefix: memoryLength bytes of data in memory and in the object,
// streamLength in a stream record. Into an object, a new data block is made and its handle left in
// the destination side's dataHandle for the caller to attach. A source offering more than the
// destination holds (memoryLength, or streamLength in a stream record) is cut to it with
// kStoredRecordLonger, as is a stored record holding more than is read; a stored record holding
// less is read as far as it goes, with zeros after, and gives kStoredRecordShorter.
// kStoredRecordDamaged for a stored record without its prefix, kNoObjectData for an object without
// data, kResultOutOfMemory when the block cannot be made.
[[nodiscard]] ResultCode TransferObjectData(TransferBlock* block, std::uint32_t memoryLength,
                                            std::uint32_t streamLength, std::int32_t parentMode,
                                            ObjectDataConverter converter);

// The data length a source offers: a memory or stream record's length less the prefix, or the
// object's data block in bytes.
std::uint16_t ObjectDataLength(const TransferBlock* block);

// The stored parameter of a point on a path, with its parent's category.
[[nodiscard]] ResultCode PathTransferParameter(TransferBlock* block);
