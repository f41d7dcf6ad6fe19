// Coordinate grids (lines, rings, radial lines and dots over the area being redrawn) and axes
// with their tick marks and numbers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/axis_numbers.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"
#include "platform/winapi/text_out.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// Index of the grid colour in both the preferences' and the sketch's colour tables.
constexpr std::int32_t kGridColourGroup = 8;
constexpr std::uint32_t kPrintedGridDotted = 0x606060;
// Grids closer than a pixel would only paint the area over; they are not drawn.
constexpr double kFinestGridStep = 1.0;
// Space between a label's number and its raised exponent.
constexpr std::int32_t kExponentGap = 2;

const CoordinateSystemData& Grid(const ObjectRecord* grid) { return *ObjectClassData<CoordinateSystemData>(grid); }
const AxisData& Axis(const ObjectRecord* axis) { return *ObjectClassData<AxisData>(axis); }

// What is being painted again, in sketch coordinates: the part of the visible area that the DC clips to.
winapi::RECT RedrawnArea(const DrawingPort* port) {
  winapi::RECT area = port->lineClip;
  winapi::RECT clip;
  // If the clip box cannot be read, the whole line clip counts as redrawn. Where the two do not
  // overlap, the result can have its left beyond its right, and loops over it then draw nothing
  // inside it.
  if (winapi::GetClipBox(port->targetDc, &clip) != 0) {
    area.left = std::max(area.left, clip.left);
    area.top = std::max(area.top, clip.top);
    area.right = std::min(area.right, clip.right);
    area.bottom = std::min(area.bottom, clip.bottom);
  }
  return area;
}

// Passes both ends in one call, so it neither uses nor moves the DC's current position.
void TwoPointLine(winapi::HDC dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const winapi::POINT points[] = {{x1, y1}, {x2, y2}};
  winapi::Polyline(dc, points, 2);
}

// Indices are grid steps counted from the origin, so they can be negative. Since j0 is the larger
// row, loops over rows count down.
struct GridRange {
  std::int32_t i0, i1;  // columns, left to right
  std::int32_t j0, j1;  // rows, top (larger: grid y grows upward) to bottom
};

// Draws one dot and its mirror images about the origin, with dx and dy as offsets from it and h as
// the radius. A point on an axis gives two dots, any other gives four.
void DrawGridDots(DrawingPort* port, double ox, double oy, double dx, double dy, double h) {
  const double centres[4][2] = {{ox + dx, oy - dy}, {ox - dx, oy - dy}, {ox - dx, oy + dy}, {ox + dx, oy + dy}};
  const bool mirrored = dx != 0 && dy != 0;
  const bool smooth = SmoothDrawingActive(port);
  for (int k = 0; k < 4; ++k) {
    // Without a mirror image the two copies on the axis coincide: one of each pair is enough.
    if (!mirrored && (dx == 0 ? (k == 1 || k == 2) : (k == 2 || k == 3))) continue;
    if (smooth) {
      // GDI+ takes a corner and a size, so the radius is subtracted from the centre and doubled.
      const float x = static_cast<float>(centres[k][0] - h), y = static_cast<float>(centres[k][1] - h);
      GdiplusFillEllipse(GdiplusSurfaceForPort(port), x, y, static_cast<float>(2 * h), static_cast<float>(2 * h),
                         Renderer.smoothPenColor);
      continue;
    }
    const std::int32_t x = RoundToDevice(centres[k][0]), y = RoundToDevice(centres[k][1]);
    // The fraction of the radius is dropped here, while the smooth path keeps it.
    const std::int32_t half = static_cast<std::int32_t>(h);
    winapi::Ellipse(port->targetDc, x - half, y - half, x + half, y + half);
  }
}

