/*
 * Draws a list of stored samples as small squares or as a curve, and then marks the ends of a
 * locus. The list's own walk hands each record to a callback; for curves the callback gathers
 * points in a CurveRun, which is drawn and restarted at gaps, at the edge of the visible area and
 * when its buffer is full. A run has to be begun before the walk, and flushed and then ended after
 * it. Smoothed and GDI drawing share this path and part where points are stored or strokes are
 * sent. Pen style, pen width and the sample-colour flag travel through Renderer, so they must be
 * set before the drawing that reads them.
 */
#include "platform/render/sample_runs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/record_fields.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

// Points this far outside the line clip still count as visible, so a run is cut beyond the edge
// and not on it.
constexpr std::int32_t kAreaMargin = 5;
// One bit for each side. Two points that share a bit lie beyond the same side, so the segment
// between them cannot cross the area.
constexpr std::int32_t kOutLeft = 1;
constexpr std::int32_t kOutRight = 2;
constexpr std::int32_t kOutAbove = 4;
constexpr std::int32_t kOutBelow = 8;


// Locus states as they are stored; image records count every existing sample as joined.
std::int32_t SampleStateOf(const std::uint8_t* record, const PointSampleLayout& layout) {
  // State 0 is a missing sample, 1 starts a new piece of the curve, and other values join the
  // sample to the one before.
  const std::int32_t field = ReadField<std::int32_t>(record, layout.stateOffset);
  if (layout.existenceFlag) return field != 0 ? 2 : 0;
  return field;
}

std::uint32_t SampleColourOf(const std::uint8_t* record, std::int32_t offset) {
  std::uint32_t colour = ReadField<std::uint32_t>(record, offset) & 0xFFFFFF;
  if (Renderer.dimmedObject != nullptr) DimColor(&colour);
  return colour;
}

// RoundToDevice keeps to +-30000, as primitives.h says, so the value fits 16 bits.
std::int16_t ToShort(float v) { return static_cast<std::int16_t>(RoundToDevice(v)); }

std::int32_t Outcode(const ShortRect& area, std::int32_t x, std::int32_t y) {
  std::int32_t code = 0;
  // The borders belong to the area. In an area from 0 to 100 both ways, the point (120, -3) gets 2
  // | 4 = 6.
  if (x < area.left) code |= kOutLeft;
  if (x > area.right) code |= kOutRight;
  if (y < area.top) code |= kOutAbove;
  if (y > area.bottom) code |= kOutBelow;
  return code;
}

struct CurvePass {
  CurveRun run;
  PointSampleLayout layout;
};

// Adds one sample to the run and decides whether the run ends there. A missing sample draws what
// was gathered and leaves the run empty; a starting sample does the same and then becomes the
// first point of the next run.
bool CollectCurveSample(const std::uint8_t* record, void* raw) {
  auto* pass = static_cast<CurvePass*>(raw);
  CurveRun* run = &pass->run;
  const std::int32_t state = SampleStateOf(record, pass->layout);
  if (state == 0 || state == 1) {
    if (run->count > 1) FlushSampleRun(run);
    run->count = 0;
    if (state == 0) return false;
  }
  const float x = ReadField<float>(record, 0);
  const float y = ReadField<float>(record, 4);
  // A starting sample is left out here because the branch for state 1 below stores it; otherwise
  // it would be added twice.
  if (state != 1) AppendCurvePoint(run, x, y, record);
  const std::int32_t outcode = Outcode(run->area, RoundToDevice(x), RoundToDevice(y));
  // The run leaves the area at the first outside point that shares no side with the one before.
  // With the right border at 105, x = 90, 120, 150 have the codes 0, 2, 2: the run is drawn up to
  // 120, and 150 then replaces 120 as the starting point.
  const bool leaves = outcode != 0 && (outcode & run->previousOutcode) == 0 && run->count > 1;
  // The test follows each append, which adds at most one point, so the buffer cannot overrun.
  // Restarting from the same sample keeps the next segment attached.
  if (leaves || run->count >= kCurveRunPoints || state == 1) {
    if (run->count > 0) FlushSampleRun(run);
    run->count = 0;
    AppendCurvePoint(run, x, y, record);
  } else if ((outcode & run->previousOutcode) != 0) {
    // The last segment lies wholly beyond one side, so it is dropped undrawn and only its end is
    // kept, as a later segment may enter the area from there.
    run->count = 0;
    AppendCurvePoint(run, x, y, record);
  }
  run->previousOutcode = outcode;
  return false;
}

