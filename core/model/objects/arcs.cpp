/*
 * Derives the geometry of circular arcs and of the sectors and segments they bound, and answers
 * drawing, hit, mapping, transfer and path queries about them. An update routine works out centre,
 * radius, angles and ends from the parents, then ArcComputeShape rounds them to the screen, sets
 * the pseudo-angle range and bounds, and marks the lengths stale. ArcUpdateGeometry recomputes
 * lengths and breaks on demand, so path code calls it before reading them. Points in line, or too
 * large a circle, give a straight arc that keeps two end points in centre, radius and startAngle,
 * so kind must be tested before those fields are read.
 */
#include "core/model/objects/arcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/foundation/random.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/geometry/point_transforms.h"
#include "core/model/objects/points.h"
#include "core/foundation/records.h"

namespace {

ArcData* Arc(ObjectRecord* object) { return ObjectClassData<ArcData>(object); }

// Coincidence of the points that define an arc on a circle.
constexpr double kSamePointTolerance = 1e-7;
// Where a point at a parameter counts as on the curved part of an interior's boundary.
constexpr double kBreakTolerance = 1e-10;
// Five 8-byte reals and a 16-bit kind: 5 * 8 + 2 = 42 bytes. In memory the kind takes 32 bits,
// which is why ConvertArcData has to translate between the two sizes.
constexpr std::uint32_t kStoredArcSize = 42;
constexpr std::uint32_t kMemoryArcSize = offsetof(ArcData, kind) + sizeof(std::int32_t);

// Has a fixed 32-bit base because ArcUpdateGeometry caches the value in the shape field of
// ArcData.
enum class ArcShape : std::int32_t { kPlain, kSector, kSegment };

// Asks the category each time, so it also holds before ArcUpdateGeometry has run; the hit tests
// rely on that. An interior that is not a sector counts as a segment.
ArcShape ShapeOf(const ObjectRecord* arc) {
  if (!CategoryIsA(arc->category, kArcInteriorCategory)) return ArcShape::kPlain;
  return CategoryIsA(arc->category, kArcSectorCategory) ? ArcShape::kSector : ArcShape::kSegment;
}

// The shape as the lengths were worked out with it; read after ArcUpdateGeometry.
ArcShape CachedShape(const ArcData* a) { return static_cast<ArcShape>(a->shape); }

// Meaningful for a straight arc only: there radius holds the second end's h and startAngle its v.
RealPoint SecondEnd(const ArcData* a) { return RealPoint{a->radius, a->startAngle}; }

// Since v grows downwards on the screen, a growing angle runs clockwise: angle 0 is right of the
// centre, a quarter turn is below it.
RealPoint AtAngle(const ArcData* a, double angle) {
  return RealPoint{a->centre.h + a->radius * std::cos(angle), a->centre.v + a->radius * std::sin(angle)};
}

// The screen angle of a point about a centre, measured from the direction (1, 0).
bool AngleAbout(RealPoint centre, RealPoint point, double* angle) {
  return LinePointRelation(RealPoint{centre.h + 100, centre.v}, centre, point, angle, nullptr, nullptr, nullptr,
                           nullptr);
}

// An angle turned by half a turn, kept in (-pi, pi].
double HalfTurn(double angle) { return angle > 0 ? angle - kGeometryPi : angle + kGeometryPi; }

// Compares each coordinate by itself, so the tolerance is a small square and not a circle.
bool NearlySame(RealPoint a, RealPoint b) {
  return std::fabs(a.h - b.h) < kSamePointTolerance && std::fabs(a.v - b.v) < kSamePointTolerance;
}

// Returns false so that a bool routine can fail in one statement. The rest of the arc's data stays
// as it was and must not be relied on while defined is 0.
bool Undefine(ObjectRecord* arc) {
  arc->defined = 0;
  return false;
}

// floor(v + 0.5) for a value on the screen; false for one outside +-30000 (or not a number).
bool RoundOnScreen(double value, std::int16_t* rounded) {
  // The test is written as a negated "inside" because comparisons with a NaN are false, which
  // sends a NaN to the failure side before the cast to 16 bits.
  if (!(value >= -kShortCoordinateLimit && value <= kShortCoordinateLimit)) return false;
  *rounded = static_cast<std::int16_t>(std::floor(value + 0.5));
  return true;
}

// When v fails, h has already been written, so the result is usable only after true.
bool RoundPointOnScreen(RealPoint point, ShortPoint* rounded) {
  return RoundOnScreen(point.h, &rounded->h) && RoundOnScreen(point.v, &rounded->v);
}

// Centre and radius may each be near 30000, so an extreme such as cx + r + 1 can reach 60001,
// beyond 16 bits. The clamp also leaves room for the later widening by 2.
std::int16_t ClampedBound(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -30000, 30000));
}

RealPoint AsReal(ShortPoint point) { return RealPoint{static_cast<double>(point.h), static_cast<double>(point.v)}; }

// Whether a point's pseudo-angle about the rounded centre falls in the arc's range.
bool InPseudoRange(const ArcData* a, RealPoint offset) {
  // Pseudo-angles go round once in 8 units, and the range may run past 8. With a range of 7 to 9,
  // a probe at 0.5 becomes 8.5 and is inside, while one at 3 becomes 11 and is outside. This needs
  // the end to be no less than the start, which ArcComputeShape ensures.
  double x = PseudoAngle(RealPoint{0, 0}, offset);
  if (x < a->startPseudoAngle) x += 8;
  return x <= a->endPseudoAngle;
}

