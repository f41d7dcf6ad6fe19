#include "core/model/objects/button_face.h"

#include "core/model/objects/action_buttons.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/label_text_extent.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/scaled_coordinates.h"

namespace {

// The face metrics, entries 26 to 32 of the display metrics.
struct FaceMetrics {
  std::int32_t handleWidth;  // the coloured strip at the left
  std::int32_t textTop;
  std::int32_t padding;      // above and below the text
  std::int32_t margin;
  std::int32_t textInset;    // between the strip and the text, and after the text
  std::int32_t textTopExtra;
  std::int32_t frame;
};

FaceMetrics CurrentFaceMetrics() {
  const std::int32_t* m = DisplayMetrics.buttonFaceMetrics;
  return FaceMetrics{m[0], m[1], m[2], m[3], m[4], m[5], m[6]};
}

std::int16_t ClampShort(std::int32_t value) {
  if (value > kScaledCoordinateLimit) return kScaledCoordinateLimit;
  if (value < -kScaledCoordinateLimit) return -kScaledCoordinateLimit;
  return static_cast<std::int16_t>(value);
}

}  // namespace

void LayoutButtonFace(ObjectRecord* button, DrawingPort* port) {
  const LabelTextExtent extent = MeasureLabelTextRuns(button, port, 0, ObjectLabelTextLength(button));
  const std::int32_t width = extent.width;
  const std::int32_t ascent = extent.ascent;
  const std::int32_t descent = extent.descent;
  // Across: the strip, the inset, the text, the inset and the bevel; down: the text between its
  // padding and the frame lines.
  const FaceMetrics m = CurrentFaceMetrics();
  const std::int32_t faceWidth = m.handleWidth + m.textInset + 1 + width + m.textInset + 2 * m.frame;
  const std::int32_t faceHeight = m.textTop + m.textTopExtra - 1 + ascent + descent + 2 * (m.padding + m.frame);
  ActionButtonData* data = ButtonData(button);
  // The strip is the button's handle: a press there selects and drags the button, a press on
  // the rest of the face presses it.
  data->faceOffsets[0] = ClampShort(m.handleWidth);
  data->faceOffsets[1] = 0;
  data->faceOffsets[2] = ClampShort(faceWidth);
  data->faceOffsets[3] = ClampShort(faceHeight);
  button->bounds.right = ClampShort(button->bounds.left + faceWidth);
  button->bounds.bottom = ClampShort(button->bounds.top + faceHeight);
  // A button has its block from its creation.
  if (TextStyleBlock* own = MutableObjectTextStyle(button)) {
    own->labelBoxWidth = ClampShort(width);
    own->labelBoxHeight = ClampShort(ascent + descent);
  }
}

void EnsureButtonFace(ObjectRecord* button) {
  if (ObjectTextStyle(button)->labelBoxWidth < 0) LayoutButtonFace(button, nullptr);
}

void ScaledDrawButton(DrawingPort* port, ObjectRecord* button) {
  const DrawRoutine draw = InstalledClassDrawRoutines(kActionButtonClass).draw;
  if (draw == nullptr) return;
  ActionButtonData* data = ButtonData(button);
  const ShortRect bounds = button->bounds;
  const ActionButtonData saved = *data;
  const TextStyleBlock savedStyle = (*ObjectTextStyle(button));
  button->bounds.left = ScaleCoordinate(bounds.left, ScaledDrawing.origin.h);
  button->bounds.top = ScaleCoordinate(bounds.top, ScaledDrawing.origin.v);
  LayoutButtonFace(button, port);
  draw(port, button);
  button->bounds = bounds;
  *data = saved;
  if (TextStyleBlock* own = MutableObjectTextStyle(button)) *own = savedStyle;
}
