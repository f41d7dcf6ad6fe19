/*
 * Keeps the cells of a table in one flat array, row after row, and hands the work on their
 * contents to routines that a higher layer installs. The array's shape is rowsAllocated × columns,
 * while rows says how many of those rows are in use. Resizing and destroying go by the allocated
 * shape, and a lookup must pass both row limits. Cells own their markup trees, so code that drops
 * a cell frees its tree first. Until routines are installed, the forwarding slots do nothing or
 * report failure.
 */
#include "core/model/objects/tables.h"

#include <cstring>
#include <limits>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

const TableClassRoutines* Installed = nullptr;
CORE_STATE(Installed);

// Accepts a null tree, so the loops over cells need not test for empty ones.
void FreeMarkup(MarkupNode* markup) {
  if (markup != nullptr && TextMarkup().free != nullptr) TextMarkup().free(markup);
}

}  // namespace

TableRecord* TableData(ObjectRecord* table) { return ObjectClassData<TableRecord>(table); }
const TableRecord* TableData(const ObjectRecord* table) { return ObjectClassData<TableRecord>(table); }

bool IsTableObject(const ObjectRecord* object) { return object != nullptr && object->objectClass == kTableClass; }

bool IsIterationTable(const ObjectRecord* table) { return table->constructionIndex == IterationTableConstruction; }

// Leaves the output untouched when it returns false. Zero rows or columns are valid and give 0
// cells; 3 rows of 4 columns give 12.
bool TableCellRoom(std::int32_t rows, std::int32_t columns, std::size_t* cells) {
  if (rows < 0 || columns < 0) return false;
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(columns);
  // Dividing the limit keeps the test itself from overflowing, and the sizeof factor means that
  // callers can multiply the count by the cell size as well. Zero columns are let past before they
  // could divide.
  if (c != 0 && r > std::numeric_limits<std::size_t>::max() / sizeof(TableCell) / c) return false;
  *cells = r * c;
  return true;
}

TableCell* TableCellAt(ObjectRecord* table, std::int32_t row, std::int32_t column) {
  TableRecord* data = TableData(table);
  if (data->cells == nullptr || row < 0 || column < 0 || row >= data->rows || row >= data->rowsAllocated ||
      column >= data->columns) {
    return nullptr;
  }
  // With 4 columns, cell (2, 1) is at index 2 * 4 + 1 = 9.
  return &data->cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(data->columns) +
                      static_cast<std::size_t>(column)];
}

// Frees the trees but neither the array nor the pointers in it, so the caller has to free or
// overwrite the cells afterwards.
void FreeTableCells(TableCell* cells, std::int32_t rows, std::int32_t columns) {
  std::size_t count = 0;
  if (cells == nullptr || !TableCellRoom(rows, columns, &count)) return;
  for (std::size_t i = 0; i < count; ++i) FreeMarkup(cells[i].markup);
}