struct SquarePass {
  DrawingPort* port;
  PointSampleLayout layout;
  std::int32_t size;
  bool smooth;
  bool sampleColours;
  std::uint32_t colour;
};

// Draws one sample centred on its rounded position. The GDI path relies on the brush and pen that
// DrawSquares has selected, and replaces the brush only when samples carry their own colours.
bool DrawPointSampleSquare(const std::uint8_t* record, void* raw) {
  const auto* pass = static_cast<const SquarePass*>(raw);
  if (SampleStateOf(record, pass->layout) == 0) return false;
  const std::int32_t s = pass->size;
  const std::uint32_t colour = pass->sampleColours ? SampleColourOf(record, pass->layout.colourOffset) : pass->colour;
  if (pass->smooth) {
    const float x = static_cast<float>(RoundToDevice(ReadField<float>(record, 0)));
    const float y = static_cast<float>(RoundToDevice(ReadField<float>(record, 4)));
    GdiplusFillRectangle(GdiplusSurfaceForPort(pass->port), x - s / 2.0f, y - s / 2.0f, static_cast<float>(s),
                         static_cast<float>(s), colour);
    return false;
  }
  winapi::HDC dc = pass->port->targetDc;
  const std::int32_t left = RoundToDevice(ReadField<float>(record, 0)) - s / 2;
  const std::int32_t top = RoundToDevice(ReadField<float>(record, 4)) - s / 2;
  winapi::HBRUSH brush = pass->sampleColours ? winapi::CreateSolidBrush(colour) : nullptr;
  winapi::HGDIOBJ previous = brush != nullptr ? winapi::SelectObject(dc, brush) : nullptr;
  // Rectangle leaves out its right and bottom edges, and one more pixel each way with the null
  // pen, hence the + 1. For s = 3 at x = 10 it runs from 9 to 13 and fills 9 to 11; a tool
  // target's pen also paints 12.
  winapi::Rectangle(dc, left, top, left + s + 1, top + s + 1);
  if (brush != nullptr) {
    // The brush has to leave the DC first, since GDI does not delete a selected one.
    winapi::SelectObject(dc, previous);
    winapi::DeleteObject(brush);
  }
  return false;
}

void DrawSquares(DrawingPort* port, const PointSampleList& list, std::int32_t size, bool smooth,
                 std::uint32_t smoothColour) {
  ObjectRecord* object = list.object;
  winapi::HDC dc = port->targetDc;
  const std::uint32_t fill = ObjectPenColor(port, ObjectDrawColor(object), object->drawFlags,
                                            BlendsTraceCopies(object));
  const int level = winapi::SaveDC(dc);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(fill);
  winapi::HPEN pen =
      (object->drawFlags & kDrawToolTarget) ? winapi::CreatePen(winapi::PS_SOLID, 0, port->toolTargetColor) : nullptr;
  if (brush != nullptr) winapi::SelectObject(dc, brush);
  winapi::SelectObject(dc,
                       pen != nullptr ? static_cast<winapi::HGDIOBJ>(pen) : winapi::GetStockObject(winapi::NULL_PEN));
  SquarePass pass{port, list.layout, size, smooth, GetSampleColorsFlag(), smooth ? smoothColour : fill};
  list.walk(list.datum, DrawPointSampleSquare, &pass);
  // Deselects the brush and pen, which must happen before they are deleted.
  winapi::RestoreDC(dc, level);
  if (pen != nullptr) winapi::DeleteObject(pen);
  if (brush != nullptr) winapi::DeleteObject(brush);
}