void DrawRectangularGrid(DrawingPort* port, const CoordinateSystemData& g, const GridRange& r, const winapi::RECT& area,
                         winapi::HBRUSH brush, bool lines, bool dots) {
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  // Only the brush is selected here; the pen for lines and dot outlines was selected by
  // DrawGridWith.
  winapi::SelectObject(dc, brush);
  const double ux = g.gridStepH, uy = g.gridStepV;
  const std::int32_t d = DisplayMetrics.gridMarkSizes[1];
  if (lines) {
    for (std::int32_t i = r.i0; i <= r.i1; ++i) {
      const std::int32_t x = RoundToDevice(g.origin.h + i * ux);
      // The range is rounded, not cut, so its end columns can lie outside the area. With the
      // origin at 100, a step of 40 and the area starting at 110, column 0 is in the range but its
      // line at 100 is dropped.
      if (x >= area.left && x <= area.right) TwoPointLine(dc, x, area.top, x, area.bottom);
    }
  }
  for (std::int32_t j = r.j0; j >= r.j1; --j) {
    // Rows count upward while device coordinates grow downward, hence the minus.
    const std::int32_t y = RoundToDevice(g.origin.v - j * uy);
    if (y < area.top || y > area.bottom) continue;
    if (lines) TwoPointLine(dc, area.left, y, area.right, y);
    if (!dots) continue;
    for (std::int32_t i = r.i0; i <= r.i1; ++i) {
      const std::int32_t x = RoundToDevice(g.origin.h + i * ux);
      // The far edges are the near ones plus d, so an odd size survives the halving: for d = 5 the
      // box runs from x - 2 to x + 3.
      winapi::Ellipse(dc, x - d / 2, y - d / 2, x - d / 2 + d, y - d / 2 + d);
    }
  }
  winapi::RestoreDC(dc, level);
}

// Finds the smallest ring that can reach the range, from the distance in grid steps between the
// origin and the nearest part of the range. DrawPolarGrid uses it to skip ring lines that would be
// out of sight.
std::int32_t InnermostRing(const GridRange& r) {
  const bool xHasOrigin = r.i0 <= 0 && r.i1 >= 0;
  const bool yHasOrigin = r.j1 <= 0 && r.j0 >= 0;
  const std::int32_t minX = std::min(std::abs(r.i0), std::abs(r.i1));
  const std::int32_t minY = std::min(std::abs(r.j0), std::abs(r.j1));
  if (xHasOrigin && yHasOrigin) return 1;
  // With the origin's column in range, the nearest point lies straight above or below, so the row
  // distance alone counts.
  if (xHasOrigin) return minY;
  if (yHasOrigin) return minX;
  // The nearest corner decides: 3 columns and 4 rows away gives ring 5. Rounding down keeps a ring
  // that only just reaches the corner.
  const double k = std::floor(std::sqrt(double(minX) * minX + double(minY) * minY));
  return k < 1 ? 0 : static_cast<std::int32_t>(k);
}

void DrawRadialLines(DrawingPort* port, const CoordinateSystemData& g) {
  const winapi::RECT& clip = port->lineClip;
  // Scales the slopes by the ratio of the steps, so the lines fit rings that are ellipses when the
  // steps differ. DrawGridLines has already refused steps below one, so the divisor is not zero.
  const double ox = g.origin.h, oy = g.origin.v, ratio = g.gridStepV / g.gridStepH;
  const bool smooth = SmoothDrawingActive(port);
  for (std::int32_t degrees = -30; degrees <= 135; degrees += 15) {
    const double a = degrees * kDegree;
    double x1, y1, x2, y2;
    if (degrees <= 30) {  // within 30 degrees of horizontal: across the clip's width
      x1 = clip.left, x2 = clip.right;
      y1 = oy + std::tan(a) * ratio * (x1 - ox);
      y2 = oy + std::tan(a) * ratio * (x2 - ox);
    } else {
      // Steeper lines are solved for x at the clip's top and bottom, which keeps the factor at
      // most 1 in size where a tangent would grow without bound.
      y1 = clip.top, y2 = clip.bottom;
      // The tangent of a rounded right angle is huge but finite; an exact zero keeps the vertical
      // line at the origin's x.
      const double cotangent = degrees == 90 ? 0 : 1 / std::tan(a);
      x1 = ox + cotangent / ratio * (y1 - oy);
      x2 = ox + cotangent / ratio * (y2 - oy);
    }
    const double limit = kDeviceCoordinateLimit;
    // Tested while the ends are still doubles, ahead of the conversions to 16 bits below. A line
    // with any end coordinate at or past the limit is left out whole.
    if (std::fabs(x1) >= limit || std::fabs(y1) >= limit || std::fabs(x2) >= limit || std::fabs(y2) >= limit) continue;
    if (smooth) {
      GdiplusDrawLine(GdiplusSurfaceForPort(port), static_cast<float>(x1), static_cast<float>(y1),
                      static_cast<float>(x2), static_cast<float>(y2), Renderer.smoothPenWidth, Renderer.smoothPenColor,
                      false);
    } else {
      DrawClippedLine(port, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                      static_cast<std::int16_t>(y2));
    }
  }
}