// Handles four cases: other columns, no array yet, fewer or equal rows, and more rows. The rows in
// use are only ever lowered here; a caller that wants more of them in use sets that count
// afterwards.
bool ResizeTableCells(ObjectRecord* table, std::int32_t rows, std::int32_t columns) {
  TableRecord* data = TableData(table);
  std::size_t count = 0;
  if (!TableCellRoom(rows, columns, &count)) return false;
  // At least one cell is asked for, so an empty table still gets an array and null keeps meaning
  // that there is none.
  const std::size_t bytes = (count > 0 ? count : 1) * sizeof(TableCell);
  // Another column count moves the cells: going from 3 columns to 4, cell (1, 0) moves from index
  // 3 to 4. The block therefore cannot simply be resized in place.
  if (data->cells != nullptr && columns != data->columns) {
    // Columns change only for a table without cells yet; a new array keeps what fits.
    auto* fresh = static_cast<TableCell*>(AllocCoreMemory(bytes, kMemoryZeroFill | kMemoryNoCushion));
    if (fresh == nullptr) return false;
    for (std::int32_t r = 0; r < data->rowsAllocated; ++r) {
      for (std::int32_t c = 0; c < data->columns; ++c) {
        TableCell& old = data->cells[static_cast<std::size_t>(r) * data->columns + c];
        if (r < rows && c < columns) {
          // The tree's ownership moves with the copied pointer, so the old array is later freed
          // without touching this tree.
          fresh[static_cast<std::size_t>(r) * columns + c] = old;
        } else {
          FreeMarkup(old.markup);
        }
      }
    }
    FreeCoreMemory(data->cells);
    data->cells = fresh;
  } else if (data->cells == nullptr) {
    auto* fresh = static_cast<TableCell*>(AllocCoreMemory(bytes, kMemoryZeroFill | kMemoryNoCushion));
    if (fresh == nullptr) return false;
    data->cells = fresh;
  } else if (rows <= data->rowsAllocated) {
    // The trees go before the block shrinks, while their pointers can still be read. Zeroing the
    // rows matters if the block then stays large, because later loops free whatever these cells
    // hold.
    for (std::int32_t r = rows; r < data->rowsAllocated; ++r) {
      TableCell* row = &data->cells[static_cast<std::size_t>(r) * columns];
      for (std::int32_t c = 0; c < columns; ++c) FreeMarkup(row[c].markup);
      std::memset(row, 0, sizeof(TableCell) * columns);
    }
    // A smaller block that cannot be had leaves the larger one, with its room.
    void* block = data->cells;
    if (!ReallocCoreMemory(&block, bytes, false)) {
      // rowsAllocated keeps its old value here, since the block still has those rows.
      if (data->rows > rows) data->rows = rows;
      return true;
    }
    data->cells = static_cast<TableCell*>(block);
  } else {
    void* block = data->cells;
    if (!ReallocCoreMemory(&block, bytes, false)) return false;
    data->cells = static_cast<TableCell*>(block);
    // Growing 3 rows of 4 columns to 5 rows zeroes the 8 cells from index 12, so that the new
    // cells own no tree.
    const std::size_t first = static_cast<std::size_t>(data->rowsAllocated) * columns;
    std::memset(&data->cells[first], 0, (count - first) * sizeof(TableCell));
  }
  data->rowsAllocated = rows;
  data->columns = columns;
  if (data->rows > rows) data->rows = rows;
  return true;
}

bool SetIterationTableDepth(ObjectRecord* table, std::int32_t imagesAndOne) {
  if (imagesAndOne < 0) imagesAndOne = 0;
  // A count of 5 gives 7 rows, two of them for the widths and the headings; from 21 upwards the
  // result stays at 23.
  const std::int32_t rows = imagesAndOne + 2 < kMostIterationTableRows ? imagesAndOne + 2 : kMostIterationTableRows;
  TableRecord* data = TableData(table);
  const std::int32_t columns = data->columns > 0 ? data->columns : static_cast<std::int32_t>(PointerListLength(table->parents)) + 1;
  // Rows beyond the headings are refilled by the rule.
  for (std::int32_t r = 2; r < data->rows && r < data->rowsAllocated; ++r) {
    for (std::int32_t c = 0; c < data->columns; ++c) {
      TableCell& cell = data->cells[static_cast<std::size_t>(r) * data->columns + c];
      FreeMarkup(cell.markup);
      // The resize below may free the same cells again, so no freed pointer may stay behind.
      cell.markup = nullptr;
      // Only the row height in column 0 is dropped; the other measures stay.
      if (c == 0) cell.measure = 0;
    }
  }
  if (rows != data->rowsAllocated || data->cells == nullptr) {
    if (!ResizeTableCells(table, rows, columns)) return false;
  }
  // Needed after growing, because the resize does not raise the rows in use.
  data->rows = rows;
  // Keeps the count without the row limit: 40 is stored as 40 although the table has 23 rows.
  data->iterationRows = imagesAndOne;
  return true;
}

