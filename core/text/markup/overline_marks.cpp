/*
 * Works out how much height an overline mark needs and strokes the mark over a leaf. Both
 * functions take the mark from the context's style and base stroke sizes on ScriptLevelFontSize,
 * so room and strokes grow together with the font. Drawing needs the leaf's metrics and the pen
 * position to be set already, and it leaves a one by one pen selected.
 */
#include "core/text/markup/overline_marks.h"

#include "core/text/markup/script_level_font_size.h"

std::int32_t OverlineMarkHeight(std::int32_t width, const TextDrawContext* context) {
  const std::int32_t mark = context->style.fields[kStyleOverline];
  const std::int32_t size = ScriptLevelFontSize(&context->style);
  if (mark < kOverlineBar) return 0;
  if (mark == kOverlineBar) return size / 13 + 2;
  // The factor is half of the square root of 2 less 1, the rise of a quarter circle over a chord
  // as long as the width: size 13 and width 100 give 1 + 1 + 20.7, cut to 22.
  if (mark == kOverlineArc) return static_cast<std::int32_t>(size / 13 + 1 + width * 0.20710678118655);
  return (size / 13) * 5 + 7;
}

void DrawOverlineMark(MarkupNode* node, TextDrawContext* context) {
  const std::int32_t mark = context->style.fields[kStyleOverline];
  const std::int32_t size = ScriptLevelFontSize(&context->style);
  const std::int32_t thickness = size / 13 + 1;
  const std::int32_t ascent = node->metrics.ascent;
  const std::int32_t width = node->metrics.width;
  std::int32_t x0 = context->penH;
  if (context->style.fields[kStyleItalic] == kStyleOn) x0 += ascent / 9;
  const std::int32_t top = context->baselineV - ascent;
  SelectTextStylePen(context, thickness, 1);
  if (mark == kOverlineBar) {
    TextContextMoveTo(context, x0, top + 1);
    TextContextLineTo(context, x0 + width - 1, top + 1);
  } else if (mark == kOverlineArrow || mark == kOverlineArrows) {
    // Leaves room for the arrow head above the shaft: thickness 3 puts the shaft at top + 9 and
    // the head from top + 3 to top + 15.
    const std::int32_t y = top + 1 + 3 * thickness - thickness / 2;
    const std::int32_t end = x0 + width - 1;
    TextContextMoveTo(context, x0, y);
    TextContextLineTo(context, end, y);
    TextContextMoveTo(context, end - 2 * thickness, y - 2 * thickness);
    TextContextLineTo(context, end, y);
    TextContextMoveTo(context, end - 2 * thickness, y + 2 * thickness);
    TextContextLineTo(context, end, y);
    if (mark == kOverlineArrows) {
      TextContextMoveTo(context, x0 + 2 * thickness, y - 2 * thickness);
      TextContextLineTo(context, x0, y);
      TextContextMoveTo(context, x0 + 2 * thickness, y + 2 * thickness);
      TextContextLineTo(context, x0, y);
    }
  } else if (mark == kOverlineArc) {
    const std::int32_t e = static_cast<std::int32_t>(width * 1.414213562731);
    const std::int32_t left = x0 + width / 2 - e / 2;
    const ShortRect box{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                        static_cast<std::int16_t>(left + e), static_cast<std::int16_t>(top + e)};
    DrawArcAccent(context, &box);
  }
  SelectTextStylePen(context, 1, 1);
}
