// Ellipses, arcs, pies and chords. An ellipse paints its spans as they come (its outline and
// interior never overlap), one with a one-pixel outline in solid colours straight into the
// bitmap; arcs, pies and chords cut the ellipse's spans to their angular range.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>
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

ArcRange MakeArcRange(const DeviceBox& box, POINT start, POINT end) {
  ArcRange range;
  range.cx = box.CentreX();
  range.cy = box.CentreY();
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
  const ArcRange range = MakeArcRange(box, start, end);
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
  const std::int64_t lowest = std::min({std::int64_t{box.left}, std::int64_t{box.top}, std::int64_t{box.right}, std::int64_t{box.bottom}});
  const std::int64_t highest = std::max({std::int64_t{box.left}, std::int64_t{box.top}, std::int64_t{box.right}, std::int64_t{box.bottom}});
  return lowest >= -kWholeRowsCoordinate && highest <= kWholeRowsCoordinate && (w + 1) * h * h <= kWholeRowsSize;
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

// The rows of a small ellipse of a one-pixel outline as pairs (a row above the centre and its
// mirror below), each as its span and its interior's span, with columns from the box's left.
// Under RowsAreWhole the rows depend on the box's size alone, so the points of a frame, which
// come in a few sizes, have their rows worked out once; a few sizes are kept, the oldest
// replaced.
struct ThinEllipseStamp {
  std::int64_t width = 0, height = 0;
  struct Pair {
    int first, second;          // the row
    int holeFirst, holeSecond;  // its interior, empty when first >= second
  };
  std::vector<Pair> pairs;
  // A filled stamp no wider than kPatternWidth is copied row by row from its pixels, pen and
  // brush, made for the colours it was last painted with (a frame's points share a few).
  static constexpr int kPatternWidth = 16;
  static constexpr std::size_t kMostPatternRows = 32;  // the pairs of the tallest stamp
  std::uint32_t patterns[kMostPatternRows][kPatternWidth];
  std::uint32_t patternPen = 0, patternBrush = 0;
  bool patternMade = false;
};
constexpr std::int64_t kStampedSize = 64;
static_assert((kStampedSize + 1) / 2 <= static_cast<std::int64_t>(ThinEllipseStamp::kMostPatternRows));
constexpr std::size_t kStampsKept = 4;

struct ThinEllipseStamps {
  ThinEllipseStamp kept[kStampsKept];
  std::size_t next = 0;
};

ThinEllipseStamps& Stamps() {
  thread_local ThinEllipseStamps stamps;
  return stamps;
}

// The stamp of the size of the box, which lies inside the bitmap and meets RowsAreWhole.
ThinEllipseStamp& StampOf(const DeviceBox& box) {
  ThinEllipseStamps& stamps = Stamps();
  const std::int64_t width = box.Width(), height = box.Height();
  for (ThinEllipseStamp& stamp : stamps.kept) {
    if (stamp.width == width && stamp.height == height) return stamp;
  }
  ThinEllipseStamp& stamp = stamps.kept[stamps.next];
  stamps.next = (stamps.next + 1) % kStampsKept;
  const std::int64_t pairs = (height + 1) / 2;
  // rows[k + 1] is pair k; the row above the box is empty, and the row below the middle pair
  // repeats the one before it (or, for an even height, the middle pair itself).
  std::vector<std::pair<int, int>> rows(static_cast<std::size_t>(pairs + 2));
  rows[0] = {0, 0};
  UpperEllipseRows(box, 0, pairs, rows.data() + 1);
  rows[static_cast<std::size_t>(pairs + 1)] = rows[static_cast<std::size_t>(height - pairs)];
  stamp.pairs.clear();
  const int left = box.left;
  for (std::int64_t k = 0; k < pairs; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::pair<int, int> row = rows[i + 1];
    const std::pair<int, int> hole = ThinHole(row, rows[i], rows[i + 2]);
    stamp.pairs.push_back({row.first - left, row.second - left, hole.first - left, hole.second - left});
  }
  stamp.width = width;
  stamp.height = height;
  stamp.patternMade = false;
  return stamp;
}

// The raster operation that copies the pen, as its own type: where each pixel simply takes its
// colour, a small ellipse is painted in whole stores.
struct CopyPixel {
  std::uint32_t operator()(std::uint32_t pixel, std::uint32_t) const { return pixel; }
};

// Sets the count pixels from row on to pixel: under four one at a time, else in stores of four
// that may overlap one another but never pass the last of them.
inline void FillPixels(std::uint32_t* row, int count, std::uint32_t pixel) {
  if (count < 4) {
    for (int x = 0; x < count; ++x) row[x] = pixel;
    return;
  }
  const std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
  int x = 0;
  for (; x + 4 <= count; x += 4) std::memcpy(row + x, four, sizeof four);
  if (x < count) std::memcpy(row + count - 4, four, sizeof four);
}

// Copies count pixels, at most ThinEllipseStamp::kPatternWidth, from a pattern row in a few
// whole stores that may overlap one another but never pass the last pixel.
[[gnu::always_inline]] inline void CopyPatternPixels(std::uint32_t* row, const std::uint32_t* pattern, int count) {
  if (count < 4) {
    for (int x = 0; x < count; ++x) row[x] = pattern[x];
  } else if (count <= 8) {
    std::memcpy(row, pattern, 4 * sizeof(std::uint32_t));
    std::memcpy(row + count - 4, pattern + count - 4, 4 * sizeof(std::uint32_t));
  } else {
    std::memcpy(row, pattern, 8 * sizeof(std::uint32_t));
    std::memcpy(row + count - 8, pattern + count - 8, 8 * sizeof(std::uint32_t));
  }
}

// The small shapes of a frame come in rows across the bitmap, each a few pixels right of the
// last: each row's memory a little to the right is asked for ahead of the shapes that come
// there. A prefetch never faults, so the address is taken as a plain number.
[[gnu::always_inline]] inline void PrefetchAheadOfRow(const std::uint32_t* rowEnd) {
  constexpr std::uintptr_t kAheadBytes = 32 * sizeof(std::uint32_t);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(rowEnd) + kAheadBytes), 1);
}

