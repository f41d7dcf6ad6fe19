#include "core/files/previous_format_records.h"

#include <algorithm>
#include <cstring>

void SwapBytesByTemplate(std::uint8_t* record, std::uint32_t size, const ByteSwapTemplate* swaps) {
  std::uint32_t at = 0;
  for (const ByteSwapTemplate* run = swaps; run->count != 0; ++run) {
    for (std::uint32_t i = 0; i < run->count; ++i) {
      if (at + run->size > size) return;
      if (run->size > 1) std::reverse(record + at, record + at + run->size);
      at += run->size;
    }
  }
}

void ReadMappedRecord(const std::uint8_t* source, std::uint32_t sourceSize, std::uint8_t* destination,
                      std::uint32_t destinationSize, const MappedField* map, std::uint8_t origin[4]) {
  std::memset(destination, 0, destinationSize);
  std::memset(origin, 0, 4);
  for (const MappedField* field = map; field->length != 0; ++field) {
    const auto from = static_cast<std::uint32_t>(field->source);
    std::uint8_t* to = field->destination < 0 ? origin : destination + field->destination;
    const std::uint32_t room = field->destination < 0 ? 4 : destinationSize - static_cast<std::uint32_t>(field->destination);
    if (field->length > 0) {
      const auto length = static_cast<std::uint32_t>(field->length);
      if (from + length > sourceSize || length > room) continue;
      std::memcpy(to, source + from, length);
    } else {
      const auto limit = static_cast<std::uint32_t>(-field->length);  // characters and the NUL
      if (from >= sourceSize || limit > room) continue;
      std::uint32_t count = std::min<std::uint32_t>(source[from], limit - 1);
      count = std::min(count, sourceSize - from - 1);
      std::memcpy(to, source + from + 1, count);
      to[count] = 0;
    }
  }
}

// The other platform's header, counted from the byte after its object count.
//   source  layout  length
const MappedField kForeignHeaderMap[] = {
    {0, 4, 2},      // format version
    {2, 10, 8},     // window: top, left, bottom, right
    {11, 19, 2},    {15, 21, 1}, {17, 22, 1},
    {18, 303, 2},   // the byte at 19 is the width flag
    {20, -1, 4},    // window origin: top, left
    {24, 23, -33},  {58, 56, 3},   {62, 59, 4},    // seven names with their values
    {66, 63, -33},  {100, 96, 3},  {104, 99, 4},
    {108, 103, -33}, {142, 136, 3}, {146, 139, 4},
    {150, 143, -33}, {184, 176, 3}, {188, 179, 4},
    {192, 183, -33}, {226, 216, 3}, {230, 219, 4},
    {234, 223, -33}, {268, 256, 3}, {272, 259, 4},
    {276, 263, -33}, {310, 296, 3}, {314, 299, 4},
    {318, 309, 3},
    {321, 320, 2},  // snap flag, grid flag
    {328, 312, 6},  // three precisions
    {334, 318, 2},  // angle unit, length unit
    {0, 0, 0},
};

const ByteSwapTemplate kPreviousHeaderSwaps[] = {
    {1, 4}, {3, 2}, {2, 4}, {41, 1}, {1, 4},              // count; version..326; window; names; value 0
    {36, 1}, {1, 4}, {36, 1}, {1, 4}, {36, 1}, {1, 4},    // values 1-3
    {36, 1}, {1, 4}, {36, 1}, {1, 4}, {36, 1}, {1, 4},    // values 4-6
    {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1},               // flags; 305, 307; precisions; units and flags
    {0, 0},
};

const MappedField kForeignRecordMap[] = {
    {0, 8, 8},   {8, 16, 2},  {10, 18, 4}, {14, 0, 2},  {16, 23, 1},  {18, 24, 4},   {39, 29, 2}, {43, 28, 1},
    {46, 31, 5}, {52, 36, 4}, {56, 40, 1}, {58, 41, -33}, {92, 74, -39}, {132, 113, 2}, {134, 115, 1},
    {0, 0, 0},
};

const ByteSwapTemplate kPreviousRecordSwaps[] = {
    {1, 2}, {1, 4}, {1, 2}, {2, 4}, {1, 2}, {1, 4}, {3, 2}, {8, 1}, {1, 4}, {73, 1}, {1, 2}, {1, 1}, {0, 0},
};
