#include "core/model/traces.h"

#include "core/model/current_sketch.h"
#include "core/model/object_record.h"
#include "core/model/sketch_extents.h"
#include "core/model/sketch_record.h"
#include "core/services/drawing.h"
#include "core/services/views.h"
#include "core/tools/commands/command_groups.h"

namespace {
// The command group of Erase Traces.
constexpr int kTraceCommandGroup = 13;
}  // namespace

void AddTraceArea(DrawingPort* port, ObjectRecord* object) {
  SketchRecord* sketch = CurrentSketch;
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
  SetCurrentSketch(sketch, &previous);
  ClearViewTraces(sketch->shellDocument);
  ShortRectSetEmpty(&sketch->traceArea);
  SetCurrentSketch(previous, nullptr);
}
