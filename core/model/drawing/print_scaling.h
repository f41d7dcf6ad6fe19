// Scaled drawing, used to print or preview a sketch, print the Script View or make a picture.
// While on, every scaled-draw routine takes a sketch point to the device as (point + origin) *
// scale, and the display metrics are resized for the device, so a point or a margin measures on
// paper what it measures on screen. The print layout sets the scale (a percent, or fit to page)
// and splits a sketch too large for one page into tiles.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/sketch/print_layout.h"
#include "core/model/sketch/scaled_coordinates.h"

struct DrawingPort;
struct ObjectRecord;
struct SketchRecord;

// Device resolution over screen resolution, as a real number; 1 when either is not positive.
double DeviceToScreenRatio(std::int32_t deviceResolution);
// Resets the display metrics to their screen values and scales them for a device resolution
// and a drawing scale.
void ScaleDisplayMetrics(std::int32_t deviceResolution, double scale);

void FitPrintScale(SketchRecord* sketch, PrintLayout* layout);
// Starts scaled drawing at a fixed layout (no fitting, no tiles); null stops it.
bool ApplyPrintScale(PrintLayout* layout);
void BeginPrintScaling(SketchRecord* sketch, bool printer, PrintLayout* layout);
void EndPrintScaling(SketchRecord* sketch);

// The content extent widened by the overlap all round; stays empty when it was empty.
void GetPrintArea(const SketchRecord* sketch, const PrintLayout* layout, ShortRect* area);
struct PrintPageGrid {
  std::int32_t columns;
  std::int32_t rows;
};
void GetPrintPageGrid(const SketchRecord* sketch, const PrintLayout* layout, PrintPageGrid* grid);
std::int32_t CountPrintPages(const SketchRecord* sketch, const PrintLayout* layout);
// The sketch area of the layout's page number; false when the print area is empty.
bool GetPrintPageRect(const SketchRecord* sketch, const PrintLayout* layout, ShortRect* page);
void DrawPrintPage(SketchRecord* sketch, DrawingPort* port, PrintLayout* layout);

bool ComputePrintExtent(bool clipHugeCurves);
bool CompareExtentWithLargePlots(SketchRecord* sketch, ShortRect* extent, ShortRect* clippedExtent);
