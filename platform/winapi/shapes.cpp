// Lines, polylines, polygons, rectangles, ellipses, arcs, pies and chords. Every shape is turned
// into spans of device pixels, so that each pixel is combined with the raster operation once. The
// common shapes skip collecting the spans: a one-pixel solid line writes its pixels as it walks,
// an ellipse paints its spans as they come (its outline and interior never overlap), one with a
// one-pixel outline in solid colours straight into the bitmap, and a polygon with a one-pixel
// solid outline is worked out and painted row by row.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/raster_operations.h"

namespace winapi {

using namespace gdi_internal;

namespace {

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
int ShapeScale(const DcState& state) { return std::max(1, state.mapping.deviceScale); }

PenInUse CurrentPen(const DcObject& dc) {
  PenInUse pen;
  const PenObject* object = Pens().Find(dc.state.pen);
  if (object == nullptr || object->style == PS_NULL) return pen;
  pen.drawn = true;
  pen.style = object->style;
  pen.color = object->color;
  pen.width = std::max(1, WidthToDevice(dc.state, object->width) / ShapeScale(dc.state));
  if (pen.width > 1 && pen.style != PS_INSIDEFRAME) pen.style = PS_SOLID;
  if (pen.style == PS_INSIDEFRAME) pen.style = PS_SOLID;
  return pen;
}

// The device pixels a shape being drawn may touch: its bitmap's, with a pixel to spare on every
// side for the rules that look at neighbours. Shapes are only ever worked out inside it, so that
// coordinates far outside the bitmap cost nothing and need no memory.
RECT Visible{0, 0, 0, 0};

void SetVisible(const BitmapObject& bitmap, int scale) {
  Visible = RECT{-1, -1, (bitmap.width + scale - 1) / scale + 1, (bitmap.height + scale - 1) / scale + 1};
}

// Finds the DC's bitmap and makes it the visible window; null when there is nothing to draw on.
BitmapObject* PrepareTarget(DcObject& dc) {
  BitmapObject* bitmap = TargetBitmap(dc);
  if (bitmap) SetVisible(*bitmap, std::max(1, dc.state.mapping.deviceScale));
  return bitmap;
}

RECT ClampToVisible(RECT r) {
  return RECT{std::max(r.left, Visible.left), std::max(r.top, Visible.top), std::min(r.right, Visible.right),
              std::min(r.bottom, Visible.bottom)};
}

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

ShapeScratch& Scratch() {
  thread_local ShapeScratch scratch;
  return scratch;
}

// The steps t of a line's walk (0 <= t < major) whose pixels can lie inside Visible: exact along
// the major axis, with a pixel to spare along the minor one.
void VisibleSteps(std::int64_t m0, int majorStep, std::int64_t n0, std::int64_t minor, std::int64_t major, bool xMajor,
                  std::int64_t* first, std::int64_t* end) {
  const double mLow = xMajor ? Visible.left : Visible.top, mHigh = xMajor ? Visible.right : Visible.bottom;
  const double nLow = (xMajor ? Visible.top : Visible.left) - 1.0, nHigh = (xMajor ? Visible.bottom : Visible.right) + 1.0;
  double lo = 0, hi = static_cast<double>(major);
  // m0 + majorStep t in [mLow, mHigh)
  double t1 = (mLow - m0) * majorStep, t2 = (mHigh - m0) * majorStep;
  if (t1 > t2) std::swap(t1, t2);
  lo = std::max(lo, t1 - 1);
  hi = std::min(hi, t2 + 1);
  if (minor != 0) {
    const double slope = static_cast<double>(minor) / static_cast<double>(major);
    double u1 = (nLow - n0) / slope, u2 = (nHigh - n0) / slope;
    if (u1 > u2) std::swap(u1, u2);
    lo = std::max(lo, u1 - 1);
    hi = std::min(hi, u2 + 1);
  } else if (n0 < nLow || n0 > nHigh) {
    hi = lo;
  }
  *first = lo >= hi ? 0 : static_cast<std::int64_t>(std::floor(std::max(lo, 0.0)));
  *end = lo >= hi ? 0 : std::min(major, static_cast<std::int64_t>(std::ceil(hi)));
}

__extension__ using Wide = __int128;

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

POINT ShapePoint(const DcState& state, POINT logical) {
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
void CollectThinLine(POINT a, POINT b, DashState* dash, SpanSet* on, SpanSet* gaps) {
  std::int64_t before = 0, after = 0;
  // The steps skipped at the start are only known once the walk begins.
  bool started = false;
  WalkLine(
      a, b,
      [&](std::int32_t x, std::int32_t y) {
        if (!started) {
          dash->Skip(before);
          started = true;
        }
        if (dash->Next()) on->Add(y, x, x + 1);
        else if (gaps) gaps->Add(y, x, x + 1);
      },
      &before, &after);
  if (!started) dash->Skip(before);
  dash->Skip(after);
}

// The pixels whose centres lie within the pen's half width of the segment: a capsule with round
// ends. Even widths are centred half a pixel down and right, so that they cover exactly width
// rows of a horizontal line.
void CollectWideSegment(POINT a, POINT b, int width, SpanSet* spans) {
  const double shift = (width % 2 == 0) ? 0.5 : 0.0;
  const double ax = a.x + shift, ay = a.y + shift, bx = b.x + shift, by = b.y + shift;
  const double r = width / 2.0;
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const int top = static_cast<int>(std::max<double>(std::ceil(std::min(ay, by) - r), Visible.top));
  const int bottom = static_cast<int>(std::min<double>(std::floor(std::max(ay, by) + r), Visible.bottom));
  for (int y = top; y <= bottom; ++y) {
    double lo = 1e300, hi = -1e300;
    // The two end disks.
    for (const double* c : {&ax, &bx}) {
      const double cy = (c == &ax) ? ay : by;
      const double h = r * r - (y - cy) * (y - cy);
      if (h >= 0) {
        const double s = std::sqrt(h);
        lo = std::min(lo, *c - s);
        hi = std::max(hi, *c + s);
      }
    }
    // The band between them: 0 <= (p - a).d <= |d|^2 and |(p - a) x d| <= r |d|.
    if (length2 > 0) {
      const double length = std::sqrt(length2);
      double bandLo = -1e300, bandHi = 1e300;
      auto limit = [&](double coefficient, double constant, double low, double high) {
        // low <= coefficient * x + constant <= high
        if (coefficient == 0) {
          if (constant < low || constant > high) bandLo = 1e300;
          return;
        }
        double x1 = (low - constant) / coefficient, x2 = (high - constant) / coefficient;
        if (x1 > x2) std::swap(x1, x2);
        bandLo = std::max(bandLo, x1);
        bandHi = std::min(bandHi, x2);
      };
      const double py = y - ay;
      limit(dx, -ax * dx + py * dy, 0, length2);
      limit(-dy, ax * dy + py * dx, -r * length, r * length);
      if (bandLo <= bandHi) {
        lo = std::min(lo, bandLo);
        hi = std::max(hi, bandHi);
      }
    }
    lo = std::max<double>(lo, Visible.left);
    hi = std::min<double>(hi, Visible.right);
    if (lo <= hi) spans->Add(y, static_cast<int>(std::ceil(lo - 1e-9)), static_cast<int>(std::floor(hi + 1e-9)) + 1);
  }
}

// The outline of a path of device points in the pen: its on pixels and its gap pixels.
void CollectPath(const PenInUse& pen, const POINT* points, int count, bool closed, bool withLast, SpanSet* on,
                 SpanSet* gaps) {
  if (pen.width > 1) {
    for (int i = 0; i + 1 < count; ++i) CollectWideSegment(points[i], points[i + 1], pen.width, on);
    if (closed && count > 1) CollectWideSegment(points[count - 1], points[0], pen.width, on);
    if (count == 1) CollectWideSegment(points[0], points[0], pen.width, on);
    return;
  }
  DashState dash(pen.style);
  for (int i = 0; i + 1 < count; ++i) CollectThinLine(points[i], points[i + 1], &dash, on, gaps);
  if (closed && count > 1) CollectThinLine(points[count - 1], points[0], &dash, on, gaps);
  if (withLast && count > 0 && !closed) {
    const POINT last = points[count - 1];
    if (dash.Next()) on->Add(last.y, last.x, last.x + 1);
    else if (gaps) gaps->Add(last.y, last.x, last.x + 1);
  }
}

// Paints spans worked out in shape pixels.
void PaintShapeSpans(DcObject& dc, const SpanSet& spans, const Ink& ink) {
  if (ShapeScale(dc.state) == 1) {
    PaintSpans(dc, spans, ink);
    return;
  }
  PaintSpans(dc, ScaledArea(dc.state, spans), ink);
}

// Paints an outline's on pixels with the pen and its gaps with the background colour.
void PaintOutline(DcObject& dc, const PenInUse& pen, SpanSet& on, SpanSet& gaps) {
  on.Normalize();
  PaintShapeSpans(dc, on, PenInk(dc, pen.color));
  if (!gaps.Empty()) {
    gaps.Normalize();
    SpanSet& uncovered = Scratch().difference;
    SpanSet::Combine(gaps, on, RGN_DIFF, &uncovered);
    PaintShapeSpans(dc, uncovered, PenInk(dc, dc.state.backgroundColor));
  }
}

void PaintFill(DcObject& dc, SpanSet& fill, const SpanSet* outline) {
  Ink ink;
  if (!BrushInk(dc, dc.state.brush, &ink)) return;
  fill.Normalize();
  if (outline != nullptr && !outline->Empty()) {
    SpanSet& inside = Scratch().difference;
    SpanSet::Combine(fill, *outline, RGN_DIFF, &inside);
    PaintShapeSpans(dc, inside, ink);
  } else {
    PaintShapeSpans(dc, fill, ink);
  }
}

// The fill first, then the outline, which the fill leaves out.
void PaintFillAndOutline(DcObject& dc, const PenInUse& pen, SpanSet& fill, SpanSet& on, SpanSet& gaps) {
  on.Normalize();
  PaintFill(dc, fill, pen.drawn ? &on : nullptr);
  if (pen.drawn) PaintOutline(dc, pen, on, gaps);
}

// Where a styled pen's gaps go: painted in the background colour only on an opaque background.
SpanSet* OpaqueGaps(const DcObject& dc, SpanSet* gaps) { return dc.state.backgroundMode == OPAQUE ? gaps : nullptr; }

DcObject* Find(HDC dc) { return DeviceContexts().Find(dc); }

// Coordinates within this bound keep every product of the exact line walk below inside 64 bits.
constexpr std::int64_t kExactWalkLimit = std::int64_t{1} << 24;

std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return -FloorDivide(-a, b); }

bool WithinExactWalkLimit(POINT p) {
  return p.x >= -kExactWalkLimit && p.x <= kExactWalkLimit && p.y >= -kExactWalkLimit && p.y <= kExactWalkLimit;
}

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

// A one-pixel solid line straight into a bitmap, unclipped or clipped to one rectangle (limit,
// inside the bitmap): the common case, kept fast. The steps inside the limit are found once, so
// the loop writes its pixels without a check.
bool DrawThinSolidLineExactly(DcObject& dc, BitmapObject& bitmap, POINT a, POINT b, COLORREF color,
                              const RECT& limit) {
  if (!WithinExactWalkLimit(a) || !WithinExactWalkLimit(b)) return false;
  const LineWalk walk(a, b);
  std::int64_t first = 0, end = 0;
  walk.Within(limit.left, limit.top, limit.right, limit.bottom, &first, &end);
  if (end <= first) return true;
  // The pixel of the first step, then fixed strides: along the major axis every step, along the
  // minor one as the rounding error passes a whole pixel.
  const std::int64_t twiceMajor = 2 * walk.major;
  const std::int64_t start = 2 * walk.minor * first + walk.major;
  const std::int64_t offset = FloorDivide(start, twiceMajor);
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
  const std::uint32_t pixel = PenInk(dc, color).solid;
  const std::int64_t count = end - first;
  // The line reaches a new row at every step (a steep one) or as its error wraps (a flat one):
  // the row some steps ahead is then asked for early, while it lies inside the bitmap's memory.
  constexpr std::int64_t kAhead = 32;
  const std::ptrdiff_t ahead = kAhead * majorStride + (kAhead * walk.minor) / walk.major * minorUnit;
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

BOOL DrawPath(HDC handle, const POINT* points, int count, bool closed) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordPath(*recorder, *dc, points, count, closed);
  const PenInUse pen = CurrentPen(*dc);
  if (!pen.drawn) return TRUE;
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  if (!closed && count == 2 && pen.width == 1 && pen.style == PS_SOLID && ShapeScale(dc->state) == 1 &&
      (!dc->state.hasClip || dc->state.clipIsRect)) {
    RECT limit{0, 0, bitmap->width, bitmap->height};
    if (dc->state.hasClip) {
      const RECT& clip = dc->state.clipRect;
      limit = RECT{std::max(limit.left, clip.left), std::max(limit.top, clip.top), std::min(limit.right, clip.right),
                   std::min(limit.bottom, clip.bottom)};
      if (limit.left >= limit.right || limit.top >= limit.bottom) return TRUE;
    }
    DrawThinSolidLine(*dc, *bitmap, ShapePoint(dc->state, points[0]), ShapePoint(dc->state, points[1]), pen.color, limit);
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

struct DeviceBox {
  int left, top, right, bottom;
  // Sizes and centres in wider arithmetic: a box may span the whole integer range.
  std::int64_t Width() const { return static_cast<std::int64_t>(right) - left; }
  std::int64_t Height() const { return static_cast<std::int64_t>(bottom) - top; }
  double CentreX() const { return (static_cast<double>(left) + right - 1) / 2.0; }
  double CentreY() const { return (static_cast<double>(top) + bottom - 1) / 2.0; }
};

DeviceBox ToDeviceBox(const DcState& state, int left, int top, int right, int bottom) {
  const POINT a = ShapePoint(state, POINT{left, top});
  const POINT b = ShapePoint(state, POINT{right, bottom});
  return DeviceBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Row y of the ellipse centred on (cx, cy) with half sizes a and b, as [first, second) (empty
// when first >= second), cut to the visible columns with a pixel to spare beyond them so that the
// edge of a cut row is not taken for the ellipse's outline. Rows as far above and below the
// centre are alike: y - cy is exact, a half-integer well inside the precision of a double.
inline std::pair<int, int> EllipseRow(double cx, double cy, double a, double b, int y) {
  const double dy = (y - cy) / b;
  if (dy * dy > 1) return {0, 0};
  const double half = a * std::sqrt(1 - dy * dy);
  const double left = std::max<double>(std::ceil(cx - half - 1e-9), Visible.left - 1);
  const double right = std::min<double>(std::floor(cx + half + 1e-9) + 1, Visible.right + 1);
  return {static_cast<int>(left), static_cast<int>(std::max(left, right))};
}

// The rows of the ellipse of a box, into result (its memory kept from an earlier ellipse).
void EllipseSpans(const DeviceBox& box, double grow, EllipseRows* result) {
  result->top = 0;
  result->rows.clear();
  const double cx = box.CentreX();
  const double cy = box.CentreY();
  const double a = static_cast<double>(box.Width()) / 2.0 + grow;
  const double b = static_cast<double>(box.Height()) / 2.0 + grow;
  if (a <= 0 || b <= 0) return;
  const int top = static_cast<int>(std::max<double>(std::floor(cy - b) - 1, Visible.top - 1));
  const int bottom = static_cast<int>(std::min<double>(std::ceil(cy + b) + 1, Visible.bottom + 1));
  if (bottom < top) return;
  result->top = top;
  std::vector<std::pair<int, int>>& rows = result->rows;
  rows.reserve(static_cast<std::size_t>(bottom - top + 1));
  // Rows below the centre repeat the rows as far above it (the distances are exact halves).
  const std::int64_t mirrorSum = static_cast<std::int64_t>(box.top) + box.bottom - 1;
  for (int y = top; y <= bottom; ++y) {
    const std::int64_t mirror = mirrorSum - y;
    if (mirror < y && mirror >= top) {
      rows.push_back(rows[static_cast<std::size_t>(mirror - top)]);
      continue;
    }
    rows.push_back(EllipseRow(cx, cy, a, b, y));
  }
}

// The pixels of the ellipse all of whose four neighbours are in it too.
inline std::pair<int, int> InteriorRow(const EllipseRows& e, int y) {
  const auto row = e.At(y);
  if (row.first >= row.second) return {0, 0};
  const auto above = e.At(y - 1);
  if (above.first >= above.second) return {0, 0};
  const auto below = e.At(y + 1);
  if (below.first >= below.second) return {0, 0};
  return {std::max(std::max(row.first + 1, above.first), below.first),
          std::min(std::min(row.second - 1, above.second), below.second)};
}

// Outline and interior of an ellipse box for the pen (null pen: interior only, one pixel less
// right and below), handed out as row spans: outline(y, x0, x1) and, when withInterior,
// interior(y, x0, x1). No pixel is handed out twice.
template <class Outline, class Interior, class Ahead>
void ComputeEllipseCoverage(const DeviceBox& box, const PenInUse& pen, Outline&& outline, bool withInterior,
                            Interior&& interior, Ahead&& ahead) {
  ShapeScratch& scratch = Scratch();
  if (!pen.drawn) {
    if (!withInterior || box.Width() < 2 || box.Height() < 2) return;
    EllipseRows& fill = scratch.outer;
    EllipseSpans(DeviceBox{box.left, box.top, box.right - 1, box.bottom - 1}, 0, &fill);
    for (std::size_t i = 0; i < fill.rows.size(); ++i) {
      interior(fill.top + static_cast<int>(i), fill.rows[i].first, fill.rows[i].second);
    }
    return;
  }
  const double half = (pen.width - 1) / 2.0;
  EllipseRows& outer = scratch.outer;
  EllipseSpans(box, half, &outer);
  if (pen.width > 1) EllipseSpans(box, -half, &scratch.inner);
  const EllipseRows& inner = pen.width > 1 ? scratch.inner : outer;
  // An outline touches new rows quickly: the painter is told of the rows a few ahead.
  constexpr std::size_t kAheadRows = 12;
  const std::size_t count = outer.rows.size();
  constexpr std::pair<int, int> kNoRow{0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    const int y = outer.top + static_cast<int>(i);
    if (i + kAheadRows < count) ahead(y + static_cast<int>(kAheadRows), outer.rows[i + kAheadRows].first, outer.rows[i + kAheadRows].second);
    const auto row = outer.rows[i];
    if (row.first >= row.second) continue;
    std::pair<int, int> hole = kNoRow;
    if (pen.width > 1) {
      hole = InteriorRow(inner, y);
    } else if (i > 0 && i + 1 < count) {
      // A one-pixel outline's hole comes from the rows themselves, as InteriorRow finds it.
      const auto above = outer.rows[i - 1];
      const auto below = outer.rows[i + 1];
      if (above.first < above.second && below.first < below.second) {
        hole = {std::max(std::max(row.first + 1, above.first), below.first),
                std::min(std::min(row.second - 1, above.second), below.second)};
      }
    }
    if (hole.first >= hole.second) {
      outline(y, row.first, row.second);
      continue;
    }
    outline(y, row.first, hole.first);
    outline(y, hole.second, row.second);
    if (withInterior) interior(y, hole.first, hole.second);
  }
}

// Small ellipses with wide or no pens come in few sizes and pens. Away from the edges of Visible
// their spans do not depend on where the box lies, so the spans of the last few kinds are kept
// relative to their box and handed out again for the next box of the same kind.
struct CoverageSpan {
  int dy, x0, x1;  // relative to the box's top-left
  bool outline;
};
struct KeptCoverage {
  std::int64_t width = -1, height = -1;
  bool penDrawn = false;
  int penWidth = 0;
  bool withInterior = false;
  std::vector<CoverageSpan> spans;
};
constexpr std::int64_t kKeptEllipseSize = 16;
constexpr std::size_t kKeptEllipses = 4;

template <class Outline, class Interior, class Ahead>
void EllipseCoverage(const DeviceBox& box, const PenInUse& pen, Outline&& outline, bool withInterior, Interior&& interior,
                     Ahead&& ahead) {
  // The rows reach beyond the box by half the pen's width at most.
  const double margin = (pen.drawn ? pen.width / 2.0 : 0.0) + 2;
  const bool placeFree = box.Width() <= kKeptEllipseSize && box.Height() <= kKeptEllipseSize &&
                         box.left - margin >= Visible.left && box.top - margin >= Visible.top &&
                         box.right + margin <= Visible.right && box.bottom + margin <= Visible.bottom;
  if (!placeFree) {
    ComputeEllipseCoverage(box, pen, outline, withInterior, interior, ahead);
    return;
  }
  thread_local KeptCoverage kept[kKeptEllipses];
  thread_local std::size_t nextKept = 0;
  const int penWidth = pen.drawn ? pen.width : 0;
  for (const KeptCoverage& k : kept) {
    if (k.width != box.Width() || k.height != box.Height() || k.penDrawn != pen.drawn || k.penWidth != penWidth ||
        k.withInterior != withInterior) {
      continue;
    }
    for (const CoverageSpan& span : k.spans) {
      const int y = box.top + span.dy, x0 = box.left + span.x0, x1 = box.left + span.x1;
      if (span.outline) outline(y, x0, x1);
      else interior(y, x0, x1);
    }
    return;
  }
  KeptCoverage& k = kept[nextKept++ % kKeptEllipses];
  k = KeptCoverage{box.Width(), box.Height(), pen.drawn, penWidth, withInterior, std::move(k.spans)};
  k.spans.clear();
  auto keep = [&](int y, int x0, int x1, bool isOutline) {
    if (x0 < x1) k.spans.push_back({y - box.top, x0 - box.left, x1 - box.left, isOutline});
  };
  ComputeEllipseCoverage(
      box, pen,
      [&](int y, int x0, int x1) {
        outline(y, x0, x1);
        keep(y, x0, x1, true);
      },
      withInterior,
      [&](int y, int x0, int x1) {
        interior(y, x0, x1);
        keep(y, x0, x1, false);
      },
      ahead);
}

double Wrap(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  angle = std::fmod(angle, kTurn);
  return angle < 0 ? angle + kTurn : angle;
}

// The angular range of an arc from the start radial counter-clockwise (y up) to the end one.
struct ArcRange {
  double cx, cy;
  double start;
  double sweep;  // in (0, 2 pi]

  bool Contains(int x, int y) const {
    if (x == cx && y == cy) return true;
    return Wrap(std::atan2(cy - y, x - cx) - start) <= sweep;
  }
};

ArcRange MakeArcRange(const DeviceBox& box, POINT start, POINT end, int direction) {
  ArcRange range;
  range.cx = box.CentreX();
  range.cy = box.CentreY();
  if (direction == AD_CLOCKWISE) std::swap(start, end);
  const double a0 = std::atan2(range.cy - start.y, start.x - range.cx);
  const double a1 = std::atan2(range.cy - end.y, end.x - range.cx);
  range.start = a0;
  range.sweep = Wrap(a1 - a0);
  if (range.sweep == 0) range.sweep = 2 * std::numbers::pi;
  return range;
}

// Where the radial at the angle meets the ellipse of the box, as the nearest pixel.
POINT RadialPoint(const DeviceBox& box, double angle) {
  const double cx = box.CentreX();
  const double cy = box.CentreY();
  const double a = static_cast<double>(box.Width() - 1) / 2.0;
  const double b = static_cast<double>(box.Height() - 1) / 2.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double q = (a > 0 && b > 0) ? 1 / std::sqrt((c / a) * (c / a) + (s / b) * (s / b)) : 0;
  return POINT{static_cast<int>(std::floor(cx + q * c + 0.5)), static_cast<int>(std::floor(cy - q * s + 0.5))};
}

SpanSet Filtered(const SpanSet& source, const auto& keep) {
  SpanSet out;
  for (const Span& s : source.Spans()) {
    for (int y = s.top; y < s.bottom; ++y) {
      int runStart = s.x0;
      bool inRun = false;
      for (int x = s.x0; x < s.x1; ++x) {
        const bool k = keep(x, y);
        if (k && !inRun) runStart = x;
        if (!k && inRun) out.Add(y, runStart, x);
        inRun = k;
      }
      if (inRun) out.Add(y, runStart, s.x1);
    }
  }
  out.Normalize();
  return out;
}

enum class ArcShape { kArc, kPie, kChord };

BOOL DrawArcShape(HDC handle, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcShape shape) {
  DcObject* dc = Find(handle);
  if (MetafileRecorder* recorder = dc != nullptr ? RecorderOf(*dc) : nullptr) {
    constexpr MetafileShape kShapes[] = {MetafileShape::kArc, MetafileShape::kPie, MetafileShape::kChord};
    return RecordShape(*recorder, *dc, kShapes[static_cast<int>(shape)], RECT{left, top, right, bottom}, POINT{xs, ys},
                       POINT{xe, ye});
  }
  if (dc == nullptr || !PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  if (box.Width() < 1 || box.Height() < 1) return FALSE;
  const POINT start = ShapePoint(dc->state, POINT{xs, ys});
  const POINT end = ShapePoint(dc->state, POINT{xe, ye});
  const ArcRange range = MakeArcRange(box, start, end, dc->state.arcDirection);
  PenInUse pen = CurrentPen(*dc);
  SpanSet ring, inside;
  EllipseCoverage(
      box, pen.drawn ? pen : PenInUse{true, PS_SOLID, 1, 0}, [&](int y, int x0, int x1) { ring.Add(y, x0, x1); }, true,
      [&](int y, int x0, int x1) { inside.Add(y, x0, x1); }, [](int, int, int) {});
  ring.Normalize();
  inside.Normalize();
  SpanSet outline = Filtered(ring, [&](int x, int y) { return range.Contains(x, y); });
  const POINT from = RadialPoint(box, range.start);
  const POINT to = RadialPoint(box, range.start + range.sweep);
  const POINT centre{static_cast<int>(std::floor(range.cx + 0.5)), static_cast<int>(std::floor(range.cy + 0.5))};
  SpanSet fill;
  if (shape == ArcShape::kPie) {
    const POINT path[] = {to, centre, from};
    CollectPath(pen.drawn ? pen : PenInUse{true, PS_SOLID, 1, 0}, path, 3, false, true, &outline, nullptr);
    fill = Filtered(inside, [&](int x, int y) { return range.Contains(x, y); });
  } else if (shape == ArcShape::kChord) {
    const POINT path[] = {to, from};
    CollectPath(pen.drawn ? pen : PenInUse{true, PS_SOLID, 1, 0}, path, 2, false, true, &outline, nullptr);
    // The side of the chord that holds the middle of the arc.
    const double mid = range.start + range.sweep / 2;
    const double mx = range.cx + std::cos(mid), my = range.cy - std::sin(mid);
    auto side = [&](double x, double y) {
      return (static_cast<double>(to.x) - from.x) * (y - from.y) - (static_cast<double>(to.y) - from.y) * (x - from.x);
    };
    const bool midSide = side(mx, my) > 0;
    fill = Filtered(inside, [&](int x, int y) {
      const double v = side(x, y);
      return v != 0 && (v > 0) == midSide;
    });
  }
  outline.Normalize();
  if (shape != ArcShape::kArc) PaintFill(*dc, fill, pen.drawn ? &outline : nullptr);
  if (pen.drawn) {
    SpanSet gaps;
    PaintOutline(*dc, pen, outline, gaps);
  }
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

namespace {

// The edges of a polygon that cross rows (flat ones cross none).
void FillEdges(const std::vector<POINT>& device, std::vector<FillEdge>* edges) {
  edges->clear();
  const std::size_t count = device.size();
  for (std::size_t i = 0; i < count; ++i) {
    const POINT a = device[i];
    const POINT b = device[i + 1 == count ? 0 : i + 1];
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const POINT upper = down ? a : b;
    const POINT lower = down ? b : a;
    edges->push_back(FillEdge{upper.y, lower.y, down ? 1 : -1, static_cast<double>(upper.x),
                              static_cast<double>(lower.x) - upper.x, static_cast<double>(lower.y) - upper.y});
  }
}

// Sorts a handful of items in place (a row is cut into a few pieces only); equal items may come
// in any order.
template <class T, class Less>
void SortFew(T* first, T* last, Less less) {
  // An empty list may come as two null pointers: nothing is formed from them.
  if (last - first < 2) return;
  if (last - first > 16) {
    std::sort(first, last, less);
    return;
  }
  for (T* i = first + 1; i < last; ++i) {
    const T value = *i;
    T* j = i;
    for (; j > first && less(value, *(j - 1)); --j) *j = *(j - 1);
    *j = value;
  }
}

// Calls span(x0, x1), left to right, for the fill of row y of a polygon: pixel centres inside by
// the fill mode, each row cut at the edges crossing it, an edge counting for the rows from its
// upper end to just above its lower end.
template <class Span>
void PolygonRowFill(const std::vector<FillEdge>& edges, int y, int fillMode, std::vector<std::pair<double, int>>& crossings,
                    Span&& span) {
  crossings.clear();
  for (const FillEdge& edge : edges) {
    if (y < edge.upperY || y >= edge.lowerY) continue;
    const double x = edge.upperX + (static_cast<double>(y) - edge.upperY) * edge.dx / edge.dy;
    crossings.push_back({x, edge.direction});
  }
  SortFew(crossings.data(), crossings.data() + crossings.size(),
          [](const std::pair<double, int>& p, const std::pair<double, int>& q) { return p < q; });
  int winding = 0;
  for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
    winding += crossings[k].second;
    const bool in = fillMode == ALTERNATE ? (k % 2 == 0) : winding != 0;
    if (!in) continue;
    const double x0 = std::clamp<double>(std::ceil(crossings[k].first), Visible.left, Visible.right);
    const double x1 = std::clamp<double>(std::ceil(crossings[k + 1].first), Visible.left, Visible.right);
    if (x0 < x1) span(static_cast<int>(x0), static_cast<int>(x1));
  }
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

// A polygon outlined by a one-pixel solid pen, worked out and painted row by row: the fill of a
// row less the outline's pixels in it, then the outline's pixels. The device points lie within
// kExactWalkLimit.
void PolygonByRows(DcObject& dc, BitmapObject& bitmap, const PenInUse& pen, const Ink* brushInk) {
  ShapeScratch& scratch = Scratch();
  const std::vector<POINT>& device = scratch.device;
  const std::size_t count = device.size();
  int top = device[0].y, bottom = device[0].y;
  for (const POINT& p : device) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int fillTop = std::max<int>(top, Visible.top);
  const int fillBottom = std::min<int>(bottom, Visible.bottom);
  const int firstRow = std::max(top, 0);
  const int lastRow = std::min(bottom, bitmap.height - 1);
  if (firstRow > lastRow) return;
  const std::size_t rows = static_cast<std::size_t>(lastRow - firstRow + 1);
  // The outline's runs of every edge (a row's run of a flat edge, a pixel of a steep one), then
  // grouped by row with a counting sort: runs[rowStart[r] .. rowStart[r + 1]) lie in row r.
  std::vector<RowRun>& walked = scratch.walked;
  std::vector<RowRun>& runs = scratch.runs;
  std::vector<std::uint32_t>& rowStart = scratch.rowStart;
  walked.clear();
  rowStart.assign(rows + 2, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const LineWalk walk(device[i], device[i + 1 == count ? 0 : i + 1]);
    std::int64_t first = 0, end = 0;
    walk.Within(-kExactWalkLimit - 1, firstRow, kExactWalkLimit + 1, lastRow + 1, &first, &end);
    walk.Steps(first, end, [&](std::int64_t x, std::int64_t y, bool minorMoved) {
      const std::int32_t column = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -1, bitmap.width));
      const std::int32_t row = static_cast<std::int32_t>(y);
      if (!walk.xMajor || minorMoved || walked.empty()) {
        walked.push_back({row, column, column + 1});
        ++rowStart[static_cast<std::size_t>(row - firstRow) + 2];
        return;
      }
      RowRun& run = walked.back();  // the flat edge carries on in its row, either way
      run.x0 = std::min(run.x0, column);
      run.x1 = std::max(run.x1, column + 1);
    });
  }
  for (std::size_t r = 2; r < rowStart.size(); ++r) rowStart[r] += rowStart[r - 1];
  runs.resize(walked.size());
  for (const RowRun& run : walked) runs[rowStart[static_cast<std::size_t>(run.y - firstRow) + 1]++] = run;

  std::vector<std::pair<int, int>>& fill = scratch.rowFill;
  if (brushInk != nullptr) FillEdges(device, &scratch.edges);
  const Ink penInk = PenInk(dc, pen.color);
  WithSpanPainters(dc, bitmap, penInk, brushInk ? *brushInk : penInk, [&](auto&& paintPen, auto&& paintBrush) {
    for (int y = firstRow; y <= lastRow; ++y) {
      const std::size_t r = static_cast<std::size_t>(y - firstRow);
      RowRun* const rowFirst = runs.data() + rowStart[r];
      RowRun* rowEnd = runs.data() + rowStart[r + 1];
      // Edges meet and cross: a row's runs are sorted and merged so that no pixel is painted twice.
      SortFew(rowFirst, rowEnd, [](const RowRun& p, const RowRun& q) { return p.x0 < q.x0; });
      RowRun* merged = rowFirst;
      for (RowRun* run = rowFirst; run != rowEnd; ++run) {
        if (run != rowFirst && run->x0 <= (merged - 1)->x1) {
          (merged - 1)->x1 = std::max((merged - 1)->x1, run->x1);
        } else {
          *merged++ = *run;
        }
      }
      rowEnd = merged;
      if (brushInk != nullptr && y >= fillTop && y < fillBottom) {
        fill.clear();
        PolygonRowFill(scratch.edges, y, dc.state.polyFillMode, scratch.crossings, [&](int x0, int x1) {
          if (!fill.empty() && fill.back().second == x0) fill.back().second = x1;
          else fill.push_back({x0, x1});
        });
        // Each fill span less the outline runs that cut it.
        const RowRun* cut = rowFirst;
        for (const auto& span : fill) {
          int from = span.first;
          while (cut != rowEnd && cut->x1 <= from) ++cut;
          for (const RowRun* k = cut; k != rowEnd && k->x0 < span.second; ++k) {
            if (k->x0 > from) paintBrush(y, from, k->x0);
            from = std::max(from, k->x1);
          }
          if (from < span.second) paintBrush(y, from, span.second);
        }
      }
      for (const RowRun* run = rowFirst; run != rowEnd; ++run) paintPen(y, run->x0, run->x1);
    }
  });
}

bool WithinExactWalkLimit(const std::vector<POINT>& points) {
  for (const POINT& p : points) {
    if (!WithinExactWalkLimit(p)) return false;
  }
  return true;
}

}  // namespace

BOOL Polygon(HDC handle, const POINT* points, int count) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordPolygon(*recorder, *dc, points, count);
  ShapeScratch& scratch = Scratch();
  std::vector<POINT>& device = scratch.device;
  device.assign(points, points + count);
  for (POINT& p : device) p = ShapePoint(dc->state, p);
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  const PenInUse pen = CurrentPen(*dc);
  if (pen.drawn && pen.width == 1 && pen.style == PS_SOLID && WithinExactWalkLimit(device)) {
    Ink brushInk;
    const bool filled = BrushInk(*dc, dc->state.brush, &brushInk);
    PolygonByRows(*dc, *bitmap, pen, filled ? &brushInk : nullptr);
    return TRUE;
  }
  int top = device[0].y, bottom = device[0].y;
  for (const POINT& p : device) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  SpanSet& fill = scratch.fill;
  fill.Clear();
  top = std::max<int>(top, Visible.top);
  bottom = std::min<int>(bottom, Visible.bottom);
  FillEdges(device, &scratch.edges);
  for (int y = top; y < bottom; ++y) {
    PolygonRowFill(scratch.edges, y, dc->state.polyFillMode, scratch.crossings, [&](int x0, int x1) { fill.Add(y, x0, x1); });
  }
  SpanSet& on = scratch.on;
  SpanSet& gaps = scratch.gaps;
  on.Clear();
  gaps.Clear();
  if (pen.drawn) CollectPath(pen, device.data(), count, true, false, &on, OpaqueGaps(*dc, &gaps));
  PaintFillAndOutline(*dc, pen, fill, on, gaps);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (dc == nullptr) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) {
    return RecordShape(*recorder, *dc, MetafileShape::kRectangle, RECT{left, top, right, bottom}, POINT{}, POINT{});
  }
  if (!PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  const PenInUse pen = CurrentPen(*dc);
  ShapeScratch& scratch = Scratch();
  SpanSet& fill = scratch.fill;
  SpanSet& on = scratch.on;
  SpanSet& gaps = scratch.gaps;
  fill.Clear();
  on.Clear();
  gaps.Clear();
  if (!pen.drawn) {
    // Without a pen the right column and bottom row are left out; a box a pixel wide or high
    // (its right edge perhaps the lowest integer) leaves nothing.
    if (box.Width() < 2 || box.Height() < 2) return TRUE;
    fill.AddRect(ClampToVisible(RECT{box.left, box.top, box.right - 1, box.bottom - 1}));
    PaintFill(*dc, fill, nullptr);
    return TRUE;
  }
  if (box.Width() < 1 || box.Height() < 1) return TRUE;
  if (pen.width == 1 && (box.Width() == 1 || box.Height() == 1)) {
    on.AddRect(ClampToVisible(RECT{box.left, box.top, box.right, box.bottom}));
  } else {
    const POINT path[] = {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    CollectPath(pen, path, 4, true, false, &on, OpaqueGaps(*dc, &gaps));
  }
  fill.AddRect(ClampToVisible(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}));
  PaintFillAndOutline(*dc, pen, fill, on, gaps);
  return TRUE;
}

// The part of a row of a one-pixel outline that is not outline: its columns that have all four
// neighbours in the ellipse, from the row and the rows above and below it.
[[gnu::always_inline]] inline std::pair<int, int> ThinHole(std::pair<int, int> row, std::pair<int, int> above,
                                                           std::pair<int, int> below) {
  if (above.first >= above.second || below.first >= below.second) return {0, 0};
  return {std::max(std::max(row.first + 1, above.first), below.first),
          std::min(std::min(row.second - 1, above.second), below.second)};
}

// Boxes within which the rows of EllipseRow come from whole numbers alone. With X = 2 (x - cx)
// and Y = 2 (y - cy), whole numbers for a box of width W and height H, pixel x of row y lies in
// the ellipse exactly when X^2 H^2 + Y^2 W^2 <= W^2 H^2. Where that fails, X lies at least
// 1 / ((2 W + 2) H^2) outside the edge, so for (W + 1) H^2 <= 1e8 by more than 5e-9: beyond
// EllipseRow's allowance of 2e-9 (in X) and its rounding, which coordinates within 2^16 keep
// far below 1e-9. Inside these bounds both give the same rows.
constexpr std::int64_t kWholeRowsCoordinate = std::int64_t{1} << 16;
constexpr std::int64_t kWholeRowsSize = 100000000;

bool RowsAreWhole(const DeviceBox& box) {
  const std::int64_t w = box.Width(), h = box.Height();
  for (const std::int64_t c : {std::int64_t{box.left}, std::int64_t{box.top}, std::int64_t{box.right}, std::int64_t{box.bottom}}) {
    if (c < -kWholeRowsCoordinate || c > kWholeRowsCoordinate) return false;
  }
  return (w + 1) * h * h <= kWholeRowsSize;
}

// The rows [top, top + count) of the upper half of the ellipse of a one-pixel outline, as
// EllipseRow gives them, into rows. Within RowsAreWhole the edge is walked out row by row with
// whole numbers (the rows widen toward the middle); elsewhere each row takes its square root.
void UpperEllipseRows(const DeviceBox& box, std::int64_t first, std::int64_t count, std::pair<int, int>* rows) {
  const double cx = box.CentreX(), cy = box.CentreY();
  const double a = static_cast<double>(box.Width()) / 2.0, b = static_cast<double>(box.Height()) / 2.0;
  if (!RowsAreWhole(box)) {
    for (std::int64_t k = 0; k < count; ++k) rows[k] = EllipseRow(cx, cy, a, b, static_cast<int>(box.top + first + k));
    return;
  }
  const std::int64_t w = box.Width(), h = box.Height();
  const std::int64_t w2 = w * w, h2 = h * h;
  const std::int64_t twiceCentre = std::int64_t{box.left} + box.right - 1;  // 2 cx
  // The right edge as X, of the parity of W - 1; two less than the nearest column to the centre
  // while the row holds none.
  std::int64_t edge = (w - 1) % 2 - 2;
  // Kept by differences: next = (edge + 2)^2 H^2 and the row's Y^2 W^2 - W^2 H^2.
  std::int64_t next = (edge + 2) * (edge + 2) * h2;
  std::int64_t dy = 2 * (box.top + first) - (std::int64_t{box.top} + box.bottom - 1);
  std::int64_t rowTerm = dy * dy * w2 - w2 * h2;
  for (std::int64_t k = 0; k < count; ++k) {
    while (next + rowTerm <= 0) {
      edge += 2;
      next += (4 * edge + 4) * h2;
    }
    const std::int64_t right = (twiceCentre + edge) / 2;  // the last column
    const std::int64_t left = twiceCentre - right;
    const std::int64_t cutLeft = std::max<std::int64_t>(left, Visible.left - 1);
    const std::int64_t cutRight = std::min<std::int64_t>(right + 1, Visible.right + 1);
    rows[k] = {static_cast<int>(cutLeft), static_cast<int>(std::max(cutLeft, cutRight))};
    rowTerm += (4 * dy + 4) * w2;
    dy += 2;
  }
}

// An ellipse with a one-pixel outline in solid colours, painted straight into the bitmap inside
// limit (within the bitmap). The rows of the upper half are worked out and painted with their
// mirrors below the centre, which are alike; only the pairs with a row inside limit are.
template <class Combine>
void PaintThinEllipse(BitmapObject& bitmap, const DeviceBox& box, const RECT& limit, std::uint32_t penPixel,
                      const std::uint32_t* brushPixel, Combine combine) {
  const std::int64_t height = box.Height();
  if (box.Width() < 1 || height < 1 || limit.left >= limit.right || limit.top >= limit.bottom) return;
  const std::int64_t top = box.top;
  const std::int64_t pairs = (height + 1) / 2;  // the middle row of an odd height pairs with itself
  // Pair k is rows top + k and top + height - 1 - k; those inside limit decide the pairs drawn.
  const std::int64_t upperFirst = limit.top - top, upperLast = limit.bottom - 1 - top;
  const std::int64_t lowerFirst = top + height - limit.bottom, lowerLast = top + height - 1 - limit.top;
  std::int64_t first = pairs, last = -1;
  for (const auto& [from, to] : {std::pair{upperFirst, upperLast}, std::pair{lowerFirst, lowerLast}}) {
    const std::int64_t f = std::max<std::int64_t>(from, 0), l = std::min(to, pairs - 1);
    if (f <= l) {
      first = std::min(first, f);
      last = std::max(last, l);
    }
  }
  if (first > last) return;
  // The rows of pairs first - 1 .. last + 1: the row above the box is empty, and past the middle
  // the rows repeat those before it.
  ShapeScratch& scratch = Scratch();
  std::vector<std::pair<int, int>>& rows = scratch.outer.rows;
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  rows.resize(count + 2);
  const std::int64_t computedFirst = std::max<std::int64_t>(first - 1, 0);
  const std::int64_t computedEnd = std::min(last + 2, pairs);
  if (first == 0) rows[0] = {0, 0};
  UpperEllipseRows(box, computedFirst, computedEnd - computedFirst, rows.data() + (computedFirst - (first - 1)));
  if (last + 1 == pairs) rows[count + 1] = rows[static_cast<std::size_t>(height - 1 - pairs - (first - 1))];
  const std::ptrdiff_t step = bitmap.rowStep;
  std::uint32_t* const pixels = bitmap.firstRow;
  // A pair's two rows have the same columns and are painted together, piece by piece: the two
  // rows lie far apart in memory, and their fetches overlap. A box inside limit needs no
  // cutting, the common case, whose loop is kept free of the checks.
  auto paintPairs = [&](auto cut) {
    auto piece = [&](std::uint32_t* upper, std::uint32_t* lower, int x0, int x1, std::uint32_t pixel)
        __attribute__((always_inline)) {
      if constexpr (cut()) {
        x0 = std::max(x0, static_cast<int>(limit.left));
        x1 = std::min(x1, static_cast<int>(limit.right));
      }
      for (int x = x0; x < x1; ++x) {
        upper[x] = combine(pixel, upper[x]) | kOpaque;
        if (lower != nullptr) lower[x] = combine(pixel, lower[x]) | kOpaque;
      }
    };
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t k = first + static_cast<std::int64_t>(i);
      const std::pair<int, int> row = rows[i + 1];
      if (row.first >= row.second) continue;
      const std::pair<int, int> hole = ThinHole(row, rows[i], rows[i + 2]);
      std::int64_t upperY = top + k;
      std::int64_t lowerY = top + height - 1 - k;
      bool upperIn = true, lowerIn = lowerY != upperY;
      if constexpr (cut()) {
        upperIn = upperY >= limit.top && upperY < limit.bottom;
        lowerIn = lowerIn && lowerY >= limit.top && lowerY < limit.bottom;
        if (!upperIn) {
          if (!lowerIn) continue;
          std::swap(upperY, lowerY);
          std::swap(upperIn, lowerIn);
        }
      }
      std::uint32_t* upper = pixels + step * upperY;
      std::uint32_t* lower = lowerIn ? pixels + step * lowerY : nullptr;
      if (hole.first >= hole.second) {
        piece(upper, lower, row.first, row.second, penPixel);
        continue;
      }
      piece(upper, lower, row.first, hole.first, penPixel);
      piece(upper, lower, hole.second, row.second, penPixel);
      if (brushPixel != nullptr) piece(upper, lower, hole.first, hole.second, *brushPixel);
    }
  };
  if (box.left >= limit.left && box.right <= limit.right && box.top >= limit.top && box.bottom <= limit.bottom) {
    paintPairs(std::false_type{});
  } else {
    paintPairs(std::true_type{});
  }
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (MetafileRecorder* recorder = dc != nullptr ? RecorderOf(*dc) : nullptr) {
    return RecordShape(*recorder, *dc, MetafileShape::kEllipse, RECT{left, top, right, bottom}, POINT{}, POINT{});
  }
  if (dc == nullptr || !PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  const PenInUse pen = CurrentPen(*dc);
  Ink brushInk;
  const bool filled = BrushInk(*dc, dc->state.brush, &brushInk);
  if (!pen.drawn && !filled) return TRUE;
  BitmapObject& bitmap = *TargetBitmap(*dc);
  const Ink penInk = PenInk(*dc, pen.color);
  if (pen.drawn && pen.width == 1 && !penInk.patterned && !(filled && brushInk.patterned) &&
      (!dc->state.hasClip || dc->state.clipIsRect) && ShapeScale(dc->state) == 1) {
    RECT limit{0, 0, bitmap.width, bitmap.height};
    if (dc->state.hasClip) {
      const RECT& clip = dc->state.clipRect;
      limit = RECT{std::max(limit.left, clip.left), std::max(limit.top, clip.top), std::min(limit.right, clip.right),
                   std::min(limit.bottom, clip.bottom)};
    }
    const std::uint32_t brushPixel = brushInk.solid;
    WithRop2(dc->state.rop2, [&](auto combine) {
      PaintThinEllipse(bitmap, box, limit, penInk.solid, filled ? &brushPixel : nullptr, combine);
    });
    return TRUE;
  }
  // The outline and the interior never share a pixel, so each span is painted as it comes.
  WithSpanPainters(*dc, bitmap, penInk, filled ? brushInk : penInk, [&](auto&& paintPen, auto&& paintBrush) {
    EllipseCoverage(box, pen, paintPen, filled, paintBrush, [&](int y, int x0, int x1) { PrefetchRowEnds(bitmap, y, x0, x1); });
  });
  return TRUE;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcShape::kArc);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcShape::kPie);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcShape::kChord);
}

}  // namespace winapi
