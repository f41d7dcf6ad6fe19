/*
 * Sets a style's defaults: size 10 for slot 4, otherwise 12.
 */
#include "core/services/default_text_style.h"

void InitDefaultTextStyle(std::int32_t slot, TextStyle* style) {
  TextStyleInit(style, kStyleOff);
  style->fields[kStyleFont] = 1;
  style->fields[kStyleSize] = slot == 4 ? 10 : 12;
  style->fields[kStyleScriptLevel] = 0;
}
