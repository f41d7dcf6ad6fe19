/*
 * An italic caret leans a fifth of its height around its middle: 20 tall puts the bottom 2 left,
 * the top 2 right.
 */
#include "core/services/text_drawing.h"

void SlantCaretForItalic(ShortPoint* top, ShortPoint* bottom, const TextStyle* style) {
  if (style->fields[kStyleItalic] == kStyleOn) {
    const int lean = (bottom->v - top->v) / 5;
    bottom->h = static_cast<std::int16_t>(bottom->h - lean / 2);
    top->h = static_cast<std::int16_t>(bottom->h + lean);
    return;
  }
  top->h = static_cast<std::int16_t>(top->h - 1);
  bottom->h = static_cast<std::int16_t>(bottom->h - 1);
}