// A small filled ellipse no wider than a pattern row, copied from its stamp's pattern: each row
// of the shape holds the pen on its ends and the brush between, as the painting below leaves it.
void PaintStampedPattern(BitmapObject& bitmap, const DeviceBox& box, ThinEllipseStamp& stamp, std::uint32_t pen,
                         std::uint32_t brush) {
  if (!stamp.patternMade || stamp.patternPen != pen || stamp.patternBrush != brush) {
    for (std::size_t k = 0; k < stamp.pairs.size(); ++k) {
      const ThinEllipseStamp::Pair& pair = stamp.pairs[k];
      for (int x = pair.first; x < pair.second; ++x) {
        stamp.patterns[k][x - pair.first] = x >= pair.holeFirst && x < pair.holeSecond ? brush : pen;
      }
    }
    stamp.patternPen = pen;
    stamp.patternBrush = brush;
    stamp.patternMade = true;
  }
  const std::ptrdiff_t step = bitmap.rowStep;
  std::uint32_t* upper = bitmap.firstRow + step * box.top + box.left;
  std::uint32_t* lower = bitmap.firstRow + step * (box.top + stamp.height - 1) + box.left;
  const std::size_t pairs = stamp.pairs.size();
  for (std::size_t k = 0; k < pairs; ++k) {
    const ThinEllipseStamp::Pair& pair = stamp.pairs[k];
    PrefetchAheadOfRow(upper + pair.second);
    PrefetchAheadOfRow(lower + pair.second);
    const int count = pair.second - pair.first;
    if (count > 0) {
      CopyPatternPixels(upper + pair.first, stamp.patterns[k], count);
      if (upper != lower) CopyPatternPixels(lower + pair.first, stamp.patterns[k], count);
    }
    upper += step;
    lower -= step;
  }
}

// A small ellipse copied from its stamp: each pixel is painted once, so the order of the stores
// does not matter, and a row's whole span takes the pen before its interior takes the brush.
void PaintStampedCopy(BitmapObject& bitmap, const DeviceBox& box, ThinEllipseStamp& stamp,
                      std::uint32_t penPixel, const std::uint32_t* brushPixel) {
  const std::uint32_t pen = penPixel | kOpaque;
  const std::uint32_t brush = brushPixel != nullptr ? *brushPixel | kOpaque : 0;
  if (brushPixel != nullptr && stamp.width <= ThinEllipseStamp::kPatternWidth) {
    PaintStampedPattern(bitmap, box, stamp, pen, brush);
    return;
  }
  const std::ptrdiff_t step = bitmap.rowStep;
  std::uint32_t* upper = bitmap.firstRow + step * box.top + box.left;
  std::uint32_t* lower = bitmap.firstRow + step * (box.top + stamp.height - 1) + box.left;
  for (const ThinEllipseStamp::Pair& pair : stamp.pairs) {
    PrefetchAheadOfRow(upper + pair.second);
    PrefetchAheadOfRow(lower + pair.second);
    if (pair.first < pair.second) {
      const bool both = upper != lower;
      const bool hole = pair.holeFirst < pair.holeSecond;
      if (!hole || brushPixel != nullptr) {
        FillPixels(upper + pair.first, pair.second - pair.first, pen);
        if (both) FillPixels(lower + pair.first, pair.second - pair.first, pen);
        if (hole) {
          FillPixels(upper + pair.holeFirst, pair.holeSecond - pair.holeFirst, brush);
          if (both) FillPixels(lower + pair.holeFirst, pair.holeSecond - pair.holeFirst, brush);
        }
      } else {
        FillPixels(upper + pair.first, pair.holeFirst - pair.first, pen);
        FillPixels(upper + pair.holeSecond, pair.second - pair.holeSecond, pen);
        if (both) {
          FillPixels(lower + pair.first, pair.holeFirst - pair.first, pen);
          FillPixels(lower + pair.holeSecond, pair.second - pair.holeSecond, pen);
        }
      }
    }
    upper += step;
    lower -= step;
  }
}