// Shifts of a segment for the two sides of a highlight band: across its nearer axis, the sign
// following the direction of travel.
void SegmentShift(winapi::POINT from, winapi::POINT to, std::int32_t amount, std::int32_t* dx, std::int32_t* dy) {
  const std::int32_t h = to.x - from.x;
  const std::int32_t v = to.y - from.y;
  *dx = *dy = 0;
  // With y pointing down, a positive amount shifts to the left-hand side of travel: (0,0) to
  // (10,2) gives dy = -1, and the way back gives dy = 1. Equal extents take the x shift, and so
  // does a segment of no length, by -amount.
  if (std::abs(v) < std::abs(h)) {
    *dy = h > 0 ? -amount : amount;
  } else {
    *dx = v > 0 ? amount : -amount;
  }
}

void DrawEndSquare(DrawingPort* port, ShortPoint at, std::int32_t q, std::uint32_t colour, bool smooth) {
  const std::int32_t left = at.h - q / 2;
  const std::int32_t top = at.v - q / 2;
  if (smooth) {
    GdiplusFillRectangle(GdiplusSurfaceForPort(port), static_cast<float>(left), static_cast<float>(top),
                         static_cast<float>(q), static_cast<float>(q), colour);
    return;
  }
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::HBRUSH brush = winapi::CreateSolidBrush(colour);
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 0, colour);
  if (brush != nullptr) winapi::SelectObject(dc, brush);
  if (pen != nullptr) winapi::SelectObject(dc, pen);
  // The pen has the fill's colour and paints the border, so no extra pixel is needed: q = 5 at 20
  // covers 18 to 22.
  winapi::Rectangle(dc, left, top, left + q, top + q);
  winapi::RestoreDC(dc, level);
  if (pen != nullptr) winapi::DeleteObject(pen);
  if (brush != nullptr) winapi::DeleteObject(brush);
}

void DrawEndArrow(DrawingPort* port, float x, float y, double angle, std::uint32_t colour, bool thick, bool smooth) {
  // DrawArrowhead is handed neither the colour nor the thickness; both serve the smoothed path
  // alone.
  if (!smooth) {
    DrawArrowhead(port, ShortPoint{ToShort(x), ToShort(y)}, angle);
    return;
  }
  double a = DisplayMetrics.arrowSize;
  double tipX = x;
  double tipY = y;
  if (thick) {
    a *= 1.5;
    // Moving the tip forward by half the arrow's length puts the notch at its back exactly on the
    // sample.
    tipX += a / 2 * std::cos(angle);
    tipY += a / 2 * std::sin(angle);
  }
  // These are half the length along the arrow; turned by a right angle they also give the half
  // width. At angle 0 with a = 8 and the tip at (100,50), the corners are (100,50), (92,46),
  // (96,50) and (92,54).
  const double c = a * std::cos(angle) / 2;
  const double s = a * std::sin(angle) / 2;
  const GdiplusPointF arrow[] = {
      {static_cast<float>(tipX), static_cast<float>(tipY)},
      {static_cast<float>(tipX - 2 * c + s), static_cast<float>(tipY - 2 * s - c)},
      {static_cast<float>(tipX - c), static_cast<float>(tipY - s)},
      {static_cast<float>(tipX - 2 * c - s), static_cast<float>(tipY - 2 * s + c)},
  };
  GdiplusFillPolygon(GdiplusSurfaceForPort(port), arrow, 4, colour);
}

}  // namespace

// The second offset points at the last four bytes of the record, so it moves with the sample size:
// 24 gives 20.
PointSampleLayout CurvePointLayout(std::int32_t sampleSize) { return PointSampleLayout{16, sampleSize - 4, false}; }

void InitSampleColorsFlag(const ObjectRecord* object, bool sampleColours) {
  // Tool targets are drawn in one colour, whatever the samples carry. DrawPointSampleList reads
  // the flag, so it has to be set before that call.
  SetSampleColorsFlag(sampleColours && (object->drawFlags & kDrawToolTarget) == 0);
}
bool GetSampleColorsFlag() { return Renderer.sampleColors != 0; }
void SetSampleColorsFlag(bool on) { Renderer.sampleColors = on ? 1 : 0; }

