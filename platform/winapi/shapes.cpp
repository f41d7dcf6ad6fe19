// Lines, polylines, polygons, rectangles, ellipses, arcs, pies and chords. Every shape is turned
// into spans of device pixels first (or, for a plain one-pixel line, walked pixel by pixel), so
// that each pixel is combined with the raster operation once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/raster_operations.h"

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

PenInUse CurrentPen(const DcObject& dc) {
  PenInUse pen;
  const PenObject* object = Pens().Find(dc.state.pen);
  if (object == nullptr || object->style == PS_NULL) return pen;
  pen.drawn = true;
  pen.style = object->style;
  pen.color = object->color;
  pen.width = std::max(1, WidthToDevice(dc.state, object->width));
  if (pen.width > 1 && pen.style != PS_INSIDEFRAME) pen.style = PS_SOLID;
  if (pen.style == PS_INSIDEFRAME) pen.style = PS_SOLID;
  return pen;
}

// The device pixels a shape being drawn may touch: its bitmap's, with a pixel to spare on every
// side for the rules that look at neighbours. Shapes are only ever worked out inside it, so that
// coordinates far outside the bitmap cost nothing and need no memory.
RECT Visible{0, 0, 0, 0};

void SetVisible(const BitmapObject& bitmap) { Visible = RECT{-1, -1, bitmap.width + 1, bitmap.height + 1}; }

// Finds the DC's bitmap and makes it the visible window; null when there is nothing to draw on.
BitmapObject* PrepareTarget(DcObject& dc) {
  BitmapObject* bitmap = TargetBitmap(dc);
  if (bitmap) SetVisible(*bitmap);
  return bitmap;
}

