/*
 * Fills one shared record of drawing sizes from constants, the drawing target and a measured text
 * sample. The sample is kept once measuring succeeds, while the point radius is worked out on each
 * call and so follows a change of target only when the record is filled again.
 */
#include "core/model/sketch/display_metrics.h"

#include <cmath>

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/services/measurement_fonts.h"

DisplayMetricsRecord DisplayMetrics = {};
CORE_STATE(DisplayMetrics);

namespace {

bool SampleMeasured = false;
CORE_STATE(SampleMeasured);
std::int32_t SampleHeight = 0;
CORE_STATE(SampleHeight);
std::int32_t SampleWidth = 0;
CORE_STATE(SampleWidth);

std::int32_t PointRadiusForTarget() {
  if (ScaledDrawing.printer == 0) return 3;
  // Rounds to the nearest whole number: a resolution of 300 gives 9.375 and so 9. Below 16 the
  // result is 0, which the next line raises to 1.
  const auto radius = static_cast<std::int32_t>(std::floor(Preferences.screenResolution * 0.03125 + 0.5));
  return radius < 1 ? 1 : radius;
}

}  // namespace

int InitDisplayMetrics() {
  DisplayMetricsRecord& m = DisplayMetrics;
  m.markupThinLine = 1;
  m.markupSmallGap = 2;
  m.markupGap = 3;
  m.markupWideGap = 5;
  m.pointRadius = PointRadiusForTarget();
  m.pointSampleSizes[0] = 1;
  m.pointSampleSizes[1] = 3;
  m.pointSampleSizes[2] = 5;
  m.thickLineWidth = 4;
  m.arrowSize = 8;
  m.locusEndMarkSizes[0] = 3;
  m.locusEndMarkSizes[1] = 5;
  if (!SampleMeasured) SampleMeasured = MeasureSampleValueWidth(&SampleHeight, &SampleWidth);
  // On failure the fields above are already written and those below keep their earlier values; the
  // next call measures again.
  if (!SampleMeasured) return 0;
  m.tickMarkLength = 5;
  m.tickLabelGap = 2;
  m.tickSpacingFactor = 3.5;
  m.minGridSpacing = 35.0;
  m.minPolarCellArea = 500.0;
  m.minPolarSpacing = 15.0;
  m.valueTextHeight = SampleHeight;
  m.valueTextWidth = SampleWidth;
  m.axisLabelOffset = 2;
  m.gridMarkSizes[0] = 5;
  m.gridMarkSizes[1] = 5;
  constexpr std::int32_t kButtonFace[7] = {5, 1, 1, 1, 3, 0, 1};
  for (int i = 0; i < 7; ++i) m.buttonFaceMetrics[i] = kButtonFace[i];
  m.valueTextMargins[0] = 4;
  m.valueTextMargins[1] = 2;
  m.captionMargins[0] = 4;
  m.captionMargins[1] = 2;
  m.tableGap = 1;
  m.cellMargins[0] = 6;
  m.cellMargins[1] = 2;
  return 1;
}
