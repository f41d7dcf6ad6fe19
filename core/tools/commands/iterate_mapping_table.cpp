/*
 * Builds, measures, paints and hit-tests a grid whose rows are the pre-images, an arrow row and
 * the maps, and whose columns are the headings followed by one column for each pre-image.
 * Measuring makes each cell's markup tree, lays it out, keeps only the row heights and column
 * widths, and frees the tree. Drawing measures first, then walks the grid again with fresh trees
 * and hands each cell to the painter before its text. The sizes live in the layout that the
 * dialog's data points to; hit-testing only reads them, so it answers for the last measured state.
 */
#include "core/tools/commands/iterate_mapping_table.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/memory.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/object_label_markup.h"
#include "core/tools/commands/iterate_command.h"

namespace {

constexpr std::int32_t kDialogTextGroup = 17;
// Cell texts of the dialog-text group.
constexpr std::int32_t kPreImageHeading = 42;
constexpr std::int32_t kToHeading = 43;
constexpr std::int32_t kFirstMapOfMany = 44;
constexpr std::int32_t kFirstMapsOfMany = 45;
constexpr std::int32_t kOnlyMapHeading = 46;
constexpr std::int32_t kMapHeading = 47;
constexpr std::int32_t kArrowCell = 48;
constexpr std::int32_t kCollapsedCell = 49;
constexpr std::int32_t kEmptyCell = 50;

// With more maps than this, the earlier ones share one collapsed row: 7 maps give one row for the
// first 3 and a row for each of the last 4.
constexpr std::int32_t kMapsWithOwnRow = 4;
// The pre-image row, the arrow row, the collapsed row and four map rows: 2 + 1 + 4. It sizes
// rowHeight, so IterateTableRows must not answer more.
constexpr std::int32_t kMostRows = 7;
constexpr std::int32_t kColumnGap = 6;
constexpr std::int32_t kRowGap = 10;
// An image cell's frame around its text.
constexpr std::int32_t kFrameHeight = 5;
constexpr std::int32_t kFrameLeft = 3;
constexpr std::int32_t kFrameRight = 2;
constexpr std::int32_t kTextDropInFrame = 3;
// The most a cell takes: the height, and the width on each side of its centre.
constexpr std::int32_t kMostHeight = 75;
constexpr std::int32_t kMostHalfWidth = 30;

enum CellFit : std::int8_t { kFitsNormal = 0, kFitsSmall = 1, kCut = 2 };

// The room a cell needs, split at the line its text is centred on, so that cells of different
// widths can share one centre line in a column. The frame is counted in for image cells; ascent is
// the text's alone.
struct CellMeasure {
  std::int32_t left;  // left of the centre line
  std::int32_t right;
  std::int32_t height;
  std::int32_t ascent;
  CellFit fit;
};

}  // namespace

// The sizes found by the last measuring. Rows and columns are counted from 1 in the code, so row r
// is at rowHeight[r - 1] and column c at index c - 1 of both arrays. The layout owns the two
// arrays, and FreeIterateTableLayout releases them with it.
struct IterateTableLayout {
  std::int32_t rows;
  std::int32_t columns;
  std::int32_t rowHeight[kMostRows];
  std::int32_t* columnLeft;   // per column: the widest left part
  std::int32_t* columnRight;  // and the widest right part
};

