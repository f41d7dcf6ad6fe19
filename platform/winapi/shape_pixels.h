// What the shape files (lines, polygons and rectangles, ellipses and arcs) share: pens and their
// dash patterns, the visible window a shape is worked out in, the scratch memory shapes reuse,
// the line walk, and the painting of outline and fill spans through the raster operation.
// Every shape is turned into spans of device pixels, so that each pixel is combined once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/raster_operations.h"

namespace winapi::shape_pixels {

using namespace gdi_internal;

// On and off runs, in pixels, of the styled one-pixel pens.
struct DashPattern {
  int count;
  int runs[6];
};

constexpr DashPattern kDashPatterns[] = {
    /* PS_DASH       */ {2, {6, 4}},
    /* PS_DOT        */ {2, {1, 1}},
    /* PS_DASHDOT    */ {4, {6, 2, 1, 2}},
    /* PS_DASHDOTDOT */ {6, {6, 2, 1, 2, 1, 2}},
};

// Where a styled pen is in its pattern; it carries on from one segment of a polyline to the next.
struct DashState {
  const DashPattern* pattern = nullptr;
  int run = 0;
  int left = 0;

  explicit DashState(int style) {
    if (style >= PS_DASH && style <= PS_DASHDOTDOT) {
      pattern = &kDashPatterns[style - PS_DASH];
      left = pattern->runs[0];
    }
  }
  // Moves n pixels along without drawing them.
  void Skip(std::int64_t n) {
    if (pattern == nullptr || n <= 0) return;
    int period = 0;
    for (int i = 0; i < pattern->count; ++i) period += pattern->runs[i];
    for (std::int64_t k = n % period; k > 0; --k) Next();
  }
  // Whether the next pixel is on; moves one pixel along.
  bool Next() {
    if (pattern == nullptr) return true;
    const bool on = (run % 2) == 0;
    if (--left == 0) {
      run = (run + 1) % pattern->count;
      left = pattern->runs[run];
    }
    return on;
  }
};

struct PenInUse {
  bool drawn = false;  // false for a null pen or a stale handle
  int style = PS_SOLID;
  int width = 1;       // device pixels, at least 1
  COLORREF color = 0;
};

// On a window surface of a dense screen (a DC scale above 1) shapes are worked out in logical
// pixels and painted as blocks of scale by scale device pixels: every rule of the rasterizer
// (pen widths and styles, which pixels a line or an ellipse takes) then draws as at scale 1.
inline int ShapeScale(const DcState& state) { return std::max(1, state.mapping.deviceScale); }

PenInUse CurrentPen(const DcObject& dc);

// The device width a pen of the logical width paints with, in the DC's shape pixels: at least 1.
inline int ThinPenWidth(const DcState& state, int width) {
  const int scale = ShapeScale(state);
  const int device = WidthToDevice(state, width);
  return std::max(1, scale == 1 ? device : device / scale);
}

// The device pixels a shape being drawn may touch: its bitmap's, with a pixel to spare on every
// side for the rules that look at neighbours. Shapes are only ever worked out inside it, so that
// coordinates far outside the bitmap cost nothing and need no memory.
extern RECT Visible;

void SetVisible(const BitmapObject& bitmap, int scale);

// Finds the DC's bitmap and makes it the visible window; null when there is nothing to draw on.
BitmapObject* PrepareTarget(DcObject& dc);

RECT ClampToVisible(RECT r);

// The pixels of an ellipse whose pixel box is [left, right) x [top, bottom), grown or shrunk by
// grow pixels on every side: row spans [x0, x1), empty rows as x0 >= x1.
struct EllipseRows {
  int top = 0;
  std::vector<std::pair<int, int>> rows;

  std::pair<int, int> At(int y) const {
    if (y < top || y >= top + static_cast<int>(rows.size())) return {0, 0};
    return rows[static_cast<std::size_t>(y - top)];
  }
};

// Where a one-pixel solid shape is painted: the bitmap, cut to the DC's clip rectangle (possibly
// empty); false where the DC's clip or scale asks for the general path.
inline bool ThinSolidLimit(const DcObject& dc, const BitmapObject& bitmap, RECT* limit) {
  if (ShapeScale(dc.state) != 1 || (dc.state.hasClip && !dc.state.clipIsRect)) return false;
  *limit = RECT{0, 0, bitmap.width, bitmap.height};
  if (dc.state.hasClip) {
    const RECT& clip = dc.state.clipRect;
    *limit = RECT{std::max(limit->left, clip.left), std::max(limit->top, clip.top), std::min(limit->right, clip.right),
                  std::min(limit->bottom, clip.bottom)};
  }
  return true;
}

// Paints [x0, x1) of row y, cut to the bitmap, with one colour through combine.
template <class Combine>
inline void PaintSolidRun(BitmapObject& bitmap, int y, int x0, int x1, std::uint32_t pixel, Combine combine) {
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(bitmap.height)) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, bitmap.width);
  std::uint32_t* row = bitmap.Row(y);
  // Outlines are mostly a pixel or two a row: too short for the vector loop to pay.
  if (x1 - x0 <= 2) {
    if (x0 < x1) row[x0] = combine(pixel, row[x0]) | kOpaque;
    if (x0 + 1 < x1) row[x0 + 1] = combine(pixel, row[x0 + 1]) | kOpaque;
    return;
  }
  for (int x = x0; x < x1; ++x) row[x] = combine(pixel, row[x]) | kOpaque;
}

