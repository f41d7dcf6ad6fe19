// Byte layouts of the previous format. The other platform's form is big-endian and lays its
// records out differently: its records are copied field by field into this platform's layout
// (a field map) and then byte-swapped field by field (a swap template), after which both forms
// are read with the same little-endian accessors.
#pragma once

#include <cstdint>

// One run of a swap template: count fields of size bytes (size 1: bytes left as they are);
// a run with count 0 ends the template.
struct ByteSwapTemplate {
  std::uint16_t count;
  std::uint16_t size;
};

// One field of a map: length bytes from source to destination; a negative length -n copies a
// string stored as a length byte and its characters, of at most n - 1 characters, ending it with
// a NUL; a negative destination stores the field in the separate origin value. Length 0 ends it.
struct MappedField {
  std::int16_t source;
  std::int16_t destination;
  std::int16_t length;
};

// Reverses the bytes of every field the template names, within size bytes.
void SwapBytesByTemplate(std::uint8_t* record, std::uint32_t size, const ByteSwapTemplate* swaps);
inline void SwapRecordBytesIfForeign(bool bigEndian, std::uint8_t* record, std::uint32_t size,
                                     const ByteSwapTemplate* swaps) {
  if (bigEndian) SwapBytesByTemplate(record, size, swaps);
}
// Zeroes the destination and copies the mapped fields; a field that would reach past either
// record is left out.
void ReadMappedRecord(const std::uint8_t* source, std::uint32_t sourceSize, std::uint8_t* destination,
                      std::uint32_t destinationSize, const MappedField* map, std::uint8_t origin[4]);

inline constexpr std::uint32_t kPreviousHeaderSize = 322;
inline constexpr std::uint32_t kForeignHeaderSize = 356;
inline constexpr std::uint32_t kPreviousRecordSize = 116;
inline constexpr std::uint32_t kForeignRecordSize = 136;

extern const MappedField kForeignHeaderMap[];
extern const ByteSwapTemplate kPreviousHeaderSwaps[];
extern const MappedField kForeignRecordMap[];
extern const ByteSwapTemplate kPreviousRecordSwaps[];
