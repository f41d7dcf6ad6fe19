// Circles: the outline in the object's pen; selected, two thin circles just inside and outside.
#include "core/model/objects/circles.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

void DrawCircleObject(DrawingPort* port, ObjectRecord* circle) {
  // Lives until the function returns, so the drawing call below runs inside its scope too.
  FloatExceptionGuard guard;
  const CircleData& data = *ObjectClassData<CircleData>(circle);
  DrawWholeCircle(port, data.centre.h, data.centre.v, data.radius, ObjectDrawColor(circle), circle->drawFlags,
                  circle->style, BlendsTraceCopies(circle));
}

void HighlightCircleObject(DrawingPort* port, ObjectRecord* circle) {
  FloatExceptionGuard guard;
  const CircleData& data = *ObjectClassData<CircleData>(circle);
  // Gap between the outline and each selection circle. A radius of 40 gives circles of 38 and 42,
  // or 37 and 43 for a thick line.
  const double d = circle->style == kLineThick ? 3 : 2;
  const std::uint32_t selection = SketchSelectionColor(CurrentSketch);
  for (const double radius : {data.radius - d, data.radius + d}) {
    // Flags of 0, a thin line and no blending keep the circle's own style and state out of the
    // selection marks.
    DrawWholeCircle(port, data.centre.h, data.centre.v, radius, selection, 0, kLineThin, false);
  }
}
