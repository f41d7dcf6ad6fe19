// Small record helpers for the core's files and data: counted strings and blocks of 8-byte
// records. Both sides of every copy are in the document byte order (little-endian), so a counted
// string's length is written and read byte by byte, whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies count 8-byte records (count taken as 16 bits) and answers the bytes copied, count × 8.
// The two areas may overlap.
std::int32_t CopyEightByteRecords(void* destination, const void* source, std::int32_t count);

// A counted string: a 16-bit length, the bytes, then a NUL, padded with a zero byte where needed
// for an stored size even: length − length % 2 + 4 bytes in all. Texts longer than this limit are
// cut.
inline constexpr std::size_t kLongestCountedString = 0xFFFF;

inline constexpr std::int32_t CountedStringSize(std::size_t length) {
  return static_cast<std::int32_t>(length - length % 2 + 4);
}

// Writes the counted string of text (length bytes, or the whole text when length is 0) into
// record when one is given, and answers its stored size. A null text is the empty text.
std::int32_t PutCountedString(std::uint8_t* record, const char* text, std::size_t length);