bool ProbeInRange(const ArcData* a, ShortPoint probe) {
  return InPseudoRange(a, RealPoint{static_cast<double>(probe.h - a->screenCentre.h),
                                    static_cast<double>(probe.v - a->screenCentre.v)});
}

// The arc runs clockwise from its start point to its end point, which puts it on the clockwise
// side of the chord when the chord is taken as pointing from end to start.
bool OnArcSideOfChord(const ArcData* a, RealPoint point) {
  // Starting from 0 makes the answer false when no side is reported.
  int side = 0;
  LinePointRelation(a->startPoint, a->endPoint, point, nullptr, nullptr, nullptr, nullptr, &side);
  return side == 1;
}

// Where the straight pieces of an interior's boundary meet: the centre of a sector, the middle of
// an arc segment's chord.
RealPoint BasePoint(const ArcData* a, ArcShape shape) {
  if (shape == ArcShape::kSector) return a->centre;
  return RealPoint{(a->startPoint.h + a->endPoint.h) / 2, (a->startPoint.v + a->endPoint.v) / 2};
}

// The squared distance, enough for comparing; take the root where a length is needed.
double Distance2(RealPoint a, RealPoint b) { return (a.h - b.h) * (a.h - b.h) + (a.v - b.v) * (a.v - b.v); }

// The foot of the perpendicular from the probe on the segment from to to, and its parameter
// (clamped to the segment); false for a segment without length.
bool FootOnSegment(RealPoint from, RealPoint to, RealPoint probe, RealPoint* foot, double* along) {
  const double dh = to.h - from.h;
  const double dv = to.v - from.v;
  const double length2 = dh * dh + dv * dv;
  // Guards the division below. A sector or segment piece can shrink to a point, and the caller
  // then skips it.
  if (length2 == 0) return false;
  // The projection as a fraction of the segment. From (0,0) to (10,0) a probe at (12,5) gives 120
  // / 100 = 1.2, which is clamped to 1, so the foot is the end (10,0).
  const double t = ((probe.h - from.h) * dh + (probe.v - from.v) * dv) / length2;
  const double c = t < 0 ? 0 : (t > 1 ? 1 : t);
  *foot = RealPoint{from.h + c * dh, from.v + c * dv};
  *along = c;
  return true;
}

}  // namespace

const ArcData* ArcOf(const ObjectRecord* arc) { return ObjectClassData<ArcData>(arc); }

bool IsArcObject(const ObjectRecord* object) {
  return object != nullptr && (object->objectClass == kArcClass || object->objectClass == kArcInteriorClass);
}

// Reads the class data without a check, so the object must already be known to be an arc or arc
// interior.
bool IsStraightArc(const ObjectRecord* arc) { return ArcOf(arc)->kind == kStraightArc; }

// The pseudo-angles are those left by the last ArcComputeShape, so the arc must be defined and
// circular; GetRoundGeometry tests for the straight kind first.
RoundGeometry ArcRoundGeometry(const ObjectRecord* arc) {
  const ArcData* a = ArcOf(arc);
  return RoundGeometry{a->centre, a->radius, a->kind, true, a->startPseudoAngle, a->endPseudoAngle};
}

bool GetRoundGeometry(const ObjectRecord* object, RoundGeometry* round) {
  if (IsCircleOrInterior(object)) {
    *round = CircleRoundGeometry(object);
    return true;
  }
  // The class test comes first because IsStraightArc would otherwise read another class's data as
  // an arc. On false the caller's round is untouched.
  if (!IsArcObject(object) || IsStraightArc(object)) return false;
  *round = ArcRoundGeometry(object);
  return true;
}

// For an arc of the straight kind only; for any other the radius and start angle would be taken as
// coordinates. The slope stays 0 for a vertical line, so callers must look at dh before trusting
// it.
StraightGeometry StraightArcGeometry(const ObjectRecord* arc) {
  const ArcData* a = ArcOf(arc);
  StraightGeometry g{a->centre.h, a->centre.v, a->radius, a->startAngle, 0, 0, 0};
  g.dh = g.h2 - g.h1;
  g.dv = g.v2 - g.v1;
  if (g.dh != 0) g.slope = g.dv / g.dh;
  return g;
}

