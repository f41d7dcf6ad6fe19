/*
 * Remaps layer 6 or 11 in place, one step only: an 11 that becomes 6 does not go on to 3.
 */
#include "core/services/drawing.h"

void MapDrawingLayer(std::int32_t* layer, bool discrete) {
  if (*layer == 6) {
    *layer = 3;
  } else if (*layer == 11) {
    *layer = discrete ? 10 : 6;
  }
}
