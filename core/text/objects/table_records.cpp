// A table's chunk: after the class-data header, sixteen bytes of 16-bit words (position, kept
// row and column counts, the tracking flag, three zero words), then each kept cell's MarkupText
// ("0" stands for an empty cell), row after row, with zero bytes up to a multiple of 4. Iteration
// tables keep no cells: their rule refills them.
#include <cstring>
#include <limits>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"

namespace {

constexpr std::uint32_t kRecordFrame = kClassDataHeaderSize + kTableFixedPart;
constexpr char kEmptyCell = '0';

std::uint32_t Padded(std::uint32_t length) { return (length + 3u) & ~3u; }

// The rows and columns a table stores.
void TableSavedSize(const ObjectRecord* table, std::int32_t* rows, std::int32_t* columns) {
  const TableRecord* data = TableData(table);
  *rows = 0;
  *columns = 0;
  if (IsIterationTable(table) || data->cells == nullptr) return;
  *rows = data->rows < data->rowsAllocated ? data->rows : data->rowsAllocated;
  *columns = data->columns;
  const std::int32_t mode = CurrentSketch != nullptr ? CurrentSketch->creationMode : 0;
  if (mode == 3 && *rows > 2) *rows = 2;
  // A value table never holds more rows or columns than the fixed part's 16-bit words can count.
  if (*rows > kMostValueTableRows) *rows = kMostValueTableRows;
  if (*columns > kMostValueTableColumns) *columns = kMostValueTableColumns;
}

const MarkupWriteOptions kCellOptions{nullptr, nullptr, 0};

// The parts of a stored record at the source: 35 unless it is a whole table chunk whose fixed
// part holds the 16 bytes.
[[nodiscard]] ResultCode StoredParts(const TransferSide& source, const std::uint8_t** fixed, std::uint32_t* fixedLength,
                                     const std::uint8_t** variable, std::uint32_t* variableLength) {
  const std::int32_t available =
      source.kind == kTransferSideStream ? static_cast<std::int32_t>(StreamSourceRemaining(&source)) : -1;
  if (GetChunkParts(source.cursor, available, kTableRecordTag, true, fixed, fixedLength, variable, variableLength) !=
          kResultSuccess ||
      *fixedLength < kTableFixedPart) {
    return kStoredRecordDamaged;
  }
  return kResultSuccess;
}

// The cells' text: counts when out is null; -1 when a cell cannot be written.
std::int64_t TableCellsText(const ObjectRecord* table, std::int32_t rows, std::int32_t columns, char* out) {
  const TableRecord* data = TableData(table);
  std::int64_t length = 0;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < columns; ++c) {
      const MarkupNode* markup = data->cells[static_cast<std::size_t>(r) * data->columns + c].markup;
      if (markup == nullptr) {
        if (out != nullptr) out[length] = kEmptyCell;
        ++length;
        continue;
      }
      const std::int32_t written = MarkupSerialize(markup, out != nullptr ? out + length : nullptr, &kCellOptions);
      if (written == kMarkupSerializeRefused) return -1;
      length += written;
    }
  }
  return length;
}

// What the table stores: its saved size, the cells' text length and the padded variable part;
// false when a cell cannot be written or the record would not fit a 32-bit length.
bool StoredSize(const ObjectRecord* table, std::int32_t* rows, std::int32_t* columns, std::uint32_t* text,
                std::uint32_t* variable) {
  TableSavedSize(table, rows, columns);
  const std::int64_t length = TableCellsText(table, *rows, *columns, nullptr);
  if (length < 0 || length > std::numeric_limits<std::int32_t>::max() - kRecordFrame - 3) return false;
  *text = static_cast<std::uint32_t>(length);
  *variable = Padded(*text);
  return true;
}