// On false nothing has been allocated and the run must not be used. On true the caller owes one
// EndCurveRun.
bool BeginCurveRun(CurveRun* run, DrawingPort* port) {
  *run = CurveRun{};
  run->port = port;
  run->smooth = SmoothDrawingActive(port);
  // One buffer for the pass; GDI and smoothed points share it.
  void* buffer = AllocCoreMemory(kCurveRunPoints * std::max(sizeof(winapi::POINT), sizeof(GdiplusPointF)), 0);
  if (buffer == nullptr) return false;
  // Both pointers name the same memory; the smooth flag, fixed for the pass, decides which of them
  // is valid.
  run->points = static_cast<winapi::POINT*>(buffer);
  run->smoothPoints = static_cast<GdiplusPointF*>(buffer);
  run->width = 1.0f;
  run->offset = 2;
  run->firstRun = true;
  const winapi::RECT& clip = port->lineClip;
  // Clamping before the narrowing keeps a far-off clip edge from wrapping round to the opposite
  // sign.
  run->area = ShortRect{static_cast<std::int16_t>(std::clamp<long>(clip.left - kAreaMargin, -32768, 32767)),
                        static_cast<std::int16_t>(std::clamp<long>(clip.top - kAreaMargin, -32768, 32767)),
                        static_cast<std::int16_t>(std::clamp<long>(clip.right + kAreaMargin, -32768, 32767)),
                        static_cast<std::int16_t>(std::clamp<long>(clip.bottom + kAreaMargin, -32768, 32767))};
  return true;
}

void EndCurveRun(CurveRun* run) {
  // Frees the one shared buffer, so smoothPoints is only cleared.
  FreeCoreMemory(run->points);
  run->points = nullptr;
  run->smoothPoints = nullptr;
}

// Needs room for one more point. In GDI drawing, a point that rounds to the same pixel as the last
// is dropped, so the count may stay as it was; smoothed points are all kept.
void AppendCurvePoint(CurveRun* run, float x, float y, const std::uint8_t* record) {
  if (run->smooth) {
    run->smoothPoints[run->count++] = GdiplusPointF{x, y};
  } else {
    const winapi::POINT p{ToShort(x), ToShort(y)};
    if (run->count > 0 && run->points[run->count - 1].x == p.x && run->points[run->count - 1].y == p.y) return;
    run->points[run->count++] = p;
  }
  // With sample colours each segment is drawn at once and the count falls back to 1, so a later
  // flush finds nothing left to draw.
  if (!run->sampleColours || run->highlight || run->count < 2) return;
  // Each segment takes the colour of the sample it ends at.
  const std::uint32_t colour = SampleColourOf(record, run->colourOffset);
  if (run->smooth) {
    GdiplusDrawLines(GdiplusSurfaceForPort(run->port), run->smoothPoints, 2, run->width, colour, run->dashed);
    run->smoothPoints[0] = run->smoothPoints[1];
  } else {
    winapi::HDC dc = run->port->targetDc;
    // Style and width come from Renderer, where the caller must have put them before the walk.
    winapi::HPEN pen = winapi::CreatePen(GetSamplePenStyle(), GetPenWidthForGdiplus(), colour);
    winapi::HGDIOBJ previous = pen != nullptr ? winapi::SelectObject(dc, pen) : nullptr;
    PolylineOrSpan(dc, run->points, 2);
    if (pen != nullptr) {
      winapi::SelectObject(dc, previous);
      winapi::DeleteObject(pen);
    }
    run->points[0] = run->points[1];
  }
  run->count = 1;
}

