/*
 * Turns a table into text in two passes over the same cells: the first counts characters, the
 * second writes them into a block of exactly that size, so separators must match in both.
 */
#include "core/text/objects/table_text.h"

#include "core/foundation/memory.h"
#include "core/model/objects/tables.h"
#include "core/text/markup/markup_text.h"

namespace {

constexpr char kRowEnd[] = "\r\n";
constexpr std::size_t kRowEndLength = 2;

// The characters of the cell's plain text written at out (null: only counted); -1 when refused.
std::int32_t CellText(const TableCell* cell, char* out) {
  // An empty cell adds no characters, but its tab is still written, so later cells keep their
  // columns.
  if (cell == nullptr || cell->markup == nullptr) return 0;
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t count = MarkupSerialize(cell->markup, out, &options);
  return count == kMarkupSerializeRefused ? -1 : count;
}

}  // namespace

char* TableToText(ObjectRecord* table, std::uint32_t* length) {
  *length = 0;
  const TableRecord* data = TableData(table);
  if (data == nullptr) return nullptr;
  std::size_t total = 0;
  for (std::int32_t row = 0; row < data->rows; ++row) {
    for (std::int32_t column = 0; column < data->columns; ++column) {
      // A refused cell ends the work here, before any memory is taken.
      const std::int32_t count = CellText(TableCellAt(table, row, column), nullptr);
      if (count < 0) return nullptr;
      // Two cells of 3 and 4 characters count 3 + 1 + 4, then 2 for the row end: 10.
      total += static_cast<std::size_t>(count) + (column + 1 < data->columns ? 1 : 0);
    }
    total += kRowEndLength;
  }
  // A table without rows still gets one byte, giving an empty string, not null.
  auto* text = static_cast<char*>(AllocCoreMemory(total + 1, 0));
  if (text == nullptr) return nullptr;
  char* cursor = text;
  for (std::int32_t row = 0; row < data->rows; ++row) {
    for (std::int32_t column = 0; column < data->columns; ++column) {
      cursor += CellText(TableCellAt(table, row, column), cursor);
      if (column + 1 < data->columns) *cursor++ = '\t';
    }
    for (std::size_t i = 0; i < kRowEndLength; ++i) *cursor++ = kRowEnd[i];
  }
  *cursor = '\0';
  *length = static_cast<std::uint32_t>(total);
  return text;
}
