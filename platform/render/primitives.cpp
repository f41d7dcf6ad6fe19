/*
 * Draws lines, arrowheads, circles, arcs, discs, sectors and polygons on a port's target DC, with
 * GDI or, for smooth drawing, with GDI+. The line functions clip to the port's rectangle before
 * they draw. Circles and discs use one device call while their size and position stay within
 * limits, and are otherwise walked by an ArcStepper into batches of points. Pens and brushes are
 * either held in static slots or made for one call, and DC state changed along the way is put back
 * by a saved level or by reselecting the old objects.
 */
#include "platform/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/services/drawing.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/point_batches.h"
#include "platform/render/renderer_state.h"
#include "platform/ports/smoothing_surfaces.h"

namespace {

// Held in doubles so that an end slid in x keeps its fraction for the later pass in y. ClipSegment
// may exchange the two ends.
struct Segment {
  double x1, y1, x2, y2;
};

// Clips to the line-clip rectangle grown by 2 on every side: ordered by x, dropped when wholly
// left or right, ends slid along the segment onto the sides; y is handled likewise afterwards.
bool ClipSegment(const winapi::RECT& clip, Segment* s) {
  double left = clip.left - 2.0, right = clip.right + 2.0;
  double top = clip.top - 2.0, bottom = clip.bottom + 2.0;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  // Unequal x also guards the division below. With a left side of -2, the segment (-12,0) to
  // (88,50) has slope 0.5, so its first end moves 10 in x and 5 in y, to (-2,5).
  if (s->x1 != s->x2) {
    if (s->x1 > s->x2) {
      std::swap(s->x1, s->x2);
      std::swap(s->y1, s->y2);
    }
    if (s->x2 < left || s->x1 > right) return false;
    // The slope only where an end is slid: most segments of a frame lie inside.
    const double slope = s->x1 < left || s->x2 > right ? (s->y2 - s->y1) / (s->x2 - s->x1) : 0.0;
    if (s->x1 < left) {
      s->y1 += (left - s->x1) * slope;
      s->x1 = left;
    }
    if (s->x2 > right) {
      s->y2 -= (s->x2 - right) * slope;
      s->x2 = right;
    }
  } else if (s->x1 < left || s->x1 > right) {
    return false;
  }
  // Works on the ends as the x pass left them, so a segment that passes outside a corner is
  // dropped here although it overlapped the x range. A segment that is not horizontal comes out
  // with the smaller y first, whatever its direction was.
  if (s->y1 != s->y2) {
    if (s->y1 > s->y2) {
      std::swap(s->x1, s->x2);
      std::swap(s->y1, s->y2);
    }
    if (s->y2 < top || s->y1 > bottom) return false;
    const double slope = s->y1 < top || s->y2 > bottom ? (s->x2 - s->x1) / (s->y2 - s->y1) : 0.0;
    if (s->y1 < top) {
      s->x1 += (top - s->y1) * slope;
      s->y1 = top;
    }
    if (s->y2 > bottom) {
      s->x2 -= (s->y2 - bottom) * slope;
      s->y2 = bottom;
    }
  } else if (s->y1 < top || s->y1 > bottom) {
    return false;
  }
  return true;
}

winapi::POINT ArcPoint(const ArcStepper& arc) { return winapi::POINT{RoundToDevice(arc.x), RoundToDevice(arc.y)}; }

// The comparison is exact. It holds for arcs set up from 0 to kArcFullTurn, as the whole circles
// here are, while a sweep that only comes close counts as an arc.
bool IsFullTurn(const ArcStepper& arc) { return arc.endAngle - arc.startAngle == kArcFullTurn; }

// A saved context with a pen selected, restored on the way out and the pen deleted when owned.
class SelectedPen {
 public:
  SelectedPen(winapi::HDC dc, winapi::HPEN pen, bool owned = true)
      : dc_(dc), pen_(pen), owned_(owned), level_(winapi::SaveDC(dc)) {
    winapi::SelectObject(dc, pen);
  }
  ~SelectedPen() {
    // Restoring comes first because it takes the pen out of the DC, and GDI does not delete a pen
    // that is still selected.
    winapi::RestoreDC(dc_, level_);
    if (owned_) winapi::DeleteObject(pen_);
  }
  // A copy would restore the same level and delete the same pen a second time.
  SelectedPen(const SelectedPen&) = delete;
  SelectedPen& operator=(const SelectedPen&) = delete;

