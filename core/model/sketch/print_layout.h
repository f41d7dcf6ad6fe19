// The printing layout of a page: device page size and resolution, the print scale, and the
// tiling of the sketch over printed pages. Every page keeps one; previews make their own.
#pragma once

#include <cstdint>

struct PrintLayout {
  std::int16_t pageWidth;    // printable area, device units
  std::int16_t pageHeight;
  std::int32_t resolution;   // device units per inch
  double percent;            // print scale
  std::int32_t fitToPage;
  std::int32_t pageNumber;   // counted from 1
  std::int16_t tileWidth;    // sketch area of one page, sketch pixels
  std::int16_t tileHeight;
  std::int16_t overlap;      // margin, sketch pixels
  std::int32_t noMargin;     // 0 keeps a margin of a quarter inch
  std::int32_t clipHugeCurves;
  std::int16_t offsetH;      // offset that centres the printout across its tiled pages
  std::int16_t offsetV;
};

// Defaults: full size (100 %), no fitting, the usual margin, huge curves clipped. Only those four
// fields are set; the caller fills in the page and the tiling.
void InitPrintLayout(PrintLayout* layout);