[[nodiscard]] ResultCode WriteTableRecord(const ObjectRecord* table, TransferSide* destination) {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::uint32_t text = 0;
  std::uint32_t variable = 0;
  if (!StoredSize(table, &rows, &columns, &text, &variable)) return kStoredRecordDamaged;
  if (destination->length >= 0 && static_cast<std::uint32_t>(destination->length) < kRecordFrame + variable) {
    return kStoredRecordDamaged;
  }
  std::uint8_t* cursor = destination->cursor;
  BeginChunk(&cursor, kTableRecordTag, true, kTableFixedPart, variable);
  std::uint8_t* fixed = destination->cursor + kClassDataHeaderSize;
  std::memset(fixed, 0, kTableFixedPart);
  PutLittleU16(fixed, static_cast<std::uint16_t>(table->bounds.left));
  PutLittleU16(fixed + 2, static_cast<std::uint16_t>(table->bounds.top));
  PutLittleU16(fixed + 4, static_cast<std::uint16_t>(rows));
  PutLittleU16(fixed + 6, static_cast<std::uint16_t>(columns));
  PutLittleU16(fixed + 8, TableData(table)->tracksLastRow != 0 ? 1 : 0);
  auto* cells = reinterpret_cast<char*>(fixed + kTableFixedPart);
  TableCellsText(table, rows, columns, cells);
  std::memset(cells + text, 0, variable - text);
  return kResultSuccess;
}

// The cells of rows × columns from the variable part; what is left over beyond 3 bytes is 4.
// Rows without a column are damage: every table the writer stores has a column for each row.
[[nodiscard]] ResultCode ReadTableCells(const std::uint8_t* variable, std::uint32_t length, TableSettings* settings) {
  if (settings->columns == 0 && settings->rows != 0) return kStoredRecordDamaged;
  if (settings->rows == 0 || settings->columns == 0) {
    // A table without cells has neither rows nor columns: a count left standing would be taken
    // for rows to fill once the table tracks its values again.
    settings->rows = 0;
    settings->columns = 0;
    return length > 0 ? kStoredRecordLonger : kResultSuccess;
  }
  std::size_t count = 0;
  if (!TableCellRoom(settings->rows, settings->columns, &count)) return kStoredRecordDamaged;
  // Every cell takes at least a byte of the text, so counts beyond it are damage, found before
  // any room is asked for them.
  if (count > length) return kStoredRecordDamaged;
  auto* cells = static_cast<TableCell*>(AllocCoreMemory(count * sizeof(TableCell), kMemoryZeroFill));
  if (cells == nullptr && settings->rows > 2) {
    settings->rows = 2;
    count = std::size_t{2} * static_cast<std::size_t>(settings->columns);
    cells = static_cast<TableCell*>(AllocCoreMemory(count * sizeof(TableCell), kMemoryZeroFill));
  }
  if (cells == nullptr) return kResultOutOfMemory;
  // The parser reads NUL-terminated text; the stored part need not end in a zero.
  auto* text = static_cast<char*>(AllocCoreMemory(std::size_t{length} + 1, 0));
  if (text == nullptr) {
    FreeCoreMemory(cells);
    return kResultOutOfMemory;
  }
  std::memcpy(text, variable, length);
  text[length] = '\0';
  MarkupParser parser{text, 0, nullptr};
  ResultCode result = kResultSuccess;
  for (std::size_t i = 0; i < count && result == kResultSuccess; ++i) {
    if (*parser.cursor == kEmptyCell) {
      ++parser.cursor;
      continue;
    }
    if (*parser.cursor == '\0') {
      result = kStoredRecordDamaged;
      break;
    }
    MarkupNode* node = nullptr;
    const ResultCode parsed = MarkupParseElement(&node, &parser, nullptr);
    if (parsed == kMarkupParseOutOfMemory) result = kResultOutOfMemory;
    if (parsed > kMarkupParseOutOfMemory) result = kStoredRecordDamaged;
    cells[i].markup = node;
  }
  const auto consumed = static_cast<std::uint32_t>(parser.cursor - text);
  FreeCoreMemory(text);
  if (result != kResultSuccess) {
    FreeTableCells(cells, settings->rows, settings->columns);
    FreeCoreMemory(cells);
    return result;
  }
  settings->cells = cells;
  return length - consumed > 3 ? kStoredRecordLonger : kResultSuccess;
}