 private:
  winapi::HDC dc_;
  winapi::HPEN pen_;
  bool owned_;
  int level_;
};

}  // namespace

// The slot owns the brush, so callers must not delete it, and the handle is good only until the
// same slot is asked for another colour. Slots out of range share the first or last one.
winapi::HBRUSH KeptSolidBrush(winapi::COLORREF colour, int slot) {
  static winapi::HBRUSH kept[kKeptSlots]{};
  winapi::HBRUSH& held = kept[std::clamp(slot, 0, kKeptSlots - 1)];
  // Only the 24 colour bits are compared and used, so a value with extra high bits still finds its
  // brush.
  colour &= 0xFFFFFF;
  winapi::LOGBRUSH current{};
  // The held object itself is asked what it is, so no separate record of its colour is needed. An
  // empty slot yields 0 here and goes on to create a brush.
  if (winapi::GetObject(held, sizeof current, &current) != 0 && current.lbStyle == static_cast<unsigned>(winapi::BS_SOLID) &&
      current.lbColor == colour) {
    return held;
  }
  if (held) winapi::DeleteObject(held);
  held = winapi::CreateSolidBrush(colour);
  return held;
}

// Works as KeptSolidBrush does, with its own set of slots, and reuses a pen only if style, width
// and colour all match. If creation fails the slot holds null, and the next call tries again.
winapi::HPEN KeptPen(int style, int width, winapi::COLORREF colour, int slot) {
  static winapi::HPEN kept[kKeptSlots]{};
  winapi::HPEN& held = kept[std::clamp(slot, 0, kKeptSlots - 1)];
  colour &= 0xFFFFFF;
  winapi::LOGPEN current{};
  // A negative width is compared as 0, so it can match a held pen of width 0.
  if (winapi::GetObject(held, sizeof current, &current) != 0 && current.lopnStyle == static_cast<unsigned>(style) &&
      current.lopnWidth.x == std::max(0, width) && current.lopnColor == colour) {
    return held;
  }
  if (held) winapi::DeleteObject(held);
  held = winapi::CreatePen(style, width, colour);
  return held;
}

// A null pen or brush, or a rop2 of 0, leaves that part of the DC as it is. Scaled drawing saves
// the whole DC state, while other drawing remembers just the objects and mode it replaces.
DrawingSelection::DrawingSelection(winapi::HDC dc, winapi::HPEN pen, winapi::HBRUSH brush, int rop2) : dc_(dc) {
  if (ScaledDrawing.scaledDrawing) {
    savedLevel_ = winapi::SaveDC(dc);
    if (rop2 != 0) winapi::SetROP2(dc, rop2);
    if (brush) winapi::SelectObject(dc, brush);
    if (pen) winapi::SelectObject(dc, pen);
    return;
  }
  if (rop2 != 0) previousRop2_ = winapi::SetROP2(dc, rop2);
  if (brush) previousBrush_ = winapi::SelectObject(dc, brush);
  if (pen) previousPen_ = winapi::SelectObject(dc, pen);
}

DrawingSelection::~DrawingSelection() {
  // The saved level, not the current scaled setting, picks the way back, so the undo matches the
  // constructor even if the setting has changed in between.
  if (savedLevel_ != 0) {
    winapi::RestoreDC(dc_, savedLevel_);
    return;
  }
  if (previousPen_) winapi::SelectObject(dc_, previousPen_);
  if (previousBrush_) winapi::SelectObject(dc_, previousBrush_);
  if (previousRop2_ != 0) winapi::SetROP2(dc_, previousRop2_);
}