// Needs defined to be set on entry and clears it when something falls off the screen; the update
// routines here never set it themselves. Pass true when only centre, radius and angles are valid,
// and false when the caller has already stored exact end points that should not be replaced by
// ones rebuilt from the angles.
bool ArcComputeShape(ObjectRecord* arc, bool recomputeEndPoints) {
  if (!arc->defined) return false;
  ArcData* a = Arc(arc);
  // A stamp that differs from the change stamp forces the next ArcUpdateGeometry to recompute,
  // even if the object's own stamp has not moved, as happens during scaled drawing.
  a->geometryStamp = arc->changeStamp - 1;
  if (a->kind == kStraightArc) {
    if (recomputeEndPoints) {
      a->startPoint = a->centre;
      a->endPoint = SecondEnd(a);
    }
    if (!RoundPointOnScreen(a->centre, &a->screenStart) || !RoundPointOnScreen(SecondEnd(a), &a->screenEnd)) {
      return Undefine(arc);
    }
    arc->bounds = ShortRect{std::min(a->screenStart.h, a->screenEnd.h), std::min(a->screenStart.v, a->screenEnd.v),
                            std::max(a->screenStart.h, a->screenEnd.h), std::max(a->screenStart.v, a->screenEnd.v)};
    // A negative inset widens the box by 2 on each side, so a level or upright line still has a
    // box with some area.
    ShortRectInset(&arc->bounds, -2, -2);
    a->sweep = 0;
    return true;
  }
  if (!RoundPointOnScreen(a->centre, &a->screenCentre) || !RoundOnScreen(a->radius, &a->screenRadius)) {
    return Undefine(arc);
  }
  if (recomputeEndPoints) {
    a->startPoint = AtAngle(a, a->startAngle);
    a->endPoint = AtAngle(a, a->endAngle);
  }
  // Fails also when an end rounds onto the centre's own pixel, which happens for a very small
  // radius.
  if (!RoundPointOnScreen(a->startPoint, &a->screenStart) || !RoundPointOnScreen(a->endPoint, &a->screenEnd) ||
      a->screenStart == a->screenCentre || a->screenEnd == a->screenCentre) {
    return Undefine(arc);
  }
  const double s = PseudoAngle(a->centre, a->startPoint);
  double e = PseudoAngle(a->centre, a->endPoint);
  // Keeps the range ascending for an arc that passes direction 0: a start of 7 and an end of 1
  // become 7 to 9.
  if (e < s) e += 8;
  a->startPseudoAngle = s;
  a->endPseudoAngle = e;

  // The bounds reach the circle's extreme points that the arc passes, else the ends.
  const std::int32_t cx = a->screenCentre.h;
  const std::int32_t cy = a->screenCentre.v;
  const std::int32_t r = a->screenRadius;
  const ShortPoint p = a->screenStart;
  const ShortPoint q = a->screenEnd;
  ShortRect bounds;
  // The extremes lie at pseudo-angles 0 right, 2 bottom, 4 left and 6 top, and again 8 higher for
  // a range that wraps. A range of 1 to 5 passes 2 and 4, so the bottom and left come from the
  // circle and the top and right from the ends. A range of 6 to 13 passes 8, 10 and 12: right,
  // bottom and left.
  bounds.left = ClampedBound((s < 4 && e > 4) || e > 12 ? cx - r : std::min(p.h, q.h));
  bounds.right = ClampedBound(e > 8 ? cx + r + 1 : std::max(p.h, q.h));
  bounds.bottom = ClampedBound((s < 2 && e > 2) || e > 10 ? cy + r + 1 : std::max(p.v, q.v));
  bounds.top = ClampedBound((s < 6 && e > 6) || e > 14 ? cy - r : std::min(p.v, q.v));
  // A sector's straight sides run to the centre, which may lie outside the box of the curve alone.
  if (ShapeOf(arc) == ArcShape::kSector) {
    bounds.left = std::min(bounds.left, a->screenCentre.h);
    bounds.right = std::max(bounds.right, a->screenCentre.h);
    bounds.top = std::min(bounds.top, a->screenCentre.v);
    bounds.bottom = std::max(bounds.bottom, a->screenCentre.v);
  }
  ShortRectInset(&bounds, -2, -2);
  arc->bounds = bounds;

  // The angles may straddle the jump at half a turn. A start of 3 and an end of -3 give -6, and a
  // full turn added makes the true sweep of about 0.283.
  double sweep = a->endAngle - a->startAngle;
  if (sweep < 0) sweep += kGeometryTwoPi;
  a->sweep = sweep;
  a->arcLength = sweep * a->radius;
  return true;
}

// Does nothing while the stamp matches. For a circular arc it uses the arcLength that
// ArcComputeShape left, so that routine must have succeeded first.
void ArcUpdateGeometry(ObjectRecord* arc) {
  ArcData* a = Arc(arc);
  if (a->geometryStamp == arc->changeStamp) return;
  const ArcShape shape = ShapeOf(arc);
  a->shape = static_cast<std::int32_t>(shape);
  if (a->kind == kStraightArc) {
    a->sweep = 0;
    a->straightLength = 0;
    a->arcLength = std::sqrt(Distance2(a->centre, SecondEnd(a)));
    a->boundaryLength = a->arcLength;
  } else {
    switch (shape) {
      case ArcShape::kPlain: a->straightLength = 0; break;
      case ArcShape::kSector: a->straightLength = a->radius; break;
      case ArcShape::kSegment: {
        // The centre cancels out of the difference, so the angles alone give the chord. Half of it
        // is kept because the boundary starts and ends at the chord's middle.
        const double dh = a->radius * std::cos(a->startAngle) - a->radius * std::cos(a->endAngle);
        const double dv = a->radius * std::sin(a->startAngle) - a->radius * std::sin(a->endAngle);
        a->straightLength = std::sqrt(dh * dh + dv * dv) / 2;
        break;
      }
    }
    a->boundaryLength = 2 * a->straightLength + a->arcLength;
  }
  // The breaks are the parameters where the boundary changes between straight and curved. A sector
  // of radius 10 and sweep 2 has a curve of 20 and a boundary of 40, so the breaks are 0.25 and
  // 0.75. A plain arc gets 0 and 1, and a boundary without length also gets 0 and 1 instead of a
  // division by zero.
  a->firstBreak = a->boundaryLength != 0 ? a->straightLength / a->boundaryLength : 0;
  a->secondBreak = 1 - a->firstBreak;
  a->geometryStamp = arc->changeStamp;
}

