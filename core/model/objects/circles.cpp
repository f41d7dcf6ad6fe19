/*
 * Keeps circles and disks as a real centre and radius and answers geometry questions from them. An
 * update handler reads the parents, writes centre and radius, and then calls CircleScreenGeometry,
 * which derives the rounded screen fields and the bounds. The hit and rectangle tests read those
 * screen fields instead, so a change to centre or radius must be followed by that call or they
 * answer for the old circle. The path functions compute their points from the real values and
 * follow one angle convention. The update handlers clear defined on failure and leave it untouched
 * on success.
 */
#include "core/model/objects/circles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/foundation/random.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/model/transfer/geometry_transfer.h"

namespace {

CircleData* Circle(ObjectRecord* object) { return ObjectClassData<CircleData>(object); }
const CircleData* Circle(const ObjectRecord* object) { return ObjectClassData<CircleData>(object); }

std::int16_t ClampToShort(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

std::int64_t Square(std::int64_t x) { return x * x; }

// Screen v grows downward, so the sine is subtracted to make angles turn counter-clockwise: centre
// (100, 100), radius 50 and a quarter turn give (100, 50).
RealPoint PointAtCosSin(const CircleData* c, double cosine, double sine) {
  return RealPoint{c->centre.h + c->radius * cosine, c->centre.v - c->radius * sine};
}

}  // namespace

RoundGeometry CircleRoundGeometry(const ObjectRecord* circle) {
  const CircleData* c = Circle(circle);
  return RoundGeometry{c->centre, c->radius, 1, false, 0, 0};
}

void CircleScreenGeometry(ObjectRecord* circle) {
  CircleData* c = Circle(circle);
  c->screenH = ToShortCoordinate(c->centre.h);
  c->screenV = ToShortCoordinate(c->centre.v);
  c->screenRadius = ToShortCoordinate(c->radius);
  const std::int32_t r = c->screenRadius;
  // The sums are made in 32 bits and then clamped, so a circle near the edge of the 16-bit range
  // does not wrap round. The extra 1 takes in the far edge pixel: centre (100, 80) and radius 20
  // give 80 to 121 across and 60 to 101 down.
  circle->bounds = ShortRect{ClampToShort(c->screenH - r), ClampToShort(c->screenV - r),
                             ClampToShort(c->screenH + r + 1), ClampToShort(c->screenV + r + 1)};
}

bool IsCircleOrInterior(const ObjectRecord* object) {
  return object != nullptr && (object->objectClass == kCircleClass || object->objectClass == kCircleInteriorClass);
}

// Coincident points make no circle. Both failures return before the circle's data is touched, so
// its last centre and radius stay.
void UpdateCircleByCentreAndPoint(ObjectRecord* circle, ObjectRecord** parents) {
  if (!ParentsArePoints(parents, 2)) {
    circle->defined = 0;
    return;
  }
  const RealPoint centre = PointPosition(parents[0]);
  const RealPoint on = PointPosition(parents[1]);
  if (RealPointsEqual(centre, on)) {
    circle->defined = 0;
    return;
  }
  CircleData* c = Circle(circle);
  c->radius = std::hypot(on.h - centre.h, on.v - centre.v);
  c->centre = centre;
  CircleScreenGeometry(circle);
}

void UpdateCircleByCentreAndRadius(ObjectRecord* circle, ObjectRecord** parents) {
  CircleData* c = Circle(circle);
  if (!IsPointObject(parents[0])) {
    circle->defined = 0;
    return;
  }
  double radius;
  if (parents[1]->objectClass == kStraightObjectClass) {
    const StraightGeometry& g = ObjectClassData<StraightData>(parents[1])->geometry;
    radius = std::sqrt(g.dh * g.dh + g.dv * g.dv);
  } else {
    double value;
    // Tested left to right, so value is read only after GetObjectValue has answered true. Zero,
    // negative and infinite values are refused, and NaN fails the last comparison.
    const bool usable = GetObjectValue(parents[1], &value) && !std::isinf(value) && value > 0;
    radius = usable ? LengthToPixels(value, SketchLengthUnit()) : 0;
    // A length finite in its unit may still overflow in pixels.
    if (!usable || !std::isfinite(radius) || !(radius > 0)) {
      circle->defined = 0;
      CircleScreenGeometry(circle);
      return;
    }
  }
  c->centre = PointPosition(parents[0]);
  c->radius = radius;
  CircleScreenGeometry(circle);
}

void UpdateCircleInterior(ObjectRecord* interior, ObjectRecord** parents) {
  if (!IsCircleOrInterior(parents[0])) {
    interior->defined = 0;
    return;
  }
  // The parent may itself be an interior, which holds the same data.
  const CircleData* source = Circle(parents[0]);
  CircleData* c = Circle(interior);
  c->radius = source->radius;
  c->centre = source->centre;
  CircleScreenGeometry(interior);
}

bool NearCircleOutline(ShortPoint probe, ShortPoint centre, std::int16_t radius) {
  const std::int64_t dx = std::abs(std::int32_t{probe.h} - centre.h);
  const std::int64_t dy = std::abs(std::int32_t{probe.v} - centre.v);
  const std::int64_t r = radius;
  // A cheap octagon bound that never underestimates the distance turns away most probes early.
  const std::int64_t estimate = dx + dy - std::min(dx, dy) / 2;
  // The estimate is the longer side plus half the shorter, so the loose upper limit turns away
  // nothing that lies in the band. For radius 50 and a probe 30 across and 40 down, the estimate
  // is 55 and the exact square 2500, between 46 squared (2116) and 54 squared (2916): a hit.
  if (estimate < r - 4 || estimate > 9 * (r + 4)) return false;
  const std::int64_t d2 = dx * dx + dy * dy;
  return Square(r - 4) <= d2 && d2 <= Square(r + 4);
}

bool CircleOutlineHit(ShortPoint probe, ObjectRecord* circle) {
  const CircleData* c = Circle(circle);
  return NearCircleOutline(probe, ShortPoint{c->screenH, c->screenV}, c->screenRadius);
}

bool DiskHit(ShortPoint probe, ObjectRecord* interior) {
  const CircleData* c = Circle(interior);
  // A probe exactly on the rim is no hit. Two 16-bit coordinates can differ by 65535, whose square
  // does not fit in 32 signed bits, hence the 64-bit sums.
  return Square(std::int64_t{c->screenH} - probe.h) + Square(std::int64_t{c->screenV} - probe.v) <
         Square(c->screenRadius);
}

// Moves the origin to the centre and tests the rectangle's nearest point: a corner if the
// rectangle lies off to one side both ways, an edge if it straddles one axis, the centre itself if
// it straddles both. Touching at exactly the radius does not count. With centre (0, 0), radius 5
// and a rectangle from (3, 3) to (9, 9), the corner gives 18 < 25, so they meet.
bool CircleRectTest(const ShortRect* rect, std::int16_t radius, std::int16_t centreH, std::int16_t centreV,
                    bool outline) {
  const std::int64_t l = std::int64_t{rect->left} - centreH;
  const std::int64_t t = std::int64_t{rect->top} - centreV;
  const std::int64_t r = std::int64_t{rect->right} - centreH;
  const std::int64_t b = std::int64_t{rect->bottom} - centreV;
  const std::int64_t r2 = Square(radius);
  bool meets;
  if (r < 0) {
    meets = t > 0 ? Square(r) + Square(t) < r2 : (b < 0 ? Square(r) + Square(b) < r2 : -r < radius);
  } else if (l <= 0) {
    meets = t <= 0 ? (b >= 0 ? true : -b < radius) : t < radius;
  } else {
    meets = t > 0 ? Square(l) + Square(t) < r2 : (b < 0 ? Square(l) + Square(b) < r2 : l < radius);
  }
  if (!meets) return false;
  if (outline) {
    // The outline passes outside a rectangle whose corners all lie within the circle.
    const bool cornersInside = Square(l) + Square(t) <= r2 && Square(r) + Square(t) <= r2 &&
                               Square(l) + Square(b) <= r2 && Square(r) + Square(b) <= r2;
    if (cornersInside) return false;
  }
  return true;
}

bool CircleInRect(const ShortRect* rect, ObjectRecord* circle) {
  const CircleData* c = Circle(circle);
  return CircleRectTest(rect, c->screenRadius, c->screenH, c->screenV, circle->objectClass == kCircleClass);
}

void MapCirclePoints(const ObjectRecord* source, ObjectRecord* target,
                     void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                     const void* context) {
  const CircleData* from = Circle(source);
  CircleData* to = Circle(target);
  mapping(&from->centre, &to->centre, 1, context);
  const RealPoint radius{from->radius, 0};
  RealPoint mapped = radius;
  mapping(&radius, &mapped, 0, context);
  // A mapping that turns the length negative, as a negative scale would, must still leave a radius
  // that is not negative.
  to->radius = std::fabs(mapped.h);
  CircleScreenGeometry(target);
}

[[nodiscard]] ResultCode TransferCircleData(TransferBlock* block) {
  // The three doubles are centre.h, centre.v and radius, so these must stay adjacent and in this
  // order. The screen fields are not among them, and CircleScreenGeometry is what derives them.
  return TransferDoublesField(block, sizeof(ObjectRecord) + offsetof(CircleData, centre), 3, CircleScreenGeometry);
}

void CirclePointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined) {
  *point = PointAtCosSin(Circle(path), std::cos(parameter), std::sin(parameter));
  *defined = 1;
}