void DrawClippedLine(DrawingPort* port, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  Segment s{static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2)};
  if (!ClipSegment(port->lineClip, &s)) return;
  // The casts cut towards zero, so a slid end at 5.7 becomes 5. Ends that were not slid are whole
  // numbers already and stay exact.
  const winapi::POINT points[] = {{static_cast<std::int32_t>(s.x1), static_cast<std::int32_t>(s.y1)},
                          {static_cast<std::int32_t>(s.x2), static_cast<std::int32_t>(s.y2)}};
  winapi::Polyline(port->targetDc, points, 2);
}

bool DrawClippedSolidLine(DrawingPort* port, const PenKind& pen, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                          std::int16_t y2) {
  const std::int16_t ends[4] = {x1, y1, x2, y2};
  // One line goes as a group of one. A false result means nothing was drawn and the caller has to
  // draw the line another way.
  return DrawClippedSolidLines(port, pen, &ends, 1);
}

namespace {

// Nothing left after clipping is kept apart from a refusal, because only a refusal makes the
// caller fall back to another way of drawing.
enum class GroupDrawn { kNone, kDrawn, kRefused };

// Up to 64 lines of DrawClippedSolidLines, in one call to the bitmap: kNone where the clip
// leaves none of them.
GroupDrawn DrawClippedSolidGroup(DrawingPort* port, const PenKind& pen, const std::int16_t (*ends)[4], int count) {
  // The point array holds two points for each of 64 lines and is not checked again below, so count
  // must not exceed 64.
  constexpr int kMostLines = 64;
  winapi::POINT points[2 * kMostLines];
  int kept = 0;
  // The clip grown by 2, as ClipSegment grows it: a line with both ends inside keeps them.
  const winapi::RECT& clip = port->lineClip;
  // Computed in 64 bits so that growing the clip by 2 cannot overflow at the ends of the
  // coordinate range.
  const std::int64_t left = std::min(clip.left, clip.right) - std::int64_t{2};
  const std::int64_t right = std::max(clip.left, clip.right) + std::int64_t{2};
  const std::int64_t top = std::min(clip.top, clip.bottom) - std::int64_t{2};
  const std::int64_t bottom = std::max(clip.top, clip.bottom) + std::int64_t{2};
  for (int i = 0; i < count; ++i) {
    std::int32_t x1 = ends[i][0], y1 = ends[i][1], x2 = ends[i][2], y2 = ends[i][3];
    if (std::min(x1, x2) >= left && std::max(x1, x2) <= right && std::min(y1, y2) >= top && std::max(y1, y2) <= bottom) {
      // Nothing is slid: the ends only come in ClipSegment's order, by x, then by y.
      if (x1 > x2) {
        // Both swaps can apply: (9,2) to (3,8) becomes (3,8) to (9,2) by x, then (9,2) to (3,8)
        // again by y.
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
    } else {
      Segment s{static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2)};
      // A dropped line does not advance kept, so the points of the remaining lines stay packed
      // from the start of the array.
      if (!ClipSegment(port->lineClip, &s)) continue;
      x1 = static_cast<std::int32_t>(s.x1);
      y1 = static_cast<std::int32_t>(s.y1);
      x2 = static_cast<std::int32_t>(s.x2);
      y2 = static_cast<std::int32_t>(s.y2);
    }
    points[2 * kept] = {x1, y1};
    points[2 * kept + 1] = {x2, y2};
    ++kept;
  }
  if (kept == 0) return GroupDrawn::kNone;
  return winapi::SolidSegments(port->targetDc, points, kept, pen.width, pen.color) ? GroupDrawn::kDrawn
                                                                                    : GroupDrawn::kRefused;
}

}  // namespace

// True means the caller has nothing left to draw, which includes a count of 0 and lines that were
// all clipped away. A pen that is not solid is turned down before anything is drawn.
bool DrawClippedSolidLines(DrawingPort* port, const PenKind& pen, const std::int16_t (*ends)[4], int count) {
  if (pen.style != winapi::PS_SOLID) return false;
  // The lines go to the bitmap a group at a time. The DC does not change between groups, so
  // only the first group that reaches it can be refused, with nothing drawn before it.
  constexpr int kGroup = 64;
  // 130 lines go as groups of 64, 64 and 2.
  for (int first = 0; first < count; first += kGroup) {
    if (DrawClippedSolidGroup(port, pen, ends + first, std::min(kGroup, count - first)) == GroupDrawn::kRefused) {
      return false;
    }
  }
  return true;
}

