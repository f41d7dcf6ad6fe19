// Points: a small disk in the object's colour with an outline that tells its state.
#include <algorithm>

#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

constexpr std::int32_t kPlainRadius = 2;
constexpr std::int32_t kMarkedRadius = 4;  // selected or under the tool
constexpr std::int32_t kToolTargetOutline = 3;

struct PointLook {
  std::int32_t radius;
  bool outlined;
  std::int32_t outlineWidth;
  std::uint32_t outlineColor;
};

PointLook ChoosePointLook(const DrawingPort* port, std::uint8_t flags) {
  if (flags & kDrawHighlighting) return {kMarkedRadius, true, 0, SketchSelectionColor(CurrentSketch)};
  if (flags & kDrawToolTarget) return {kMarkedRadius, true, kToolTargetOutline, port->toolTargetColor};
  if (flags & kDrawTraceCopy) return {kPlainRadius, false, 0, 0};
  std::uint32_t contrast = port->contrastColor & 0xFFFFFF;
  if (flags & (kDrawGhost | kDrawFlashing)) DimColor(&contrast);
  return {kPlainRadius, true, 0, contrast};
}

// The half size of a point in a scaled pass: printed points follow the printer's point radius,
// pictures the drawing scale.
std::int32_t ScaledPointHalfSize() {
  if (ScaledDrawing.printer) return 2 * DisplayMetrics.pointRadius / 3;
  return static_cast<std::int32_t>(2 * ScaledDrawing.scale);
}

// The point drawn with the draw flags given in place of its own.
void DrawPointWithFlags(DrawingPort* port, ObjectRecord* point, std::uint8_t drawFlags) {
  FloatExceptionGuard guard;
  winapi::HDC dc = port->targetDc;
  const std::uint32_t fill = ObjectDrawColor(point);
  const PointLook look = ChoosePointLook(port, drawFlags);
  const RealPoint position = PointPosition(point);
  const std::int32_t x = RoundToDevice(position.h);
  const std::int32_t y = RoundToDevice(position.v);

  // On the screen the brush and pen are the kept ones; pictures and pages make and delete their
  // own for each point, as their records keep.
  const bool kept = !ScaledDrawing.scaledDrawing;
  // The common outlined disk on the screen's bitmap is painted with its colours handed over,
  // without selecting the kept pen and brush into the DC and back for every point of a frame.
  if (kept && Renderer.handOverLooks && look.outlined && !SmoothDrawingActive(port)) {
    const std::int32_t r = look.radius;
    const winapi::SolidShapeLook solid{look.outlineWidth, look.outlineColor, true, fill, winapi::R2_COPYPEN};
    if (winapi::SolidEllipse(dc, x - r, y - r, x + r + 1, y + r + 1, solid)) return;
  }
  winapi::HBRUSH brush = kept ? KeptSolidBrush(fill) : winapi::CreateSolidBrush(fill);
  // The usual outline, a black hairline, is the stock black pen: the same pixels without a pen
  // made and deleted for every point of the page.
  const bool stockPen = look.outlined && look.outlineWidth == 0 && (look.outlineColor & 0xFFFFFF) == 0;
  const bool ownPen = look.outlined && !stockPen && !kept;
  winapi::HPEN pen = !look.outlined ? nullptr
                     : stockPen     ? winapi::GetStockObject(winapi::BLACK_PEN).As<winapi::GdiObjectKind::kPen>()
                     : kept         ? KeptPen(winapi::PS_SOLID, look.outlineWidth, look.outlineColor)
                                    : winapi::CreatePen(winapi::PS_SOLID, look.outlineWidth, look.outlineColor);
  {
    const DrawingSelection selection(
        dc, pen ? pen : winapi::GetStockObject(winapi::NULL_PEN).As<winapi::GdiObjectKind::kPen>(), brush,
        winapi::R2_COPYPEN);
    if (ScaledDrawing.scaledDrawing) {
      const std::int32_t d = ScaledPointHalfSize();
      winapi::Ellipse(dc, x - d, y - d, x + d + 1, y + d + 1);
    } else if (SmoothDrawingActive(port)) {
      GdiplusSurface* surface = GdiplusSurfaceForPort(port);
      const float r = static_cast<float>(look.radius);
      const float left = static_cast<float>(x) - r, top = static_cast<float>(y) - r;
      GdiplusFillEllipse(surface, left, top, 2 * r, 2 * r, fill);
      if (look.outlined) {
        GdiplusDrawEllipse(surface, left, top, 2 * r, 2 * r, static_cast<float>(std::max(look.outlineWidth, 1)),
                           look.outlineColor, false);
      }
    } else {
      const std::int32_t r = look.radius;
      winapi::Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
    }
  }
  if (pen && ownPen) winapi::DeleteObject(pen);
  if (brush && !kept) winapi::DeleteObject(brush);
}

