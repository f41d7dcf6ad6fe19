// Sizes shared by drawing, hit tests and layout (point radius, arrowheads, tick marks,
// margins of value boxes and table cells), set for the screen at start-up and rescaled while
// printing or drawing a picture. Entries are in their fixed order; the renderers name theirs.
#pragma once

#include <cstdint>

struct DisplayMetricsRecord {
  std::int32_t markupThinLine;        // 1
  std::int32_t markupSmallGap;        // 2
  std::int32_t markupGap;             // 3
  std::int32_t markupWideGap;         // 4
  std::int32_t pointRadius;           // 5
  std::int32_t pointSampleSizes[3];   // 6-8
  std::int32_t thickLineWidth;        // 9: when printing
  std::int32_t arrowSize;             // 10
  std::int32_t locusEndMarkSizes[2];  // 11-12
  std::int32_t tickMarkLength;        // 13
  std::int32_t tickLabelGap;          // 14
  double tickSpacingFactor;           // 15
  double minGridSpacing;              // 16
  double minPolarCellArea;            // 17
  double minPolarSpacing;             // 18
  std::int32_t scaledEntry19;         // 19: holds its place; nothing sets it, so it stays 0
  std::int32_t valueTextHeight;       // 20: "-0.123456" in the first measurement font
  std::int32_t valueTextWidth;        // 21
  std::int32_t scaledEntry22;         // 22: as scaledEntry19
  std::int32_t axisLabelOffset;       // 23
  std::int32_t gridMarkSizes[2];      // 24-25
  std::int32_t buttonFaceMetrics[7];  // 26-32
  std::int32_t valueTextMargins[2];   // 33-34: horizontal, vertical
  std::int32_t captionMargins[2];     // 35-36
  std::int32_t tableGap;              // 37
  std::int32_t cellMargins[2];        // 38-39
};

extern DisplayMetricsRecord DisplayMetrics;

// Sets the screen values; 0 when the sample value could not be measured (entries from the
// tick mark length on then keep their values), else 1.
int InitDisplayMetrics();