namespace {

// Carries the number to the expander through the parser, which knows only the base. The base must
// stay the first member, because ExpandMapNumber casts the base pointer back to the whole struct.
struct NumberContext {
  MarkupExpandContext base;
  std::int32_t number;
};

// "<%>" in a heading: the map number as a text run.
[[nodiscard]] ResultCode ExpandMapNumber(MarkupNode** node, const char*, std::int32_t length, MarkupNode* parent,
                                         MarkupExpandContext* context) {
  if (length != 0) return kMarkupParseSyntaxError;
  // Room for any 32-bit value: the longest, -2147483648, takes 11 characters and the terminating
  // null.
  char digits[16];
  const int count = std::snprintf(digits, sizeof digits, "%i", reinterpret_cast<NumberContext*>(context)->number);
  MarkupNode* run = NewTextRun(digits, count, parent);
  if (run == nullptr) return kMarkupParseOutOfMemory;
  *node = run;
  return kMarkupParseOk;
}

// Parses one dialog text, with number standing in wherever the text asks for it; callers pass 0
// for texts that need none. A parse result up to a warning is accepted, a worse one answers null.
// The caller frees the tree.
MarkupNode* DialogTextMarkup(std::int32_t item, std::int32_t number) {
  char text[256];
  GetIndexedString256(kDialogTextGroup, item, text);
  NumberContext context{{ExpandMapNumber, nullptr, 0}, number};
  MarkupNode* tree = nullptr;
  if (MarkupParse(&tree, text, &context.base) > kMarkupParseWarning) return nullptr;
  return MarkupNormalize(tree, nullptr);
}

MarkupNode* HeadingMarkup(const IterateDialogData* data, std::int32_t row) {
  if (row == 1) return DialogTextMarkup(kPreImageHeading, 0);
  if (row == 2) return DialogTextMarkup(kToHeading, 0);
  // A map of 0 means the collapsed row. Its heading has a wording of its own when it holds a
  // single map (5 maps in all); otherwise it gets the count of maps it holds, such as 7 - 4 = 3.
  const std::int32_t map = IterateMapOfRow(data, row);
  if (map != 0) return data->mapCount == 1 ? DialogTextMarkup(kOnlyMapHeading, 0) : DialogTextMarkup(kMapHeading, map);
  if (data->mapCount == kMapsWithOwnRow + 1) return DialogTextMarkup(kFirstMapOfMany, 0);
  return DialogTextMarkup(kFirstMapsOfMany, data->mapCount - kMapsWithOwnRow);
}

// The cell's markup, null when memory is short.
MarkupNode* CellMarkup(const IterateDialogData* data, std::int32_t row, std::int32_t column) {
  // The order of the tests matters: the heading column is settled first, then the arrow and
  // collapsed rows, which hold no objects, so that IterateCellObject is asked only about pre-image
  // and image cells.
  if (column == 1) return HeadingMarkup(data, row);
  if (row == 2) return DialogTextMarkup(kArrowCell, 0);
  if (row >= 3 && IterateMapOfRow(data, row) == 0) return DialogTextMarkup(kCollapsedCell, 0);
  ObjectRecord* object = IterateCellObject(data, row, column);
  if (object == nullptr) return DialogTextMarkup(kEmptyCell, 0);
  return ObjectLabelMarkup(object, nullptr, kLabelAlone, false);
}

// Measuring and drawing both take their style from here, so a text is drawn in the same font and
// size that its cell was measured with.
TextStyle CellStyle(const IterateTableFont& font, bool small) {
  TextStyle style{};
  TextStyleInit(&style, 1);
  style.fields[kStyleFont] = font.font;
  style.fields[kStyleSize] = small ? font.smallSize : font.size;
  style.fields[kStyleScriptLevel] = 0;
  style.fields[kStyleRed] = style.fields[kStyleGreen] = style.fields[kStyleBlue] = 0;  // the painter's text colour
  return style;
}

CellMeasure LayOutCell(MarkupNode* tree, DrawingPort* port, const IterateTableFont& font, bool small, bool framed) {
  TextDrawContext context{port, CellStyle(font, small), 0, 0};
  // The same tree may be laid out twice, first normal and then small; marking it dirty has the
  // second pass work out new metrics for the other size.
  MarkupMarkSubtreeDirty(tree);
  MarkupLayout(tree, &context);
  const MarkupMetrics& metrics = tree->metrics;
  CellMeasure measure{};
  // An odd width puts the spare unit on the right: 21 splits into 10 and 11, and with the frame
  // into 13 and 13.
  measure.left = metrics.width / 2;
  measure.right = metrics.width - measure.left;
  measure.ascent = metrics.ascent;
  measure.height = metrics.ascent + metrics.descent;
  if (framed) {
    measure.height += kFrameHeight;
    measure.left += kFrameLeft;
    measure.right += kFrameRight;
  }
  return measure;
}

// The limits themselves still fit. With the frame counted in, the widest image text that passes is
// 55: 27 + 3 on the left and 28 + 2 on the right, both 30.
bool Fits(const CellMeasure& measure) {
  return measure.height <= kMostHeight && measure.left <= kMostHalfWidth && measure.right <= kMostHalfWidth;
}

// The cell laid out in the size it fits, or cut to the most a cell takes.
CellMeasure MeasureCell(MarkupNode* tree, DrawingPort* port, const IterateTableFont& font, bool framed) {
  // A cell without a tree takes no room, so its row and column are sized by their other cells.
  if (tree == nullptr) return CellMeasure{};
  CellMeasure measure = LayOutCell(tree, port, font, false, framed);
  if (Fits(measure)) return measure;
  // This leaves the tree laid out small, which is the state that drawing relies on when fit is not
  // kFitsNormal. LayOutCell answers a zeroed fit, so fit has to be set after the call.
  measure = LayOutCell(tree, port, font, true, framed);
  measure.fit = kFitsSmall;
  if (Fits(measure)) return measure;
  // Only the measure is cut. The tree keeps the full metrics of its small layout.
  measure.fit = kCut;
  measure.height = std::min(measure.height, kMostHeight);
  measure.left = std::min(measure.left, kMostHalfWidth);
  measure.right = std::min(measure.right, kMostHalfWidth);
  return measure;
}

IterateTableLayout* LayoutFor(IterateDialogData* data) {
  const std::int32_t columns = data->preImageCount + 1;
  IterateTableLayout* layout = data->table;
  // Rows need no check here, since rowHeight has a fixed size; only a changed number of pre-images
  // calls for new arrays. A reused layout still holds its old sizes, which
  // MeasureIterateMappingTable resets.
  if (layout != nullptr && layout->columns == columns) return layout;
  FreeIterateTableLayout(data);
  layout = AllocCoreRecords<IterateTableLayout>(1, kMemoryZeroFill);
  if (layout == nullptr) return nullptr;
  layout->columnLeft = AllocCoreRecords<std::int32_t>(static_cast<std::size_t>(columns), kMemoryZeroFill);
  layout->columnRight = AllocCoreRecords<std::int32_t>(static_cast<std::size_t>(columns), kMemoryZeroFill);
  layout->columns = columns;
  // Stored before the arrays are checked, so that FreeIterateTableLayout can release a half-made
  // layout and clear the pointer.
  data->table = layout;
  if (layout->columnLeft == nullptr || layout->columnRight == nullptr) {
    FreeIterateTableLayout(data);
    return nullptr;
  }
  return layout;
}

// Walks the cells in drawing order with their trees laid out; visit gets the cell's rectangle.
template <typename Visit>
void WalkCells(IterateDialogData* data, DrawingPort* port, const IterateTableFont& font, std::int32_t left,
               std::int32_t top, Visit visit) {
  // The layout must exist and be measured for the current cells; the callers' check for null comes
  // before this.
  const IterateTableLayout* layout = data->table;
  std::int32_t y = top;
  for (std::int32_t row = 1; row <= layout->rows; ++row) {
    std::int32_t x = left;
    for (std::int32_t column = 1; column <= layout->columns; ++column) {
      const std::int32_t width = layout->columnLeft[column - 1] + layout->columnRight[column - 1];
      const ShortRect cell{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                           static_cast<std::int16_t>(x + width), static_cast<std::int16_t>(y + layout->rowHeight[row - 1])};
      MarkupNode* tree = CellMarkup(data, row, column);
      const bool framed = IsIterateImageCell(data, row, column);
      // Measured again because this tree is new: the call lays it out in the size it fits, ready
      // for drawing.
      const CellMeasure measure = MeasureCell(tree, port, font, framed);
      // Called for cells without a tree too, so visit must allow for null. The tree is freed right
      // afterwards and must not be kept.
      visit(row, column, cell, tree, measure, framed, x + layout->columnLeft[column - 1]);
      if (tree != nullptr) MarkupNodeFree(tree);
      x += width + kColumnGap;
    }
    y += layout->rowHeight[row - 1] + kRowGap;
  }
}

}  // namespace

