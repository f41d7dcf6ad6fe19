/*
 * Measures the area that the current sketch's objects cover and hands it on for repainting and
 * scrolling. The extent routines start from an empty rectangle and widen it by union as they
 * follow an object list, so a shown object adds its bounds or drawn extent and then its label.
 * RefreshContentExtent compares the stored extent before and after ContentExtent rebuilds it, and
 * schedules a scroll-range update on a difference. RecomputeAllObjects also updates the objects as
 * it walks and invalidates the collected area once at the end.
 */
#include "core/model/drawing/sketch_extents.h"

#include <cstdint>

#include "core/model/drawing/traces.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_text_extent.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/text_drawing.h"
#include "core/services/views.h"

namespace {

constexpr std::int32_t kDrawingMargin = 7;
// Edges this close to the ends of the 16-bit range are not moved by the margin.
constexpr std::int32_t kLowestGrowableEdge = -32760;
// The limits leave room for the margin in 16 bits: 32759 grows to 32766, while 32760 is left
// alone.
constexpr std::int32_t kHighestGrowableEdge = 32759;
// A curve counts as huge beyond this many inches of the screen.
constexpr std::int32_t kHugeCurveInches = 7;

// The low side mirrors this: -32760 becomes -32767, still above the 16-bit minimum of -32768, and
// -32761 stays.
std::int16_t GrowLow(std::int16_t edge) {
  return edge < kLowestGrowableEdge ? edge : static_cast<std::int16_t>(edge - kDrawingMargin);
}
std::int16_t GrowHigh(std::int16_t edge) {
  return edge > kHighestGrowableEdge ? edge : static_cast<std::int16_t>(edge + kDrawingMargin);
}

}  // namespace

ShortRect GrowForDrawing(const ShortRect& rect) {
  return ShortRect{GrowLow(rect.left), GrowLow(rect.top), GrowHigh(rect.right), GrowHigh(rect.bottom)};
}

ShortRect ObjectRectangle(const ObjectRecord* object, bool useDrawnExtent) {
  if (useDrawnExtent && ActiveRules->objectClass(object->objectClass).drawnBeyondBounds != 0) {
    return object->drawnExtent;
  }
  return object->bounds;
}

ShortRect WithLabelArea(const ObjectRecord* object, ShortRect rect) {
  ShortRect label;
  // The label rectangle has no value until GetLabelRect answers true, so the union must stay
  // behind both tests.
  if (ObjectLabelShown(object) != 0 && GetLabelRect(object, &label)) ShortRectUnion(&label, &rect);
  return rect;
}

void RecomputeAllObjects(bool includeOldBounds, bool stamp) {
  ShortRect collected = kEmptyShortRect;
  const LabelMeasureScope measuring;  // many labels show the same letters in the same style
  // The texts measured on the way borrow the screen's port: borrowed once for the whole walk, a
  // port that is lent afresh (a sketch being read has no view of its own yet) has its state
  // saved and put back once, rather than once a text.
  SketchRecord* sketch = CurrentSketch;
  DrawingPort* screen = AcquireScreenDC(sketch, nullptr);
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    // The old bounds must be collected before UpdateObject, which may change them; otherwise the
    // place an object moved away from would not be repainted.
    if (includeOldBounds) UnionObjectBounds(&collected, object);
    UpdateObject(object, &collected, stamp);
  }
  if (screen != nullptr) ReleaseScreenDC(sketch, screen);
  InvalidateSketchRect(&collected);
}

bool IsHugeCurve(const ObjectRecord* object) {
  if (object->objectClass != kCurveClass) return false;
  // At a resolution of 96 the limit is 672: a curve 672 wide is not huge, one 673 wide is.
  const std::int32_t limit = kHugeCurveInches * Preferences.screenResolution;
  // The edges are subtracted as 32-bit values, so even a span from -32768 to 32767, which is 65535
  // wide, does not overflow.
  const std::int32_t width = object->bounds.right - object->bounds.left;
  const std::int32_t height = object->bounds.bottom - object->bounds.top;
  return width > limit || height > limit;
}

void ClipToWindow(const ObjectRecord*, ShortRect* rect) {
  ShortRectIntersect(&CurrentSketch->visibleArea, rect);
}

namespace {

// Undefined and hidden objects add nothing, not even a label. The label is joined after the
// clipping, so a huge curve's label counts in full even where it lies outside the visible area.
void AddObjectExtent(const ObjectRecord* object, bool useDrawnExtent, bool clipHugeCurves, ShortRect* extent) {
  if (object->defined == 0 || object->hidden != kShown) return;
  ShortRect rect = ObjectRectangle(object, useDrawnExtent);
  if (clipHugeCurves && IsHugeCurve(object)) ClipToWindow(object, &rect);
  ShortRectUnion(&rect, extent);
  ShortRect label;
  if (ObjectLabelShown(object) != 0 && GetLabelRect(object, &label)) ShortRectUnion(&label, extent);
}

}  // namespace

ShortRect ObjectsExtent(ExtentOptions options) {
  ShortRect extent = kEmptyShortRect;
  if (options.selectedOnly) {
    for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
      AddObjectExtent(object, options.useDrawnExtent, options.clipHugeCurves, &extent);
    }
    return extent;
  }
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    AddObjectExtent(object, options.useDrawnExtent, options.clipHugeCurves, &extent);
  }
  return extent;
}

void GetSelectionExtent(ShortRect* extent, bool useDrawnExtent, bool clipHugeCurves) {
  *extent = ObjectsExtent({.selectedOnly = true, .useDrawnExtent = useDrawnExtent, .clipHugeCurves = clipHugeCurves});
}

void ContentExtent(bool clipHugeCurves) {
  SketchRecord* sketch = CurrentSketch;
  ShortRect extent = ObjectsExtent({.clipHugeCurves = clipHugeCurves});
  ShortRect editor;
  if (sketch->editor != nullptr && ActivityHooks.editorRect != nullptr &&
      ActivityHooks.editorRect(sketch->editor, &editor)) {
    ShortRectUnion(&editor, &extent);
  }
  ShortRect traces;
  if (ScaledDrawing.scaledDrawing != 0 && GetTraceAreaInWindow(&traces)) ShortRectUnion(&traces, &extent);
  sketch->contentExtent = extent;
}

void RefreshContentExtent(bool clipHugeCurves) {
  // A copy, not a reference, since ContentExtent overwrites the stored extent and the comparison
  // needs the old one.
  const ShortRect before = CurrentSketch->contentExtent;
  ContentExtent(clipHugeCurves);
  if (!(CurrentSketch->contentExtent == before)) ScheduleScrollRangeUpdate();
}
