// Lines and polylines. The common case, a one-pixel solid line, writes its pixels as it walks;
// styled and wide pens collect their spans first.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/raster_operations.h"
#include "platform/winapi/shape_pixels.h"

namespace winapi {

using namespace gdi_internal;
using namespace shape_pixels;

namespace {

// A one-pixel solid line straight into a bitmap, unclipped or clipped to one rectangle (limit,
// inside the bitmap): the common case, kept fast. The steps inside the limit are found once, so
// the loop writes its pixels without a check.
bool DrawThinSolidLineExactly(DcObject& dc, BitmapObject& bitmap, POINT a, POINT b, COLORREF color,
                              const RECT& limit) {
  if (!WithinExactWalkLimit(a) || !WithinExactWalkLimit(b)) return false;
  const LineWalk walk(a, b);
  std::int64_t first = 0, end = 0;
  // A line whose two ends lie inside the limit has every step inside (each pixel lies between
  // them): the short lines of a frame are walked without working out the steps inside.
  auto holds = [&limit](POINT p) { return p.x >= limit.left && p.x < limit.right && p.y >= limit.top && p.y < limit.bottom; };
  if (holds(a) && holds(b)) {
    end = walk.major;
  } else {
    walk.Within(limit.left, limit.top, limit.right, limit.bottom, &first, &end);
  }
  if (end <= first) return true;
  // The pixel of the first step, then fixed strides: along the major axis every step, along the
  // minor one as the rounding error passes a whole pixel. From the first step the offset is 0
  // and the error half a pixel.
  const std::int64_t twiceMajor = 2 * walk.major;
  const std::int64_t start = 2 * walk.minor * first + walk.major;
  const std::int64_t offset = first == 0 ? 0 : FloorDivide(start, twiceMajor);
  const std::int64_t remainder = start - offset * twiceMajor;
  const std::int64_t m = walk.m0 + walk.majorStep * first;
  const std::int64_t n = walk.n0 + offset;
  const std::int64_t climb = walk.minor < 0 ? -2 * walk.minor : 2 * walk.minor;
  const std::int64_t error = walk.minor < 0 ? twiceMajor - 1 - remainder : remainder;
  const std::ptrdiff_t row = bitmap.rowStep;
  const std::ptrdiff_t majorStride = walk.xMajor ? walk.majorStep : walk.majorStep * row;
  const std::ptrdiff_t minorUnit = walk.xMajor ? row : 1;
  const std::ptrdiff_t minorStride = walk.minor < 0 ? -minorUnit : minorUnit;
  // Pixels are reached by index from the top row, so that no pointer is formed outside the
  // bitmap after the last one.
  std::uint32_t* const pixels = bitmap.firstRow;
  const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(walk.xMajor ? n : m) * row + (walk.xMajor ? m : n);
  const std::uint32_t pixel = SolidPixel(bitmap, color);
  const std::int64_t count = end - first;
  // The line reaches a new row at every step (a steep one) or as its error wraps (a flat one):
  // the row some steps ahead is then asked for early, while it lies inside the bitmap's memory.
  constexpr std::int64_t kAhead = 32;
  // A line shorter than that asks for nothing beyond its own pixels.
  const std::ptrdiff_t ahead = count <= kAhead ? 0 : kAhead * majorStride + (kAhead * walk.minor) / walk.major * minorUnit;
  // A prefetch never faults, so the address ahead is taken as a plain number: near the ends of
  // the line it may lie outside the bitmap, and no pointer is formed there.
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pixels);
  auto prefetch = [&](std::ptrdiff_t index) {
    __builtin_prefetch(reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(index + ahead) * sizeof(std::uint32_t)), 1);
  };
  auto walkPixels = [&](auto steep, auto combine) {
    std::ptrdiff_t index = at;
    std::int64_t e = error;
    for (std::int64_t t = 0; t < count; ++t) {
      if constexpr (steep()) prefetch(index);
      pixels[index] = combine(pixel, pixels[index]) | kOpaque;
      index += majorStride;
      e += climb;
      if (e >= twiceMajor) {
        e -= twiceMajor;
        index += minorStride;
        if constexpr (!steep()) prefetch(index);
      }
    }
  };
  WithRop2(dc.state.rop2, [&](auto combine) {
    if (walk.xMajor) walkPixels(std::false_type{}, combine);
    else walkPixels(std::true_type{}, combine);
  });
  return true;
}