// Draws the gathered points and empties the run. A single point draws nothing.
void FlushSampleRun(CurveRun* run) {
  if (run->count >= 2) {
    if (run->smooth) {
      GdiplusSurface* surface = GdiplusSurfaceForPort(run->port);
      if (run->highlight) {
        // A band whose middle is cleared, so the curve drawn over it shows between two edges.
        GdiplusDrawLines(run->port->backBufferSurface, run->smoothPoints, run->count, run->width + 4,
                         SketchSelectionColor(CurrentSketch), false);
        // Must follow the wider band. For width 1 the bands are 5 and 3 wide, which leaves an edge
        // of 1 on each side.
        GdiplusDrawLines(run->port->backBufferSurface, run->smoothPoints, run->count, run->width + 2,
                         SketchBackgroundColor(CurrentSketch), false);
      } else {
        GdiplusDrawLines(surface, run->smoothPoints, run->count, run->width, run->colour, run->dashed);
      }
    } else if (run->highlight) {
      HighlightSampleRun(run);
    } else {
      PolylineOrSpan(run->port->targetDc, run->points, run->count);
    }
    run->firstRun = false;
  }
  run->count = 0;
}

// GDI leaves out the last pixel of a line, so a run that stays in one column or row is drawn as a
// single span from its lowest to one past its highest point. This paints both ends and covers a
// path that doubles back: x = 5 with y = 3, 9, 6 is drawn from 3 to 10 and paints 3 to 9.
void PolylineOrSpan(winapi::HDC dc, const winapi::POINT* points, std::int32_t count) {
  if (count < 2) return;
  bool sameX = true;
  bool sameY = true;
  std::int32_t low = 0;
  std::int32_t high = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    sameX = sameX && points[i].x == points[0].x;
    sameY = sameY && points[i].y == points[0].y;
  }
  if (sameX || sameY) {
    low = high = sameX ? points[0].y : points[0].x;
    for (std::int32_t i = 1; i < count; ++i) {
      const std::int32_t c = sameX ? points[i].y : points[i].x;
      low = std::min(low, c);
      high = std::max(high, c);
    }
    // Points that all coincide satisfy both tests and come out here as one pixel.
    if (sameX) {
      winapi::MoveToEx(dc, points[0].x, low, nullptr);
      winapi::LineTo(dc, points[0].x, high + 1);
    } else {
      winapi::MoveToEx(dc, low, points[0].y, nullptr);
      winapi::LineTo(dc, high + 1, points[0].y);
    }
    return;
  }
  winapi::Polyline(dc, points, count);
}

// Draws two copies of the run, one on each side of it, with the pen the DC holds. If the memory
// cannot be had, the highlight is left out.
void HighlightSampleRun(CurveRun* run) {
  const std::int32_t n = run->count;
  if (n < 2) return;
  winapi::POINT* copy = static_cast<winapi::POINT*>(AllocCoreMemory(sizeof(winapi::POINT) * kCurveRunPoints * 2, 0));
  if (copy == nullptr) return;
  winapi::POINT* near = copy;
  winapi::POINT* far = copy + kCurveRunPoints;
  const std::int32_t d = run->offset;
  // An odd offset puts the larger share on the far side: 3 splits into 1 and 2, and 2 into 1 and
  // 1.
  const std::int32_t nearAmount = d >> 1;
  const std::int32_t farAmount = d - (d >> 1);
  const winapi::POINT* p = run->points;
  for (std::int32_t i = 0; i < n; ++i) {
    // Each point moves with the segment that reaches it; the first with the one leaving it.
    const winapi::POINT from = i > 0 ? p[i - 1] : p[0];
    const winapi::POINT to = i > 0 ? p[i] : p[1];
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    SegmentShift(from, to, 1, &dx, &dy);
    near[i] = winapi::POINT{p[i].x + dx * nearAmount, p[i].y + dy * nearAmount};
    far[i] = winapi::POINT{p[i].x - dx * farAmount, p[i].y - dy * farAmount};
  }
  winapi::Polyline(run->port->targetDc, near, n);
  winapi::Polyline(run->port->targetDc, far, n);
  FreeCoreMemory(copy);
}

