// Framing inside class-data records: each class's stream record opens with 12 bytes (tag, total
// length with the header, length of the fixed part; then the fixed and the variable part) and
// record tags.
//
// Readers pass the bytes really available at the record (a negative count when the record was
// built in memory by this program), and no length inside a record is used beyond them.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

inline constexpr std::uint32_t kClassDataHeaderSize = 12;
// A class's stream record is tagged with this base plus the class index.
inline constexpr std::uint32_t kClassDataTagBase = 2300;

struct ClassDataHeader {
  std::uint32_t tag;
  std::uint32_t totalLength;  // header included
  std::uint32_t fixedLength;
};

// Puts the record header at *cursor and leaves *cursor on the first byte of the fixed part. The
// bytes are the same whether stream is set or not.
void BeginChunk(std::uint8_t** cursor, std::uint32_t tag, bool stream, std::uint32_t fixedLength,
                std::uint32_t variableLength);

// Finds the fixed and the variable part of a record: 35 when the record is shorter than its header,
// its tag differs, its total length is below its fixed length plus the header, or its total length
// runs beyond the bytes available. Any out address may be null.
[[nodiscard]] ResultCode GetChunkParts(const std::uint8_t* record, std::int32_t available, std::uint32_t tag,
                                       bool stream, const std::uint8_t** fixedPart, std::uint32_t* fixedLength,
                                       const std::uint8_t** variablePart, std::uint32_t* variableLength);

// If the first word is tag: 0 and the second word; otherwise (or when fewer than 8 bytes
// are available) 35 and 0.
[[nodiscard]] ResultCode CheckRecordTag(const std::uint8_t* record, std::int32_t available, std::uint32_t tag,
                                        bool ignored, std::uint32_t* value);
