/*
 * Draws object traces and keeps one rectangle per sketch around what they have covered.
 * AddTraceArea widens that rectangle, GetTraceAreaInWindow reads it against the visible area, and
 * EraseTraces empties it together with the views' traces.
 */
#include "core/model/drawing/traces.h"

#include "core/model/drawing/sketch_extents.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "core/services/views.h"

namespace {
// The command group of Erase Traces.
constexpr int kTraceCommandGroup = 13;
}  // namespace

void AddTraceArea(DrawingPort* port, ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
  // Taken before the union below, so that further traces do not mark the command group again.
  const bool wasEmpty = ShortRectIsEmpty(&sketch->traceArea);
  DrawObjectTrace(port, object);
  ShortRect traced = GrowForDrawing(object->bounds);
  if (ShortRectIntersect(&sketch->visibleArea, &traced)) ShortRectUnion(&traced, &sketch->traceArea);
  if (CurrentIsFront != 0 && wasEmpty && !ShortRectIsEmpty(&sketch->traceArea)) {
    MarkCommandGroupDirty(kTraceCommandGroup);
  }
}

bool GetTraceAreaInWindow(ShortRect* rect) {
  *rect = CurrentSketch->traceArea;
  return ShortRectIntersect(&CurrentSketch->visibleArea, rect);
}

void EraseTraces(SketchRecord* sketch) {
  if (sketch == FrontSketch) MarkCommandGroupDirty(kTraceCommandGroup);
  SketchRecord* previous = nullptr;
  // The sketch to erase need not be the current one, which is set again at the end.
  SetCurrentSketch(sketch, &previous);
  ClearViewTraces(sketch->shellDocument);
  ShortRectSetEmpty(&sketch->traceArea);
  SetCurrentSketch(previous, nullptr);
}
