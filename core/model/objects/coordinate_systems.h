// The class data of a coordinate system: the frame in which plotted points, coordinates,
// equations and function plots are expressed. Its origin and unit lengths follow its axes.
#pragma once

#include <cstdint>

#include "core/geometry/geometry_math.h"

struct CoordinateSystemData {
  RealPoint origin;
  double unitH;  // pixels per unit along h
  double unitV;  // pixels per unit along v; the y axis points up the screen
  double gridStepH;
  double gridStepV;
  std::int32_t gridForm;  // 0 polar, 1 square, 2 rectangular
  std::int32_t reserved;
  std::int32_t definedLastTime;
};
