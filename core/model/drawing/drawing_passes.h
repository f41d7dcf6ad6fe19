// The drawing passes over a sketch's twelve drawing layers: the screen pass that the views run
// for an area, the print pass through the classes' scaled-draw routines, and the picture of the
// selection. The core never paints by itself: the views ask for these passes into a port.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct DrawingPort;
struct PrintLayout;

enum DrawingPass : std::int32_t {
  kScreenPass = 0,
  kPrintPass = 1,
  kSelectionPicturePass = 2,
};

// How a layer's selected objects are highlighted (per layer, from the layer's table).
enum LayerHighlightMode : std::int32_t {
  kHighlightUnder = 0,    // the highlights are drawn before the layer's objects
  kHighlightOver = 1,     // selected objects are drawn, their highlights after the layer
  kHighlightInstead = 2,  // selected objects are drawn only by their highlights, after the layer
};
LayerHighlightMode LayerHighlight(std::int32_t layer);

void DrawSketchArea(DrawingPort* port, const ShortRect* rect);
void DrawSketchForPrint(DrawingPort* port, const ShortRect* rect, PrintLayout* layout);
void DrawSelectionPicture(DrawingPort* port);
void DrawSketchObjects(DrawingPort* port, const ShortRect* rect, DrawingPass pass, PrintLayout* layout);
