// Tables (class 17): a grid of styled-text cells, either a value table whose columns are
// measured values and whose rows are entries, or an iteration table that lists the values an
// iteration rule produces, one row per image. This file keeps the class data, the cell array
// with its overflow-checked room, and the slots of the class and construction tables. Cells are
// markup trees of the styled-text layer above the model, which installs the routines that make,
// lay out, draw and store them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/services/deadlines.h"

struct DrawingPort;
struct MarkupNode;
struct ObjectRecord;
struct TextObjectRoutines;
struct TextStyle;
struct TransferBlock;

// A cell's markup (or none) and its measure word: row 0 holds the column widths, column 0 the
// row heights; a value table's heading cell (1, c) keeps the change stamp its column was last
// filled with.
struct TableCell {
  MarkupNode* markup;
  std::int32_t measure;
};

struct TableRecord {
  std::int32_t rows;            // in use, row 0 included
  std::int32_t rowsAllocated;
  std::int32_t columns;         // column 0 included: parents + 1
  std::uint32_t tracksLastRow;  // the last row follows the current values
  TableCell* cells;             // rowsAllocated × columns, row by row
  std::int32_t width;
  std::int32_t height;
  Deadline autoDeadline;
  std::int32_t autoCount;       // automatic entries still to add
  std::int32_t autoInterval;    // milliseconds between them
  std::int32_t iterationRows;   // iteration tables: the rule's image count + 1
};

// A value table's stored record counts its rows and its columns (parents + 1) in signed 16-bit
// words, so a value table never holds more of either than that record can count.
inline constexpr std::int32_t kMostValueTableRows = 0x7FFF;
inline constexpr std::int32_t kMostValueTableColumns = 0x7FFF;

// What a table is made from, and what its stored record is read into. The cells pass to the table.
struct TableSettings {
  std::int16_t left;
  std::int16_t top;
  std::int32_t rows;
  std::int32_t columns;
  TableCell* cells;
  std::uint32_t tracksLastRow;
};

TableRecord* TableData(ObjectRecord* table);
const TableRecord* TableData(const ObjectRecord* table);
bool IsTableObject(const ObjectRecord* object);
bool IsIterationTable(const ObjectRecord* table);

// rows × columns in a size type; false when it overflows or either is negative.
bool TableCellRoom(std::int32_t rows, std::int32_t columns, std::size_t* cells);
// The cell (row, column), or null outside the rows in use and the columns.
TableCell* TableCellAt(ObjectRecord* table, std::int32_t row, std::int32_t column);
// Reallocates the cell array to rows × columns (a new array without giving up the memory
// reserves); rows beyond the old room are zeroed. Rows and columns that are cut away lose their
// markup. False, with the table unchanged, when memory runs out or the room overflows.
bool ResizeTableCells(ObjectRecord* table, std::int32_t rows, std::int32_t columns);
// Frees every markup of a cell array of rows × columns.
void FreeTableCells(TableCell* cells, std::int32_t rows, std::int32_t columns);

// Iteration tables: room and rows for an image count + 1 (at most 23 rows); false when memory runs out.
inline constexpr std::int32_t kMostIterationTableRows = 23;
bool SetIterationTableDepth(ObjectRecord* table, std::int32_t imagesAndOne);
// Writes the row of image index (row index + 2) with the level; through the installed routines.
void SetIterationTableRow(ObjectRecord* table, std::int32_t imageIndex, std::int32_t level);

// What the styled-text layer installs.
struct TableClassRoutines {
  bool (*init)(ObjectRecord* table, TableSettings* settings);
  ResultCode (*streamTransfer)(TransferBlock* block);
  void (*textRefresh)(ObjectRecord* table);
  void (*scaledDraw)(DrawingPort* port, ObjectRecord* table);
  void (*updateValueTable)(ObjectRecord* table, ObjectRecord** parents);
  void (*updateIterationTable)(ObjectRecord* table, ObjectRecord** parents);
  void (*setIterationRow)(ObjectRecord* table, std::int32_t imageIndex, std::int32_t level);
  void (*translateTexts)(ObjectRecord* table, std::int32_t fromPlatform, std::int32_t toPlatform);
  // Invalidates, takes the style and lays the table out again.
  void (*setTextStyle)(ObjectRecord* table, const TextStyle* style, std::uint16_t styleExtra);
  // Clears the headings and updates and redraws the table, so that they are built again.
  void (*refreshHeadings)(ObjectRecord* table);
};
const TableClassRoutines* SetTableClassRoutines(const TableClassRoutines* routines);

// The class and construction slots.
bool InitTable(ObjectRecord* table, void* settings);
void DestroyTable(ObjectRecord* table);
[[nodiscard]] ResultCode TransferTableRecord(TransferBlock* block);
void TableTextRefresh(ObjectRecord* table);
void ScaledDrawTable(DrawingPort* port, ObjectRecord* table);
void UpdateValueTable(ObjectRecord* table, ObjectRecord** parents);
void UpdateIterationTable(ObjectRecord* table, ObjectRecord** parents);
void TranslateTableTexts(ObjectRecord* table, std::int32_t fromPlatform, std::int32_t toPlatform);
// The class's text routines: its headings follow a change of the labels they show.
extern const TextObjectRoutines TableTextRoutines;
bool TableNeedsTextRefresh(const ObjectRecord* table, std::int32_t changeKind);