// Paints a small ellipse from its stamp: the box lies inside the bitmap's limit.
template <class Combine>
void PaintStampedEllipse(BitmapObject& bitmap, const DeviceBox& box, std::uint32_t penPixel,
                         const std::uint32_t* brushPixel, Combine combine) {
  ThinEllipseStamp& stamp = StampOf(box);
  if constexpr (std::is_same_v<Combine, CopyPixel>) {
    PaintStampedCopy(bitmap, box, stamp, penPixel, brushPixel);
    return;
  }
  const std::ptrdiff_t step = bitmap.rowStep;
  std::uint32_t* upper = bitmap.firstRow + step * box.top + box.left;
  std::uint32_t* lower = bitmap.firstRow + step * (box.top + stamp.height - 1) + box.left;
  auto piece = [&](int x0, int x1, std::uint32_t pixel, bool both) __attribute__((always_inline)) {
    for (int x = x0; x < x1; ++x) {
      upper[x] = combine(pixel, upper[x]) | kOpaque;
      if (both) lower[x] = combine(pixel, lower[x]) | kOpaque;
    }
  };
  for (const ThinEllipseStamp::Pair& pair : stamp.pairs) {
    const bool both = upper != lower;
    if (pair.first < pair.second) {
      if (pair.holeFirst >= pair.holeSecond) {
        piece(pair.first, pair.second, penPixel, both);
      } else {
        piece(pair.first, pair.holeFirst, penPixel, both);
        piece(pair.holeSecond, pair.second, penPixel, both);
        if (brushPixel != nullptr) piece(pair.holeFirst, pair.holeSecond, *brushPixel, both);
      }
    }
    upper += step;
    lower -= step;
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
  const bool inside = box.left >= limit.left && box.right <= limit.right && box.top >= limit.top && box.bottom <= limit.bottom;
  if (inside && box.Width() <= kStampedSize && height <= kStampedSize && RowsAreWhole(box)) {
    PaintStampedEllipse(bitmap, box, penPixel, brushPixel, combine);
    return;
  }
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


}  // namespace

namespace {

// The one-pixel outline in solid colours (a pen's ink is always solid) goes straight into the
// bitmap with the two pixels alone: the common small disk of a point, made many times a frame.
// False, with nothing drawn, where the DC's clip or scale asks for the general path.
// The one-pixel outline in solid pixels inside limit, with the raster operation given.
void PaintThinEllipse(BitmapObject& bitmap, const DeviceBox& box, const RECT& limit, std::uint32_t penPixel,
                      const std::uint32_t* brushPixel, int rop2) {
  if (rop2 == R2_COPYPEN) {
    PaintThinEllipse(bitmap, box, limit, penPixel, brushPixel, CopyPixel{});
    return;
  }
  WithRop2(rop2, [&](auto combine) { PaintThinEllipse(bitmap, box, limit, penPixel, brushPixel, combine); });
}

bool PaintSolidThinEllipse(const DcObject& dc, BitmapObject& bitmap, int left, int top, int right, int bottom,
                           COLORREF penColor, const COLORREF* brushColor, int rop2) {
  RECT limit;
  if (!ThinSolidLimit(dc, bitmap, &limit)) return false;
  const DeviceBox box = ToDeviceBox(dc.state, left, top, right, bottom);
  const std::uint32_t penPixel = SolidPixel(bitmap, penColor);
  const std::uint32_t brushPixel = brushColor != nullptr ? SolidPixel(bitmap, *brushColor) : 0;
  PaintThinEllipse(bitmap, box, limit, penPixel, brushColor != nullptr ? &brushPixel : nullptr, rop2);
  return true;
}

}  // namespace

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (MetafileRecorder* recorder = dc != nullptr ? RecorderOf(*dc) : nullptr) {
    return RecordShape(*recorder, *dc, MetafileShape::kEllipse, RECT{left, top, right, bottom}, POINT{}, POINT{});
  }
  BitmapObject* const target = dc != nullptr ? PrepareTarget(*dc) : nullptr;
  if (target == nullptr) return FALSE;
  const PenInUse pen = CurrentPen(*dc);
  const BrushObject* brush = Brushes().Find(dc->state.brush);
  const bool filled = brush != nullptr && brush->style != BS_NULL;
  if (!pen.drawn && !filled) return TRUE;
  BitmapObject& bitmap = *target;
  if (pen.drawn && pen.width == 1 && (!filled || brush->style == BS_SOLID) &&
      PaintSolidThinEllipse(*dc, bitmap, left, top, right, bottom, pen.color, filled ? &brush->color : nullptr,
                            dc->state.rop2)) {
    return TRUE;
  }
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  Ink brushInk;
  (void)BrushInk(*dc, dc->state.brush, &brushInk);
  const Ink penInk = PenInk(*dc, pen.color);
  // The outline and the interior never share a pixel, so each span is painted as it comes.
  WithSpanPainters(*dc, bitmap, penInk, filled ? brushInk : penInk, [&](auto&& paintPen, auto&& paintBrush) {
    EllipseCoverage(box, pen, paintPen, filled, paintBrush, [&](int y, int x0, int x1) { PrefetchRowEnds(bitmap, y, x0, x1); });
  });
  return TRUE;
}

