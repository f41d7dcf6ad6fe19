// Plot Table Data: each entry row of the selected table whose two chosen cells read as numbers
// becomes a plotted point, (x, y) or (r, theta), made as one step on the sketch's coordinate
// system. The dialog chooses the two columns among those holding numbers.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct MarkupNode;
struct ObjectRecord;

inline constexpr std::int32_t kPlotTableFirstColumnItem = 2;  // the menus' item for the table's column 1

// The record the Plot Table Data dialog edits; columns are chosen by menu item, a table's
// column c being item c + 1.
struct PlotTableDataRecord {
  ObjectRecord* table;
  std::int32_t firstItem;   // x or r
  std::int32_t secondItem;  // y or theta
  std::int32_t polar;       // 0: (x, y); 1: (r, theta)
  std::int32_t lastItem;    // the item of the table's last column
};

ResultCode PlotTableDataCommand(std::uint32_t param);
// The dialog's sample "(first, second)" of the chosen columns' headings, as a tree for the
// caller to free; null without memory.
MarkupNode* PlotTableCaptionMarkup(const PlotTableDataRecord* record);
// A column menu's item (from kPlotTableFirstColumnItem up): the column's heading as a new tree
// the caller frees, or null; *disabled when the column holds no number.
MarkupNode* PlotTableColumnItem(const PlotTableDataRecord* record, std::int32_t item, bool* disabled);
