/*
 * Sets the scale for drawing a sketch on paper and cuts the sketch into pages. FitPrintScale turns
 * the layout's percent and device resolution into the shared ScaledDrawing scale, the display
 * metrics, and the layout's tile size, overlap and offsets, which the grid, count and page
 * functions then read. The extent must be computed first, as all of these start from the sketch's
 * contentExtent. What BeginPrintScaling opens, EndPrintScaling closes by putting the screen state
 * back.
 */
#include "core/model/drawing/print_scaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/drawing/drawing_passes.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"

namespace {

// Saturates instead of wrapping when the value leaves the sketch range, then drops the fraction
// toward zero.
std::int16_t ClampToSketch(double value) {
  return static_cast<std::int16_t>(std::clamp(value, -double{kScaledCoordinateLimit}, double{kScaledCoordinateLimit}));
}

// Sketch pixels covered by a device length at the drawing scale, rounded up.
std::int16_t SketchUnitsUp(std::int32_t deviceUnits, double scale) {
  // Rounding up keeps a tile from being smaller than the page: 1000 device units at scale 3 give
  // 334, not 333.
  return ClampToSketch(std::ceil(deviceUnits / scale));
}

// The scale of a layout's percent at a device ratio. A scale that is not a positive finite number
// would divide the page by zero; such layouts print at 100 percent.
double ScaleForPercent(double ratio, double* percent) {
  double scale = ratio * *percent * 0.01;
  // Negating the comparison also catches NaN. The percent is written back, so the layout shows the
  // value really used.
  if (!(scale > 0.0) || !std::isfinite(scale)) {
    *percent = 100.0;
    scale = ratio;
  }
  return scale;
}

std::int32_t Width(const ShortRect& rect) { return std::int32_t{rect.right} - rect.left; }
std::int32_t Height(const ShortRect& rect) { return std::int32_t{rect.bottom} - rect.top; }

// The percent that fits the extent into the page less its margins; 100 when the extent or the
// page leaves nothing to fit.
double FitPercent(const ShortRect& extent, const PrintLayout* layout, std::int32_t margin, double ratio) {
  const std::int32_t width = Width(extent);
  const std::int32_t height = Height(extent);
  const std::int32_t pageWidth = layout->pageWidth - 2 * margin;
  const std::int32_t pageHeight = layout->pageHeight - 2 * margin;
  if (ShortRectIsEmpty(&extent) || width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0) return 100.0;
  const double byWidth = pageWidth * 100.0 / (width * ratio);
  const double byHeight = pageHeight * 100.0 / (height * ratio);
  // The tighter direction wins. An extent of 400 by 300 at ratio 2 on a free page of 1600 by 900
  // gives 200 and 150 percent, so 150 is used.
  return std::min(byWidth, byHeight);
}

}  // namespace

double DeviceToScreenRatio(std::int32_t deviceResolution) {
  const std::int32_t screen = Preferences.screenResolution;
  if (deviceResolution <= 0 || screen <= 0) return 1.0;
  return static_cast<double>(deviceResolution) / screen;
}

// The steps build on each other: the percent gives the scale, the scale the overlap and tiles, the
// overlap the print area, and the area and tiles the grid and offsets. Without a sketch only the
// scale is reset and the layout is left alone.
void FitPrintScale(SketchRecord* sketch, PrintLayout* layout) {
  if (sketch == nullptr) {
    ScaledDrawing.scale = 1.0;
    return;
  }
  const double ratio = DeviceToScreenRatio(layout->resolution);
  const std::int32_t margin = layout->noMargin != 0 ? 0 : std::max(layout->resolution, 0) / 4;
  if (layout->fitToPage != 0) layout->percent = FitPercent(sketch->contentExtent, layout, margin, ratio);
  const double scale = ScaleForPercent(ratio, &layout->percent);
  ScaledDrawing.scale = scale;
  ScaleDisplayMetrics(layout->resolution, scale);

  // Rounded to the nearest sketch pixel: a margin of 150 at scale 4 is 37.5 and becomes 38.
  layout->overlap = ClampToSketch(std::floor(margin / scale + 0.5));
  layout->tileWidth = SketchUnitsUp(layout->pageWidth, scale);
  layout->tileHeight = SketchUnitsUp(layout->pageHeight, scale);

  ShortRect area;
  GetPrintArea(sketch, layout, &area);
  PrintPageGrid grid;
  GetPrintPageGrid(sketch, layout, &grid);
  layout->offsetH = 0;
  layout->offsetV = 0;
  if (!ShortRectIsEmpty(&area)) {
    // Half the room the grid leaves over, which centres the area on the sheets. Two columns of 500
    // around an area 800 wide give an offset of 100.
    layout->offsetH = ClampToSketch((grid.columns * layout->tileWidth - Width(area)) / 2);
    layout->offsetV = ClampToSketch((grid.rows * layout->tileHeight - Height(area)) / 2);
  }
}

