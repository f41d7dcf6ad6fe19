/*
 * Maps sketch coordinates to device units through the shared ScaledDrawing, so a result depends on
 * the origin and scale in force at the call. The short versions round and clamp; the real one does
 * neither.
 */
#include <cmath>

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/scaled_coordinates.h"

ScaledDrawState ScaledDrawing = kUnscaledDrawing;
CORE_STATE(ScaledDrawing);

std::int16_t ScaleCoordinate(std::int16_t c, std::int16_t origin) {
  const double scaled = (static_cast<double>(c) + origin) * ScaledDrawing.scale;
  // Clamping comes before the cast, since converting a double outside the short range is
  // undefined. NaN fails both comparisons and needs its own test.
  if (scaled >= kScaledCoordinateLimit) return kScaledCoordinateLimit;
  if (scaled <= -kScaledCoordinateLimit || std::isnan(scaled)) return -kScaledCoordinateLimit;
  // Halves go upward for both signs: 2.5 gives 3 and -2.5 gives -2.
  return static_cast<std::int16_t>(std::floor(scaled + 0.5));
}

ShortRect ScaleRect(const ShortRect& rect) {
  return ShortRect{ScaleCoordinate(rect.left, ScaledDrawing.origin.h),
                   ScaleCoordinate(rect.top, ScaledDrawing.origin.v),
                   ScaleCoordinate(rect.right, ScaledDrawing.origin.h),
                   ScaleCoordinate(rect.bottom, ScaledDrawing.origin.v)};
}

RealPoint ScaleRealPoint(RealPoint p) {
  return RealPoint{(p.h + ScaledDrawing.origin.h) * ScaledDrawing.scale,
                   (p.v + ScaledDrawing.origin.v) * ScaledDrawing.scale};
}