// Draws rings and dots ring by ring from the centre outward, then the radial lines over them. Ring
// k has radii of k horizontal and k vertical steps.
void DrawPolarGrid(DrawingPort* port, const CoordinateSystemData& g, const GridRange& r, winapi::HBRUSH brush,
                   bool lines, bool dots) {
  winapi::HDC dc = port->targetDc;
  const double ux = g.gridStepH, uy = g.gridStepV, ox = g.origin.h, oy = g.origin.v;
  const double maxX = std::max(std::abs(r.i0), std::abs(r.i1)), maxY = std::max(std::abs(r.j0), std::abs(r.j1));
  // The farthest corner bounds the rings: 3 columns and 4 rows away is a distance of 5, so the
  // loop runs to ring 6.
  const std::int32_t outermost = static_cast<std::int32_t>(std::floor(std::sqrt(maxX * maxX + maxY * maxY))) + 1;
  const std::int32_t innermost = InnermostRing(r);
  const double half = DisplayMetrics.gridMarkSizes[1] / 2;
  const bool smooth = SmoothDrawingActive(port);
  const int level = winapi::SaveDC(dc);
  // Starts at 1 even when the innermost visible ring is larger, because that limit applies to the
  // lines only and dots are drawn for every ring.
  for (std::int32_t k = 1; k <= outermost; ++k) {
    if (lines && k >= innermost) {
      if (smooth) {
        GdiplusDrawEllipse(GdiplusSurfaceForPort(port), static_cast<float>(ox - k * ux), static_cast<float>(oy - k * uy),
                           static_cast<float>(2 * k * ux), static_cast<float>(2 * k * uy), Renderer.smoothPenWidth,
                           Renderer.smoothPenColor, false);
      } else {
        // Keeps the ring hollow. The dots below need a filled shape, so they select their brush
        // again for each ring.
        winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
        const ShortRect box{ToShortCoordinate(ox - k * ux), ToShortCoordinate(oy - k * uy), ToShortCoordinate(ox + k * ux),
                            ToShortCoordinate(oy + k * uy)};
        DrawEllipseOrBigCircle(dc, &box, false);
      }
    }
    if (dots) {
      winapi::SelectObject(dc, brush);
      // A quarter turn is enough, since DrawGridDots mirrors each point: two dots at 0, two at 90
      // and four at each of the five angles between make 24 per ring.
      for (std::int32_t degrees = 0; degrees <= 90; degrees += 15) {
        const double a = degrees * kDegree;
        // Exact zeros on the axes keep the mirrored copies from doubling up.
        const double dx = degrees == 90 ? 0 : k * ux * std::cos(a), dy = degrees == 0 ? 0 : k * uy * std::sin(a);
        DrawGridDots(port, ox, oy, dx, dy, half);
      }
    }
  }
  winapi::RestoreDC(dc, level);
  if (lines) DrawRadialLines(port, g);
}

