// What a sketch covers: the update rectangle that collects what needs repainting, the extent of
// its objects (all of them or the selection) and the content extent from which scrolling takes its range.
// Every routine works on the current sketch.
#pragma once

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// Grows a rectangle by 7 on each side for selection marks and line widths; an edge already at
// the far end of the 16-bit range stays where it is.
ShortRect GrowForDrawing(const ShortRect& rect);

// The object's drawn extent when asked and its class draws beyond its bounds, else its bounds.
ShortRect ObjectRectangle(const ObjectRecord* object, bool useDrawnExtent);
// The rectangle (the object's bounds or drawn extent) with the object's label, when it shows.
ShortRect WithLabelArea(const ObjectRecord* object, ShortRect rect);

// Recomputes every object in list order and invalidates the new bounds and, when asked, the
// bounds each object had before. Stamped, each object counts as changed, so that texts showing
// a part of it (a merged value) take it again even where its value stayed the same.
void RecomputeAllObjects(bool includeOldBounds, bool stamp = false);

// A curve wider or higher than 7 inches of the screen.
bool IsHugeCurve(const ObjectRecord* object);
// Clips the rectangle to what the sketch shows.
void ClipToWindow(const ObjectRecord* object, ShortRect* rect);
// Which objects an extent joins and how much of each.
struct ExtentOptions {
  bool selectedOnly = false;    // only the selected objects
  bool useDrawnExtent = true;   // where drawing reached, not only the bounds
  bool clipHugeCurves = false;  // a huge curve counts only inside the visible area
};
// Union over the defined, shown objects and their shown labels; empty when there is none.
ShortRect ObjectsExtent(ExtentOptions options);
void GetSelectionExtent(ShortRect* extent, bool useDrawnExtent, bool clipHugeCurves);

// Recomputes the content extent: the objects, the in-place editor, and while scaled drawing is
// on the visible part of the traces.
void ContentExtent(bool clipHugeCurves);
// ContentExtent, and a scroll-range update when the extent changed.
void RefreshContentExtent(bool clipHugeCurves);
