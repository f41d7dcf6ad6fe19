/*
 * Turns the raw bytes of one stored table into settings for a new one. The counts are checked
 * first, then the place of the slots is settled and their total size compared with the bytes at
 * hand, so the slot reads that follow need no checks of their own. The quantity slots then decide
 * between an empty table and a grid of cells in which the numbers stand as markup.
 */
#include "core/text/objects/previous_table.h"

#include <cmath>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/objects/tables.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"

namespace {

constexpr std::uint32_t kMostQuantities = 20;
constexpr std::uint32_t kMostEntries = 50;
constexpr std::uint32_t kRecordHeader = 10;
constexpr std::uint32_t kQuantityName = 32;
constexpr std::uint32_t kSlotInRecord = 6;
constexpr std::uint32_t kSlotInBlock = 5;
// Row 0 holds the widths, row 1 the headings; the entries follow.
constexpr std::int32_t kFirstEntryRow = 2;
constexpr std::int32_t kEmptyTableRows = 3;

std::uint16_t Get16(const std::uint8_t* at, bool bigEndian) {
  return static_cast<std::uint16_t>(bigEndian ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
}

// Gathers the four bytes into an integer by their weight, so the host's own byte order plays no
// part, then copies the bits, since reading them through a cast pointer would break the aliasing
// rules.
float GetReal(const std::uint8_t* at, bool bigEndian) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[bigEndian ? 3 - i : i]) << (8 * i);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

ResultCode ReadPreviousFormatTable(const PreviousTableBytes& bytes, std::int16_t left, std::int16_t top,
                                   TableSettings* settings) {
  *settings = TableSettings{};
  settings->left = left;
  settings->top = top;
  if (bytes.recordLength < 8) return kDocumentDamaged;
  const std::uint32_t quantities = Get16(bytes.record + 4, bytes.bigEndian);
  const std::uint32_t entries = Get16(bytes.record + 6, bytes.bigEndian);
  if (quantities < 1 || quantities > kMostQuantities || entries < 1 || entries > kMostEntries)
    return kObjectsNotRecognised;
  const bool inRecord = bytes.slots == nullptr;
  const std::uint8_t* slots = inRecord ? bytes.record + kRecordHeader + kQuantityName * quantities : bytes.slots;
  const std::uint32_t slotSize = inRecord ? kSlotInRecord : kSlotInBlock;
  const std::uint64_t start = inRecord ? kRecordHeader + kQuantityName * quantities : 0;
  const std::uint64_t room = inRecord ? bytes.recordLength : bytes.slotsLength;
  // One row of slots for the quantities plus one per entry: 2 quantities and 3 entries in the
  // record form need 10 + 64 + 6 * 2 * 4 = 122 bytes.
  const std::uint64_t needed = start + std::uint64_t{slotSize} * quantities * (entries + 1);
  if (needed > room) return kDocumentDamaged;
  // The quantity slots name the columns; only values in their own order are understood.
  std::uint32_t highest = 0;
  bool inOrder = true;
  for (std::uint32_t q = 0; q < quantities; ++q) {
    const std::uint8_t* slot = slots + slotSize * q;
    const std::uint32_t index = Get16(slot, bytes.bigEndian);
    if (index > highest) highest = index;
    inOrder = inOrder && index == q + 1 && slot[2] == 0;
  }
  if (!inOrder) {
    settings->rows = kEmptyTableRows;
    // Indices 1 and 3 give four columns; cells stays null, so the caller has to allocate them.
    settings->columns = static_cast<std::int32_t>(highest) + 1;
    settings->tracksLastRow = 1;
    return kResultSuccess;
  }
  const auto rows = static_cast<std::int32_t>(entries) + kFirstEntryRow;
  const auto columns = static_cast<std::int32_t>(highest) + 1;
  auto* cells = AllocCoreRecords<TableCell>(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), kMemoryZeroFill);
  if (cells == nullptr) return kResultOutOfMemory;
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    for (std::uint32_t q = 0; q < quantities; ++q) {
      // The + 1 skips the row of quantity slots. The value is the slot's first four bytes.
      const float value = GetReal(slots + slotSize * (quantities * (entry + 1) + q), bytes.bigEndian);
      char text[64] = {};
      // An infinity or NaN leaves the text empty, but the cell still gets markup.
      if (std::isfinite(value)) FormatNumberText(text, sizeof text, value, true);
      MarkupNode* markup = MarkupFromPlainText(text, static_cast<std::int32_t>(std::strlen(text)), false);
      if (markup == nullptr) {
        // The zero fill left the cells not yet reached null, so a half-filled array can be given
        // up here.
        FreeTableCells(cells, rows, columns);
        FreeCoreMemory(cells);
        return kResultOutOfMemory;
      }
      // With 3 columns, the first value lands at 2 * 3 + 0 + 1 = 7; column 0 stays free of values.
      cells[(kFirstEntryRow + static_cast<std::int32_t>(entry)) * columns + static_cast<std::int32_t>(q) + 1].markup =
          markup;
    }
  }
  settings->rows = rows;
  settings->columns = columns;
  settings->cells = cells;
  settings->tracksLastRow = 0;
  return kResultSuccess;
}
