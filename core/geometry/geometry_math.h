// The numeric toolbox of every geometric class: real sketch coordinates (h to the right,
// v downward, f64 pixels), the one rule that turns them into 16-bit screen coordinates, and
// the relations of points, lines and segments that hit tests and path slots share.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/foundation/short_geometry.h"

// The geometry's own constants. Comparisons elsewhere are made against these same values, so
// they are not the library's full-precision pi.
inline constexpr double kGeometryPi = 3.1415926535898;
inline constexpr double kGeometryHalfPi = 1.5707963267949;
inline constexpr double kGeometryTwoPi = 6.2831853071796;
// The full-precision turn handed back as the circle path's parameter range.
inline constexpr double kFullTurn = 6.283185307179586;

// Screen coordinates are limited to this magnitude; the far rectangle clips lines, rays and axes,
// which keeps their ends well inside it.
inline constexpr double kShortCoordinateLimit = 30000.0;
inline constexpr std::int16_t kFarClip = 20000;
inline constexpr ShortRect kFarRect{-kFarClip, -kFarClip, kFarClip, kFarClip};

struct RealPoint {
  double h;
  double v;
};

// The defining record of a straight object; the slope of a vertical line (dh = 0) holds
// whatever the division gave and is never read.
struct StraightGeometry {
  double h1;
  double v1;
  double h2;
  double v2;
  double dh;
  double dv;
  double slope;
};

// How far a straight object extends: the canonical category of its category.
enum StraightKind : std::int32_t {
  kStraightLine = 12,     // no limit
  kStraightRay = 13,      // t >= 0
  kStraightSegment = 14,  // 0 <= t <= 1
  kStraightAxis = 33,     // a line everywhere in the geometry
};

// floor(x + 0.5) clamped to +-30000; NaN gives 0.
// Inline, and the floor taken by truncation, which is exact inside the limits: every point's
// bounds and every recomputed image pass through it.
inline std::int16_t ToShortCoordinate(double value) {
  if (value >= kShortCoordinateLimit) return 30000;
  if (value <= -kShortCoordinateLimit) return -30000;
  if (!(value == value)) return 0;
  const double shifted = value + 0.5;
  auto rounded = static_cast<std::int32_t>(shifted);
  if (rounded > shifted) --rounded;
  return static_cast<std::int16_t>(rounded);
}
inline ShortPoint ToShortPoint(RealPoint point) {
  return ShortPoint{ToShortCoordinate(point.h), ToShortCoordinate(point.v)};
}

bool RealPointsEqual(RealPoint a, RealPoint b);

bool RayExitPoint(RealPoint from, RealPoint through, double slope, const ShortRect* rect, ShortPoint* exit);

// Every output may be null; cos and sin are computed together when either is asked. Inline, like
// the projection below: the nearest point of a circle runs through it.
inline bool LinePointRelation(RealPoint lineEnd, RealPoint lineStart, RealPoint point, double* angle, double* t,
                              double* cosine, double* sine, int* side) {
  constexpr double kEpsilon = 0.0004;
  const double dH = lineEnd.h - lineStart.h;
  const double dV = lineEnd.v - lineStart.v;
  const double wH = point.h - lineStart.h;
  const double wV = point.v - lineStart.v;
  const double dot = dH * wH + dV * wV;
  const double cross = wV * dH - wH * dV;
  const double length2 = dH * dH + dV * dV;
  const bool onLine = -kEpsilon < cross && cross < kEpsilon;
  if (side != nullptr) *side = onLine ? 0 : (cross <= 0 ? -1 : 1);
  if (-kEpsilon < length2 && length2 < kEpsilon) return false;
  if (t != nullptr) *t = dot / length2;
  if (cosine != nullptr || sine != nullptr) {
    const double n = dot * dot + cross * cross;
    if (-kEpsilon < n && n < kEpsilon) return false;
    const double root = std::sqrt(n);
    if (cosine != nullptr) *cosine = dot / root;
    if (sine != nullptr) *sine = cross / root;
  }
  if (angle != nullptr) {
    if (std::fabs(dot) >= kEpsilon) {
      double a = std::atan(cross / dot);
      if (dot < 0) a += cross < 0 ? -kGeometryPi : kGeometryPi;
      *angle = a;
    } else {
      if (std::fabs(cross) < kEpsilon) return false;
      *angle = cross <= 0 ? -kGeometryHalfPi : kGeometryHalfPi;
    }
  }
  if (side != nullptr && onLine) {
    if (std::fabs(dot) < kEpsilon || std::fabs(length2 - dot) < kEpsilon) return false;
  }
  return true;
}

// The part of a projection onto a line that does not depend on the point projected, so that a
// polygon computes it once per edge and keeps it with its edge table.
struct LineProjection {
  RealPoint start;
  RealPoint end;  // start + (dh, dv)
  double dh;
  double dv;
  double slope;
  double slope2;
  double k;        // slope^2 + 1
  double offsetH;  // the start's share of the foot
  double offsetV;
  bool vertical;  // dh = 0
  bool alongV;    // the parameter is measured along v
};

inline LineProjection PrepareLineProjection(RealPoint lineStart, double dh, double dv, double slope) {
  LineProjection line;
  line.start = lineStart;
  line.end = RealPoint{lineStart.h + dh, lineStart.v + dv};
  line.dh = dh;
  line.dv = dv;
  line.vertical = dh == 0;
  line.alongV = line.vertical || std::fabs(dh) <= std::fabs(dv);
  line.slope = slope;
  line.slope2 = slope * slope;
  line.k = line.slope2 + 1;
  line.offsetH = (line.slope2 * lineStart.h - slope * lineStart.v) / line.k;
  line.offsetV = (lineStart.v - slope * lineStart.h) / line.k;
  return line;
}

// Inline: every point-on-path projection and nearest-edge search runs through it.
inline double ProjectPointOnPreparedLine(const LineProjection& line, RealPoint point, RealPoint* foot,
                                         bool clampStart, bool clampEnd) {
  RealPoint f;
  if (line.vertical) {
    f = RealPoint{line.start.h, point.v};
  } else {
    const double m = line.slope;
    f.h = (m * point.v + point.h) / line.k + line.offsetH;
    f.v = line.offsetV + (m * point.h + line.slope2 * point.v) / line.k;
  }
  const double t = line.alongV ? (f.v - line.start.v) / line.dv : (f.h - line.start.h) / line.dh;
  if (clampStart && t < 0) {
    *foot = line.start;
    return 0;
  }
  if (clampEnd && t > 1) {
    *foot = line.end;
    return 1;
  }
  *foot = f;
  return t;
}

inline double ProjectPointOnLine(RealPoint point, RealPoint* foot, RealPoint lineStart, double dh, double dv,
                                 double slope, bool clampStart, bool clampEnd) {
  return ProjectPointOnPreparedLine(PrepareLineProjection(lineStart, dh, dv, slope), point, foot, clampStart,
                                    clampEnd);
}

bool ShortSegmentsCross(ShortPoint a1, ShortPoint a2, ShortPoint b1, ShortPoint b2);
bool ShortSegmentHitsRect(const ShortRect* rect, ShortPoint s1, ShortPoint s2);

// Within 4 pixels of the infinite line through first and second.
bool PointNearLine(ShortPoint point, RealPoint first, RealPoint second);
// Within 4 pixels of the segment a-b (its box grown by 2 pixels first).
bool PointNearSegment(ShortPoint a, ShortPoint b, ShortPoint point);

double PseudoAngle(RealPoint origin, RealPoint point);
