#include <algorithm>

#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"

namespace {
// True-colour fading works through the trace rectangle in this many bands, one per step.
constexpr std::int32_t kFadeBandCount = 4;
// Fade settings run from 1 (slowest) to 16 (a step every tick).
constexpr std::int32_t kSlowestFadeBase = 17;
}  // namespace

std::int32_t TraceFadeInterval(const SketchRecord* sketch) {
  const std::int32_t setting = sketch->preferences.traceFading;
  return std::max<std::int32_t>(1, (kSlowestFadeBase - setting) * 2 / kFadeBandCount);
}