// Asks for the memory of both ends of a row's span before it is painted.
inline void PrefetchRowEnds(const BitmapObject& bitmap, int y, int x0, int x1) {
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(bitmap.height) || x0 >= x1) return;
  x0 = std::clamp(x0, 0, bitmap.width - 1);
  x1 = std::clamp(x1 - 1, 0, bitmap.width - 1);
  __builtin_prefetch(bitmap.Row(y) + x0, 1);
  __builtin_prefetch(bitmap.Row(y) + x1, 1);
}

// A polygon's edge as its fill sees it: the rows [upperY, lowerY) it crosses, going down or up.
struct FillEdge {
  int upperY, lowerY;
  int direction;  // +1 drawn downward, -1 upward
  double upperX, dx, dy;
};

// Columns [x0, x1) of row y of an outline.
struct RowRun {
  std::int32_t y, x0, x1;
};

// Memory that shapes reuse from one call to the next, so that drawing allocates nothing once
// it has grown to the shapes drawn. Each shape clears what it takes; nothing here outlives a
// call.
struct ShapeScratch {
  SpanSet fill, on, gaps, difference;
  std::vector<POINT> device;
  std::vector<FillEdge> edges;
  std::vector<std::pair<double, int>> crossings;
  std::vector<std::pair<int, int>> rowFill;
  std::vector<RowRun> walked, runs;
  std::vector<std::uint32_t> rowStart;
  EllipseRows outer, inner;
};

ShapeScratch& Scratch();

// The steps t of a line's walk (0 <= t < major) whose pixels can lie inside Visible: exact along
// the major axis, with a pixel to spare along the minor one.
void VisibleSteps(std::int64_t m0, int majorStep, std::int64_t n0, std::int64_t minor, std::int64_t major, bool xMajor,
                  std::int64_t* first, std::int64_t* end);

__extension__ using Wide = __int128;

inline std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Inline, with ToDeviceBox: every shape maps its points through here.
__attribute__((always_inline)) inline POINT ShapePoint(const DcState& state, POINT logical) {
  const POINT device = ToDevice(state, logical);
  const int scale = ShapeScale(state);
  if (scale == 1) return device;
  return POINT{static_cast<int>(FloorDivide(device.x, scale)), static_cast<int>(FloorDivide(device.y, scale))};
}

// Calls plot(x, y) for the pixels of a line from a to b, its last pixel left out, only for the
// part that can be visible; answers the steps skipped before and after it, so that a styled
// pen keeps its place in the pattern.
template <class Plot>
void WalkLine(POINT a, POINT b, Plot&& plot, std::int64_t* skippedBefore = nullptr, std::int64_t* skippedAfter = nullptr) {
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  if (skippedBefore) *skippedBefore = 0;
  if (skippedAfter) *skippedAfter = 0;
  if (adx == 0 && ady == 0) return;
  const bool xMajor = adx >= ady;
  const std::int64_t major = xMajor ? adx : ady;
  const std::int64_t minor = xMajor ? dy : dx;  // signed
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  // The minor coordinate is the nearest one, halves rounded toward +infinity:
  // offset(t) = floor((2 t minor + major) / (2 major)), kept incrementally from the first step.
  const std::int64_t twiceMajor = 2 * major;
  const std::int64_t twiceMinor = 2 * minor;
  const std::int32_t m0 = xMajor ? a.x : a.y;
  const std::int32_t n0 = xMajor ? a.y : a.x;
  std::int64_t first = 0, end = 0;
  VisibleSteps(m0, majorStep, n0, minor, major, xMajor, &first, &end);
  if (skippedBefore) *skippedBefore = first;
  if (skippedAfter) *skippedAfter = major - std::max(first, end);
  if (end <= first) {
    if (skippedAfter) *skippedAfter = major - first;
    return;
  }
  // The first step's offset in 128 bits: 2 minor first reaches past 64 bits for lines from one
  // end of the integer range to the other. Its quotient and remainder fit in 64 again.
  const Wide start = Wide{twiceMinor} * first + major;
  Wide quotient = start / twiceMajor;
  if (start % twiceMajor < 0) --quotient;
  std::int64_t offset = static_cast<std::int64_t>(quotient);
  std::int64_t remainder = static_cast<std::int64_t>(start - quotient * twiceMajor);
  std::int32_t m = static_cast<std::int32_t>(m0 + majorStep * first);
  for (std::int64_t t = first; t < end; ++t) {
    // Visible steps lie near the bitmap, so their minor coordinate fits in 32 bits.
    const std::int32_t n = static_cast<std::int32_t>(n0 + offset);
    if (xMajor) plot(m, n);
    else plot(n, m);
    m += majorStep;
    remainder += twiceMinor;
    if (remainder >= twiceMajor) {
      remainder -= twiceMajor;
      ++offset;
    } else if (remainder < 0) {
      remainder += twiceMajor;
      --offset;
    }
  }
}