[[nodiscard]] ResultCode ReadTableRecord(const TransferSide& source, TableSettings* settings) {
  const std::uint8_t* fixed = nullptr;
  std::uint32_t fixedLength = 0;
  const std::uint8_t* variable = nullptr;
  std::uint32_t variableLength = 0;
  if (StoredParts(source, &fixed, &fixedLength, &variable, &variableLength) != kResultSuccess) return kStoredRecordDamaged;
  TableSettings read{};
  read.left = static_cast<std::int16_t>(GetLittleU16(fixed));
  read.top = static_cast<std::int16_t>(GetLittleU16(fixed + 2));
  read.rows = GetLittleU16(fixed + 4);
  read.columns = GetLittleU16(fixed + 6);
  // Counts past what a table may hold: more columns than a table can have parents is damage;
  // the rows beyond the last a table can keep are left unread, and their text is extra bytes.
  if (read.columns > kMostValueTableColumns) return kStoredRecordDamaged;
  const bool rowsCut = read.rows > kMostValueTableRows;
  if (rowsCut) read.rows = kMostValueTableRows;
  read.tracksLastRow = GetLittleU16(fixed + 8) != 0 ? 1 : 0;
  ResultCode result = ReadTableCells(variable, variableLength, &read);
  if (IsFatalResult(result)) return result;
  if (rowsCut) RaiseResult(&result, kStoredRecordLonger);
  if (fixedLength > kTableFixedPart) RaiseResult(&result, kStoredRecordLonger);
  if (settings->cells != nullptr) {
    FreeTableCells(settings->cells, settings->rows, settings->columns);
    FreeCoreMemory(settings->cells);
  }
  *settings = read;
  return result;
}

// Between two stored forms: the chunk is checked and copied whole.
[[nodiscard]] ResultCode CopyStoredTableRecord(const TransferSide& source, TransferSide* destination) {
  const std::uint8_t* fixed = nullptr;
  std::uint32_t fixedLength = 0;
  const std::uint8_t* variable = nullptr;
  std::uint32_t variableLength = 0;
  if (StoredParts(source, &fixed, &fixedLength, &variable, &variableLength) != kResultSuccess) return kStoredRecordDamaged;
  const std::uint32_t total = kClassDataHeaderSize + fixedLength + variableLength;
  if (destination->length >= 0 && static_cast<std::uint32_t>(destination->length) < total) return kStoredRecordDamaged;
  std::memcpy(destination->cursor, source.cursor, total);
  return fixedLength > kTableFixedPart ? kStoredRecordLonger : kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode TransferTableStreamRecord(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  if (block->operation == kTransferSizeQuery) {
    if (destination.kind == kTransferSideObject) {
      destination.length = static_cast<std::int32_t>(sizeof(TableSettings));
      return kResultSuccess;
    }
    if (source.kind == kTransferSideObject) {
      std::int32_t rows = 0;
      std::int32_t columns = 0;
      std::uint32_t text = 0;
      std::uint32_t variable = 0;
      if (!StoredSize(source.object, &rows, &columns, &text, &variable)) return kStoredRecordDamaged;
      destination.length = static_cast<std::int32_t>(kRecordFrame + variable);
      return kResultSuccess;
    }
    const std::uint8_t* fixed = nullptr;
    std::uint32_t fixedLength = 0;
    const std::uint8_t* variable = nullptr;
    std::uint32_t variableLength = 0;
    if (StoredParts(source, &fixed, &fixedLength, &variable, &variableLength) != kResultSuccess) return kStoredRecordDamaged;
    destination.length = static_cast<std::int32_t>(kClassDataHeaderSize + fixedLength + variableLength);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  if (source.kind == kTransferSideObject) {
    if (destination.kind == kTransferSideObject) return kResultSuccess;
    return WriteTableRecord(source.object, &destination);
  }
  if (source.kind == kTransferSideStream && StreamSourceRemaining(&source) < kRecordFrame) return kStoredRecordDamaged;
  if (destination.kind == kTransferSideObject) {
    auto* settings = reinterpret_cast<TableSettings*>(TransferSidePointer(&destination, 0));
    if (settings == nullptr) return kResultOutOfMemory;
    return ReadTableRecord(source, settings);
  }
  return CopyStoredTableRecord(source, &destination);
}