BOOL SolidEllipse(HDC handle, int left, int top, int right, int bottom, const SolidShapeLook& look) {
  const SolidEllipseItem item{left, top, right, bottom, look.penColor, look.brushColor};
  return SolidEllipses(handle, &item, 1, look);
}

BOOL SolidEllipses(HDC handle, const SolidEllipseItem* items, int count, const SolidShapeLook& look) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || RecorderOf(*dc) != nullptr || (count > 0 && items == nullptr)) return FALSE;
  if (ThinPenWidth(dc->state, look.penWidth) != 1) return FALSE;
  BitmapObject* const target = PrepareTarget(*dc);
  if (target == nullptr) return FALSE;
  RECT limit;
  if (!ThinSolidLimit(*dc, *target, &limit)) return FALSE;
  // A box inside a limit within these bounds meets RowsAreWhole at any stamped size.
  static_assert((kStampedSize + 1) * kStampedSize * kStampedSize <= kWholeRowsSize);
  const bool wholeLimit = limit.left >= -kWholeRowsCoordinate && limit.top >= -kWholeRowsCoordinate &&
                          limit.right <= kWholeRowsCoordinate && limit.bottom <= kWholeRowsCoordinate;
  ThinEllipseStamp* stamp = nullptr;
  // The pixels of the last colours asked for: the shapes of a run mostly share theirs.
  COLORREF lastPen = 0, lastBrush = 0;
  std::uint32_t penPixel = 0, brushPixel = 0;
  bool known = false;
  for (int i = 0; i < count; ++i) {
    const SolidEllipseItem& item = items[i];
    const COLORREF pen = item.penColor & 0xFFFFFF, brush = item.brushColor & 0xFFFFFF;
    if (!known || pen != lastPen || brush != lastBrush) {
      penPixel = SolidPixel(*target, pen);
      brushPixel = look.filled ? SolidPixel(*target, brush) : 0;
      lastPen = pen;
      lastBrush = brush;
      known = true;
    }
    const DeviceBox box = ToDeviceBox(dc->state, item.left, item.top, item.right, item.bottom);
    const std::uint32_t* const brushOrNone = look.filled ? &brushPixel : nullptr;
    // The common small shape inside the limit goes straight to its stamp, which the run keeps
    // while the size stays; every other, and every other raster operation, takes the usual way.
    if (look.rop2 == R2_COPYPEN && wholeLimit && box.left >= limit.left && box.right <= limit.right &&
        box.top >= limit.top && box.bottom <= limit.bottom && box.Width() >= 1 && box.Height() >= 1 &&
        box.Width() <= kStampedSize && box.Height() <= kStampedSize) {
      if (stamp == nullptr || stamp->width != box.Width() || stamp->height != box.Height()) stamp = &StampOf(box);
      PaintStampedCopy(*target, box, *stamp, penPixel, brushOrNone);
      continue;
    }
    PaintThinEllipse(*target, box, limit, penPixel, brushOrNone, look.rop2);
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

}  // namespace winapi