void DrawSmoothLine(DrawingPort* port, float x1, float y1, float x2, float y2) {
  // An exactly vertical line is moved to a whole device x, so that smoothing does not spread it
  // over neighbouring columns. Other lines keep their fractions.
  if (x1 == x2) x1 = x2 = static_cast<float>(RoundToDevice(x1));
  Segment s{x1, y1, x2, y2};
  if (!ClipSegment(port->lineClip, &s)) return;
  GdiplusDrawLine(GdiplusSurfaceForPort(port), static_cast<float>(s.x1), static_cast<float>(s.y1),
                  static_cast<float>(s.x2), static_cast<float>(s.y2), Renderer.smoothPenWidth, Renderer.smoothPenColor,
                  Renderer.smoothPenDashed != 0);
}

// The trace surface is made the first time the trace DC is the target and is then kept in the
// port. It stays bound to the DC it was made for, so code that replaces traceDc has to reset
// traceSurface too.
GdiplusSurface* GdiplusSurfaceForPort(DrawingPort* port) {
  if (port->traceDc && port->targetDc == port->traceDc) {
    if (port->traceSurface == nullptr) port->traceSurface = GdiplusSurfaceNew(port->traceDc);
    return port->traceSurface;
  }
  return port->backBufferSurface;
}

// Each barb starts arrowSize behind the tip and half of that to one side. For size 10 at angle 0
// the barbs run from 10 left of the tip, 5 above and 5 below it. The lines use the pen already
// selected in the DC.
void DrawArrowhead(DrawingPort* port, ShortPoint tip, double angle) {
  const double a = DisplayMetrics.arrowSize;
  const double c = a * std::cos(angle) / 2;
  const double s = a * std::sin(angle) / 2;
  const winapi::POINT end{tip.h, tip.v};
  const winapi::POINT first[] = {{RoundToDevice(tip.h - 2 * c + s), RoundToDevice(tip.v - 2 * s - c)}, end};
  const winapi::POINT second[] = {{RoundToDevice(tip.h - 2 * c - s), RoundToDevice(tip.v - 2 * s + c)}, end};
  winapi::Polyline(port->targetDc, first, 2);
  winapi::Polyline(port->targetDc, second, 2);
}

// The filled flag counts only for the stepped path. Ellipse fills with whatever brush the DC
// holds, so a caller that wants a bare outline must select a null brush first.
void DrawEllipseOrBigCircle(winapi::HDC dc, const ShortRect* rect, bool filled) {
  const double halfWidth = (rect->right - rect->left) / 2.0;
  const double halfHeight = (rect->bottom - rect->top) / 2.0;
  if (halfWidth < kBigRadius && halfHeight < kBigRadius) {
    // GDI leaves out the right and bottom edges of the box, hence the extra 1.
    winapi::Ellipse(dc, rect->left, rect->top, rect->right + 1, rect->bottom + 1);
    return;
  }
  ArcStepper arc{};
  arc.cx = (rect->left + rect->right) / 2.0;
  arc.cy = (rect->top + rect->bottom) / 2.0;
  arc.rx = halfWidth;
  arc.ry = halfHeight;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn;
  PolylineAlongArc(dc, &arc, filled);
}

// Moves the caller's stepper along to its end, so a caller that still needs the arc has to pass a
// copy.
void PolylineAlongArc(winapi::HDC dc, ArcStepper* arc, bool asPolygon) {
  PointBatcher batch(dc, asPolygon, kPointBatch);
  for (ArcStepperBegin(arc); !ArcStepperDone(arc); ArcStepperNext(arc)) batch.Add(ArcPoint(*arc));
  batch.Finish();
}