// Turns the redrawn area into a range of grid steps, and the object's style into a choice of lines
// and dots, then hands both to the routine for the grid's form.
void DrawGridLines(DrawingPort* port, ObjectRecord* grid, winapi::HBRUSH brush) {
  const CoordinateSystemData& g = Grid(grid);
  // Written as a negated test so that a step that is not a number is refused as well.
  if (!(g.gridStepH >= kFinestGridStep && g.gridStepV >= kFinestGridStep)) return;
  const winapi::RECT area = RedrawnArea(port);
  // The row terms are negated because rows count upward: with the origin at 200, a step of 50 and
  // an area from 0 to 300, j0 is 4 and j1 is -2.
  const GridRange range{RoundToDevice((area.left - g.origin.h) / g.gridStepH),
                        RoundToDevice((area.right - g.origin.h) / g.gridStepH),
                        -RoundToDevice((area.top - g.origin.v) / g.gridStepV),
                        -RoundToDevice((area.bottom - g.origin.v) / g.gridStepV)};
  // Thin means lines only, dashed means dots only, and any other style draws both.
  const bool lines = grid->style != kLineDashed, dots = grid->style != kLineThin;
  if (g.gridForm == 0) {
    DrawPolarGrid(port, g, range, brush, lines, dots);
  } else {
    DrawRectangularGrid(port, g, range, area, brush, lines, dots);
  }
}

// A grid left in the default colour prints grey, so it does not compete with the figure.
bool PrintsGrey(std::uint32_t color) {
  if (!ScaledDrawing.scaledDrawing || !ScaledDrawing.printer || CurrentSketch == nullptr) return false;
  // The colour must equal both the preferences' default and the sketch's own setting. Only the low
  // 24 bits are compared.
  return color == (Preferences.document.colours[kGridColourGroup] & 0xFFFFFF) &&
         color == (CurrentSketch->preferences.colours[kGridColourGroup] & 0xFFFFFF);
}

// Smooth drawing takes its width and colour from the renderer instead of the selected pen, so
// callers pass values that match the pen. The renderer keeps them afterwards. A null pen draws
// nothing and leaves the renderer as it was.
void DrawGridWith(DrawingPort* port, ObjectRecord* grid, winapi::HPEN pen, winapi::HBRUSH brush, float smoothWidth,
                  std::uint32_t smoothColor) {
  if (!pen) return;
  Renderer.smoothPenWidth = smoothWidth;
  Renderer.smoothPenColor = smoothColor;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  DrawGridLines(port, grid, brush);
  winapi::RestoreDC(dc, level);
}

// --- Axes ---

struct AxisTickLayout {
  std::int32_t position;     // across the axis
  std::int32_t originAlong;  // the origin along the axis
  std::int32_t rangeStart, rangeEnd;
  std::int32_t tickStart, tickEnd;  // the tick mark across the axis
  // Grid step of the first tick position, counted from the origin; positive to the left of it or
  // above it, and falling as the coordinate grows.
  std::int32_t firstIndex;
  // The drawing loop takes one step more than this, so both ends are visited.
  std::int32_t tickCount;
  // Steps left until the next tick mark, zero meaning one is due; labelPhase does the same for
  // labels.
  std::int32_t tickPhase;
  std::int32_t labelPhase;
  bool polar;
};

// The remainder operator keeps the sign of a negative index, so the period is added back: -3 with
// period 5 gives 2. A period of zero or less gives 0 and avoids a division by zero.
std::int32_t NonNegativeModulo(std::int32_t a, std::int32_t period) {
  if (period <= 0) return 0;
  const std::int32_t m = a % period;
  return m < 0 ? m + period : m;
}

// The first coordinate system among the axis's children decides; later ones are not looked at.
bool AxisHasPolarGrid(const ObjectRecord* axis) {
  std::uint32_t count = 0;
  PointerListCount(axis->children, &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* child = static_cast<const ObjectRecord*>(PointerListAt(axis->children, i));
    if (child == nullptr || child->objectClass != kCoordinateSystemClass) continue;
    return Grid(child).gridForm == 0;
  }
  return false;
}

