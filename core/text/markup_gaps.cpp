/*
 * Gives the markup gaps 1, 2 and 3, each multiplied by the drawing scale and cut toward zero while
 * scaled drawing is on: 1.5 gives 1, 3 and 4.
 */
#include "core/model/print_scaling.h"
#include "core/text/structures.h"

MarkupGaps CurrentMarkupGaps() {
  MarkupGaps gaps{1, 2, 3};
  if (ScaledDrawing.scaledDrawing != 0) {
    const double scale = ScaledDrawing.scale;
    gaps.thinLine = static_cast<std::int32_t>(gaps.thinLine * scale);
    gaps.smallGap = static_cast<std::int32_t>(gaps.smallGap * scale);
    gaps.gap = static_cast<std::int32_t>(gaps.gap * scale);
  }
  return gaps;
}
