// Tables of the previous document format: a record of a few header words, one slot per measured
// quantity and then the values entry by entry, turned into the cells of a new value table.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct TableSettings;

// The bytes of one stored table: its record and, in the form that keeps them apart, the block of
// value slots whose length the record holds at offset 13.
struct PreviousTableBytes {
  const std::uint8_t* record;
  std::uint32_t recordLength;
  const std::uint8_t* slots;  // null: the slots follow the record's quantity names
  std::uint32_t slotsLength;
  bool bigEndian;
};

inline constexpr std::uint32_t kLongestPreviousTableRecord = 64000;
inline constexpr std::uint32_t kPreviousTableSlotsLengthAt = 13;

// Fills settings (left and top are the caller's) with rows, columns, tracking and the cells, each
// value written as text. 9 for a count out of range, 35 when the slots reach past the bytes, 100
// when memory runs out; settings->cells is the caller's, null on failure.
[[nodiscard]] ResultCode ReadPreviousFormatTable(const PreviousTableBytes& bytes, std::int16_t left, std::int16_t top,
                                                 TableSettings* settings);