// Ticks and labels are laid out along the redrawn part of the axis, a little beyond it so a
// label half inside is drawn whole.
bool LayOutAxisTicks(AxisTickLayout* layout, const ObjectRecord* axis, std::int32_t rangeStart, std::int32_t rangeEnd) {
  const AxisData& a = Axis(axis);
  // Steps and units that are zero, negative or not a number give no layout, which guards the
  // divisions here and in DrawAxisLabel.
  if (!(a.tickStep > 0) || !(a.unit > 0)) return false;
  const bool horizontal = a.horizontal != 0;
  const double across = horizontal ? a.origin.v : a.origin.h;
  const double along = horizontal ? a.origin.h : a.origin.v;
  if (!ScaledDrawing.scaledDrawing) {
    // Half a label's extent at each end is enough, because labels are centred on their ticks along
    // the axis.
    const std::int32_t grow = (horizontal ? DisplayMetrics.valueTextWidth : DisplayMetrics.valueTextHeight) / 2;
    rangeStart -= grow;
    rangeEnd += grow;
  }
  const std::int32_t t = DisplayMetrics.tickMarkLength;
  layout->position = RoundToDevice(across);
  layout->originAlong = RoundToDevice(along);
  layout->rangeStart = rangeStart;
  layout->rangeEnd = rangeEnd;
  // With the axis at 100 and a length of 4 the mark runs from 97 to 104. A one-pixel line leaves
  // out its last point, so it reaches three pixels to either side.
  layout->tickStart = layout->position - t + 1;
  layout->tickEnd = layout->position + t;
  // Rounding down picks the first tick at or after the range's start: with the origin at 200, a
  // start of -10 and a step of 50, 4.2 becomes 4 and that tick is at 0.
  const double first = std::floor((along - rangeStart) / a.tickStep);
  const double count = (rangeEnd - rangeStart) / a.tickStep;
  // Checked before the conversions to integers, and it also bounds the number of drawing steps.
  // Values that are not numbers fail too.
  if (!(std::fabs(first) < 1e9) || !(count < 1e6)) return false;
  layout->firstIndex = static_cast<std::int32_t>(first);
  layout->tickCount = static_cast<std::int32_t>(count);
  // Taking the phase from the index ties the marks to the origin, so a partial redraw puts them on
  // the same ticks as a full one.
  layout->tickPhase = NonNegativeModulo(layout->firstIndex, a.tickMarkPeriod);
  layout->labelPhase = NonNegativeModulo(layout->firstIndex, a.labelPeriod);
  layout->polar = AxisHasPolarGrid(axis);
  return true;
}

void DrawAxisLabel(DrawingPort* port, const AxisData& a, const AxisTickLayout& layout, const AxisLabelFonts& fonts,
                   std::int32_t index, std::int32_t tick) {
  const bool horizontal = a.horizontal != 0;
  // Indices are positive above and to the left of the origin. That suits a vertical axis, but a
  // horizontal one needs the sign turned: index 2 with a step of 50 and a unit of 100 lies left of
  // the origin and reads -1.
  double value = index * a.tickStep / a.unit;
  if (horizontal) value = -value;
  // On a polar grid the numbers are distances from the origin, so both sides read positive.
  if (layout.polar) value = std::fabs(value);
  char text[kAxisTextSize], exponent[kAxisExponentSize];
  FormatAxisNumber(text, exponent, value);
  winapi::HDC dc = port->targetDc;
  const AxisLabelSize size = MeasureAxisLabel(dc, fonts, text, exponent);
  const std::int32_t gap = DisplayMetrics.axisLabelOffset;
  const std::int32_t exponentRoom = exponent[0] != '\0' ? kExponentGap + size.exponentWidth : 0;
  winapi::RECT box;
  if (horizontal) {
    // Number and exponent are centred as one: a width of 20 with an exponent of 8 and the gap of 2
    // starts 15 left of the tick.
    box.left = tick - (size.width + exponentRoom) / 2;
    box.top = layout.tickEnd + gap;
  } else {
    // Beside a vertical axis, labels end at a fixed gap from the tick marks, whatever their width.
    box.left = layout.tickStart - gap - exponentRoom - size.width;
    box.top = tick - size.height / 2;
  }
  box.right = box.left + size.width;
  box.bottom = box.top + size.height;
  winapi::DrawText(dc, text, static_cast<int>(std::strlen(text)), &box,
                   winapi::DT_NOPREFIX | winapi::DT_SINGLELINE | winapi::DT_NOCLIP);
  if (exponent[0] == '\0') return;
  // The smaller font is selected for the exponent only. The earlier font goes back afterwards,
  // since the next label relies on finding it selected.
  winapi::HFONT previous = fonts.smaller ? winapi::SelectObject(dc, fonts.smaller) : nullptr;
  winapi::RECT raised{box.right + kExponentGap, box.top, box.right + kExponentGap + size.exponentWidth, box.bottom};
  winapi::DrawText(dc, exponent, static_cast<int>(std::strlen(exponent)), &raised,
                   winapi::DT_NOPREFIX | winapi::DT_SINGLELINE | winapi::DT_NOCLIP);
  if (previous) winapi::SelectObject(dc, previous);
}

