// The process-wide state of scaled drawing (printing, previewing, drawing into a picture) and
// the mapping of sketch coordinates to device units that the class scaled-draw routines use.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"

// The process-wide mode of scaled drawing; drawing routines and the view updates test it.
struct ScaledDrawState {
  std::int32_t scaledDrawing;  // 1 during printing or picture rendering
  std::int32_t printer;        // 1 while the target is a printer
  double scale;                // device units for one sketch pixel (1.0 unless drawing scaled)
  ShortPoint origin;           // added to sketch coordinates before scaling
};
inline constexpr ScaledDrawState kUnscaledDrawing{0, 0, 1.0, {0, 0}};
extern ScaledDrawState ScaledDrawing;

inline constexpr std::int16_t kScaledCoordinateLimit = 30000;

// (c + origin) * scale, rounded half up and clamped to +-30000.
std::int16_t ScaleCoordinate(std::int16_t c, std::int16_t origin);
// Each edge through ScaleCoordinate.
ShortRect ScaleRect(const ShortRect& rect);
// (p + origin) * scale, unrounded: the device position of a sketch point.
RealPoint ScaleRealPoint(RealPoint p);