bool ApplyPrintScale(PrintLayout* layout) {
  if (layout == nullptr) {
    ScaledDrawing.scale = 1.0;
    ScaledDrawing.scaledDrawing = 0;
    return InitDisplayMetrics();
  }
  const double scale = ScaleForPercent(DeviceToScreenRatio(layout->resolution), &layout->percent);
  ScaledDrawing.scale = scale;
  ScaleDisplayMetrics(layout->resolution, scale);
  layout->tileWidth = SketchUnitsUp(layout->pageWidth, scale);
  layout->tileHeight = SketchUnitsUp(layout->pageHeight, scale);
  ScaledDrawing.scaledDrawing = 1;
  return true;
}

void BeginPrintScaling(SketchRecord* sketch, bool printer, PrintLayout* layout) {
  ScaledDrawing.scaledDrawing = 1;
  ScaledDrawing.printer = printer ? 1 : 0;
  FitPrintScale(sketch, layout);
}

// The state and the metrics return to screen values before texts are refreshed and objects
// recomputed, so that this work is not done at the device's scale. The sketch is made current
// meanwhile because RecomputeAllObjects takes no sketch.
void EndPrintScaling(SketchRecord* sketch) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}};
  InitDisplayMetrics();
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    const ClassRow row = ActiveRules->objectClass(object->objectClass);
    if (row.textRefresh != nullptr) row.textRefresh(object);
  }
  RecomputeAllObjects(false);
  SetCurrentSketch(previous, nullptr);
}

void GetPrintArea(const SketchRecord* sketch, const PrintLayout* layout, ShortRect* area) {
  *area = sketch->contentExtent;
  if (ShortRectIsEmpty(area)) {
    ShortRectSetEmpty(area);
    return;
  }
  const std::int32_t overlap = layout->overlap;
  area->left = ClampToSketch(area->left - overlap);
  area->top = ClampToSketch(area->top - overlap);
  area->right = ClampToSketch(area->right + overlap);
  area->bottom = ClampToSketch(area->bottom + overlap);
}

void GetPrintPageGrid(const SketchRecord* sketch, const PrintLayout* layout, PrintPageGrid* grid) {
  ShortRect area;
  GetPrintArea(sketch, layout, &area);
  *grid = PrintPageGrid{0, 0};
  // The grid stays at zero here, which also keeps a zero tile size out of the divisions.
  if (ShortRectIsEmpty(&area) || layout->tileWidth <= 0 || layout->tileHeight <= 0) return;
  // Division rounded up: with tiles of 500 a width of 1000 needs 2 columns and 1001 needs 3.
  grid->columns = (Width(area) - 1) / layout->tileWidth + 1;
  grid->rows = (Height(area) - 1) / layout->tileHeight + 1;
}

std::int32_t CountPrintPages(const SketchRecord* sketch, const PrintLayout* layout) {
  PrintPageGrid grid;
  GetPrintPageGrid(sketch, layout, &grid);
  if (grid.columns <= 0 || grid.rows <= 0) return 0;
  const std::int64_t pages = std::int64_t{grid.columns} * grid.rows;
  return static_cast<std::int32_t>(std::min<std::int64_t>(pages, std::numeric_limits<std::int32_t>::max()));
}