void CirclePointAtStoredParameter(ObjectRecord* path, ObjectRecord* point) {
  const auto* stored = static_cast<const CircleStoredParameter*>(PathStoredParameter(point));
  // Without a stored parameter the point keeps its position.
  if (stored == nullptr) return;
  ObjectClassData<PointData>(point)->position = PointAtCosSin(Circle(path), stored->cosine, stored->sine);
}

void CircleRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point) {
  const CircleData* c = Circle(path);
  // Retrying is worthwhile only if the bounds overlap the rectangle. The loop then rejects up to
  // 25 points outside it and takes the 26th wherever it falls, so it ends even when the outline
  // itself never enters the rectangle.
  int tries = preferVisible && path->defined && rect != nullptr && ShortRectsOverlap(rect, &path->bounds) ? 25 : 0;
  double theta;
  RealPoint at;
  for (;;) {
    theta = CoreRandom() * kGeometryTwoPi / 32767;
    at = PointAtCosSin(c, std::cos(theta), std::sin(theta));
    if (tries == 0 || ShortRectContainsPoint(ToShortPoint(at), rect)) break;
    --tries;
  }
  if (stored != nullptr) *static_cast<CircleStoredParameter*>(stored) = {std::cos(theta), std::sin(theta)};
  *point = at;
}

void CircleNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored) {
  const CircleData* c = Circle(path);
  double angle = 0;
  double cosine = 1;
  double sine = 0;
  if (LinePointRelation(probe, c->centre, RealPoint{c->centre.h + 10, c->centre.v}, &angle, nullptr, &cosine, &sine,
                        nullptr)) {
    // Moves a negative angle up by a turn, so minus a quarter turn becomes three quarters; cosine
    // and sine stay the same.
    if (angle < 0) angle += kGeometryTwoPi;
  } else {
    // The probe on the centre: every point is as near.
    angle = 0;
    cosine = 1;
    sine = 0;
  }
  *foot = PointAtCosSin(c, cosine, sine);
  if (parameter != nullptr) *parameter = angle;
  if (stored != nullptr) *static_cast<CircleStoredParameter*>(stored) = {cosine, sine};
}

void CircleSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval*, PathSampleCallback callback,
                        void* datum) {
  if (count <= 0) return;
  const CircleData* c = Circle(path);
  // Dividing by count keeps the first point from being repeated at the end: count 4 gives 0, a
  // quarter, a half and three quarters of a turn.
  const double step = kGeometryTwoPi / count;
  const double cosStep = std::cos(step);
  const double sinStep = std::sin(step);
  double offsetH = c->radius;
  double offsetV = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    callback(datum, i * step, RealPoint{c->centre.h + offsetH, c->centre.v - offsetV}, 1);
    // Turns the offset by one step without further trigonometric calls. The new h is held aside
    // because the next line still needs the old one.
    const double turnedH = offsetH * cosStep - offsetV * sinStep;
    offsetV = offsetH * sinStep + offsetV * cosStep;
    offsetH = turnedH;
  }
}

void CircleSpanLength(ObjectRecord* path, const PathInterval* interval, double* length) {
  *length = (interval->high - interval->low) * Circle(path)->radius;
}

void CircleStoreParameter(ObjectRecord*, double parameter, void* stored) {
  *static_cast<CircleStoredParameter*>(stored) = {std::cos(parameter), std::sin(parameter)};
}

// Takes the shorter way round between two angles. From 0.5 to 6 the plain difference 5.5 exceeds
// pi, so the direction flips to backward and the span becomes about 0.78. Equal angles give length
// 0 and forward 0. The interval handed back is the whole turn, not the span.
std::int32_t CircleSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval,
                               double* length, std::int32_t* forward) {
  bool isForward = second > first;
  double span = isForward ? second - first : first - second;
  if (span > kGeometryPi) {
    isForward = !isForward;
    span = kGeometryTwoPi - span;
  }
  *length = span * Circle(path)->radius;
  *forward = isForward ? 1 : 0;
  *interval = PathInterval{0, kFullTurn};
  return 1;
}
