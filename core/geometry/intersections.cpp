/*
 * Solves for the common point of two figures and then rejects it if it lies outside the extent of
 * either. Straight objects are limited by their parameter t along (dh, dv), arcs by the
 * pseudo-angle of the point found. Where there can be two solutions, the caller's choice fixes
 * which one is taken, and only that one is tested against the limits. The output point is written
 * only on success, so a caller's old value survives a failure.
 */
#include "core/geometry/intersections.h"

#include <algorithm>
#include <cmath>

// The range may run past 8, so an angle below the start is moved up one turn. With a range of 7 to
// 9, a point at 0.5 becomes 8.5 and is inside; one at 6 becomes 14 and is not.
bool ArcRangeContains(RealPoint point, const RoundGeometry* arc) {
  double x = PseudoAngle(arc->centre, point);
  if (x < arc->startPseudoAngle) x += 8;
  return x <= arc->endPseudoAngle;
}

bool IntersectStraights(const StraightGeometry* a, StraightKind kindA, const StraightGeometry* b, StraightKind kindB,
                        RealPoint* point) {
  // The cross product of the two directions, near zero when they are parallel or one is very
  // short. For (0, 0)-(10, 0) and (5, -5)-(5, 5) it is -100, t and s are both 0.5, and the point
  // is (5, 0).
  const double d = a->dv * b->dh - a->dh * b->dv;
  if (std::fabs(d) < 1e-8) return false;
  // The limits are written as what a parameter must satisfy, so that NaN never passes them.
  const double t = ((b->v1 - a->v1) * b->h2 + (a->v1 - b->v2) * b->h1 + a->h1 * b->dv) / d;
  if (kindA == kStraightSegment && !(t >= 0 && t <= 1)) return false;
  if (kindA == kStraightRay && !(t >= 0)) return false;
  // Lines and axes have no limit, so the parameter along b is worked out only for rays and
  // segments.
  if (kindB == kStraightRay || kindB == kStraightSegment) {
    const double s = -(a->dv * b->h1 + (a->v1 - b->v1) * a->h2 + (b->v1 - a->v2) * a->h1) / d;
    if (!(s >= 0)) return false;
    if (kindB == kStraightSegment && !(s <= 1)) return false;
  }
  const RealPoint found{a->h1 + t * a->dh, a->v1 + t * a->dv};
  if (!std::isfinite(found.h) || !std::isfinite(found.v)) return false;
  *point = found;
  return true;
}