// Draws the axis line first, then ticks and labels in one walk along it. The line is drawn even
// when no layout is possible.
void DrawAxisTicks(DrawingPort* port, ObjectRecord* axis, winapi::HPEN axisPen, winapi::HPEN tickPen) {
  const AxisData& a = Axis(axis);
  const bool horizontal = a.horizontal != 0;
  const winapi::RECT area = RedrawnArea(port);
  AxisTickLayout layout;
  const bool laidOut = horizontal ? LayOutAxisTicks(&layout, axis, area.left, area.right)
                                  : LayOutAxisTicks(&layout, axis, area.top, area.bottom);
  winapi::HDC dc = port->targetDc;
  const winapi::RECT& clip = port->lineClip;
  winapi::SelectObject(dc, axisPen);
  // Worked out again here because the layout's fields are not filled in when it fails.
  const std::int32_t across = RoundToDevice(horizontal ? a.origin.v : a.origin.h);
  if (horizontal) {
    DrawClippedLine(port, static_cast<std::int16_t>(clip.left), ToShortCoordinate(across),
                    static_cast<std::int16_t>(clip.right), ToShortCoordinate(across));
  } else {
    DrawClippedLine(port, ToShortCoordinate(across), static_cast<std::int16_t>(clip.top), ToShortCoordinate(across),
                    static_cast<std::int16_t>(clip.bottom));
  }
  if (!laidOut) return;

  // Made only after the early return, so that path has no fonts to delete. At the end the DC is
  // restored before they are deleted, as they must not be selected by then.
  const AxisLabelFonts fonts = CreateAxisLabelFonts();
  const int level = winapi::SaveDC(dc);
  if (fonts.larger) winapi::SelectObject(dc, fonts.larger);
  winapi::SelectObject(dc, tickPen);
  const std::int32_t farEnd = horizontal ? area.right : area.bottom;
  double coordinate = (horizontal ? a.origin.h : a.origin.v) - layout.firstIndex * a.tickStep;
  std::int32_t index = layout.firstIndex;
  std::int32_t tickPhase = layout.tickPhase, labelPhase = layout.labelPhase;
  for (std::int32_t step = 0; step <= layout.tickCount; ++step) {
    const std::int32_t tick = RoundToDevice(coordinate);
    // The layout can reach past the redrawn area, so marks beyond the far end are skipped while
    // their labels may still be drawn.
    if (tickPhase == 0 && tick <= farEnd) {
      if (horizontal) TwoPointLine(dc, tick, layout.tickStart, tick, layout.tickEnd);
      else TwoPointLine(dc, layout.tickStart, tick, layout.tickEnd, tick);
    }
    // The origin gets no number.
    if (index != 0 && labelPhase == 0) DrawAxisLabel(port, a, layout, fonts, index, tick);
    // Reloading before the decrement gives the full spacing: with period 5 the phase goes from 0
    // to 4 and is back at 0 five steps later.
    if (tickPhase == 0) tickPhase = a.tickMarkPeriod;
    if (labelPhase == 0) labelPhase = a.labelPeriod;
    --tickPhase;
    --labelPhase;
    coordinate += a.tickStep;
    // The index falls as the coordinate rises, matching the layout's way of counting.
    --index;
  }
  winapi::RestoreDC(dc, level);
  DeleteAxisLabelFonts(fonts);
}

}  // namespace