// Returns 0 when the arc should be walked instead of given to the device: too large, too far out,
// or too short to tell its ends apart. The outputs may be used only when it returns 1.
std::int32_t ArcBoundsAndEnds(const ArcStepper* arc, winapi::RECT* rect, winapi::POINT* start, winapi::POINT* end) {
  if (arc->rx >= kBigRadius || arc->ry >= kBigRadius) return 0;
  const double limit = kDeviceCoordinateLimit;
  const double left = arc->cx - arc->rx, top = arc->cy - arc->ry, right = arc->cx + arc->rx, bottom = arc->cy + arc->ry;
  // Written as a negated test so that a NaN, which fails every comparison, is refused as well.
  if (!(left > -limit && top > -limit && right < limit && bottom < limit)) return 0;
  *rect = winapi::RECT{RoundToDevice(left), RoundToDevice(top), RoundToDevice(right), RoundToDevice(bottom)};
  *start = winapi::POINT{RoundToDevice(arc->cx + arc->rx * std::cos(arc->startAngle)),
                 RoundToDevice(arc->cy + arc->ry * std::sin(arc->startAngle))};
  *end = winapi::POINT{RoundToDevice(arc->cx + arc->rx * std::cos(arc->endAngle)),
               RoundToDevice(arc->cy + arc->ry * std::sin(arc->endAngle))};
  // GDI draws a whole ellipse when both ends are the same point, so a tiny arc whose ends round to
  // one pixel must not reach it.
  if (start->x == end->x && start->y == end->y && !IsFullTurn(*arc)) return 0;
  return 1;
}

void ArcToGdiplusGeometry(const ArcStepper* arc, float corner[2], float size[2], float* start, float* sweep) {
  corner[0] = static_cast<float>(arc->cx - arc->rx);
  corner[1] = static_cast<float>(arc->cy - arc->ry);
  size[0] = static_cast<float>(2 * arc->rx);
  size[1] = static_cast<float>(2 * arc->ry);
  if (IsFullTurn(*arc)) {
    *start = 0;
    *sweep = static_cast<float>(kArcFullTurn);
    return;
  }
  *start = static_cast<float>(arc->startAngle);
  double s = arc->endAngle - arc->startAngle;
  // An arc from 3 to 1 radians gives -2, and adding a full turn makes the sweep about 4.28. One
  // turn is added at most, so the angles must lie less than a turn apart.
  if (s < 0) s += kArcFullTurn;
  *sweep = static_cast<float>(s);
}

void DrawCircleOrArc(DrawingPort* port, const ArcStepper* arc, std::uint32_t color, std::uint8_t drawFlags,
                     std::int32_t lineStyle, bool blendTraceCopies) {
  FloatExceptionGuard guard;
  // On the screen the pen is the kept one, as for lines; pictures and pages make and delete
  // their own, as their records keep.
  const ObjectPenForDrawing objectPen(port, color, drawFlags, lineStyle, blendTraceCopies);
  const winapi::HPEN pen = objectPen.pen();
  if (!pen) return;
  winapi::HDC dc = port->targetDc;
  // Not owned, since objectPen looks after the pen. Being declared later, this object is destroyed
  // first, and the DC has let go of the pen before objectPen ends.
  SelectedPen selected(dc, pen, false);
  // Keeps Ellipse below to an outline. The restore in SelectedPen brings the former brush back.
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  if (SmoothDrawingActive(port)) {
    float corner[2], size[2], start, sweep;
    ArcToGdiplusGeometry(arc, corner, size, &start, &sweep);
    GdiplusSurface* surface = GdiplusSurfaceForPort(port);
    const bool dashed = Renderer.smoothPenDashed != 0;
    if (IsFullTurn(*arc)) {
      GdiplusDrawEllipse(surface, corner[0], corner[1], size[0], size[1], Renderer.smoothPenWidth, Renderer.smoothPenColor, dashed);
    } else {
      GdiplusDrawArc(surface, corner[0], corner[1], size[0], size[1], start, sweep, Renderer.smoothPenWidth,
                     Renderer.smoothPenColor, dashed);
    }
    return;
  }
  winapi::RECT box;
  winapi::POINT from, to;
  if (ArcBoundsAndEnds(arc, &box, &from, &to)) {
    if (IsFullTurn(*arc)) {
      winapi::Ellipse(dc, box.left, box.top, box.right + 1, box.bottom + 1);
    } else {
      // The device draws counter-clockwise on the screen: from the end point back to the start.
      winapi::Arc(dc, box.left, box.top, box.right + 1, box.bottom + 1, to.x, to.y, from.x, from.y);
    }
    return;
  }
  // The arc is const and walking changes it, so a copy is stepped.
  ArcStepper walk = *arc;
  PolylineAlongArc(dc, &walk, false);
}