void MeasureIterateMappingTable(IterateDialogRecord* record, DrawingPort* port, const IterateTableFont& font,
                                std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  IterateDialogData* data = IterateDataOf(record);
  IterateTableLayout* layout = LayoutFor(data);
  if (layout == nullptr) return;
  layout->rows = IterateTableRows(data);
  // The maxima below only grow, so widths left from an earlier measuring would keep a column too
  // wide.
  for (std::int32_t column = 0; column < layout->columns; ++column) layout->columnLeft[column] = layout->columnRight[column] = 0;
  for (std::int32_t row = 1; row <= layout->rows; ++row) {
    layout->rowHeight[row - 1] = 0;
    for (std::int32_t column = 1; column <= layout->columns; ++column) {
      MarkupNode* tree = CellMarkup(data, row, column);
      const CellMeasure measure = MeasureCell(tree, port, font, IsIterateImageCell(data, row, column));
      if (tree != nullptr) MarkupNodeFree(tree);
      layout->rowHeight[row - 1] = std::max(layout->rowHeight[row - 1], measure.height);
      // The left and right parts are maximised separately to keep the centres in line: cells of 10
      // + 11 and 13 + 8 give a column of 13 + 11 = 24, wider than either cell.
      layout->columnLeft[column - 1] = std::max(layout->columnLeft[column - 1], measure.left);
      layout->columnRight[column - 1] = std::max(layout->columnRight[column - 1], measure.right);
    }
  }
  // Gaps lie only between columns: widths of 40, 24 and 24 add up to 88 + 2 * 6 = 100. Rows are
  // added up in the same way with their own gap.
  for (std::int32_t column = 0; column < layout->columns; ++column) {
    *width += layout->columnLeft[column] + layout->columnRight[column] + (column > 0 ? kColumnGap : 0);
  }
  for (std::int32_t row = 0; row < layout->rows; ++row) *height += layout->rowHeight[row] + (row > 0 ? kRowGap : 0);
}