void DrawGridObject(DrawingPort* port, ObjectRecord* grid) {
  FloatExceptionGuard guard;
  std::uint32_t color = ObjectDrawColor(grid);
  if (grid->drawFlags & kDrawToolTarget) color = port->toolTargetColor;
  int penStyle = winapi::PS_SOLID;
  std::uint32_t penColor = color;
  if (PrintsGrey(color)) {
    // Every target of the device-context layer draws dotted lines, so the dotted grey is the one.
    penStyle = winapi::PS_DOT;
    // Only the pen turns grey; the brush below still fills the dots with the grid's own colour.
    penColor = kPrintedGridDotted;
  }
  winapi::HPEN pen = winapi::CreatePen(penStyle, 0, penColor);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(color);
  // DrawGridWith checks the pen itself, so only the brush needs a test here.
  if (brush) DrawGridWith(port, grid, pen, brush, 1.0f, penColor);
  if (pen) winapi::DeleteObject(pen);
  if (brush) winapi::DeleteObject(brush);
}

// Draws the grid twice: first wide in the selection colour, then thin in its own colour on top, so
// the selection shows as a border along each line. The reverse order would bury the grid's colour.
void HighlightGridObject(DrawingPort* port, ObjectRecord* grid) {
  FloatExceptionGuard guard;
  const std::uint32_t selection = SketchSelectionColor(CurrentSketch);
  winapi::HPEN wide = winapi::CreatePen(winapi::PS_SOLID, 3, selection);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(selection);
  if (brush) DrawGridWith(port, grid, wide, brush, 3.0f, selection);
  const std::uint32_t color = ObjectDrawColor(grid);
  winapi::HPEN thin = winapi::CreatePen(winapi::PS_SOLID, 0, color);
  // With the null brush, dots drawn through GDI get only an outline in this pass and keep the
  // selection colour inside.
  DrawGridWith(port, grid, thin, winapi::GetStockObject(winapi::NULL_BRUSH).As<winapi::GdiObjectKind::kBrush>(), 1.0f,
               color);
  for (winapi::HGDIOBJ object :
       {static_cast<winapi::HGDIOBJ>(wide), static_cast<winapi::HGDIOBJ>(thin), static_cast<winapi::HGDIOBJ>(brush)}) {
    if (object) winapi::DeleteObject(object);
  }
}

void DrawAxisObject(DrawingPort* port, ObjectRecord* axis) {
  // Traces of an axis carry no ticks.
  if (port->traceDc && port->targetDc == port->traceDc) {
    DrawStraightObject(port, axis);
    return;
  }
  FloatExceptionGuard guard;
  const bool blend = BlendsTraceCopies(axis);
  const std::uint32_t color = ObjectDrawColor(axis);
  winapi::HPEN axisPen = CreateObjectPen(port, color, axis->drawFlags, axis->style, blend);
  // Ticks are always thin and ignore the axis's flags and style, so a dashed or thick axis still
  // has plain marks.
  winapi::HPEN tickPen = CreateObjectPen(port, color, 0, kLineThin, blend);
  // Both pens are required; if either is missing nothing is drawn, and the other is still deleted
  // below.
  if (axisPen && tickPen) {
    winapi::HDC dc = port->targetDc;
    const int level = winapi::SaveDC(dc);
    winapi::SetBkMode(dc, winapi::TRANSPARENT);
    // Labels are text and take the DC's text colour, not a pen, so the axis colour is set here
    // too.
    winapi::SetTextColor(dc, color);
    DrawAxisTicks(port, axis, axisPen, tickPen);
    winapi::RestoreDC(dc, level);
  }
  if (axisPen) winapi::DeleteObject(axisPen);
  if (tickPen) winapi::DeleteObject(tickPen);
}