bool GetPrintPageRect(const SketchRecord* sketch, const PrintLayout* layout, ShortRect* page) {
  ShortRect area;
  GetPrintArea(sketch, layout, &area);
  if (ShortRectIsEmpty(&area) || Width(area) <= 0) return false;
  // Pages are laid out row by row: a page goes one step to the right of the last until a left
  // edge would pass the area's right side, and then a new row begins at the left, a step lower.
  // Pages overlap by the margin; a step is at least one pixel.
  const std::int64_t firstLeft = std::int64_t{area.left} - layout->offsetH;
  const std::int64_t firstTop = std::int64_t{area.top} - layout->offsetV;
  const std::int64_t stepH = std::max(1, layout->tileWidth - layout->overlap);
  const std::int64_t stepV = std::max(1, layout->tileHeight - layout->overlap);
  // Rounded up as well. For an area from 0 to 800 with offset 100, tile 500 and overlap 50, the
  // first left is -100, the step 450, and a row holds 1349 / 450 = 2 pages; index 2 is then the
  // first page of the second row.
  const std::int64_t perRow = std::max<std::int64_t>(1, (area.right - firstLeft + stepH - 1) / stepH);
  // A page number out of range takes the nearest page, and a count of 0 still gives page 1.
  const std::int64_t index = std::clamp(layout->pageNumber, 1, std::max(1, CountPrintPages(sketch, layout))) - 1;
  const std::int64_t left = firstLeft + index % perRow * stepH;
  const std::int64_t top = firstTop + index / perRow * stepV;
  *page = ShortRect{ClampToSketch(static_cast<double>(left)), ClampToSketch(static_cast<double>(top)),
                    ClampToSketch(static_cast<double>(left + layout->tileWidth)),
                    ClampToSketch(static_cast<double>(top + layout->tileHeight))};
  return true;
}

void DrawPrintPage(SketchRecord* sketch, DrawingPort* port, PrintLayout* layout) {
  EndModesExcept(0);
  ShortRect page;
  if (!GetPrintPageRect(sketch, layout, &page)) return;
  // The negated corner moves the page to the device's zero point: with a left of -100 the origin
  // is 100, and a point at -100 lands on 0.
  ScaledDrawing.origin = ShortPoint{static_cast<std::int16_t>(-page.left), static_cast<std::int16_t>(-page.top)};
  SetUpPrintedPage(port, layout);
  ScaledDrawing.scaledDrawing = 1;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  DrawSketchForPrint(port, &page, layout);
  SetCurrentSketch(previous, nullptr);
  // Only the flag is dropped; scale, origin and metrics stay as they are until EndPrintScaling.
  ScaledDrawing.scaledDrawing = 0;
  EndPrintedPage(layout->pageNumber);
}

// Leaves the result in the current sketch's contentExtent and returns whether there is anything to
// print. Scaled drawing is switched on only while the extent is measured, and the earlier flag is
// put back.
bool ComputePrintExtent(bool clipHugeCurves) {
  SketchRecord* sketch = CurrentSketch;
  const std::int32_t wasScaled = ScaledDrawing.scaledDrawing;
  ScaledDrawing.scaledDrawing = 1;
  ContentExtent(clipHugeCurves);
  ScaledDrawing.scaledDrawing = wasScaled;
  if (!ShortRectIsEmpty(&sketch->contentExtent)) return true;
  // A sketch that shows only coordinate systems prints their origin and unit points.
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->constructionIndex != CoordinateSystemOfAxesConstruction || object->defined == 0 ||
        object->hidden != kShown) {
      continue;
    }
    const std::uint32_t count = PointerListLength(object->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      const ObjectRecord* parent = ObjectParent(object, i);
      // The parent's hidden flag is not tested, so a hidden origin point still counts.
      if (parent->defined == 0) continue;
      const ShortRect rect = ObjectRectangle(parent, true);
      ShortRectUnion(&rect, &sketch->contentExtent);
    }
  }
  return !ShortRectIsEmpty(&sketch->contentExtent);
}

// Measures the extent without and with clipping and puts the sketch's own extent back; true means
// that clipping huge curves makes no difference.
bool CompareExtentWithLargePlots(SketchRecord* sketch, ShortRect* extent, ShortRect* clippedExtent) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  const ShortRect kept = sketch->contentExtent;
  ComputePrintExtent(false);
  *extent = sketch->contentExtent;
  ComputePrintExtent(true);
  *clippedExtent = sketch->contentExtent;
  sketch->contentExtent = kept;
  SetCurrentSketch(previous, nullptr);
  return *extent == *clippedExtent;
}
