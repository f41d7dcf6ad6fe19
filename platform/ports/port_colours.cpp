// The sketch colours the ports and renderers read, and the rounding of sketch coordinates.
#include <algorithm>
#include <cmath>

#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"

std::int32_t RoundToDevice(double v) {
  if (!(v == v)) return 0;  // not a number
  const double rounded = std::floor(v + 0.5);
  return static_cast<std::int32_t>(std::clamp(rounded, -static_cast<double>(kDeviceCoordinateLimit),
                                              static_cast<double>(kDeviceCoordinateLimit)));
}

std::uint32_t SketchBackgroundColor(const SketchRecord* sketch) {
  return sketch ? sketch->preferences.colours[kBackgroundColourGroup] & 0xFFFFFF : 0xFFFFFF;
}

std::uint32_t SketchSelectionColor(const SketchRecord* sketch) {
  return sketch ? sketch->preferences.colours[kSelectionColourGroup] & 0xFFFFFF : 0xFF00FF;
}