bool IntersectStraightCircle(const StraightGeometry* line, StraightKind kind, const RoundGeometry* round, int choice,
                             RealPoint* point) {
  constexpr double kRadiusTolerance = 0.0002;
  const double r = round->radius;
  // A line whose distance from the centre is within this tolerance of the radius counts as a
  // tangent, so rounding does not make a constructed tangent miss its circle.
  const double low = std::max(r - kRadiusTolerance, 0.0);
  const double rlo2 = low * low;
  const double rhi2 = (r + kRadiusTolerance) * (r + kRadiusTolerance);
  const double r2 = r * r;
  const RealPoint c = round->centre;

  // The roots lie on the solving axis; the other coordinate follows from the line equation.
  enum class Axis { kVerticalLine, kSolveForV, kSolveForH } axis;
  double root1;
  double root2;
  double m = 0;
  double k = 0;
  double base;
  double dcomp;
  if (line->dh == 0) {
    axis = Axis::kVerticalLine;
    const double d2 = (c.h - line->h1) * (c.h - line->h1);
    if (d2 > rhi2) return false;
    const double s = d2 <= rlo2 ? std::sqrt(r2 - d2) : 0;
    root1 = c.v - s;
    root2 = c.v + s;
    base = line->v1;
    dcomp = line->dv;
  } else {
    double i;
    double j;
    // Solving along the steeper direction keeps the size of m at 1 or less, so nearly vertical
    // lines stay accurate.
    if (std::fabs(line->slope) > 1) {
      axis = Axis::kSolveForV;
      m = line->dh / line->dv;
      k = line->h1 - m * line->v1;
      j = c.v;
      i = c.h;
      base = line->v1;
      dcomp = line->dv;
    } else {
      axis = Axis::kSolveForH;
      m = line->slope;
      k = line->v1 - m * line->h1;
      j = c.h;
      i = c.v;
      base = line->h1;
      dcomp = line->dh;
    }
    const double a = m * m + 1;
    const double b = 2 * m * (k - i) - 2 * j;
    const double bigK = (k - i) * (k - i) + j * j;
    const auto disc = [&](double rho2) { return b * b - 4 * a * (bigK - rho2); };
    // Even the enlarged circle is missed, so there is no intersection. If the reduced circle is
    // cut as well there are two roots; between the two cases both roots take the tangent's value.
    if (disc(rhi2) < 0) return false;
    if (disc(rlo2) > 0) {
      const double root = std::sqrt(disc(r2));
      root1 = (-b - root) / (2 * a);
      root2 = (root - b) / (2 * a);
    } else {
      root1 = root2 = -b / (2 * a);
    }
  }
  double t1 = (root1 - base) / dcomp;
  double t2 = (root2 - base) / dcomp;
  // The roots are ordered by coordinate; a line running towards smaller coordinates meets them the
  // other way round. Sorting by t ties the choice to the line's direction.
  if (t2 < t1) {
    std::swap(t1, t2);
    std::swap(root1, root2);
  }
  const bool first = choice * round->orientation == 1;
  const double t = first ? t1 : t2;
  const double root = first ? root1 : root2;
  // A slack of 0.00005 pixel on the solving axis, expressed in units of t, so that an intersection
  // at an end point is not lost to rounding.
  const double epsilon = std::fabs(0.00005 / dcomp);
  if ((kind == kStraightRay || kind == kStraightSegment) && !(t >= -epsilon)) return false;
  if (kind == kStraightSegment && !(t <= 1 + epsilon)) return false;
  RealPoint found;
  switch (axis) {
    case Axis::kVerticalLine: found = RealPoint{line->h1, root}; break;
    case Axis::kSolveForV: found = RealPoint{m * root + k, root}; break;
    case Axis::kSolveForH: found = RealPoint{root, m * root + k}; break;
  }
  if (!std::isfinite(found.h) || !std::isfinite(found.v)) return false;
  if (round->isArc && !ArcRangeContains(found, round)) return false;
  *point = found;
  return true;
}

bool IntersectCircles(const RoundGeometry* c1, const RoundGeometry* c2, int choice, RealPoint* point) {
  const double dH = c2->centre.h - c1->centre.h;
  const double dV = c2->centre.v - c1->centre.v;
  const double d2 = dH * dH + dV * dV;
  const double r1 = c1->radius;
  const double r2 = c2->radius;
  // Negative when the circles lie apart or one is inside the other, zero when they touch; both
  // choices then give the same point.
  const double e = ((r1 + r2) * (r1 + r2) - d2) * (d2 - (r1 - r2) * (r1 - r2));
  if (d2 == 0 || e < 0) return false;
  const double l = d2 + r1 * r1 - r2 * r2;
  const double o = std::sqrt(e);
  const double sign = choice == 1 ? 1.0 : -1.0;
  // With radii of 5 and centres at (0, 0) and (6, 0), e is 2304, o is 48 and l is 36, so choice +1
  // gives (3, -4) and -1 gives (3, 4). Orientation plays no part here.
  const RealPoint found{c1->centre.h + (dH * l + sign * dV * o) / (2 * d2),
                        c1->centre.v + (dV * l - sign * dH * o) / (2 * d2)};
  // An invalid operation, an overflow or a division by zero anywhere above leaves a coordinate
  // that is not finite; the inexact result of almost every square root is no failure.
  if (!std::isfinite(found.h) || !std::isfinite(found.v)) return false;
  if (c1->isArc && !ArcRangeContains(found, c1)) return false;
  if (c2->isArc && !ArcRangeContains(found, c2)) return false;
  *point = found;
  return true;
}