// The first parent gives the centre, as a circle or as a point; the radius is always the distance
// to the second parent. With centre (0,0) and points (10,0) and (0,20), the start becomes (0,10)
// and the end (10,0), so the arc covers three quarters of a turn, by way of the left and the top.
void UpdateArcOnCircle(ObjectRecord* arc, ObjectRecord** parents) {
  RealPoint c;
  if (IsCircleOrInterior(parents[0])) {
    c = ObjectClassData<CircleData>(parents[0])->centre;
  } else if (IsPointObject(parents[0])) {
    c = PointPosition(parents[0]);
  } else {
    Undefine(arc);
    return;
  }
  if (!ParentsArePoints(parents + 1, 2)) {
    Undefine(arc);
    return;
  }
  const RealPoint p = PointPosition(parents[1]);
  const RealPoint q = PointPosition(parents[2]);
  const double radius = std::hypot(p.h - c.h, p.v - c.v);
  const double b = std::hypot(q.h - c.h, q.v - c.v);
  // Tested before the division by b that places the start point on the circle.
  if (b == 0 || radius == 0) {
    Undefine(arc);
    return;
  }
  // Where the ray from the centre through the second point meets the circle.
  const RealPoint e{c.h + (q.h - c.h) * radius / b, c.v + (q.v - c.v) * radius / b};
  ArcData* a = Arc(arc);
  if (NearlySame(e, p) || NearlySame(e, c) || NearlySame(p, c) || !AngleAbout(c, e, &a->startAngle) ||
      !AngleAbout(c, p, &a->endAngle)) {
    Undefine(arc);
    return;
  }
  a->centre = c;
  a->radius = radius;
  // Parameters run against the stored clockwise order, so 0 is at the first of the two points
  // although it is stored as the end.
  a->kind = -1;
  a->startPoint = e;
  a->endPoint = p;
  ArcComputeShape(arc, false);
}

// The side of the chord on which the middle point lies becomes the kind, and so decides which of
// the outer points is stored as the start.
void UpdateArcThroughThreePoints(ObjectRecord* arc, ObjectRecord** parents) {
  if (!ParentsArePoints(parents, 3)) {
    Undefine(arc);
    return;
  }
  const RealPoint first = PointPosition(parents[0]);
  const RealPoint through = PointPosition(parents[1]);
  const RealPoint last = PointPosition(parents[2]);
  int side = 0;
  if (!LinePointRelation(first, last, through, nullptr, nullptr, nullptr, nullptr, &side)) {
    Undefine(arc);
    return;
  }
  ArcData* a = Arc(arc);
  std::int32_t kind = side;
  if (kind != kStraightArc) {
    // The centre: where the perpendicular bisectors of the two chords meet, each written by its
    // slope (a sentinel for a vertical bisector).
    constexpr double kVertical = 1e5;
    // The bisector's slope is the negative reciprocal of the chord's, and a level chord has a
    // vertical bisector. For (0,0), (10,10), (20,0) the slopes are -1 and 1 and the midpoints
    // (5,5) and (15,5), which puts the centre at (10,0) with radius 10.
    const double u = first.v == through.v ? kVertical : (first.h - through.h) / (through.v - first.v);
    const double w = through.v == last.v ? kVertical : (through.h - last.h) / (last.v - through.v);
    const RealPoint m1{(first.h + through.h) / 2, (first.v + through.v) / 2};
    const RealPoint m2{(through.h + last.h) / 2, (through.v + last.v) / 2};
    RealPoint centre;
    if (u != kVertical) {
      centre.h = w != kVertical ? (m1.h * u - w * m2.h - m1.v + m2.v) / (u - w) : m2.h;
      centre.v = m1.v + u * (centre.h - m1.h);
    } else {
      centre.h = m1.h;
      centre.v = (m1.h - m2.h) * w + m2.v;
    }
    const double radius = std::hypot(first.h - centre.h, first.v - centre.v);
    // Nearly collinear points put the centre very far away. Such a circle cannot be rounded to the
    // screen, so the arc is treated as straight; the negated test sends a NaN the same way.
    if (!(radius <= kShortCoordinateLimit && std::fabs(centre.h) <= kShortCoordinateLimit &&
          std::fabs(centre.v) <= kShortCoordinateLimit)) {
      kind = kStraightArc;
    } else {
      double startAngle = 0;
      double endAngle = 0;
      if (!AngleAbout(centre, first, &startAngle) || !AngleAbout(centre, last, &endAngle)) {
        Undefine(arc);
        return;
      }
      a->centre = centre;
      a->radius = radius;
      // Angles are stored so that the arc runs clockwise from start to end whatever the order of
      // the parents; the kind of -1 keeps the parents' order for parameters.
      a->startAngle = kind == -1 ? endAngle : startAngle;
      a->endAngle = kind == -1 ? startAngle : endAngle;
    }
  }
  if (kind == kStraightArc) {
    // Defined only with the middle point strictly between the other two.
    const bool between = std::fabs(first.h - through.h) >= 0.5 ? (first.h - through.h) * (through.h - last.h) > 0
                                                                : (through.v - last.v) * (first.v - through.v) > 0;
    if (!between) {
      Undefine(arc);
      return;
    }
    // The straight form: the first end goes in centre, the second in radius and startAngle, as
    // SecondEnd reads them.
    a->centre = first;
    a->radius = last.h;
    a->startAngle = last.v;
    a->endAngle = 0;
  }
  a->kind = kind;
  a->startPoint = kind == -1 ? last : first;
  a->endPoint = kind == -1 ? first : last;
  ArcComputeShape(arc, false);
}