// The same for lines whose ends lie too far out for the exact step range: each pixel checked.
void DrawThinSolidLine(DcObject& dc, BitmapObject& bitmap, POINT a, POINT b, COLORREF color, const RECT& limit) {
  if (DrawThinSolidLineExactly(dc, bitmap, a, b, color, limit)) return;
  const Ink ink = PenInk(dc, color);
  const std::uint32_t pixel = ink.solid;
  WithRop2(ink.rop2, [&](auto combine) {
    WalkLine(a, b, [&](std::int32_t x, std::int32_t y) {
      if (x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom) {
        std::uint32_t* p = bitmap.Row(y) + x;
        *p = combine(pixel, *p) | kOpaque;
      }
    });
  });
}

// A one-pixel solid segment between two logical points, cut to the DC's clip rectangle; false,
// with nothing drawn, where the DC's clip or scale asks for the general path.
bool DrawThinSolidSegment(DcObject& dc, BitmapObject& bitmap, POINT a, POINT b, COLORREF color) {
  RECT limit;
  if (!ThinSolidLimit(dc, bitmap, &limit)) return false;
  if (limit.left >= limit.right || limit.top >= limit.bottom) return true;
  DrawThinSolidLine(dc, bitmap, ShapePoint(dc.state, a), ShapePoint(dc.state, b), color, limit);
  return true;
}

BOOL DrawPath(HDC handle, const POINT* points, int count, bool closed) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordPath(*recorder, *dc, points, count, closed);
  const PenInUse pen = CurrentPen(*dc);
  if (!pen.drawn) return TRUE;
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  if (!closed && count == 2 && pen.width == 1 && pen.style == PS_SOLID &&
      DrawThinSolidSegment(*dc, *bitmap, points[0], points[1], pen.color)) {
    return TRUE;
  }
  ShapeScratch& scratch = Scratch();
  std::vector<POINT>& device = scratch.device;
  device.assign(points, points + count);
  for (POINT& p : device) p = ShapePoint(dc->state, p);
  SpanSet& on = scratch.on;
  SpanSet& gaps = scratch.gaps;
  on.Clear();
  gaps.Clear();
  CollectPath(pen, device.data(), count, closed, false, &on, OpaqueGaps(*dc, &gaps));
  PaintOutline(*dc, pen, on, gaps);
  return TRUE;
}

}  // namespace

BOOL LineTo(HDC handle, int x, int y) {
  DcObject* dc = Find(handle);
  if (dc == nullptr) return FALSE;
  const POINT path[] = {dc->state.currentPosition, POINT{x, y}};
  dc->state.currentPosition = POINT{x, y};
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordLineTo(*recorder, *dc, path[0], path[1]);
  return DrawPath(handle, path, 2, false);
}

BOOL Polyline(HDC dc, const POINT* points, int count) { return DrawPath(dc, points, count, false); }

BOOL SolidSegments(HDC handle, const POINT* ends, int count, int penWidth, COLORREF color) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || RecorderOf(*dc) != nullptr || (count > 0 && ends == nullptr)) return FALSE;
  if (ThinPenWidth(dc->state, penWidth) != 1) return FALSE;
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  // The DC and the bitmap are looked up once for all the segments, which are drawn in turn.
  RECT limit;
  if (!ThinSolidLimit(*dc, *bitmap, &limit)) return FALSE;
  if (limit.left >= limit.right || limit.top >= limit.bottom) return TRUE;
  for (int i = 0; i < count; ++i) {
    DrawThinSolidLine(*dc, *bitmap, ShapePoint(dc->state, ends[2 * i]), ShapePoint(dc->state, ends[2 * i + 1]),
                      color & 0xFFFFFF, limit);
  }
  return TRUE;
}

}  // namespace winapi
