// Short sketch coordinates from plain integers, so that test tables read as numbers.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

inline ShortRect ShortRectOf(int left, int top, int right, int bottom) {
  return ShortRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
                   static_cast<std::int16_t>(bottom)};
}

inline ShortPoint ShortPointOf(int h, int v) { return ShortPoint{static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)}; }