// Copies the arc's defining values and its exact ends, then computes its own shape, because the
// bounds and lengths depend on the interior's category. A straight arc encloses nothing, so its
// interior is undefined.
void UpdateArcInterior(ObjectRecord* interior, ObjectRecord** parents) {
  if (!IsArcObject(parents[0]) || IsStraightArc(parents[0])) {
    Undefine(interior);
    return;
  }
  const ArcData* from = ArcOf(parents[0]);
  ArcData* to = Arc(interior);
  to->centre = from->centre;
  to->radius = from->radius;
  to->startAngle = from->startAngle;
  to->endAngle = from->endAngle;
  to->kind = from->kind;
  to->startPoint = from->startPoint;
  to->endPoint = from->endPoint;
  ArcComputeShape(interior, false);
}

bool HitArc(ShortPoint probe, ObjectRecord* arc) {
  const ArcData* a = Arc(arc);
  if (a->kind == kStraightArc) return PointNearLine(probe, a->centre, SecondEnd(a));
  // Being near the full circle is not enough; the probe's direction must also fall within the arc.
  return NearCircleOutline(probe, a->screenCentre, a->screenRadius) && ProbeInRange(a, probe);
}

bool HitArcInterior(ShortPoint probe, ObjectRecord* interior) {
  const ArcData* a = Arc(interior);
  if (a->kind == kStraightArc) return false;
  // The differences can exceed 60000, and their squares would overflow 32 bits.
  const std::int64_t dh = std::int64_t{probe.h} - a->screenCentre.h;
  const std::int64_t dv = std::int64_t{probe.v} - a->screenCentre.v;
  const std::int64_t r = a->screenRadius;
  if (dh * dh + dv * dv > r * r) return false;
  if (ShapeOf(interior) == ArcShape::kSector) return ProbeInRange(a, probe);
  return OnArcSideOfChord(a, AsReal(probe));
}

// Tests the curve first, then the straight sides: two radii for a sector, the chord for a segment.
bool ArcInteriorEdgeHit(ShortPoint probe, ObjectRecord* interior) {
  const ArcData* a = Arc(interior);
  if (a->kind == kStraightArc) return false;
  if (NearCircleOutline(probe, a->screenCentre, a->screenRadius) && ProbeInRange(a, probe)) return true;
  if (ShapeOf(interior) == ArcShape::kSector) {
    return PointNearSegment(a->screenStart, a->screenCentre, probe) ||
           PointNearSegment(a->screenCentre, a->screenEnd, probe);
  }
  return PointNearSegment(a->screenStart, a->screenEnd, probe);
}

bool ArcTouchesRect(const ShortRect* rect, ObjectRecord* arc) {
  const ArcData* a = Arc(arc);
  if (a->kind == kStraightArc) return ShortSegmentHitsRect(rect, a->screenStart, a->screenEnd);
  return CircularArcTouchesRect(rect, arc);
}

