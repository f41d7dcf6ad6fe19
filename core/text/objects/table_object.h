// The table class over styled text: cells as markup trees, measured with the table's text style
// into column widths and row heights, value tables that take entries as their columns' values
// change (now, or automatically at most once per interval), iteration tables filled by their
// rule, and numbers read back out of cells. Installed into the table class at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/objects/tables.h"

struct MarkupNode;
struct ObjectRecord;

void InstallTableClass();
void UninstallTableClass();

// The table's size from its column widths and row heights: 3g + the sum of (size + g), g being
// the table gap; the bounds follow, the bottom at most 30000.
void FitTableBounds(ObjectRecord* table);
// Measures every cell again and lays the table out.
void RelayoutTable(ObjectRecord* table);
// Swaps in new markup for a cell, freeing the previous tree, and resizes its row and column;
// answers whether the table changed size.
bool SetTableCell(ObjectRecord* table, std::int32_t row, std::int32_t column, MarkupNode* markup);

// Measurements, coordinates, equations, functions and merged texts that offer their texts to
// others: what Tabulate and an iteration's table take as columns.
bool IsValueTextObject(const ObjectRecord* object);
// The markup a value shows in a cell: its value text (none for an undefined object).
MarkupNode* ValueCellMarkup(ObjectRecord* object);
MarkupNode* TableColumnHeading(ObjectRecord* table, std::int32_t column);
bool FillTableHeadings(ObjectRecord* table);

// Value table entries. A row is added with the table's current values, or refused with the table
// unchanged: kResultOutOfMemory, or kTableFull for a value table of kMostValueTableRows rows.
// Automatic entries that meet a refusal are given up, and the refusal is told once at idle time.
[[nodiscard]] ResultCode AddTableRow(ObjectRecord* table);
// An entry added at a person's request; the caller tells a refusal.
[[nodiscard]] ResultCode AddTableEntry(ObjectRecord* table);
bool RemoveTableEntry(ObjectRecord* table);
bool TableHasRemovableEntry(const ObjectRecord* table);
// A value table gains an entry (add) or loses its last one; a table with none it may lose, or a
// table that takes no entries, beeps. Answers the refusal of an entry to add.
[[nodiscard]] ResultCode StepTableEntries(ObjectRecord* table, bool add);
void SetTableTracksLastRow(ObjectRecord* table, bool on);
// Starts count automatic entries, one at most every interval milliseconds.
void StartAutomaticTableEntries(ObjectRecord* table, std::int32_t count, std::int32_t interval);

// Cells read as numbers: the plain text cut at the first character that cannot be part of a
// number (unless that is the first), evaluated; false for no text or 512 characters and more.
inline constexpr std::int32_t kLongestNumericCell = 512;
std::int32_t NumericPrefixLength(const char* text, std::int32_t length);
bool ParseCellNumber(ObjectRecord* table, std::int32_t row, std::int32_t column, double* value);
bool ColumnHasNumericCell(ObjectRecord* table, std::int32_t column);

// The stored record: a 12-byte chunk header (tag 2317), a 16-byte fixed part and the cells' texts.
inline constexpr std::uint32_t kTableRecordTag = 2317;
inline constexpr std::uint32_t kTableFixedPart = 16;
[[nodiscard]] ResultCode TransferTableStreamRecord(TransferBlock* block);
