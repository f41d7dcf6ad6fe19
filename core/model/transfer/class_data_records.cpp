/*
 * Writes the 12-byte frame in front of a class's data and, when reading back, checks a frame
 * against the bytes on hand before giving out addresses inside it. Both readers clear their
 * results first, so a refused record leaves nulls and zeros rather than values from an earlier
 * one.
 */
#include "core/model/transfer/class_data_records.h"

#include "core/foundation/little_endian.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

constexpr std::uint32_t kRecordTagSize = 8;

// A negative count sets no bound, so the cast to unsigned is reached only by counts of 0 or more.
bool Holds(std::int32_t available, std::uint64_t bytes) {
  return available < 0 || static_cast<std::uint64_t>(available) >= bytes;
}

}  // namespace

void BeginChunk(std::uint8_t** cursor, std::uint32_t tag, bool, std::uint32_t fixedLength, std::uint32_t variableLength) {
  PutLittleU32(*cursor, tag);
  // The total counts the header too: a fixed part of 16 and a variable part of 20 store 48.
  PutLittleU32(*cursor + 4, kClassDataHeaderSize + fixedLength + variableLength);
  PutLittleU32(*cursor + 8, fixedLength);
  *cursor += kClassDataHeaderSize;
}

[[nodiscard]] ResultCode GetChunkParts(const std::uint8_t* record, std::int32_t available, std::uint32_t tag, bool,
                         const std::uint8_t** fixedPart, std::uint32_t* fixedLength, const std::uint8_t** variablePart,
                         std::uint32_t* variableLength) {
  if (fixedPart != nullptr) *fixedPart = nullptr;
  if (fixedLength != nullptr) *fixedLength = 0;
  if (variablePart != nullptr) *variablePart = nullptr;
  if (variableLength != nullptr) *variableLength = 0;
  if (record == nullptr || !Holds(available, kClassDataHeaderSize)) return kStoredRecordDamaged;
  const ClassDataHeader header{GetLittleU32(record), GetLittleU32(record + 4), GetLittleU32(record + 8)};
  // Summed in 64 bits because a damaged fixed length near the 32-bit limit would wrap to a small
  // number and pass the next check.
  const std::uint64_t framed = std::uint64_t{kClassDataHeaderSize} + header.fixedLength;
  if (header.tag != tag || header.totalLength < framed || !Holds(available, header.totalLength)) {
    return kStoredRecordDamaged;
  }
  if (fixedPart != nullptr) *fixedPart = record + kClassDataHeaderSize;
  if (fixedLength != nullptr) *fixedLength = header.fixedLength;
  if (variablePart != nullptr) *variablePart = record + framed;
  // Cannot go below zero, since the total was checked against framed: 48 less 28 gives 20.
  if (variableLength != nullptr) *variableLength = header.totalLength - static_cast<std::uint32_t>(framed);
  return kResultSuccess;
}

[[nodiscard]] ResultCode CheckRecordTag(const std::uint8_t* record, std::int32_t available, std::uint32_t tag, bool,
                          std::uint32_t* value) {
  *value = 0;
  if (record == nullptr || !Holds(available, kRecordTagSize) || GetLittleU32(record) != tag) return kStoredRecordDamaged;
  *value = GetLittleU32(record + 4);
  return kResultSuccess;
}

