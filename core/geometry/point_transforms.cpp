/*
 * Applies one transformation to points, a length or an angle, with the sign of count selecting
 * which. Callers can pick a function from the table by index and pass the same untyped parameter
 * record to each. Lengths and angles travel in the first coordinate alone, and the second is left
 * untouched. Each point is computed in full before it is stored, so a run can be transformed in
 * place.
 */
#include "core/geometry/point_transforms.h"

#include <cmath>
#include <iterator>

namespace {

const TransformParams& Params(const void* params) { return *static_cast<const TransformParams*>(params); }

RealPoint Rotated(RealPoint p, const TransformParams& t) {
  const double x = p.h - t.centre.h;
  const double y = p.v - t.centre.v;
  // The quarter and half turns are exact: no rounding of a sine or cosine enters them.
  if (t.cosine == 1) return p;
  if (t.sine == 1) return RealPoint{t.centre.h - y, t.centre.v + x};
  if (t.sine == -1) return RealPoint{t.centre.h + y, t.centre.v - x};
  // The general turn; only the half turn, cosine -1, falls through to the last line.
  if (t.cosine != -1) return RealPoint{t.centre.h + t.cosine * x - t.sine * y, t.centre.v + t.sine * x + t.cosine * y};
  return RealPoint{2 * t.centre.h - p.h, 2 * t.centre.v - p.v};
}

RealPoint Reflected(RealPoint p, const TransformParams& t) {
  const double dh = t.mirrorB.h - t.mirrorA.h;
  const double dv = t.mirrorB.v - t.mirrorA.v;
  // e places the foot of the perpendicular along the mirror, 0 at A and 1 at B, and the image lies
  // as far beyond the foot as p lies before it. A and B must differ, as their squared distance is
  // the divisor.
  const double e = (dh * (p.h - t.mirrorA.h) + dv * (p.v - t.mirrorA.v)) / (dh * dh + dv * dv);
  return RealPoint{2 * (t.mirrorA.h + e * dh) - p.h, 2 * (t.mirrorA.v + e * dv) - p.v};
}

}  // namespace

double RotationAngle(double sine, double cosine) {
  if (cosine == 1) return 0;
  if (sine == 1) return kGeometryHalfPi;
  if (sine == -1) return -kGeometryHalfPi;
  if (cosine == -1) return kGeometryPi;
  const double angle = std::atan(sine / cosine);
  // The arctangent covers only the right half plane, so a negative cosine needs half a turn more.
  // The result can pass pi: sine -0.6 and cosine -0.8 give about 3.785, which RotatePoints wraps
  // to about -2.498.
  return cosine < 0 ? angle + kGeometryPi : angle;
}

double WrapAngle(double angle) {
  if (angle > kGeometryPi) return angle - kGeometryTwoPi;
  if (angle <= -kGeometryPi) return angle + kGeometryTwoPi;
  return angle;
}

void TranslatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  // A shift changes neither lengths nor angles.
  if (count <= 0) {
    to[0].h = from[0].h;
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) to[i] = RealPoint{from[i].h + t.dx, from[i].v + t.dy};
}

void RotatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  if (count == 0) {
    to[0].h = from[0].h;
    return;
  }
  if (count < 0) {
    to[0].h = WrapAngle(from[0].h + RotationAngle(t.sine, t.cosine));
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) to[i] = Rotated(from[i], t);
}

void DilatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  if (count == 0) {
    to[0].h = t.ratio * from[0].h;
    return;
  }
  // Dilation scales lengths but keeps angles.
  if (count < 0) {
    to[0].h = from[0].h;
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    to[i] = RealPoint{t.centre.h + t.ratio * (from[i].h - t.centre.h), t.centre.v + t.ratio * (from[i].v - t.centre.v)};
  }
}

void ReflectPoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params) {
  const TransformParams& t = Params(params);
  if (count == 0) {
    to[0].h = from[0].h;
    return;
  }
  if (count < 0) {
    // Twice the mirror's direction less the angle: the angle is turned back across the mirror by
    // the angle it makes with it.
    const double a = from[0].h;
    // A point 100 pixels from A in the direction of the angle keeps the products in
    // LinePointRelation well above its fixed epsilon. It then fails only for a mirror too short to
    // have a direction, and the angle stays as it was.
    const RealPoint along{t.mirrorA.h + 100 * std::cos(a), t.mirrorA.v + 100 * std::sin(a)};
    double fromMirror = 0;
    if (!LinePointRelation(t.mirrorB, t.mirrorA, along, &fromMirror, nullptr, nullptr, nullptr, nullptr)) {
      to[0].h = a;
      return;
    }
    // With a mirror pointing right, an angle of 0.5 is 0.5 from the mirror and becomes -0.5.
    to[0].h = WrapAngle(a - 2 * fromMirror);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) to[i] = Reflected(from[i], t);
}

void CopyPoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void*) {
  if (count <= 0) {
    to[0].h = from[0].h;
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
}

// TransformFunctionTable, one row per TransformFunctionIndex.
constexpr TransformFunction TransformFunctionTable[] = {
    /* 0 */ TranslatePoints,
    /* 1 */ RotatePoints,
    /* 2 */ DilatePoints,
    /* 3 */ ReflectPoints,
    /* 4 */ CopyPoints,
};
// Checks only the number of rows; their order must be kept in step with the enum by hand.
static_assert(std::size(TransformFunctionTable) == kTransformFunctionCount);