// Mark 2 is an arrow and 0 a square; other values draw nothing. The last record is found by
// stride, so the samples must lie evenly spaced in memory. With one sample both marks fall on it,
// and an end whose sample is missing gets none.
void DrawLocusEndMarks(DrawingPort* port, const PointSampleList& list, std::uint32_t colour, bool thick) {
  if (list.sampleCount < 1 || list.firstSample == nullptr) return;
  const bool smooth = SmoothDrawingActive(port);
  const std::int32_t q = DisplayMetrics.locusEndMarkSizes[thick ? 1 : 0];
  const struct {
    const std::uint8_t* record;
    std::uint32_t mark;
    double angle;
  } ends[] = {
      {list.firstSample, list.startMark, list.startAngle},
      {list.firstSample + static_cast<std::size_t>(list.sampleCount - 1) * list.stride, list.endMark, list.endAngle},
  };
  for (const auto& end : ends) {
    if (SampleStateOf(end.record, list.layout) == 0) continue;
    const float x = ReadField<float>(end.record, 0);
    const float y = ReadField<float>(end.record, 4);
    if (end.mark == 2) {
      DrawEndArrow(port, x, y, end.angle, colour, thick, smooth);
    } else if (end.mark == 0) {
      DrawEndSquare(port, ShortPoint{ToShort(x), ToShort(y)}, q, colour, smooth);
    }
  }
}

// For a curve the caller must already have chosen the object's pen: the smoothed colour is read
// from Renderer.smoothPenColor, and GDI strokes without sample colours use the pen selected in the
// DC.
void DrawPointSampleList(DrawingPort* port, const PointSampleList& list) {
  ObjectRecord* object = list.object;
  const bool toolTarget = (object->drawFlags & kDrawToolTarget) != 0;
  const bool smooth = SmoothDrawingActive(port);
  std::int32_t sizeIndex = object->style == kLineDashed ? 0 : object->style == kLineThick ? 2 : 1;
  SetSamplePenStyle(sizeIndex == 0 ? winapi::PS_DOT : winapi::PS_SOLID);
  std::int32_t size = DisplayMetrics.pointSampleSizes[sizeIndex];
  float width = sizeIndex == 2 ? 3.0f : 1.0f;
  bool dashed = sizeIndex == 0 && !toolTarget;
  std::uint32_t colour = Renderer.smoothPenColor;
  // Makes the smoothed tool target one pixel larger or wider and solid, whatever the object's line
  // style.
  if (smooth && toolTarget) {
    colour = port->toolTargetColor;
    dashed = false;
    size += 1;
    width += 1;
  }
  const std::uint32_t markColour = ObjectDrawColor(object);
  if (!list.asCurve) {
    DrawSquares(port, list, size, smooth, colour);
  } else {
    CurvePass pass{};
    if (!BeginCurveRun(&pass.run, port)) return;
    pass.layout = list.layout;
    pass.run.colour = colour;
    pass.run.width = width;
    pass.run.dashed = dashed;
    pass.run.closed = list.highlight && list.closed;
    pass.run.highlight = list.highlight;
    pass.run.offset = sizeIndex == 2 ? 3 : 2;
    pass.run.sampleColours = GetSampleColorsFlag();
    pass.run.colourOffset = list.layout.colourOffset;
    list.walk(list.datum, CollectCurveSample, &pass);
    // The walk leaves its last run undrawn in the buffer, so this has to come before EndCurveRun
    // frees it.
    FlushSampleRun(&pass.run);
    EndCurveRun(&pass.run);
  }
  const bool anyMark = list.startMark != 1 || list.endMark != 1;
  if (list.highlight || (object->drawFlags & kDrawTraceCopy) || !list.isLocus || !anyMark) return;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  // Dashed objects get a thin solid pen for their marks. Creating it overwrites the smoothed pen's
  // look in Renderer, which does no harm here because the curve has already been drawn.
  winapi::HPEN pen =
      CreateObjectPen(port, markColour, object->drawFlags, object->style == kLineDashed ? kLineThin : object->style,
                      BlendsTraceCopies(object));
  if (pen != nullptr) winapi::SelectObject(dc, pen);
  const std::uint32_t shownColour =
      list.asCurve ? markColour
                   : ObjectPenColor(port, markColour, object->drawFlags,
                                    BlendsTraceCopies(object));
  DrawLocusEndMarks(port, list, shownColour, sizeIndex == 2);
  // Takes the pen out of the DC so that it can be deleted.
  winapi::RestoreDC(dc, level);
  if (pen != nullptr) winapi::DeleteObject(pen);
}
