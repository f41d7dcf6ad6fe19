// Tables: the cells' markup centred in their cells, rows down to a stop line, the frame in the
// table's colour and the grid and shadow lines half-way to the background; selected, two thin
// rectangles around and inside it in the selection colour.
#include <cmath>

#include "core/model/objects/construction_tables.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/foundation/colours.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"

namespace {

// DrawTableObject passes this as the stop line to mean that no row is cut off early. DrawTable
// replaces the value only when the table's own bottom reaches it too.
constexpr std::int32_t kFarthest = 30000;
constexpr std::int32_t kBottomMargin = 50;

// Averages each 8-bit channel on its own, so no carry spills into the next one. Halves round down:
// 0xFF with 0x00 gives 0x7F. The top byte of the result is zero.
std::uint32_t Halfway(std::uint32_t a, std::uint32_t b) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t mixed = (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2;
    result |= mixed << shift;
  }
  return result;
}

// Cells are stored row by row: with 4 columns, row 2 column 3 is element 11. Row 0 and column 0
// hold sizes, so measure is a column's width in cell (0, c) and a row's height in cell (r, 0).
// Indices are not checked here.
const TableCell& CellOf(const TableRecord* data, std::int32_t row, std::int32_t column) {
  return data->cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(data->columns) +
                     static_cast<std::size_t>(column)];
}

// Overwrites the style it is given, so the caller passes a copy. A missing colour is mixed as
// black.
void DimStyleColour(TextStyle* style) {
  PackedColor colour = 0;
  RgbTripletToColor(style, &colour);
  if (colour == kNoColor) colour = 0;
  ColorToRgbTriplet(Halfway(colour, SketchBackgroundColor(CurrentSketch)), style);
}

// Leaves the current position at the second end, from which DrawTable continues the frame and the
// shadow with plain LineTo calls.
void Line(winapi::HDC dc, std::int32_t h1, std::int32_t v1, std::int32_t h2, std::int32_t v2) {
  winapi::MoveToEx(dc, h1, v1, nullptr);
  winapi::LineTo(dc, h2, v2);
}

}  // namespace