void DrawIterateMappingTable(IterateDialogRecord* record, DrawingPort* port, const IterateTableFont& font,
                             std::int32_t left, std::int32_t top, IterateCellPainter painter, void* user) {
  std::int32_t width = 0;
  std::int32_t height = 0;
  MeasureIterateMappingTable(record, port, font, &width, &height);
  IterateDialogData* data = IterateDataOf(record);
  // The table is null here when the layout could not be allocated; nothing is drawn then.
  if (data->table == nullptr || data->table->rows == 0) return;
  WalkCells(data, port, font, left, top,
            [&](std::int32_t row, std::int32_t column, const ShortRect& cell, MarkupNode* tree, const CellMeasure& measure,
                bool framed, std::int32_t centre) {
              // A cut cell is drawn small as well, since its tree was last laid out in that size.
              TextDrawContext context{port, CellStyle(font, measure.fit != kFitsNormal), 0, 0};
              TextContextPushState(&context);
              // Column 1 holds the headings, so the current column, counted from 0, is shown in
              // table column 2 and up.
              const bool current = framed && row == IterateRowOfMap(data, data->currentMap) &&
                                   column - 2 == data->currentColumn;
              // The painter comes before the text, which would otherwise be covered by the cell's
              // fill. The saved state is restored after the text, so changes the painter makes to
              // it last for this cell.
              painter(&context, &cell, framed, current, user);
              if (tree != nullptr) {
                // Centres the cell's content in the row: a height of 20 in a row of 30 starts 5
                // below the top.
                const std::int32_t cellTop = cell.top + (cell.bottom - cell.top - measure.height) / 2;
                const std::int32_t textLeft = centre - tree->metrics.width / 2 + (framed ? (kFrameLeft - kFrameRight) / 2 : 0);
                context.penH = static_cast<std::int16_t>(textLeft);
                // The frame adds 5 to an image cell's height, and 3 of that lie above the text,
                // leaving 2 below it.
                context.baselineV = static_cast<std::int16_t>(cellTop + measure.ascent + (framed ? kTextDropInFrame : 0));
                MarkupDraw(tree, &context);
              }
              TextContextPopState(&context);
            });
}

bool IterateTableCellAt(const IterateDialogRecord* record, ShortPoint at, std::int32_t left, std::int32_t top,
                        std::int32_t* row, std::int32_t* column) {
  const auto* data = static_cast<const IterateDialogData*>(record->values[kIterateDataValue].value.pointer);
  const IterateTableLayout* layout = data->table;
  // Without a layout, as on a miss, row and column are left untouched.
  if (layout == nullptr) return false;
  std::int32_t y = top;
  for (std::int32_t r = 1; r <= layout->rows; ++r) {
    std::int32_t x = left;
    for (std::int32_t c = 1; c <= layout->columns; ++c) {
      const std::int32_t width = layout->columnLeft[c - 1] + layout->columnRight[c - 1];
      // Both edges count as inside, yet cells never compete for a point because the gaps part
      // them: a column from 0 to 24 is followed by one starting at 30, and a point at 27 hits
      // neither.
      if (at.h >= x && at.h <= x + width && at.v >= y && at.v <= y + layout->rowHeight[r - 1]) {
        *row = r;
        *column = c;
        return true;
      }
      x += width + kColumnGap;
    }
    y += layout->rowHeight[r - 1] + kRowGap;
  }
  return false;
}

void FreeIterateTableLayout(IterateDialogData* data) {
  if (data->table == nullptr) return;
  FreeCoreMemory(data->table->columnLeft);
  FreeCoreMemory(data->table->columnRight);
  FreeCoreMemory(data->table);
  // Cleared so that a second call does nothing, hit-testing answers false and LayoutFor allocates
  // afresh.
  data->table = nullptr;
}
