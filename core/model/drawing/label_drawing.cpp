/*
 * Draws one object's label as one run of text, or as a base and a smaller subscript. DrawLabel
 * adds the box offsets kept in the text style to the object's bounds and hands each run to
 * DrawLabelText, which maps the corner to the device and finds the baseline. Both runs share one
 * TextDrawContext, so a size changed between them holds for the second.
 */
#include "core/model/drawing/label_drawing.h"

#include "core/geometry/geometry_math.h"
#include "core/model/graph/label_placement.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/services/text_drawing.h"

namespace {

// While printing or drawing a picture the box's corner is mapped to the device like every other
// sketch point; the font follows the scale through the text style's size.
std::int32_t ScaledLabelCoordinate(std::int32_t c, std::int16_t origin) {
  if (ScaledDrawing.scaledDrawing == 0) return c;
  return ToShortCoordinate((static_cast<double>(c) + origin) * ScaledDrawing.scale);
}

void DrawLabelText(TextDrawContext* context, const char* text, std::int32_t count, std::int32_t h, std::int32_t top) {
  h = ScaledLabelCoordinate(h, ScaledDrawing.origin.h);
  top = ScaledLabelCoordinate(top, ScaledDrawing.origin.v);
  // Selected again for each run, since the size may have changed; the ascent read below turns the
  // box top into the baseline.
  SelectTextStyle(context);
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t leading = 0;
  GetTextAscentDescent(context, &ascent, &descent, &leading);
  context->penH = static_cast<std::int16_t>(h);
  context->baselineV = static_cast<std::int16_t>(top + ascent);
  DrawTextRun(context, text, count, ascent, descent);
}

}  // namespace

void DrawLabel(DrawingPort* port, ObjectRecord* object) {
  // A negative width marks a box not yet measured; if it is still negative afterwards, nothing is
  // drawn.
  if (ObjectTextStyle(object)->labelBoxWidth < 0) MeasureLabel(object);
  if (ObjectTextStyle(object)->labelBoxWidth < 0) return;
  const LabelRecord* label = ObjectLabel(object);
  const char* text = ObjectLabelText(object);
  const std::int32_t length = ObjectLabelTextLength(object);
  const std::int32_t h = object->bounds.left + ObjectTextStyle(object)->labelBoxLeft;
  const std::int32_t top = object->bounds.top + ObjectTextStyle(object)->labelBoxTop;
  TextDrawContext context{port, ObjectTextStyle(object)->style, 0, 0};
  BeginTextDrawing(&context);
  const std::int16_t subscript = label->subscriptStart;
  // A bracket at the very start or as the last character makes no subscript. For "P[12]" the
  // length is 5 and the start 1, so the base has 1 character and the subscript 5 - 1 - 2 = 2, from
  // index 2.
  if (subscript <= 0 || subscript >= length - 1) {
    DrawLabelText(&context, text, length, h, top);
  } else {
    DrawLabelText(&context, text, subscript, h, top);
    // The subscript: what lies between the "[" and the closing "]", at four fifths of the size.
    context.style.fields[kStyleSize] = static_cast<std::int16_t>(context.style.fields[kStyleSize] * 8 / 10);
    DrawLabelText(&context, text + subscript + 1, length - subscript - 2, h + label->baseWidth,
                  top + ObjectTextStyle(object)->labelBoxHeight / 3);
  }
  EndTextDrawing(&context);
}