void DrawTable(DrawingPort* port, ObjectRecord* table, std::int32_t stopLine) {
  const TableRecord* data = TableData(table);
  const ShortRect bounds = table->bounds;
  const std::int32_t g = DisplayMetrics.tableGap;
  TextDrawContext context{port, ObjectTextStyle(table)->style, 0, 0};
  BeginTextDrawing(&context);
  EraseRectToWindowColor(&context, &bounds);
  if (bounds.bottom >= kFarthest && stopLine >= kFarthest) {
    std::int32_t margin = kBottomMargin;
    if (ScaledDrawing.scaledDrawing != 0) margin = static_cast<std::int32_t>(std::floor(kBottomMargin * ScaledDrawing.scale + 0.5));
    // At scale 4 the margin becomes 200 and the last rows stop at 29800.
    stopLine = kFarthest - margin;
  }
  // Guards every CellOf call below. Without usable cells the table still gets its frame and
  // shadow.
  const bool usable = data->cells != nullptr && data->rows <= data->rowsAllocated && data->columns > 0;
  std::int32_t lastDrawnRow = 0;
  if (usable) {
    // A tracking value table's live row, once it has an entry above it.
    const bool dimLast =
        table->constructionIndex == ValueTableConstruction && data->tracksLastRow != 0 && data->rows - 1 >= 3;
    std::int32_t top = bounds.top + 2 * g;
    for (std::int32_t r = 1; r < data->rows; ++r) {
      const std::int32_t height = CellOf(data, r, 0).measure;
      TextDrawContext row = context;
      if (dimLast && r == data->rows - 1) DimStyleColour(&row.style);
      std::int32_t left = bounds.left + 2 * g;
      for (std::int32_t c = 1; c < data->columns; ++c) {
        const std::int32_t width = CellOf(data, 0, c).measure;
        MarkupNode* markup = CellOf(data, r, c).markup;
        if (markup != nullptr) {
          TextDrawContext cell = row;
          // Layout has to come before the metrics are read, because the centring depends on them.
          if (markup->dirty) MarkupLayout(markup, &cell);
          const MarkupMetrics& m = markup->metrics;
          cell.penH = static_cast<std::int16_t>(left + (width - m.width) / 2);
          // A row 20 high with ascent 9 and descent 3 leaves 8 spare, so the baseline falls 4 + 9
          // = 13 below the row's top.
          cell.baselineV = static_cast<std::int16_t>(top + (height - m.ascent - m.descent) / 2 + m.ascent);
          MarkupDraw(markup, &cell);
        }
        left += width + g;
      }
      // Recorded before the stop test, so the row that crosses the stop line counts as drawn and
      // the grid lines below cover the same rows.
      lastDrawnRow = r;
      top += height + g;
      if (top > stopLine) break;
    }
  }
  EndTextDrawing(&context);

  winapi::HDC dc = port->targetDc;
  const int saved = winapi::SaveDC(dc);
  const std::uint32_t colour = ObjectDrawColor(table);
  if (winapi::HPEN frame = winapi::CreatePen(winapi::PS_SOLID, g, colour)) {
    winapi::SelectObject(dc, frame);
    // The frame stays g short of the right and bottom bounds, leaving those edges to the shadow
    // lines.
    Line(dc, bounds.left, bounds.top, bounds.right - g, bounds.top);
    winapi::LineTo(dc, bounds.right - g, bounds.bottom - g);
    winapi::LineTo(dc, bounds.left, bounds.bottom - g);
    winapi::LineTo(dc, bounds.left, bounds.top);
    // GDI does not delete a pen that is still selected, so a stock pen takes its place first.
    winapi::SelectObject(dc, winapi::GetStockObject(winapi::BLACK_PEN));
    winapi::DeleteObject(frame);
  }
  if (winapi::HPEN dimmed =
          winapi::CreatePen(winapi::PS_SOLID, 1, Halfway(colour, SketchBackgroundColor(CurrentSketch)))) {
    winapi::SelectObject(dc, dimmed);
    Line(dc, bounds.right, bounds.top + 1, bounds.right, bounds.bottom);
    winapi::LineTo(dc, bounds.left + g, bounds.bottom);
    if (usable) {
      std::int32_t left = bounds.left + 2 * g;
      // Follows the same steps as the text loop, and leaves out a line after the last column. With
      // bounds.left 0, g 2 and a first column 40 wide, the line is at 44 and the next cell starts
      // at 46.
      for (std::int32_t c = 1; c + 1 < data->columns; ++c) {
        left += CellOf(data, 0, c).measure;
        Line(dc, left, bounds.top + g, left, bounds.bottom - 2 * g);
        left += g;
      }
      std::int32_t top = bounds.top + 2 * g;
      for (std::int32_t r = 1; r + 1 < data->rows && r <= lastDrawnRow; ++r) {
        top += CellOf(data, r, 0).measure;
        Line(dc, bounds.left + g, top, bounds.right - 2 * g, top);
        if (top > stopLine) break;
        top += g;
      }
    }
    winapi::SelectObject(dc, winapi::GetStockObject(winapi::BLACK_PEN));
    winapi::DeleteObject(dimmed);
  }
  winapi::RestoreDC(dc, saved);
}

// The dim level, the dimmed object and the record's colour are changed only around DrawTable and
// reset afterwards. A ghost takes precedence over flashing, which names the dimmed object but
// leaves the level alone.
void DrawTableObject(DrawingPort* port, ObjectRecord* table) {
  FloatExceptionGuard guard;
  const std::int32_t level = GetDimLevel();
  const std::uint32_t colour = table->colour;
  if (table->drawFlags & kDrawGhost) {
    Renderer.dimmedObject = table;
    SetDimLevel(kGhostDimLevel);
  } else if (table->drawFlags & kDrawFlashing) {
    Renderer.dimmedObject = table;
  }
  // DrawTable takes no colour argument, so the target colour goes into the record itself and must
  // be put back after the call.
  if (table->drawFlags & kDrawToolTarget) table->colour = port->toolTargetColor;
  DrawTable(port, table, kFarthest);
  table->colour = colour;
  Renderer.dimmedObject = nullptr;
  SetDimLevel(level);
}

void HighlightTableObject(DrawingPort* port, ObjectRecord* table) {
  DrawTableObject(port, table);
  winapi::HDC dc = port->targetDc;
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 1, SketchSelectionColor(CurrentSketch));
  if (!pen) return;
  const int saved = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  const ShortRect& b = table->bounds;
  // Rectangle leaves out its right and bottom edges, so +3 matches -2: bounds from 10 to 50 are
  // outlined from 8 to 52.
  winapi::Rectangle(dc, b.left - 2, b.top - 2, b.right + 3, b.bottom + 3);
  winapi::Rectangle(dc, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
  // Restoring the DC deselects the pen, which must happen before it is deleted.
  winapi::RestoreDC(dc, saved);
  winapi::DeleteObject(pen);
}