// Goes from cheap tests to exact ones, and each step relies on the earlier ones having failed. The
// arc must not be straight, as screenCentre and screenRadius are not set for that kind;
// ArcTouchesRect sorts those out.
bool CircularArcTouchesRect(const ShortRect* rect, ObjectRecord* arc) {
  const ArcData* a = Arc(arc);
  const ArcShape shape = ShapeOf(arc);
  const std::int64_t r = a->screenRadius;
  const std::int64_t r2 = r * r;
  if (!CircleRectTest(rect, a->screenRadius, a->screenCentre.h, a->screenCentre.v, false)) return false;
  if (ShortRectContainsPoint(a->screenStart, rect) || ShortRectContainsPoint(a->screenEnd, rect)) return true;
  // Integer coordinates relative to the rounded centre.
  const std::int64_t l = std::int64_t{rect->left} - a->screenCentre.h;
  const std::int64_t t = std::int64_t{rect->top} - a->screenCentre.v;
  const std::int64_t rt = std::int64_t{rect->right} - a->screenCentre.h;
  const std::int64_t b = std::int64_t{rect->bottom} - a->screenCentre.v;
  const auto inside = [r2](std::int64_t h, std::int64_t v) { return h * h + v * v < r2; };
  // A disc is convex, so a rectangle with all four corners strictly inside cannot reach the curve.
  // An interior may still contain or cross such a rectangle, so this way out is for plain arcs
  // only.
  if (shape == ArcShape::kPlain && inside(l, t) && inside(rt, t) && inside(l, b) && inside(rt, b)) return false;

  // Where each edge's line meets the circle, on the edge and in the arc's range.
  const auto crossingInRange = [&](std::int64_t fixed, std::int64_t low, std::int64_t high, bool horizontal) {
    if (fixed * fixed > r2) return false;
    // The line at distance fixed from the centre meets the circle at plus and minus this value:
    // for radius 10 and a line at 6 it is 8.
    const double half = std::sqrt(static_cast<double>(r2 - fixed * fixed));
    for (const double along : {-half, half}) {
      if (along < static_cast<double>(low) || along > static_cast<double>(high)) continue;
      const RealPoint offset = horizontal ? RealPoint{along, static_cast<double>(fixed)}
                                          : RealPoint{static_cast<double>(fixed), along};
      if (InPseudoRange(a, offset)) return true;
    }
    return false;
  };
  if (crossingInRange(t, l, rt, true) || crossingInRange(b, l, rt, true) || crossingInRange(l, t, b, false) ||
      crossingInRange(rt, t, b, false)) {
    return true;
  }
  if (shape == ArcShape::kPlain) return false;

  const ShortPoint topLeft{rect->left, rect->top};
  const ShortPoint topRight{rect->right, rect->top};
  const ShortPoint bottomLeft{rect->left, rect->bottom};
  const ShortPoint bottomRight{rect->right, rect->bottom};
  const auto crossesEdge = [&](ShortPoint p, ShortPoint q) {
    return ShortSegmentsCross(p, q, topLeft, topRight) || ShortSegmentsCross(p, q, topLeft, bottomLeft) ||
           ShortSegmentsCross(p, q, topRight, bottomRight) || ShortSegmentsCross(p, q, bottomLeft, bottomRight);
  };
  if (shape == ArcShape::kSector) {
    if (crossesEdge(a->screenStart, a->screenCentre) || crossesEdge(a->screenCentre, a->screenEnd)) return true;
  } else if (crossesEdge(a->screenStart, a->screenEnd)) {
    return true;
  }
  // Nothing of the boundary meets the rectangle: it lies wholly inside the interior or wholly
  // outside, which its top-left corner tells. A corner outside the circle is outside the interior
  // whatever its direction.
  if (l * l + t * t > r2) return false;
  if (shape == ArcShape::kSector) return InPseudoRange(a, RealPoint{static_cast<double>(l), static_cast<double>(t)});
  return OnArcSideOfChord(a, AsReal(topLeft));
}

void ScaledDrawArc(DrawingPort* port, ObjectRecord* arc) {
  if (IsObjectClass(arc->objectClass)) DrawArcScaled(port, arc, InstalledClassDrawRoutines(arc->objectClass).draw);
}

// Changes the arc itself for the time of the call, so that an ordinary draw routine can be used
// unaltered, and then puts everything back.
void DrawArcScaled(DrawingPort* port, ObjectRecord* arc, void (*draw)(DrawingPort* port, ObjectRecord* arc)) {
  if (draw == nullptr) return;
  ArcData* a = Arc(arc);
  // The whole record is saved, since ArcComputeShape and the draw routine may also alter the
  // screen points, lengths and stamp.
  const ArcData saved = *a;
  const ShortRect savedBounds = arc->bounds;
  const std::uint8_t savedDefined = arc->defined;
  const double s = ScaledDrawing.scale;
  const auto scaled = [s](RealPoint p) {
    return RealPoint{(p.h + ScaledDrawing.origin.h) * s, (p.v + ScaledDrawing.origin.v) * s};
  };
  if (a->kind == kStraightArc) {
    const RealPoint first = scaled(a->centre);
    const RealPoint second = scaled(SecondEnd(a));
    a->centre = first;
    a->radius = second.h;
    a->startAngle = second.v;
  } else {
    a->centre = scaled(a->centre);
    // Moving and scaling evenly leaves the angles as they are, so only the centre and radius
    // change; the ends are rebuilt from them.
    a->radius *= s;
  }
  // A scaled arc that leaves the screen range is not drawn. It is marked undefined by the attempt,
  // which is why defined is restored too.
  if (ArcComputeShape(arc, true)) draw(port, arc);
  *a = saved;
  arc->bounds = savedBounds;
  arc->defined = savedDefined;
}