void DrawWholeCircle(DrawingPort* port, double cx, double cy, double radius, std::uint32_t color, std::uint8_t drawFlags,
                     std::int32_t lineStyle, bool blendTraceCopies) {
  ArcStepper arc{};
  arc.cx = cx;
  arc.cy = cy;
  arc.rx = arc.ry = radius;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn;
  DrawCircleOrArc(port, &arc, color, drawFlags, lineStyle, blendTraceCopies);
}

void FillDiskShape(DrawingPort* port, double cx, double cy, double r) {
  const double limit = kDeviceCoordinateLimit;
  // The radius and all four sides must be within limits for the direct call. A NaN fails these
  // tests too and goes to the stepped path.
  if (r < kBigRadius && cx - r > -limit && cy - r > -limit && cx + r < limit && cy + r < limit) {
    winapi::Ellipse(port->targetDc, RoundToDevice(cx - r), RoundToDevice(cy - r), RoundToDevice(cx + r) + 1,
                    RoundToDevice(cy + r) + 1);
    return;
  }
  ArcStepper arc{};
  arc.cx = cx;
  arc.cy = cy;
  arc.rx = arc.ry = r;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn;
  // The colour 0 has no effect because no target outline is asked for. The disc is filled with the
  // brush selected in the DC.
  FillArcShape(port->targetDc, 0, &arc, false, false);
}

// Fills the region as a fan of polygons, each starting at the region's first point. Neighbouring
// polygons share the edge from that point to the last point of the earlier batch, so together they
// cover the sector or segment without a gap.
void FillArcShape(winapi::HDC dc, std::uint32_t outlineColor, const ArcStepper* source, bool sector,
                  bool targetOutline) {
  ArcStepper arc = *source;
  std::vector<winapi::POINT> batch;
  batch.reserve(kPointBatch + 1);
  const winapi::POINT centre{RoundToDevice(arc.cx), RoundToDevice(arc.cy)};
  bool first = true;
  winapi::POINT batchStart{};
  auto flush = [&](bool closing) {
    if (batch.size() >= 2) {
      winapi::Polygon(dc, batch.data(), static_cast<int>(batch.size()));
      if (targetOutline) DrawTargetPolyline(dc, outlineColor, batch.data(), static_cast<std::int32_t>(batch.size()), first, closing);
    }
    first = false;
  };
  ArcStepperBegin(&arc);
  if (sector) batch.push_back(centre);
  // The arc's first point can be read only after ArcStepperBegin has placed the stepper.
  batchStart = sector ? centre : ArcPoint(arc);
  for (; !ArcStepperDone(&arc); ArcStepperNext(&arc)) {
    batch.push_back(ArcPoint(arc));
    if (static_cast<std::int32_t>(batch.size()) == kPointBatch) {
      flush(false);
      const winapi::POINT last = batch.back();
      batch.clear();
      // A new batch restarts from the region's first point (the centre for a sector).
      batch.push_back(batchStart);
      batch.push_back(last);
    }
  }
  // If the arc ended just as a batch filled, two points remain: the region's start and the last
  // arc point. This call is still needed then, as it draws the closing edge of the outline.
  flush(true);
}

