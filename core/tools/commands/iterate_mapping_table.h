// The Iterate dialog's mapping table, laid out and drawn through the text layer. Every cell is a
// markup tree: the headings are dialog texts, the other cells the labels of the pre-images and
// their images. A cell that is too big for the normal size is laid out again smaller, and cut
// when it still does not fit. The dialog fills and frames the cells through its own painter; the
// layout is kept with the dialog's data, so that clicks find the cells as last drawn.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct DrawingPort;
struct IterateDialogData;
struct IterateDialogRecord;
struct TextDrawContext;

struct IterateTableFont {
  std::int16_t font;       // font table row + 1
  std::int16_t size;       // the normal character height
  std::int16_t smallSize;  // for cells too big at the normal one
};

// Fills and frames a cell before its text is drawn; framed cells are image cells.
using IterateCellPainter = void (*)(TextDrawContext* context, const ShortRect* cell, bool framed, bool current,
                                    void* user);

// Lays the table out in the font and answers its size; 0 by 0 when memory is short.
void MeasureIterateMappingTable(IterateDialogRecord* record, DrawingPort* port, const IterateTableFont& font,
                                std::int32_t* width, std::int32_t* height);
// Lays the table out again (the cells may have changed) and draws it starting at (left, top).
void DrawIterateMappingTable(IterateDialogRecord* record, DrawingPort* port, const IterateTableFont& font,
                             std::int32_t left, std::int32_t top, IterateCellPainter painter, void* user);
// The cell (1-based row and column) under the point, edges included, for the last layout, placed
// at (left, top); false off the cells or before any layout.
bool IterateTableCellAt(const IterateDialogRecord* record, ShortPoint at, std::int32_t left, std::int32_t top,
                        std::int32_t* row, std::int32_t* column);
void FreeIterateTableLayout(IterateDialogData* data);