void SetIterationTableRow(ObjectRecord* table, std::int32_t imageIndex, std::int32_t level) {
  if (Installed != nullptr) Installed->setIterationRow(table, imageIndex, level);
}

// Returns the earlier routines so that a caller can put them back; null uninstalls.
const TableClassRoutines* SetTableClassRoutines(const TableClassRoutines* routines) {
  const TableClassRoutines* previous = Installed;
  Installed = routines;
  return previous;
}

// A null table means that the settings will not be used: their trees and array are freed and the
// pointer is cleared, so a second call finds nothing.
bool InitTable(ObjectRecord* table, void* settings) {
  if (table == nullptr) {
    auto* given = static_cast<TableSettings*>(settings);
    if (given != nullptr) {
      FreeTableCells(given->cells, given->rows, given->columns);
      FreeCoreMemory(given->cells);
      given->cells = nullptr;
    }
    return true;
  }
  if (Installed == nullptr) {
    // The settings' cells are released on this failure too, since no table takes them over.
    InitTable(nullptr, settings);
    return false;
  }
  return Installed->init(table, static_cast<TableSettings*>(settings));
}

void DestroyTable(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  // Goes by the allocated rows, which can be more than the rows in use.
  FreeTableCells(data->cells, data->rowsAllocated, data->columns);
  FreeCoreMemory(data->cells);
  data->cells = nullptr;
  data->rows = 0;
  data->rowsAllocated = 0;
}

[[nodiscard]] ResultCode TransferTableRecord(TransferBlock* block) {
  return Installed != nullptr ? Installed->streamTransfer(block) : kResultAbandoned;
}

void TableTextRefresh(ObjectRecord* table) {
  if (Installed != nullptr) Installed->textRefresh(table);
}

void ScaledDrawTable(DrawingPort* port, ObjectRecord* table) {
  if (Installed != nullptr) Installed->scaledDraw(port, table);
}

void UpdateValueTable(ObjectRecord* table, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->updateValueTable(table, parents);
}

void UpdateIterationTable(ObjectRecord* table, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->updateIterationTable(table, parents);
}

void TranslateTableTexts(ObjectRecord* table, std::int32_t fromPlatform, std::int32_t toPlatform) {
  if (Installed != nullptr) Installed->translateTexts(table, fromPlatform, toPlatform);
}

namespace {

// Texts of a sketch being read or of a tool being built are refreshed when they are finished.
bool OrdinaryTable(const ObjectRecord* table) {
  // Without a current sketch the mode counts as 0, which lets the table be refreshed.
  const std::int32_t mode = CurrentSketch != nullptr ? CurrentSketch->creationMode : 0;
  return table->evaluationOverride == kNoEvaluationOverride && mode != 2 && mode != 3;
}

TextStyle* TableStyleField(ObjectRecord* table) {
  TextStyleBlock* own = MutableObjectTextStyle(table);  // a table has its block from its creation
  return own != nullptr ? &own->style : nullptr;
}

void SetTableTextStyle(ObjectRecord* table, const TextStyle* style, std::uint16_t styleExtra) {
  if (Installed != nullptr) Installed->setTextStyle(table, style, styleExtra);
}

void RefreshTableHeadings(ObjectRecord* table) {
  // The headings are in row 1, so a table with fewer than two rows has none to rebuild.
  if (Installed != nullptr && OrdinaryTable(table) && TableData(table)->rows >= 2) Installed->refreshHeadings(table);
}

}  // namespace

bool TableNeedsTextRefresh(const ObjectRecord* table, std::int32_t changeKind) {
  return OrdinaryTable(table) && (changeKind == kTextChangeParentLabel || changeKind == kTextChangeShownText);
}

// The null entry is the slot in which text objects supply TextObjectMarkupText.
const TextObjectRoutines TableTextRoutines{TableStyleField, nullptr, SetTableTextStyle, TableNeedsTextRefresh,
                                           RefreshTableHeadings};
