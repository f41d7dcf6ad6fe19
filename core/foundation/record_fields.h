// Values kept at any byte offset of a record (sample records, undo chunks, stored attributes):
// read and written by copying their bytes, so no misaligned pointer is ever formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T>
T ReadField(const std::uint8_t* record, std::size_t offset) {
  T value{};
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <typename T>
void WriteField(std::uint8_t* record, std::size_t offset, const T& value) {
  std::memcpy(record + offset, &value, sizeof value);
}
