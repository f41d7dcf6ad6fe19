/*
 * Turns rows of the selected table into plotted points. The command picks two starting columns,
 * runs the dialog on a PlotTableDataRecord, reads the chosen columns into pairs and hands them to
 * PlotPointsOnSystem as one step. The record holds columns as menu items, so each use converts
 * them through ColumnOfItem. The caption and column item routines build the texts from that same
 * record.
 */
#include "core/tools/commands/plot_table_data.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/plot_points.h"

namespace {

constexpr ResultCode kNoPlottableData = 413;
constexpr std::int32_t kTablesHelp = 44;
// Reading starts at row 2, so rows 0 and 1 never yield a point.
constexpr std::int32_t kFirstEntryRow = 2;
constexpr std::int32_t kPlotTableCaptionItem = 0;

// With the first column at item 2, item 2 gives column 1 and item 4 gives column 3.
std::int32_t ColumnOfItem(std::int32_t item) { return item - (kPlotTableFirstColumnItem - 1); }

// The pairs of the rows whose two chosen cells read as numbers; a polar angle in radians. One for
// each row of the table. Throws std::bad_alloc.
CoreVector<PlottedPair> ReadPairs(const PlotTableDataRecord* record) {
  CoreVector<PlottedPair> pairs;
  const TableRecord* data = TableData(record->table);
  const std::int32_t first = ColumnOfItem(record->firstItem);
  const std::int32_t second = ColumnOfItem(record->secondItem);
  const bool degrees = SketchAngleUnit() != kAngleRadians;
  // A table with rows = 5 has rows 2, 3 and 4 read. A row with an unreadable or non-finite number
  // is skipped whole, so the result may be shorter or empty.
  for (std::int32_t row = kFirstEntryRow; row < data->rows; ++row) {
    PlottedPair pair{};
    if (!ParseCellNumber(record->table, row, first, &pair.first) ||
        !ParseCellNumber(record->table, row, second, &pair.second)) {
      continue;
    }
    if (!std::isfinite(pair.first) || !std::isfinite(pair.second)) continue;
    // Only the second number is an angle. Cells are taken to be in the sketch's unit, while a
    // PlottedPair needs radians: 90 degrees is stored as about 1.5708.
    if (record->polar != 0 && degrees) pair.second *= kRadiansPerDegree;
    pairs.push_back(pair);
  }
  return pairs;
}

}  // namespace

MarkupNode* PlotTableCaptionMarkup(const PlotTableDataRecord* record) {
  const MarkedTextRequest request{record->table, nullptr, ColumnOfItem(record->firstItem),
                                  ColumnOfItem(record->secondItem)};
  return MarkedObjectMarkup(kPlotTableCaptionItem, &request);
}

MarkupNode* PlotTableColumnItem(const PlotTableDataRecord* record, std::int32_t item, bool* disabled) {
  const std::int32_t column = ColumnOfItem(item);
  // Items outside the table's columns get null, and *disabled is then left untouched.
  if (column < 1 || item > record->lastItem) return nullptr;
  *disabled = !ColumnHasNumericCell(record->table, column);
  return TableColumnHeading(record->table, column);
}

ResultCode PlotTableDataCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ObjectRecord* table = CurrentSketch->selectionHead;
  if (table == nullptr || table->selectionLink != nullptr || !IsTableObject(table)) return kResultSuccess;
  const TableRecord* data = TableData(table);
  std::vector<std::int32_t> numeric;  // two columns at most
  // Finds the first two columns holding a number as the starting choice. If there is just one,
  // front and back are the same entry and both menus start on it.
  for (std::int32_t column = 1; column < data->columns && numeric.size() < 2; ++column) {
    if (ColumnHasNumericCell(table, column)) numeric.push_back(column);
  }
  if (numeric.empty()) {
    (void)AlertByCode(kNoPlottableData, false);  // a notice: only OK to press
    return kNoPlottableData;
  }
  const ObjectRecord* system = CurrentCoordinateSystem();
  PlotTableDataRecord record{};
  record.table = table;
  record.firstItem = numeric.front() + kPlotTableFirstColumnItem - 1;
  record.secondItem = numeric.back() + kPlotTableFirstColumnItem - 1;
  record.polar = system != nullptr && CoordinateSystemOf(system)->gridForm == kPolarGrid ? 1 : 0;
  // The last column is columns - 1, as numbering starts at 0: four columns give column 3, which is
  // item 4.
  record.lastItem = data->columns - 1 + kPlotTableFirstColumnItem - 1;
  if (RunDialogByKind(kPlotTableDataDialog, &record, nullptr, kTablesHelp, 0) != 1) return kResultSuccess;
  CoreVector<PlottedPair> pairs;
  try {
    pairs = ReadPairs(&record);
  } catch (const std::bad_alloc&) {
    (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
    return kResultOutOfMemory;
  }
  // Each column may hold numbers and still share no row where both cells do, so the check before
  // the dialog is not enough.
  if (pairs.empty()) {
    (void)AlertByCode(kNoPlottableData, false);  // a notice: only OK to press
    return kNoPlottableData;
  }
  // The vector must outlive this call, since the points are made from its array.
  ObjectRecord* last = PlotPointsOnSystem(pairs.data(), static_cast<std::int32_t>(pairs.size()), record.polar != 0);
  UpdateSketchViews(false);
  if (last != nullptr) return kResultSuccess;
  (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
  return kResultOutOfMemory;
}
