// The rescaling of the display metrics for a printer or picture: each metric keeps its physical
// size through one of the factors below.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/display_metrics.h"

namespace {

enum class MetricFactor {
  kScale,         // s: the drawing scale
  kResolution,    // r: device resolution over screen resolution
  kScaleSquared,  // s * s: areas
  kThickLine,     // floor(0.5 * r * value + 1.5), at least 2
  kKept,          // left as they are: scaledEntry19 and scaledEntry22
};

struct MetricRow {
  std::size_t offset;
  int count;
  bool real;  // a double, multiplied without rounding
  MetricFactor factor;
};

#define METRIC(field) offsetof(DisplayMetricsRecord, field)
using F = MetricFactor;

// The DisplayMetrics entries by position, with the factor that keeps each one's physical size.
//                              field                   count  double  factor
constexpr MetricRow kMetricRows[] = {
    /*  1 */ {METRIC(markupThinLine),       1, false, F::kScale},
    /*  2 */ {METRIC(markupSmallGap),       1, false, F::kScale},
    /*  3 */ {METRIC(markupGap),            1, false, F::kScale},
    /*  4 */ {METRIC(markupWideGap),        1, false, F::kScale},       // as the other markup gaps
    /*  5 */ {METRIC(pointRadius),          1, false, F::kResolution},
    /*  6 */ {METRIC(pointSampleSizes),     3, false, F::kResolution},
    /*  9 */ {METRIC(thickLineWidth),       1, false, F::kThickLine},
    /* 10 */ {METRIC(arrowSize),            1, false, F::kResolution},
    /* 11 */ {METRIC(locusEndMarkSizes),    2, false, F::kScale},
    /* 13 */ {METRIC(tickMarkLength),       1, false, F::kResolution},
    /* 14 */ {METRIC(tickLabelGap),         1, false, F::kScale},       // a layout gap, as the label offset
    /* 15 */ {METRIC(tickSpacingFactor),    1, true,  F::kScale},
    /* 16 */ {METRIC(minGridSpacing),       1, true,  F::kScale},
    /* 17 */ {METRIC(minPolarCellArea),     1, true,  F::kScaleSquared},
    /* 18 */ {METRIC(minPolarSpacing),      1, true,  F::kScale},
    /* 19 */ {METRIC(scaledEntry19),        1, false, F::kKept},
    /* 20 */ {METRIC(valueTextHeight),      2, false, F::kResolution},  // the measurement font's metrics
    /* 22 */ {METRIC(scaledEntry22),        1, false, F::kKept},
    /* 23 */ {METRIC(axisLabelOffset),      1, false, F::kScale},
    /* 24 */ {METRIC(gridMarkSizes),        2, false, F::kScale},
    /* 26 */ {METRIC(buttonFaceMetrics),    7, false, F::kScale},
    /* 33 */ {METRIC(valueTextMargins),     2, false, F::kScale},
    /* 35 */ {METRIC(captionMargins),       2, false, F::kScale},
    /* 37 */ {METRIC(tableGap),             1, false, F::kScale},
    /* 38 */ {METRIC(cellMargins),          2, false, F::kScale},
};
#undef METRIC

constexpr int kMetricEntryCount = 39;
constexpr int CountEntries() {
  int count = 0;
  for (const MetricRow& row : kMetricRows) count += row.count;
  return count;
}
static_assert(CountEntries() == kMetricEntryCount);

std::int32_t RoundToShort(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded >= std::numeric_limits<std::int16_t>::min())) return std::numeric_limits<std::int16_t>::min();
  if (rounded > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

void ScaleDisplayMetrics(std::int32_t deviceResolution, double scale) {
  InitDisplayMetrics();
  const double ratio = DeviceToScreenRatio(deviceResolution);
  auto* base = reinterpret_cast<unsigned char*>(&DisplayMetrics);
  for (const MetricRow& row : kMetricRows) {
    if (row.factor == F::kKept) continue;
    double factor = scale;
    if (row.factor == F::kResolution || row.factor == F::kThickLine) factor = ratio;
    if (row.factor == F::kScaleSquared) factor = scale * scale;
    unsigned char* field = base + row.offset;
    for (int i = 0; i < row.count; ++i) {
      if (row.real) {
        reinterpret_cast<double*>(field)[i] *= factor;
      } else if (row.factor == F::kThickLine) {
        std::int32_t& value = reinterpret_cast<std::int32_t*>(field)[i];
        value = std::max<std::int32_t>(2, RoundToShort(value * factor * 0.5 + 1.0));
      } else {
        std::int32_t& value = reinterpret_cast<std::int32_t*>(field)[i];
        value = RoundToShort(value * factor);
      }
    }
  }
}
