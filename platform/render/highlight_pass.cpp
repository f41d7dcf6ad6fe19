// The pen and brush of a layer's highlight pass, in the sketch's selection colour.
#include <iterator>

#include "core/model/sketch/current_sketch.h"
#include "core/services/drawing.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/renderer_state.h"

namespace {

// One row per drawing layer.
//            pen width (0: none)  stock brush (-1: unchanged)  smooth width (0: unchanged)
struct HighlightRow {
  int penWidth;
  int brush;
  float smoothWidth;
};
constexpr HighlightRow kHighlightRows[] = {
    /*  0 */ {0, -1, 0},
    /*  1 */ {0, -1, 0},                     // pictures
    /*  2 */ {1, -1, 0},                     // interiors
    /*  3 */ {3, winapi::NULL_BRUSH, 3.0f},  // loci of straight objects, circles and arcs
    /*  4 */ {0, -1, 0},                     // grids
    /*  5 */ {7, winapi::NULL_BRUSH, 7.0f},  // axes
    /*  6 */ {7, winapi::NULL_BRUSH, 7.0f},  // straight objects, circles, arcs, curve loci
    /*  7 */ {0, -1, 0},                     // tables
    /*  8 */ {0, -1, 0},                     // texts
    /*  9 */ {3, winapi::NULL_BRUSH, 3.0f},  // action buttons
    /* 10 */ {7, winapi::WHITE_BRUSH, 0},    // point loci as points, iterated point images
    /* 11 */ {7, winapi::WHITE_BRUSH, 0},    // points
};

int SavedLevel = 0;

}  // namespace

void SetupHighlightPass(DrawingPort* port, std::int32_t layer, bool begin) {
  winapi::HDC dc = port->targetDc;
  if (!begin) {
    if (SavedLevel) winapi::RestoreDC(dc, SavedLevel);
    SavedLevel = 0;
    if (Renderer.highlightPen) winapi::DeleteObject(Renderer.highlightPen);
    Renderer.highlightPen = nullptr;
    return;
  }
  SavedLevel = winapi::SaveDC(dc);
  const std::uint32_t selection = SketchSelectionColor(CurrentSketch);
  Renderer.smoothPenColor = selection;
  Renderer.smoothPenDashed = 0;
  if (layer < 0 || layer >= static_cast<std::int32_t>(std::size(kHighlightRows))) return;
  const HighlightRow& row = kHighlightRows[layer];
  if (row.penWidth > 0) {
    Renderer.highlightPen = winapi::CreatePen(winapi::PS_SOLID, row.penWidth, selection);
    if (Renderer.highlightPen) winapi::SelectObject(dc, Renderer.highlightPen);
  }
  if (row.brush >= 0) winapi::SelectObject(dc, winapi::GetStockObject(row.brush));
  if (row.smoothWidth > 0) Renderer.smoothPenWidth = row.smoothWidth;
}