// The pixels of a one-pixel styled line: on pixels and (for an opaque background) gap pixels.
void CollectThinLine(POINT a, POINT b, DashState* dash, SpanSet* on, SpanSet* gaps);

// The pixels whose centres lie within the pen's half width of the segment: a capsule with round
// ends. Even widths are centred half a pixel down and right, so that they cover exactly width
// rows of a horizontal line.
void CollectWideSegment(POINT a, POINT b, int width, SpanSet* spans);

// The outline of a path of device points in the pen: its on pixels and its gap pixels.
void CollectPath(const PenInUse& pen, const POINT* points, int count, bool closed, bool withLast, SpanSet* on,
                 SpanSet* gaps);

// Paints spans worked out in shape pixels.
void PaintShapeSpans(DcObject& dc, const SpanSet& spans, const Ink& ink);

// Paints an outline's on pixels with the pen and its gaps with the background colour.
void PaintOutline(DcObject& dc, const PenInUse& pen, SpanSet& on, SpanSet& gaps);

void PaintFill(DcObject& dc, SpanSet& fill, const SpanSet* outline);

// The fill first, then the outline, which the fill leaves out.
void PaintFillAndOutline(DcObject& dc, const PenInUse& pen, SpanSet& fill, SpanSet& on, SpanSet& gaps);

// Where a styled pen's gaps go: painted in the background colour only on an opaque background.
SpanSet* OpaqueGaps(const DcObject& dc, SpanSet* gaps);

DcObject* Find(HDC dc);

// Coordinates within this bound keep every product of the exact line walk below inside 64 bits.
constexpr std::int64_t kExactWalkLimit = std::int64_t{1} << 24;

std::int64_t CeilDivide(std::int64_t a, std::int64_t b);

bool WithinExactWalkLimit(POINT p);

// The walk of WalkLine set out for lines whose ends lie within kExactWalkLimit, so that the
// steps inside a box can be solved for exactly: step t (0 <= t < major) lies at major coordinate
// m0 + majorStep t and minor coordinate n0 + floor((2 t minor + major) / (2 major)).
struct LineWalk {
  bool xMajor = true;
  std::int64_t major = 0;
  std::int64_t minor = 0;  // signed
  int majorStep = 1;
  std::int64_t m0 = 0, n0 = 0;

  LineWalk(POINT a, POINT b) {
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    xMajor = adx >= ady;
    major = xMajor ? adx : ady;
    minor = xMajor ? dy : dx;
    majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    m0 = xMajor ? a.x : a.y;
    n0 = xMajor ? a.y : a.x;
  }

  // Narrows [*first, *end) to the steps whose major coordinate lies in [low, high).
  void NarrowMajor(std::int64_t low, std::int64_t high, std::int64_t* first, std::int64_t* end) const {
    if (majorStep > 0) {
      *first = std::max(*first, low - m0);
      *end = std::min(*end, high - m0);
    } else {
      *first = std::max(*first, m0 - high + 1);
      *end = std::min(*end, m0 - low + 1);
    }
  }

  // Narrows [*first, *end) to the steps whose minor coordinate lies in [low, high), solved from
  // the walk's rounding (the minor coordinate never moves against the sign of minor).
  void NarrowMinor(std::int64_t low, std::int64_t high, std::int64_t* first, std::int64_t* end) const {
    const std::int64_t lowest = low - n0;       // offsets allowed: lowest..highest
    const std::int64_t highest = high - 1 - n0;
    if (minor == 0) {
      if (lowest > 0 || highest < 0) *end = *first;
    } else if (minor > 0) {
      *first = std::max(*first, CeilDivide((2 * lowest - 1) * major, 2 * minor));
      *end = std::min(*end, CeilDivide((2 * highest + 1) * major, 2 * minor));
    } else {
      *first = std::max(*first, FloorDivide(-(2 * highest + 1) * major, -2 * minor) + 1);
      *end = std::min(*end, FloorDivide((1 - 2 * lowest) * major, -2 * minor) + 1);
    }
  }

