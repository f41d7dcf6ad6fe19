/*
 * Both helpers answer a byte size and leave the room needed to the caller, who can size a counted
 * string first by passing a null record.
 */
#include "core/foundation/records.h"

#include <algorithm>
#include <cstring>

std::int32_t CopyEightByteRecords(void* destination, const void* source, std::int32_t count) {
  // The count wraps at 16 bits: 65537 copies one record and answers 8.
  const auto records = static_cast<std::uint16_t>(count);
  const std::size_t bytes = std::size_t{records} * 8;
  if (bytes != 0) std::memmove(destination, source, bytes);
  return static_cast<std::int32_t>(bytes);
}

std::int32_t PutCountedString(std::uint8_t* record, const char* text, std::size_t length) {
  if (text == nullptr) {
    length = 0;
  } else if (length == 0) {
    // Measuring needs a NUL-terminated text; a nonzero length does not.
    length = std::strlen(text);
  }
  length = std::min(length, kLongestCountedString);
  if (record != nullptr) {
    record[0] = static_cast<std::uint8_t>(length & 0xFF);
    record[1] = static_cast<std::uint8_t>(length >> 8);
    if (length != 0) std::memcpy(record + 2, text, length);
    // Length 3 ends here at byte 5, six bytes in all; length 4 also needs the pad at byte 7,
    // making eight.
    record[2 + length] = 0;
    // The pad byte is part of the stored size; it is written so that no stray byte leaves.
    if (length % 2 == 0) record[3 + length] = 0;
  }
  return CountedStringSize(length);
}