namespace {

// Relies on the five reals and the kind lying without gaps from centre onwards, in the same order
// as in the stream. The kind is stored low byte first: -1 goes out as two bytes of 255 and comes
// back as -1.
[[nodiscard]] ResultCode ConvertArcData(void* destination, const void* source, std::int32_t direction,
                                        const TransferSide*) {
  auto* to = static_cast<std::uint8_t*>(destination);
  const auto* from = static_cast<const std::uint8_t*>(source);
  CopyEightByteRecords(to, from, 5);
  constexpr std::size_t kKindAt = 5 * sizeof(double);
  if (direction == kTransferReading) {
    const auto stored = static_cast<std::int16_t>(from[kKindAt] | from[kKindAt + 1] << 8);
    // A damaged record may hold any number: only its sign is a kind.
    const std::int32_t kind = stored > 0 ? 1 : (stored < 0 ? -1 : kStraightArc);
    std::memcpy(to + kKindAt, &kind, sizeof kind);
  } else {
    std::int32_t kind;
    std::memcpy(&kind, from + kKindAt, sizeof kind);
    to[kKindAt] = static_cast<std::uint8_t>(kind & 0xFF);
    to[kKindAt + 1] = static_cast<std::uint8_t>((kind >> 8) & 0xFF);
  }
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode TransferArcData(TransferBlock* block) {
  ResultCode result = kResultSuccess;
  if (CheckTransferSize(block, &result, kStoredArcSize, kStoredArcSize)) return result;
  std::uint8_t scratch[kMemoryArcSize];
  // The class data follows the object record directly, so the field's offset is counted from the
  // start of the record.
  RaiseResult(&result, TransferField(block, scratch, sizeof(ObjectRecord) + offsetof(ArcData, centre), kMemoryArcSize,
                                     kStoredArcSize, ConvertArcData));
  const bool intoObject = block->destination.kind == kTransferSideObject &&
                          (block->operation == kTransferCopy || block->operation == kTransferSwap);
  // The end points are not part of the record: they follow from the angles that came in.
  if (intoObject && !IsFatalResult(result) && block->destination.object != nullptr) {
    // The result is not passed on: an arc that does not fit the screen becomes undefined, while
    // the transfer itself still counts as done.
    ArcComputeShape(block->destination.object, true);
  }
  return result;
}

// The count tells the mapping what it is given: 1 or more for points, 0 for a length and -1 for an
// angle, the last two carried in h. All source values are read before the target is written, so
// both may be the same object.
void MapArcPoints(const ObjectRecord* source, ObjectRecord* target,
                  void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                  const void* context) {
  const ArcData* from = ArcOf(source);
  ArcData* to = Arc(target);
  if (from->kind == kStraightArc) {
    const RealPoint ends[2] = {from->centre, SecondEnd(from)};
    RealPoint mapped[2] = {ends[0], ends[1]};
    mapping(ends, mapped, 2, context);
    to->centre = mapped[0];
    to->radius = mapped[1].h;
    to->startAngle = mapped[1].v;
    to->endAngle = 0;
    to->kind = kStraightArc;
    ArcComputeShape(target, true);
    return;
  }
  RealPoint centre = from->centre;
  mapping(&from->centre, &centre, 1, context);
  const RealPoint radius{from->radius, 0};
  RealPoint length = radius;
  mapping(&radius, &length, 0, context);
  const RealPoint angles[2] = {{from->startAngle, 0}, {from->endAngle, 0}};
  RealPoint start = angles[0];
  RealPoint end = angles[1];
  mapping(&angles[0], &start, -1, context);
  mapping(&angles[1], &end, -1, context);
  std::int32_t kind = from->kind;
  // A reflection turns the arc's sense: it runs from the image of its end to that of its start.
  if (mapping == ReflectPoints) {
    // Without the swap the complement of the arc would result. Angles 0 to 1 mirrored in a level
    // line become 0 and -1; swapped, they run from -1 to 0 with a sweep of 1, not about 5.28.
    // Negating the kind keeps parameter 0 at the image of the same end.
    std::swap(start, end);
    kind = -kind;
  }
  // A negative ratio takes every point half a turn round the centre as well as scaling it.
  if (length.h < 0) {
    start.h = HalfTurn(start.h);
    end.h = HalfTurn(end.h);
  }
  to->centre = centre;
  to->radius = std::fabs(length.h);
  to->startAngle = start.h;
  to->endAngle = end.h;
  to->kind = kind;
  ArcComputeShape(target, true);
}

// A straight arc takes parameters outside 0 to 1 and extends along its line; every other kind
// clamps them. ArcNearestParameter is the inverse and must use the same breaks and the same
// reversal.
void ArcPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined) {
  *defined = 1;
  ArcData* a = Arc(path);
  if (a->kind == kStraightArc) {
    const RealPoint second = SecondEnd(a);
    *point = RealPoint{a->centre.h + parameter * (second.h - a->centre.h),
                       a->centre.v + parameter * (second.v - a->centre.v)};
    return;
  }
  ArcUpdateGeometry(path);
  // Outside [0, 1] a plain arc has no straight piece to extend along.
  double t = parameter >= 0 ? std::min(parameter, 1.0) : 0.0;
  if (a->kind < 0) t = 1 - t;
  const double f1 = a->firstBreak;
  const double f2 = a->secondBreak;
  if (f1 - kBreakTolerance <= t && t <= f2 + kBreakTolerance) {
    // At the breaks the stored ends are returned, not values rebuilt from angles. Past these two
    // tests f2 is greater than f1, so the division below is sound.
    if (t <= f1) {
      *point = a->startPoint;
    } else if (t >= f2) {
      *point = a->endPoint;
    } else {
      *point = AtAngle(a, a->startAngle + a->sweep * (t - f1) / (f2 - f1));
    }
    return;
  }
  const RealPoint base = BasePoint(a, CachedShape(a));
  const RealPoint side = t < f1 ? a->startPoint : a->endPoint;
  // Grows from 0 at the base point to 1 at the curve's end; the last piece has the length f1 too,
  // as 1 - f2 equals f1. With breaks 0.25 and 0.75, a t of 0.125 lies halfway from base to start.
  // A plain arc never gets here, since its curve covers 0 to 1.
  const double c = t < f1 ? t / f1 : (1 - t) / f1;
  *point = RealPoint{base.h + c * (side.h - base.h), base.v + c * (side.v - base.v)};
}

void ArcRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point) {
  // Up to 25 points outside the rectangle are rejected, and the 26th is accepted wherever it lies.
  // With no tries the first point is taken and rect is not read, so it may be null.
  int tries = preferVisible && path->defined && rect != nullptr && ShortRectsOverlap(rect, &path->bounds) ? 25 : 0;
  double t;
  ShortPoint at;
  for (;;) {
    t = CoreRandom() / 32767.0;
    RealPoint p;
    std::int32_t defined;
    ArcPointAtParameter(path, t, &p, &defined);
    at = ToShortPoint(p);
    if (tries == 0 || ShortRectContainsPoint(at, rect)) break;
    --tries;
  }
  // The parameter is stored unrounded while the point returned is rounded to whole coordinates, so
  // the two may differ slightly.
  if (stored != nullptr) *static_cast<double*>(stored) = t;
  *point = AsReal(at);
}

void ArcNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored) {
  ArcData* a = Arc(path);
  double t;
  if (a->kind == kStraightArc) {
    const RealPoint second = SecondEnd(a);
    const double dh = second.h - a->centre.h;
    const double dv = second.v - a->centre.v;
    t = ProjectPointOnLine(probe, foot, a->centre, dh, dv, dh != 0 ? dv / dh : 0, true, true);
  } else {
    ArcUpdateGeometry(path);
    const double f1 = a->firstBreak;
    const double f2 = a->secondBreak;
    // The start point is the answer when the probe has no direction from the centre, and also when
    // it lies beyond the arc but nearer to the start.
    RealPoint best = a->startPoint;
    t = f1;
    double angle;
    if (AngleAbout(a->centre, probe, &angle)) {
      const double start = a->startAngle;
      double end = a->endAngle;
      // Unrolls end and probe so that both follow the start, as the angles jump at half a turn.
      if (end < start) end += kGeometryTwoPi;
      if (angle < start) angle += kGeometryTwoPi;
      if (angle <= end) {
        // The point of the circle on the ray from the centre through the probe.
        const double dh = probe.h - a->centre.h;
        const double dv = probe.v - a->centre.v;
        const double scale = a->radius / std::sqrt(dh * dh + dv * dv);
        best = RealPoint{a->centre.h + (probe.h - a->centre.h) * scale, a->centre.v + (probe.v - a->centre.v) * scale};
        t = end > start ? f1 + (angle - start) / (end - start) * (f2 - f1) : f1;
      } else if (start - (angle - kGeometryTwoPi) > angle - end) {
        best = a->endPoint;
        t = f2;
      }
    }
    const ArcShape shape = CachedShape(a);
    if (shape != ArcShape::kPlain) {
      const RealPoint base = BasePoint(a, shape);
      double bestDistance = Distance2(best, probe);
      RealPoint candidate;
      double c;
      // The straight pieces compete with the point on the curve, each running from the base: c *
      // f1 counts from the beginning of the boundary, 1 - c * f1 back from its end.
      if (FootOnSegment(base, a->startPoint, probe, &candidate, &c) && Distance2(candidate, probe) < bestDistance) {
        best = candidate;
        bestDistance = Distance2(candidate, probe);
        t = c * f1;
      }
      if (FootOnSegment(base, a->endPoint, probe, &candidate, &c) && Distance2(candidate, probe) < bestDistance) {
        best = candidate;
        t = 1 - c * f1;
      }
    }
    // Applied last, because everything above counts along the stored clockwise order.
    if (a->kind < 0) t = 1 - t;
    *foot = best;
  }
  if (parameter != nullptr) *parameter = t;
  if (stored != nullptr) *static_cast<double*>(stored) = t;
}

void ArcSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval*, PathSampleCallback callback,
                     void* datum) {
  if (count <= 0) return;
  // A plain arc's samples include both ends; a closed boundary's last sample stops a step short
  // of its first. One sample of a plain arc sits at its start.
  const bool closed = ArcEndKind(path) == kPathClosed;
  // Five samples of a plain arc fall at 0, 0.25, 0.5, 0.75 and 1; four of a closed boundary at 0,
  // 0.25, 0.5 and 0.75, which avoids giving its first point twice.
  const double steps = closed ? count : count - 1;
  for (std::int32_t i = 0; i < count; ++i) {
    const double t = steps > 0 ? i / steps : 0.0;
    RealPoint point;
    std::int32_t defined;
    ArcPointAtParameter(path, t, &point, &defined);
    callback(datum, t, point, 1);
  }
}

std::int32_t ArcEndKind(ObjectRecord* path) {
  return CategoryIsA(path->category, kArcInteriorCategory) ? kPathClosed : kPathTwoEnds;
}

// Parameters are proportional to length along the boundary, so a product is enough. The result is
// negative when high is below low.
void ArcSpanLength(ObjectRecord* path, const PathInterval* interval, double* length) {
  ArcUpdateGeometry(path);
  *length = (interval->high - interval->low) * Arc(path)->boundaryLength;
}

// Gives the distance between two parameters and its direction; the interval handed back is the
// whole path, not the part between them.
std::int32_t ArcSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval, double* length,
                            std::int32_t* forward) {
  ArcUpdateGeometry(path);
  double d = second - first;
  if (ArcEndKind(path) == kPathClosed) {
    // A closed boundary is measured the shorter way round: from 0.9 to 0.1 the difference of -0.8
    // becomes 0.2, forward. Exactly half way round counts as forward from either side.
    if (d <= -0.5) d += 1;
    if (d > 0.5) d -= 1;
    *forward = d >= 0 ? 1 : 0;
  } else {
    *forward = second > first ? 1 : 0;
  }
  *length = std::fabs(d) * Arc(path)->boundaryLength;
  *interval = PathInterval{0, 1};
  return 1;
}