void DrawTargetPolyline(winapi::HDC dc, std::uint32_t color, const winapi::POINT* points, std::int32_t count,
                        bool firstBatch, bool closing) {
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 7, color);
  if (!pen) return;
  SelectedPen selected(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  winapi::SetROP2(dc, winapi::R2_COPYPEN);
  // Later batches begin with the repeated start of the region, which is skipped so that the edges
  // between batches do not show up as lines across the shape.
  std::vector<winapi::POINT> path(points + (firstBatch ? 0 : 1), points + count);
  // Every batch has the region's start as its first point, so the outline can be closed from the
  // last batch alone.
  if (closing && count > 0) path.push_back(points[0]);
  if (path.size() >= 2) winapi::Polyline(dc, path.data(), static_cast<int>(path.size()));
}

void FillSectorOrSegment(winapi::HDC dc, std::uint32_t outlineColor, const winapi::RECT* r, winapi::POINT start,
                         winapi::POINT end, bool sector, bool targetOutline) {
  auto shape = sector ? winapi::Pie : winapi::Chord;
  // The end point is passed before the start because the device draws counter-clockwise, as in
  // DrawCircleOrArc. This call uses the pen and brush already selected.
  shape(dc, r->left, r->top, r->right + 1, r->bottom + 1, end.x, end.y, start.x, start.y);
  if (!targetOutline) return;
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 7, outlineColor);
  if (!pen) return;
  SelectedPen selected(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  winapi::SetROP2(dc, winapi::R2_COPYPEN);
  // The same shape again with the null brush, so that only the outline is laid over the fill.
  shape(dc, r->left, r->top, r->right + 1, r->bottom + 1, end.x, end.y, start.x, start.y);
}

void FillPolygonPoints(DrawingPort* port, std::int32_t count, const ShortPoint* vertices, bool targetOutline) {
  if (count < 2 || vertices == nullptr) return;
  winapi::HDC dc = port->targetDc;
  std::vector<winapi::POINT> points(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    points[static_cast<std::size_t>(i)] = winapi::POINT{vertices[i].h, vertices[i].v};
  const int level = winapi::SaveDC(dc);
  // With this mode areas covered twice stay empty, so a five-pointed star drawn in one stroke has
  // a hollow middle.
  winapi::SetPolyFillMode(dc, winapi::ALTERNATE);
  winapi::Polygon(dc, points.data(), count);
  if (targetOutline) {
    if (winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 3, port->toolTargetColor)) {
      // Limited to this inner block so that its own level is restored before the outer RestoreDC
      // goes back further.
      SelectedPen selected(dc, pen);
      winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
      winapi::SetROP2(dc, winapi::R2_COPYPEN);
      winapi::Polygon(dc, points.data(), count);
    }
  }
  winapi::RestoreDC(dc, level);
}

// The record is seven words of 4 bytes, 28 in all. The 16-bit sides are widened with their sign,
// so a left of -1 is stored as FFFFFFFF and reads back as -1.
void WriteObjectBeginComment(DrawingPort* port, ObjectRecord*, const ShortRect* rect) {
  std::uint8_t bytes[28];
  const std::uint32_t words[] = {kPictureCommentTag,
                                 kObjectBeginComment,
                                 static_cast<std::uint32_t>(static_cast<std::int32_t>(rect->left)),
                                 static_cast<std::uint32_t>(static_cast<std::int32_t>(rect->top)),
                                 static_cast<std::uint32_t>(static_cast<std::int32_t>(rect->right)),
                                 static_cast<std::uint32_t>(static_cast<std::int32_t>(rect->bottom)),
                                 0};
  // Written word by word in little-endian order, so the layout does not depend on the machine's
  // own byte order.
  for (std::size_t i = 0; i < 7; ++i) PutLittleU32(bytes + 4 * i, words[i]);
  winapi::GdiComment(port->targetDc, sizeof bytes, bytes);
}

// Carries the same tag as the begin comment but no rectangle, so a reader has to pair it with the
// begin comment before it.
void WriteObjectEndComment(DrawingPort* port, ObjectRecord*) {
  std::uint8_t bytes[8];
  PutLittleU32(bytes, kPictureCommentTag);
  PutLittleU32(bytes + 4, kObjectEndComment);
  winapi::GdiComment(port->targetDc, sizeof bytes, bytes);
}