  // The steps inside [left, right) x [top, bottom).
  void Within(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t* first,
              std::int64_t* end) const {
    *first = 0;
    *end = major;
    NarrowMajor(xMajor ? left : top, xMajor ? right : bottom, first, end);
    NarrowMinor(xMajor ? top : left, xMajor ? bottom : right, first, end);
  }

  // Walks steps [first, end): visit(x, y, minorMoved) for each, minorMoved telling whether the
  // minor coordinate changed since the step before.
  template <class Visit>
  void Steps(std::int64_t first, std::int64_t end, Visit&& visit) const {
    if (end <= first) return;
    const std::int64_t twiceMajor = 2 * major;
    const std::int64_t start = 2 * minor * first + major;
    std::int64_t offset = FloorDivide(start, twiceMajor);
    // The rounding error climbs toward a whole pixel; for a falling minor coordinate it is
    // counted from the other end, so that both directions climb alike.
    const std::int64_t remainder = start - offset * twiceMajor;
    const std::int64_t climb = minor < 0 ? -2 * minor : 2 * minor;
    const std::int64_t minorStep = minor < 0 ? -1 : 1;
    std::int64_t error = minor < 0 ? twiceMajor - 1 - remainder : remainder;
    std::int64_t m = m0 + majorStep * first;
    bool moved = true;
    for (std::int64_t t = first; t < end; ++t) {
      const std::int64_t n = n0 + offset;
      if (xMajor) visit(m, n, moved);
      else visit(n, m, moved);
      m += majorStep;
      error += climb;
      moved = error >= twiceMajor;
      if (moved) {
        error -= twiceMajor;
        offset += minorStep;
      }
    }
  }
};

struct DeviceBox {
  int left, top, right, bottom;
  // Sizes and centres in wider arithmetic: a box may span the whole integer range.
  std::int64_t Width() const { return static_cast<std::int64_t>(right) - left; }
  std::int64_t Height() const { return static_cast<std::int64_t>(bottom) - top; }
  double CentreX() const { return (static_cast<double>(left) + right - 1) / 2.0; }
  double CentreY() const { return (static_cast<double>(top) + bottom - 1) / 2.0; }
};

__attribute__((always_inline)) inline DeviceBox ToDeviceBox(const DcState& state, int left, int top, int right, int bottom) {
  const POINT a = ShapePoint(state, POINT{left, top});
  const POINT b = ShapePoint(state, POINT{right, bottom});
  return DeviceBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Calls shape(pen, brush) with two span painters, each called as (y, x0, x1). For solid colours
// on an unclipped bitmap the operation is chosen once for the whole shape.
template <class Shape>
void WithSpanPainters(DcObject& dc, BitmapObject& bitmap, const Ink& penInk, const Ink& brushInk, Shape&& shape) {
  if (const int scale = ShapeScale(dc.state); scale > 1) {
    const auto block = [&dc, &bitmap, scale](const Ink& ink, int y, int x0, int x1) {
      const std::int64_t left = std::int64_t{x0} * scale, right = std::int64_t{x1} * scale;
      if (left >= bitmap.width || right <= 0) return;
      for (std::int64_t row = std::int64_t{y} * scale; row < (std::int64_t{y} + 1) * scale; ++row) {
        if (row < 0 || row >= bitmap.height) continue;
        PaintSpan(dc, bitmap, ink, static_cast<int>(row), static_cast<int>(std::max<std::int64_t>(left, 0)),
                  static_cast<int>(std::min<std::int64_t>(right, bitmap.width)));
      }
    };
    shape([&](int y, int x0, int x1) { block(penInk, y, x0, x1); },
          [&](int y, int x0, int x1) { block(brushInk, y, x0, x1); });
    return;
  }
  if (dc.state.hasClip || penInk.patterned || brushInk.patterned) {
    shape([&](int y, int x0, int x1) { PaintSpan(dc, bitmap, penInk, y, x0, x1); },
          [&](int y, int x0, int x1) { PaintSpan(dc, bitmap, brushInk, y, x0, x1); });
    return;
  }
  const std::uint32_t penPixel = penInk.solid;
  const std::uint32_t brushPixel = brushInk.solid;
  WithRop2(dc.state.rop2, [&](auto combine) {
    shape([&](int y, int x0, int x1) { PaintSolidRun(bitmap, y, x0, x1, penPixel, combine); },
          [&](int y, int x0, int x1) { PaintSolidRun(bitmap, y, x0, x1, brushPixel, combine); });
  });
}

}  // namespace winapi::shape_pixels