RECT ClampToVisible(RECT r) {
  return RECT{std::max(r.left, Visible.left), std::max(r.top, Visible.top), std::min(r.right, Visible.right),
              std::min(r.bottom, Visible.bottom)};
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

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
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
  const std::int64_t start = twiceMinor * first + major;
  std::int64_t offset = FloorDivide(start, twiceMajor);
  std::int64_t remainder = start - offset * twiceMajor;
  std::int32_t m = static_cast<std::int32_t>(m0 + majorStep * first);
  for (std::int64_t t = first; t < end; ++t) {
    const std::int32_t n = n0 + static_cast<std::int32_t>(offset);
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

// Paints an outline's on pixels with the pen and its gaps with the background colour.
void PaintOutline(DcObject& dc, const PenInUse& pen, SpanSet& on, SpanSet& gaps) {
  on.Normalize();
  PaintSpans(dc, on, PenInk(dc, pen.color));
  if (!gaps.Empty()) {
    gaps.Normalize();
    PaintSpans(dc, SpanSet::Combine(gaps, on, RGN_DIFF), PenInk(dc, dc.state.backgroundColor));
  }
}

void PaintFill(DcObject& dc, SpanSet& fill, const SpanSet* outline) {
  Ink ink;
  if (!BrushInk(dc, dc.state.brush, &ink)) return;
  fill.Normalize();
  if (outline != nullptr && !outline->Empty()) {
    PaintSpans(dc, SpanSet::Combine(fill, *outline, RGN_DIFF), ink);
  } else {
    PaintSpans(dc, fill, ink);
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

// A one-pixel solid line straight into an unclipped bitmap: the common case, kept fast. A steep
// line reaches a new row at every pixel, so the row some pixels ahead is asked for early.
void DrawThinSolidLine(DcObject& dc, BitmapObject& bitmap, POINT a, POINT b, COLORREF color) {
  const Ink ink = PenInk(dc, color);
  const int width = bitmap.width;
  const int height = bitmap.height;
  const std::uint32_t pixel = ink.solid;
  constexpr int kAhead = 8;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const bool steep = std::llabs(dy) > std::llabs(dx);
  const int aheadRows = steep ? (dy < 0 ? -kAhead : kAhead) : 0;
  const int aheadColumns = steep ? static_cast<int>(dx * kAhead / std::llabs(dy)) : 0;
  WithRop2(ink.rop2, [&](auto combine) {
    WalkLine(a, b, [&](std::int32_t x, std::int32_t y) {
      if (steep) {
        const int ay = y + aheadRows;
        const int ax = x + aheadColumns;
        if (static_cast<std::uint32_t>(ay) < static_cast<std::uint32_t>(height) &&
            static_cast<std::uint32_t>(ax) < static_cast<std::uint32_t>(width)) {
          __builtin_prefetch(bitmap.Row(ay) + ax, 1);
        }
      }
      if (static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(width) &&
          static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(height)) {
        std::uint32_t* p = bitmap.Row(y) + x;
        *p = combine(pixel, *p) | kOpaque;
      }
    });
  });
}

BOOL DrawPath(HDC handle, const POINT* points, int count, bool closed) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  const PenInUse pen = CurrentPen(*dc);
  if (!pen.drawn) return TRUE;
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  if (!closed && count == 2 && pen.width == 1 && pen.style == PS_SOLID && !dc->state.hasClip) {
    DrawThinSolidLine(*dc, *bitmap, ToDevice(dc->state, points[0]), ToDevice(dc->state, points[1]), pen.color);
    return TRUE;
  }
  std::vector<POINT> device(points, points + count);
  for (POINT& p : device) p = ToDevice(dc->state, p);
  SpanSet on, gaps;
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
  const POINT a = ToDevice(state, POINT{left, top});
  const POINT b = ToDevice(state, POINT{right, bottom});
  return DeviceBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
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

EllipseRows EllipseSpans(const DeviceBox& box, double grow) {
  EllipseRows result;
  const double cx = box.CentreX();
  const double cy = box.CentreY();
  const double a = static_cast<double>(box.Width()) / 2.0 + grow;
  const double b = static_cast<double>(box.Height()) / 2.0 + grow;
  if (a <= 0 || b <= 0) return result;
  result.top = static_cast<int>(std::max<double>(std::floor(cy - b) - 1, Visible.top - 1));
  const int bottom = static_cast<int>(std::min<double>(std::ceil(cy + b) + 1, Visible.bottom + 1));
  if (bottom < result.top) return result;
  result.rows.reserve(static_cast<std::size_t>(bottom - result.top + 1));
  // Rows below the centre repeat the rows as far above it (the distances are exact halves).
  const std::int64_t mirrorSum = static_cast<std::int64_t>(box.top) + box.bottom - 1;
  for (int y = result.top; y <= bottom; ++y) {
    const std::int64_t mirror = mirrorSum - y;
    if (mirror < y && mirror >= result.top) {
      result.rows.push_back(result.rows[static_cast<std::size_t>(mirror - result.top)]);
      continue;
    }
    const double dy = (y - cy) / b;
    if (dy * dy > 1) {
      result.rows.push_back({0, 0});
      continue;
    }
    const double half = a * std::sqrt(1 - dy * dy);
    // Cut to the visible columns, keeping a pixel beyond them so that the edge of a cut row is
    // not taken for the ellipse's outline.
    const double left = std::max<double>(std::ceil(cx - half - 1e-9), Visible.left - 1);
    const double right = std::min<double>(std::floor(cx + half + 1e-9) + 1, Visible.right + 1);
    result.rows.push_back({static_cast<int>(left), static_cast<int>(std::max(left, right))});
  }
  return result;
}

// The pixels of the ellipse all of whose four neighbours are in it too.
std::pair<int, int> InteriorRow(const EllipseRows& e, int y) {
  const auto row = e.At(y);
  const auto above = e.At(y - 1);
  const auto below = e.At(y + 1);
  if (row.first >= row.second || above.first >= above.second || below.first >= below.second) return {0, 0};
  return {std::max({row.first + 1, above.first, below.first}), std::min({row.second - 1, above.second, below.second})};
}

// Outline and interior of an ellipse box for the pen (null pen: interior only, one pixel less
// right and below). A null interior is not collected.
void EllipseCoverage(const DeviceBox& box, const PenInUse& pen, SpanSet* outline, SpanSet* interior) {
  if (!pen.drawn) {
    if (interior == nullptr) return;
    const EllipseRows fill = EllipseSpans(DeviceBox{box.left, box.top, box.right - 1, box.bottom - 1}, 0);
    for (std::size_t i = 0; i < fill.rows.size(); ++i) {
      interior->Add(fill.top + static_cast<int>(i), fill.rows[i].first, fill.rows[i].second);
    }
    return;
  }
  const double half = (pen.width - 1) / 2.0;
  const EllipseRows outer = EllipseSpans(box, half);
  EllipseRows shrunk;
  if (pen.width > 1) shrunk = EllipseSpans(box, -half);
  const EllipseRows& inner = pen.width > 1 ? shrunk : outer;
  for (std::size_t i = 0; i < outer.rows.size(); ++i) {
    const int y = outer.top + static_cast<int>(i);
    const auto row = outer.rows[i];
    if (row.first >= row.second) continue;
    const auto hole = InteriorRow(inner, y);
    if (hole.first >= hole.second) {
      outline->Add(y, row.first, row.second);
      continue;
    }
    outline->Add(y, row.first, hole.first);
    outline->Add(y, hole.second, row.second);
    if (interior) interior->Add(y, hole.first, hole.second);
  }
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
    int runStart = s.x0;
    bool inRun = false;
    for (int x = s.x0; x < s.x1; ++x) {
      const bool k = keep(x, s.y);
      if (k && !inRun) runStart = x;
      if (!k && inRun) out.Add(s.y, runStart, x);
      inRun = k;
    }
    if (inRun) out.Add(s.y, runStart, s.x1);
  }
  out.Normalize();
  return out;
}

enum class ArcShape { kArc, kPie, kChord };

BOOL DrawArcShape(HDC handle, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcShape shape) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || !PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  if (box.Width() < 1 || box.Height() < 1) return FALSE;
  const POINT start = ToDevice(dc->state, POINT{xs, ys});
  const POINT end = ToDevice(dc->state, POINT{xe, ye});
  const ArcRange range = MakeArcRange(box, start, end, dc->state.arcDirection);
  PenInUse pen = CurrentPen(*dc);
  SpanSet ring, inside;
  EllipseCoverage(box, pen.drawn ? pen : PenInUse{true, PS_SOLID, 1, 0}, &ring, &inside);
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
  return DrawPath(handle, path, 2, false);
}

BOOL Polyline(HDC dc, const POINT* points, int count) { return DrawPath(dc, points, count, false); }

BOOL Polygon(HDC handle, const POINT* points, int count) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  std::vector<POINT> device(points, points + count);
  for (POINT& p : device) p = ToDevice(dc->state, p);
  // Pixel centres inside by the fill mode; each row is cut at the edges crossing it, an edge
  // counting for the rows from its upper end to just above its lower end.
  int top = device[0].y, bottom = device[0].y;
  for (const POINT& p : device) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  SpanSet fill;
  std::vector<std::pair<double, int>> crossings;
  if (!PrepareTarget(*dc)) return FALSE;
  top = std::max<int>(top, Visible.top);
  bottom = std::min<int>(bottom, Visible.bottom);
  for (int y = top; y < bottom; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const POINT a = device[static_cast<std::size_t>(i)];
      const POINT b = device[static_cast<std::size_t>((i + 1) % count)];
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const POINT upper = down ? a : b;
      const POINT lower = down ? b : a;
      if (y < upper.y || y >= lower.y) continue;
      const double x = upper.x + (static_cast<double>(y) - upper.y) * (static_cast<double>(lower.x) - upper.x) /
                                     (static_cast<double>(lower.y) - upper.y);
      crossings.push_back({x, down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      const bool in = dc->state.polyFillMode == ALTERNATE ? (k % 2 == 0) : winding != 0;
      if (!in) continue;
      const double x0 = std::clamp<double>(std::ceil(crossings[k].first), Visible.left, Visible.right);
      const double x1 = std::clamp<double>(std::ceil(crossings[k + 1].first), Visible.left, Visible.right);
      fill.Add(y, static_cast<int>(x0), static_cast<int>(x1));
    }
  }
  const PenInUse pen = CurrentPen(*dc);
  SpanSet on, gaps;
  if (pen.drawn) CollectPath(pen, device.data(), count, true, false, &on, OpaqueGaps(*dc, &gaps));
  PaintFillAndOutline(*dc, pen, fill, on, gaps);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (dc == nullptr) return FALSE;
  if (!PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  const PenInUse pen = CurrentPen(*dc);
  SpanSet fill, on, gaps;
  if (!pen.drawn) {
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

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || !PrepareTarget(*dc)) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  const PenInUse pen = CurrentPen(*dc);
  SpanSet outline, interior;
  Ink brushInk;
  const bool filled = BrushInk(*dc, dc->state.brush, &brushInk);
  EllipseCoverage(box, pen, &outline, filled ? &interior : nullptr);
  // The pieces are disjoint by construction: no subtraction needed.
  if (filled) PaintFill(*dc, interior, nullptr);
  if (pen.drawn) {
    SpanSet gaps;
    PaintOutline(*dc, pen, outline, gaps);
  }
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
