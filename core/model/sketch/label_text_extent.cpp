#include "core/model/sketch/label_text_extent.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/services/text_drawing.h"

LabelTextExtent MeasureLabelTextRuns(ObjectRecord* object, DrawingPort* port, std::int32_t prefix, std::int32_t count) {
  const char* text = ObjectLabelText(object);
  SketchRecord* sketch = CurrentSketch;
  DrawingPort* measuring = AcquireScreenDC(sketch, port);
  TextDrawContext context{measuring, ObjectTextStyle(object)->style, 0, 0};
  BeginTextDrawing(&context);
  SelectTextStyle(&context);
  LabelTextExtent extent{};
  std::int32_t leading = 0;
  GetTextAscentDescent(&context, &extent.ascent, &extent.descent, &leading);
  if (prefix > 0) MeasureTextRun(&context, text, prefix, &extent.prefixWidth);
  if (count > 0) MeasureTextRun(&context, text, count, &extent.width);
  EndTextDrawing(&context);
  ReleaseScreenDC(sketch, measuring);
  return extent;
}