// The points in turn as DrawPointWithFlags draws each, with the highlight's flag added where
// asked: the common outlined disks on the screen's bitmap go to the bitmap in groups, looked up
// once a group; any other point is drawn alone, after those before it.
void DrawPointsWithFlags(DrawingPort* port, ObjectRecord* const* points, std::size_t count, std::uint8_t addedFlags) {
  FloatExceptionGuard guard;
  const bool handedOver = !ScaledDrawing.scaledDrawing && Renderer.handOverLooks && !SmoothDrawingActive(port);
  constexpr std::size_t kGroup = 64;
  winapi::SolidEllipseItem items[kGroup];
  ObjectRecord* grouped[kGroup];
  std::size_t inGroup = 0;
  std::int32_t groupRadius = 0;
  const winapi::SolidShapeLook look{0, 0, true, 0, winapi::R2_COPYPEN};
  // A group the bitmap refuses, with nothing drawn, is drawn a point at a time.
  auto paintGroup = [&] {
    if (inGroup != 0 && !winapi::SolidEllipses(port->targetDc, items, static_cast<int>(inGroup), look)) {
      for (std::size_t i = 0; i < inGroup; ++i) {
        DrawPointWithFlags(port, grouped[i], static_cast<std::uint8_t>(grouped[i]->drawFlags | addedFlags));
      }
    }
    inGroup = 0;
  };
  for (std::size_t n = 0; n < count; ++n) {
    ObjectRecord* point = points[n];
    const auto flags = static_cast<std::uint8_t>(point->drawFlags | addedFlags);
    const PointLook pointLook = ChoosePointLook(port, flags);
    if (!handedOver || !pointLook.outlined || pointLook.outlineWidth != 0) {
      paintGroup();
      DrawPointWithFlags(port, point, flags);
      continue;
    }
    if (inGroup == kGroup || (inGroup != 0 && pointLook.radius != groupRadius)) paintGroup();
    const RealPoint position = PointPosition(point);
    const std::int32_t x = RoundToDevice(position.h);
    const std::int32_t y = RoundToDevice(position.v);
    const std::int32_t r = pointLook.radius;
    groupRadius = r;
    grouped[inGroup] = point;
    items[inGroup++] = winapi::SolidEllipseItem{x - r, y - r, x + r + 1, y + r + 1, pointLook.outlineColor, ObjectDrawColor(point)};
  }
  paintGroup();
}

}  // namespace

void DrawPointObject(DrawingPort* port, ObjectRecord* point) { DrawPointWithFlags(port, point, point->drawFlags); }

void DrawPointRun(DrawingPort* port, ObjectRecord* const* points, std::size_t count) {
  DrawPointsWithFlags(port, points, count, 0);
}

void HighlightPointRun(DrawingPort* port, ObjectRecord* const* points, std::size_t count) {
  DrawPointsWithFlags(port, points, count, kDrawHighlighting);
}

// The highlight's flag is handed to the drawing, not written into the record: a large selection
// has every point's record read, not written, for its highlights.
void HighlightPointObject(DrawingPort* port, ObjectRecord* point) {
  DrawPointWithFlags(port, point, static_cast<std::uint8_t>(point->drawFlags | kDrawHighlighting));
}
