#include "platform/winapi/shape_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace winapi::shape_pixels {

// On a window surface of a dense screen (a DC scale above 1) shapes are worked out in logical
// pixels and painted as blocks of scale by scale device pixels: every rule of the rasterizer
// (pen widths and styles, which pixels a line or an ellipse takes) then draws as at scale 1.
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
  // Every shape drawn sets it: the usual unscaled bitmap is spared the divisions.
  if (scale == 1) {
    Visible = RECT{-1, -1, bitmap.width + 1, bitmap.height + 1};
    return;
  }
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

std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return -FloorDivide(-a, b); }

bool WithinExactWalkLimit(POINT p) {
  return p.x >= -kExactWalkLimit && p.x <= kExactWalkLimit && p.y >= -kExactWalkLimit && p.y <= kExactWalkLimit;
}


}  // namespace winapi::shape_pixels
