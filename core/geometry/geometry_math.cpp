/*
 * Decides how points, lines, segments and rectangles lie to each other. The tests whose inputs are
 * all 16-bit points work in wide integers and so are exact; the others use doubles. No square root
 * or true angle is taken: cross products, squared lengths and ratios settle the answers. The
 * rectangle test rests on the segment crossing test.
 */
#include "core/geometry/geometry_math.h"

#include <cmath>
#include <cstdint>

bool RealPointsEqual(RealPoint a, RealPoint b) { return a.h == b.h && a.v == b.v; }

// Finds where the ray leaves the rectangle from the side it heads for. The slope is read only when
// the ray is neither vertical nor horizontal. Two equal points give no direction and leave exit
// unwritten; a miss still writes it.
bool RayExitPoint(RealPoint from, RealPoint through, double slope, const ShortRect* rect, ShortPoint* exit) {
  double h;
  double v;
  if (from.h == through.h) {
    h = ToShortCoordinate(from.h);
    if (from.v == through.v) return false;
    v = from.v <= through.v ? rect->bottom : rect->top;
  } else if (from.v == through.v) {
    v = ToShortCoordinate(from.v);
    h = from.h <= through.h ? rect->right : rect->left;
  } else {
    const double b = from.v - from.h * slope;
    h = from.h <= through.h ? rect->right : rect->left;
    v = h * slope + b;
    // The ray passes the top or bottom before it reaches the side. From (0, 0) through (1, 2) with
    // right and bottom at 10, v would be 20, so v becomes 10 and h 5.
    if (v < rect->top || v > rect->bottom) {
      v = from.v <= through.v ? rect->bottom : rect->top;
      h = (v - b) / slope;
    }
  }
  exit->h = ToShortCoordinate(h);
  exit->v = ToShortCoordinate(v);
  return rect->left <= h && h <= rect->right && rect->top <= v && v <= rect->bottom;
}

bool ShortSegmentsCross(ShortPoint a1, ShortPoint a2, ShortPoint b1, ShortPoint b2) {
  // Differences of 16-bit coordinates reach 65535, so their products need 64 bits.
  const std::int64_t adh = std::int64_t{a2.h} - a1.h;
  const std::int64_t adv = std::int64_t{a2.v} - a1.v;
  const std::int64_t bdh = std::int64_t{b2.h} - b1.h;
  const std::int64_t bdv = std::int64_t{b2.v} - b1.v;
  const std::int64_t offH = std::int64_t{a1.h} - b1.h;
  const std::int64_t offV = std::int64_t{a1.v} - b1.v;
  const std::int64_t den = adh * bdv - adv * bdh;
  // Parallel segments, even overlapping ones, and segments of no length count as not crossing.
  if (den == 0) return false;
  const std::int64_t n1 = bdh * offV - bdv * offH;
  const std::int64_t n2 = adh * offV - adv * offH;
  // The crossing lies at n1 / den along a and n2 / den along b. Comparing with den avoids the
  // division, and touching ends count.
  if (den > 0) return 0 <= n1 && n1 <= den && 0 <= n2 && n2 <= den;
  return den <= n1 && n1 <= 0 && den <= n2 && n2 <= 0;
}

bool ShortSegmentHitsRect(const ShortRect* rect, ShortPoint s1, ShortPoint s2) {
  // A segment wholly inside crosses no edge, so its ends are tested first.
  if (ShortRectContainsPoint(s1, rect) || ShortRectContainsPoint(s2, rect)) return true;
  const ShortPoint topLeft{rect->left, rect->top};
  const ShortPoint topRight{rect->right, rect->top};
  const ShortPoint bottomLeft{rect->left, rect->bottom};
  const ShortPoint bottomRight{rect->right, rect->bottom};
  return ShortSegmentsCross(s1, s2, topLeft, topRight) || ShortSegmentsCross(s1, s2, topLeft, bottomLeft) ||
         ShortSegmentsCross(s1, s2, topRight, bottomRight) || ShortSegmentsCross(s1, s2, bottomLeft, bottomRight);
}

bool PointNearLine(ShortPoint point, RealPoint first, RealPoint second) {
  const double dH = second.h - first.h;
  const double dV = second.v - first.v;
  const double cross = dH * (point.v - first.v) - dV * (point.h - first.h);
  // The cross product is the distance times the line's length, so distance < 4 becomes this
  // comparison of squares.
  return cross * cross < 16 * (dH * dH + dV * dV);
}

bool PointNearSegment(ShortPoint a, ShortPoint b, ShortPoint point) {
  const std::int32_t lowH = (a.h < b.h ? a.h : b.h) - 2;
  const std::int32_t highH = (a.h < b.h ? b.h : a.h) + 2;
  const std::int32_t lowV = (a.v < b.v ? a.v : b.v) - 2;
  const std::int32_t highV = (a.v < b.v ? b.v : a.v) + 2;
  if (point.h < lowH || point.h > highH || point.v < lowV || point.v > highV) return false;
  const std::int64_t dH = std::int64_t{b.h} - a.h;
  const std::int64_t dV = std::int64_t{b.v} - a.v;
  const std::int64_t cross = dH * (point.v - a.v) - dV * (point.h - a.h);
  const std::uint64_t magnitude = static_cast<std::uint64_t>(cross < 0 ? -cross : cross);
  const std::uint64_t limit = 16 * static_cast<std::uint64_t>(dH * dH + dV * dV);
  // The limit stays below 2^38, so a cross product of 2^32 or more is never near and the square
  // of a smaller one is exact in 64 bits.
  if (magnitude >= (std::uint64_t{1} << 32)) return false;
  return magnitude * magnitude < limit;
}

// Grows by 2 for each quarter turn clockwise on the screen: right 0, down 2, left 4, up 6. An
// offset of (-1, 1) has r = 1 and gives 3. Equal points give NaN.
double PseudoAngle(RealPoint origin, RealPoint point) {
  const double dH = point.h - origin.h;
  const double dV = point.v - origin.v;
  const double absH = std::fabs(dH);
  const double absV = std::fabs(dV);
  const double r = absH > absV ? absV / absH : 2 - absH / absV;
  if (dH >= 0) return dV >= 0 ? r : 8 - r;
  return dV > 0 ? 4 - r : 4 + r;
}
