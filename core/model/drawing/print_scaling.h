// Scaled drawing: printing a sketch, previewing it, printing the Script View or drawing it into
// a picture. While it is on, the class scaled-draw routines map sketch coordinates to device
// units through one drawing scale and one page origin, and the display metrics are rescaled so
// that point sizes, line widths and margins keep their physical size. The print layout chooses
// the scale (a fixed percent or fit to page) and tiles a large sketch over several pages.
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
// Scaled drawing for a fixed layout without fitting or tiling; null ends it.
bool ApplyPrintScale(PrintLayout* layout);
void BeginPrintScaling(SketchRecord* sketch, bool printer, PrintLayout* layout);
void EndPrintScaling(SketchRecord* sketch);

// The content extent grown by the overlap on every side; empty when the extent is.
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

// The scaled-draw routine of pictures: draws the picture into its scaled device rectangle.
void ScaledDrawPicture(DrawingPort* port, ObjectRecord* object);
