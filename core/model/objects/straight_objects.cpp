/*
 * Keeps lines, rays, segments and axes as two defining points plus values derived from them. The
 * constructions check their parents, clear the defined flag when these do not fit, and otherwise
 * write the two points and call UpdateStraightGeometry, which fills the differences, slope, drawn
 * ends and bounds. Hit tests, random points, nearest points and clipping read those derived
 * values, so they rely on that call having run since the points last changed. A place on the
 * object is a parameter t, 0 at the first defining point and 1 at the second; on lines and axes it
 * may lie outside that range on both sides, on rays only beyond 1.
 */
#include "core/model/objects/straight_objects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/foundation/random.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/model/transfer/geometry_transfer.h"

namespace {

StraightData* Straight(ObjectRecord* object) { return ObjectClassData<StraightData>(object); }
const StraightData* Straight(const ObjectRecord* object) { return ObjectClassData<StraightData>(object); }
// An axis's data is read both through this and through Straight, so StraightData must stay at the
// very start of AxisData.
AxisData* Axis(ObjectRecord* object) { return ObjectClassData<AxisData>(object); }

RealPoint FirstPoint(const StraightGeometry& g) { return RealPoint{g.h1, g.v1}; }
RealPoint SecondPoint(const StraightGeometry& g) { return RealPoint{g.h2, g.v2}; }

void SetDefiningPoints(StraightGeometry* g, RealPoint first, RealPoint second) {
  g->h1 = first.h;
  g->v1 = first.v;
  g->h2 = second.h;
  g->v2 = second.v;
}

ShortRect BoxOf(ShortPoint a, ShortPoint b) {
  return ShortRect{std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v)};
}

// Inline: every recomputed straight object grows its bounds, inside every locus sample.
void GrowRect(ShortRect* rect, int by) {
  // The offset is negative for a positive by, so it is added to left and top and subtracted from
  // right and bottom: with by 2, left 10 becomes 8 and right 20 becomes 22.
  const auto d = static_cast<std::int16_t>(-by);
  rect->left = static_cast<std::int16_t>(rect->left + d);
  rect->right = static_cast<std::int16_t>(rect->right - d);
  rect->top = static_cast<std::int16_t>(rect->top + d);
  rect->bottom = static_cast<std::int16_t>(rect->bottom - d);
}

// Dividing by 32767 makes a draw of 32767 give exactly 1, so the upper end is included.
double RandomFraction() { return CoreRandom() / 32767.0; }

// Axis numbers are set in the first measurement font, whose sample value the metrics hold.
std::int32_t AxisNumberHeight() { return DisplayMetrics.valueTextHeight; }
std::int32_t AxisNumberWidth() { return DisplayMetrics.valueTextWidth; }
std::int32_t AxisNumberGap() { return DisplayMetrics.tickLabelGap; }

}  // namespace

// Goes by the canonical category, so variants of a category share a kind. An invalid category, or
// one that is not a ray, segment or axis, counts as a line.
StraightKind StraightKindOf(const ObjectRecord* object) {
  if (!IsCategory(object->category)) return kStraightLine;
  switch (ObjectCategoryTable[object->category].canonical) {
    case kRayCategory: return kStraightRay;
    case kSegmentCategory: return kStraightSegment;
    case kAxisCategory: return kStraightAxis;
    default: return kStraightLine;
  }
}

// An arc that has degenerated to a straight one is reported as a segment, and is tested for first
// because its class is not a straight one. On false only isArc has been written; geometry and kind
// keep what they held.
bool GetStraightGeometry(const ObjectRecord* object, StraightGeometry* geometry, StraightKind* kind, bool* isArc) {
  *isArc = false;
  if (IsArcObject(object) && IsStraightArc(object)) {
    *geometry = StraightArcGeometry(object);
    *kind = kStraightSegment;
    *isArc = true;
    return true;
  }
  if (object->objectClass != kStraightObjectClass && object->objectClass != kAxisClass) return false;
  *geometry = Straight(object)->geometry;
  *kind = StraightKindOf(object);
  return true;
}

// Moves the step along the 1, 2, 5 series until it lies between m and 2.5 m. With m 25, a step of
// 10 goes to 20 and then 50, which ends n at 2: marks every 2 steps, and labels every 20 on a
// horizontal axis or every 10 on a vertical one. At most one of the loops runs, as no single move
// is larger than a factor of 2.5.
void AxisTickSpacing(double* step, std::int32_t* tickMarkPeriod, std::int32_t* labelPeriod, bool horizontal) {
  const double m = DisplayMetrics.tickSpacingFactor;
  double s = *step;
  int n = 0;  // the step is 1, 2 or 5 (n = 0, 1, 2) times a power of ten
  // An infinite step would never come down; a NaN never enters the loops.
  if (std::isfinite(s)) {
    // Zero or a negative step would never grow to reach m, so such a step is left as it is.
    if (s > 0) {
      while (s < m) {
        if (n == 1) {
          s *= 2.5;
          n = 2;
        } else {
          s *= 2;
          n = n == 0 ? 1 : 0;
        }
      }
    }
    // The way down mirrors the way up: with m 10, a step of 100 goes to 50 (n 2) and then 20 (n
    // 1), which is within 25.
    while (s > 2.5 * m) {
      if (n == 2) {
        s *= 0.4;
        n = 1;
      } else {
        s *= 0.5;
        n = n == 0 ? 2 : 0;
      }
    }
  }
  *step = s;
  *tickMarkPeriod = n == 2 ? 2 : 5;
  *labelPeriod = !horizontal ? 10 : (n == 1 ? 25 : 20);
}

// Recomputes everything derived from the two defining points. It can clear the defined flag but
// never sets it, so a caller that wants the object drawn must have the flag set beforehand.
void UpdateStraightGeometry(ObjectRecord* object) {
  StraightData* data = Straight(object);
  StraightGeometry* g = &data->geometry;
  g->dv = g->v2 - g->v1;
  g->dh = g->h2 - g->h1;
  // Coinciding points give no direction; leaving here also keeps 0/0 out of the slope.
  if (g->dh == 0 && g->dv == 0) {
    object->defined = 0;
    return;
  }
  // A vertical object gets an infinite slope. The differences and slope are brought up to date
  // even for an undefined object; the ends and bounds below are not.
  g->slope = g->dv / g->dh;
  if (!object->defined) return;
  // This is the square of four times the length: differences of 30 and 40 give 16 * 2500 = 40000,
  // which is 200 squared.
  data->nearTest = 16 * (g->dh * g->dh + g->dv * g->dv);
  const StraightKind kind = StraightKindOf(object);
  const RealPoint first = FirstPoint(*g);
  const RealPoint second = SecondPoint(*g);
  // Each defining point is rounded once and serves both the ends and the drawn extent.
  const ShortPoint firstShort = ToShortPoint(first);
  const ShortPoint secondShort = ToShortPoint(second);
  switch (kind) {
    case kStraightRay:
      data->endA = firstShort;
      RayExitPoint(first, second, g->slope, &kFarRect, &data->endB);
      break;
    case kStraightSegment:
      data->endA = firstShort;
      data->endB = secondShort;
      break;
    default:
      // Swapping the points reverses the direction, so the two calls find the opposite ends. As
      // with a ray, the first call runs from the first point through the second, which puts endA
      // on the second point's side.
      RayExitPoint(first, second, g->slope, &kFarRect, &data->endA);
      RayExitPoint(second, first, g->slope, &kFarRect, &data->endB);
      break;
  }
  // The drawn extent covers just the defining points, while the bounds of anything but a segment
  // reach out to the far ends.
  object->drawnExtent = BoxOf(firstShort, secondShort);
  object->bounds = kind == kStraightSegment ? object->drawnExtent : BoxOf(data->endA, data->endB);
  if (object->objectClass != kAxisClass) {
    GrowRect(&object->bounds, 2);
    return;
  }
  AxisData* axis = Axis(object);
  // The spacing starts afresh from the unit each time; starting from the previous step would lose
  // its tie to 1, 2 or 5 times a power of ten.
  axis->tickStep = axis->unit;
  AxisTickSpacing(&axis->tickStep, &axis->tickMarkPeriod, &axis->labelPeriod, axis->horizontal != 0);
  GrowRect(&object->bounds, std::max(DisplayMetrics.tickMarkLength, 2));
  ShortRect* b = &object->bounds;
  // Room for the numbers is added below a box that is at least as wide as it is tall, and to the
  // left of a taller one. The shape of the box decides, not the horizontal flag.
  if (b->right - b->left >= b->bottom - b->top) {
    b->bottom = static_cast<std::int16_t>(b->bottom + AxisNumberHeight() + AxisNumberGap());
  } else {
    b->left = static_cast<std::int16_t>(b->left - (AxisNumberWidth() + AxisNumberGap()));
  }
}

// The order of the parents matters: the first becomes the start of a ray and the place of
// parameter 0.
void StraightThroughTwoPoints(ObjectRecord* object, ObjectRecord** parents) {
  if (!ParentsArePoints(parents, 2)) {
    object->defined = 0;
    return;
  }
  SetDefiningPoints(&Straight(object)->geometry, PointPosition(parents[0]), PointPosition(parents[1]));
  UpdateStraightGeometry(object);
}

namespace {

// A line through the point, centred on it, with the given direction and its length.
void CentredOnPoint(ObjectRecord* object, RealPoint p, double dh, double dv) {
  // Half the direction goes to each side, so the point sits at parameter 0.5: for (100, 100) with
  // direction (40, 0) the ends are (80, 100) and (120, 100).
  SetDefiningPoints(&Straight(object)->geometry, {p.h - dh / 2, p.v - dv / 2}, {p.h + dh / 2, p.v + dv / 2});
  UpdateStraightGeometry(object);
}

// Whether parents are a point and then a straight object or axis, as a line through a point
// with a reference direction reads them.
bool PointAndReference(ObjectRecord** parents) {
  return IsPointObject(parents[0]) &&
         (parents[1]->objectClass == kStraightObjectClass || parents[1]->objectClass == kAxisClass);
}

}  // namespace

// Reads the reference's stored differences and not its points, so the parent must have been
// recomputed before this object. A level reference of (40, 0) gives the direction (0, 40), and the
// length carries over.
void PerpendicularThroughPoint(ObjectRecord* object, ObjectRecord** parents) {
  if (!PointAndReference(parents)) {
    object->defined = 0;
    return;
  }
  const StraightGeometry& reference = Straight(parents[1])->geometry;
  // The reference direction turned a quarter turn.
  CentredOnPoint(object, PointPosition(parents[0]), -reference.dv, reference.dh);
}

void ParallelThroughPoint(ObjectRecord* object, ObjectRecord** parents) {
  if (!PointAndReference(parents)) {
    object->defined = 0;
    return;
  }
  const StraightGeometry& reference = Straight(parents[1])->geometry;
  CentredOnPoint(object, PointPosition(parents[0]), reference.dh, reference.dv);
}

// Walks the same distance along both arms and takes the midpoint, which lies on the bisector
// because the arms are then equal. With the vertex at (0, 0) and arms to (10, 0) and (0, 10), both
// factors are about 9.49 and the second point is about (47.4, 47.4).
void UpdateAngleBisector(ObjectRecord* object, ObjectRecord** parents) {
  if (!ParentsArePoints(parents, 3)) {
    object->defined = 0;
    return;
  }
  const RealPoint a = PointPosition(parents[0]);
  const RealPoint b = PointPosition(parents[1]);
  const RealPoint c = PointPosition(parents[2]);
  // An arm of no length has no direction and would make the divisions below divide by zero.
  if (RealPointsEqual(a, b) || RealPointsEqual(b, c)) {
    object->defined = 0;
    return;
  }
  // The points at distance sqrt(9000) from the vertex along both arms.
  const double k1 = std::sqrt(9000 / ((a.h - b.h) * (a.h - b.h) + (a.v - b.v) * (a.v - b.v)));
  const double k2 = std::sqrt(9000 / ((c.h - b.h) * (c.h - b.h) + (c.v - b.v) * (c.v - b.v)));
  const RealPoint second{(b.h + k1 * (a.h - b.h) + b.h + k2 * (c.h - b.h)) / 2,
                         (b.v + k1 * (a.v - b.v) + b.v + k2 * (c.v - b.v)) / 2};
  // When the arms point in opposite directions the midpoint falls back on the vertex and gives no
  // usable direction, so the object becomes undefined.
  if (std::fabs(second.h - b.h) > 0.01 || std::fabs(second.v - b.v) > 0.01) {
    SetDefiningPoints(&Straight(object)->geometry, b, second);
    UpdateStraightGeometry(object);
  } else {
    object->defined = 0;
  }
}

namespace {

// Lays the axis's defining points either side of its origin and recomputes it; a unit that is
// not a positive finite number of pixels leaves the axis undefined.
void PlaceAxis(ObjectRecord* object, RealPoint origin, double unit) {
  AxisData* axis = Axis(object);
  // Written as a negated comparison so that a NaN unit is refused too. On refusal the old origin,
  // unit and points stay in place.
  if (!(unit > 0) || !std::isfinite(unit)) {
    object->defined = 0;
    return;
  }
  axis->origin = origin;
  // Must be stored before the update at the end, which derives the tick step from it.
  axis->unit = unit;
  if (axis->horizontal != 0) {
    SetDefiningPoints(&axis->straight.geometry, {origin.h - kAxisHalfLength, origin.v},
                      {origin.h + kAxisHalfLength, origin.v});
  } else {
    SetDefiningPoints(&axis->straight.geometry, {origin.h, origin.v - kAxisHalfLength},
                      {origin.h, origin.v + kAxisHalfLength});
  }
  UpdateStraightGeometry(object);
}

double StraightLength(const ObjectRecord* object) {
  const StraightGeometry& g = Straight(object)->geometry;
  return std::sqrt(g.dh * g.dh + g.dv * g.dv);
}

}  // namespace

void UpdateAxisThroughOrigin(ObjectRecord* object, ObjectRecord** parents) {
  if (!ParentsArePoints(parents, 2)) {
    object->defined = 0;
    return;
  }
  const RealPoint origin = PointPosition(parents[0]);
  const RealPoint unitPoint = PointPosition(parents[1]);
  // Only the distance along the axis counts, and v grows downwards, so the vertical difference is
  // taken the other way round. An origin at (100, 200) and a unit point at (150, 170) give 50
  // horizontally and 30 vertically; a unit point left of or below the origin gives a negative
  // unit, which PlaceAxis refuses.
  const double unit = Axis(object)->horizontal != 0 ? unitPoint.h - origin.h : origin.v - unitPoint.v;
  PlaceAxis(object, origin, unit);
}

// The unit is the length of a straight object, already in pixels, or else an object's value
// converted from the sketch's length unit.
void UpdateAxisWithUnitObject(ObjectRecord* object, ObjectRecord** parents) {
  if (!IsPointObject(parents[0])) {
    object->defined = 0;
    return;
  }
  double unit;
  if (parents[1]->objectClass == kStraightObjectClass) {
    unit = StraightLength(parents[1]);
  } else {
    double value;
    // An infinite value is stopped here; zero, negative and NaN results are left to the check in
    // PlaceAxis.
    if (!GetObjectValue(parents[1], &value) || std::isinf(value)) {
      object->defined = 0;
      return;
    }
    unit = LengthToPixels(value, SketchLengthUnit());
  }
  PlaceAxis(object, PointPosition(parents[0]), unit);
}

void UpdateAxisOfUnitCircle(ObjectRecord* object, ObjectRecord** parents) {
  if (!IsCircleOrInterior(parents[0])) {
    object->defined = 0;
    return;
  }
  const CircleData* circle = ObjectClassData<CircleData>(parents[0]);
  // With the radius as unit, the circle crosses the axis at 1 and -1.
  PlaceAxis(object, circle->centre, circle->radius);
}

void MapStraightPoints(const ObjectRecord* source, ObjectRecord* target,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context) {
  const StraightGeometry& from = Straight(source)->geometry;
  // Both points are copied out before anything is written, so source and target may be the same
  // object.
  const RealPoint points[2] = {FirstPoint(from), SecondPoint(from)};
  // Starts as a copy of the source points, so a mapping that leaves an output unwritten leaves
  // that point where it was.
  RealPoint mapped[2] = {points[0], points[1]};
  mapping(points, mapped, 2, context);
  SetDefiningPoints(&Straight(target)->geometry, mapped[0], mapped[1]);
  UpdateStraightGeometry(target);
}

// Returns false only when setting the label fails; having no axis or no attributes counts as
// success and changes nothing.
bool InitAxis(ObjectRecord* axis, void* attributes) {
  if (axis == nullptr || attributes == nullptr) return true;
  std::int32_t horizontal;
  std::memcpy(&horizontal, attributes, sizeof horizontal);
  Axis(axis)->horizontal = horizontal;
  // A label at the typed level or above is kept, so the default x or y never replaces it.
  if (ObjectLabel(axis)->level < kLabelTyped && LabelHooks.setLabelText != nullptr) {
    if (LabelHooks.setLabelText(axis, horizontal != 0 ? "x" : "y", false) != kResultSuccess) return false;
  }
  return true;
}

[[nodiscard]] ResultCode TransferStraightData(TransferBlock* block) {
  // The class data follow the object record directly, hence the record's size in the offset.
  // UpdateStraightGeometry is passed along to rebuild the values derived from the points.
  return TransferDoublesField(block, sizeof(ObjectRecord) + offsetof(StraightData, geometry), 4,
                              UpdateStraightGeometry);
}

namespace {

// The flag is 32 bits wide in memory and 16 in the record. Reading turns a nonzero word into 1, so
// a stored 5 comes back as 1; writing keeps the low 16 bits.
[[nodiscard]] ResultCode ConvertHorizontalFlag(void* destination, const void* source, std::int32_t direction,
                                               const TransferSide*) {
  if (direction == kTransferReading) {
    std::uint16_t stored;
    std::memcpy(&stored, source, sizeof stored);
    const std::int32_t flag = stored != 0 ? 1 : 0;
    std::memcpy(destination, &flag, sizeof flag);
  } else {
    std::int32_t flag;
    std::memcpy(&flag, source, sizeof flag);
    const auto stored = static_cast<std::uint16_t>(flag & 0xFFFF);
    std::memcpy(destination, &stored, sizeof stored);
  }
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode TransferAxisRecord(TransferBlock* block) {
  ResultCode result = kResultSuccess;
  // A true return means the size check has already settled the outcome, and no field is moved.
  if (CheckTransferSize(block, &result, 2, 2)) return result;
  std::int32_t scratch;
  RaiseResult(&result, TransferField(block, &scratch, sizeof(ObjectRecord) + offsetof(AxisData, horizontal),
                                     sizeof(std::int32_t), sizeof(std::uint16_t), ConvertHorizontalFlag));
  return result;
}

bool StraightHit(ShortPoint probe, ObjectRecord* object) {
  const StraightGeometry& g = Straight(object)->geometry;
  // The bounds limit the hit to the drawn part. Their margin of at least 2 pixels matters for a
  // level or upright segment, whose plain box would have no height or width.
  return ShortRectContainsPoint(probe, &object->bounds) && PointNearLine(probe, FirstPoint(g), SecondPoint(g));
}

bool StraightInRect(const ShortRect* rect, ObjectRecord* object) {
  const StraightData* data = Straight(object);
  // Uses the drawn ends, so a line is also found far outside its two defining points.
  return ShortSegmentHitsRect(rect, data->endA, data->endB);
}

// Finds the label nearest the probe and checks that the probe is close enough to it. With unit 40,
// tick step 4 and a label period of 20, labels are 80 pixels apart; a probe 165 pixels along gives
// k 2, value 160 / 40 = 4 and a distance of 5. The offset is written even when the result is
// false.
bool HitAxisTickLabel(ObjectRecord* object, ShortPoint probe, double* value, double* offset) {
  const AxisData* axis = Axis(object);
  const bool horizontal = axis->horizontal != 0;
  const double along = horizontal ? probe.h - axis->origin.h : probe.v - axis->origin.v;
  *offset = along;
  const double spacing = axis->labelPeriod * axis->tickStep;
  const double k = std::floor(along / spacing + 0.5);
  // The origin carries no label to hit, and a spacing of zero makes k infinite or NaN.
  if (k == 0 || !std::isfinite(k)) return false;
  *value = k * spacing / axis->unit;
  const double d = std::fabs(k * spacing - along);
  if (!horizontal) {
    if (!(d < (AxisNumberHeight() + AxisNumberGap()) / 2)) return false;
    // Up to the 100th label the probe must also lie right of the first third of the number's
    // width; beyond that, longer numbers may fill the whole width.
    return std::fabs(k) > 100 || probe.h > object->bounds.left + AxisNumberWidth() / 3;
  }
  return d < AxisNumberWidth() / 4;
}

void StraightPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined) {
  const StraightGeometry& g = Straight(path)->geometry;
  *point = RealPoint{g.h1 + parameter * (g.h2 - g.h1), g.v1 + parameter * (g.v2 - g.v1)};
  *defined = 1;
}

void SegmentRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point) {
  double t;
  RealPoint at;
  std::int32_t defined;
  if (preferVisible && path->defined) {
    // Retrying helps only if the segment's box meets the rectangle; otherwise the first draw is
    // taken.
    int tries = rect != nullptr && ShortRectsOverlap(rect, &path->bounds) ? 15 : 1;
    for (;;) {
      // Not near either end, nor near the midpoint.
      do {
        t = RandomFraction() * 0.8 + 0.1;
      } while (0.4 < t && t < 0.6);
      StraightPointAtParameter(path, t, &at, &defined);
      --tries;
      // The last try is kept even if it lies outside the rectangle.
      if (tries == 0 || (rect != nullptr && ShortRectContainsPoint(ToShortPoint(at), rect))) break;
    }
  } else {
    t = RandomFraction();
    StraightPointAtParameter(path, t, &at, &defined);
  }
  if (stored != nullptr) *static_cast<double*>(stored) = t;
  *point = at;
}

void RayOrLineRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored,
                          RealPoint* point) {
  PathInterval range;
  if (StraightKindOf(path) == kStraightRay) {
    RayParameterRange(path, rect, &range);
  } else {
    LineParameterRange(path, rect, &range);
  }
  const StraightGeometry& g = Straight(path)->geometry;
  // While a short object is being previewed, the visible range can span many times its length.
  // With dh 10 and a range of -20 to 60, the limits below bring it to -1 to 2, so the point stays
  // near the defining points.
  if (preferVisible && rect != nullptr && path->toolPreview && path->defined && std::fabs(g.dh) < 28 &&
      std::fabs(g.dv) < 28) {
    if (range.low < -1 && range.high > 1) range.low = -1;
    if (range.high > 2 && range.low <= 0) range.high = 2;
  }
  double t = 0;
  for (int draw = 0; draw < 4; ++draw) {
    t = range.low + CoreRandom() * (range.high - range.low) / 32767;
    // Without a preference the first draw stands. Otherwise draws within 0.1 of either defining
    // point are rejected, and the fourth is taken whatever it is, so the loop ends.
    if (!preferVisible || draw == 3) break;
    if (std::fabs(t) >= 0.1 && std::fabs(t - 1) >= 0.1) break;
  }
  std::int32_t defined;
  StraightPointAtParameter(path, t, point, &defined);
  if (stored != nullptr) *static_cast<double*>(stored) = t;
}

void StraightNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored) {
  const StraightGeometry& g = Straight(path)->geometry;
  const StraightKind kind = StraightKindOf(path);
  // The two flags limit the result at the start and at the end: a ray has the first, a segment
  // both, a line or axis neither.
  const double t = ProjectPointOnLine(probe, foot, FirstPoint(g), g.dh, g.dv, g.slope,
                                      kind == kStraightRay || kind == kStraightSegment, kind == kStraightSegment);
  if (parameter != nullptr) *parameter = t;
  if (stored != nullptr) *static_cast<double*>(stored) = t;
}

// Clips the endless line to the rectangle, in parameters; limiting the result to a ray or segment
// is up to the caller. The object must be defined, since equal points would divide by zero. On
// false, t0 and t1 are not written.
bool StraightVisibleRange(ObjectRecord* path, const ShortRect* rect, double* t0, double* t1) {
  const StraightGeometry& g = Straight(path)->geometry;
  double low;
  double high;
  if (g.dh == 0) {
    // The left edge is outside and the right edge inside; a level line treats top and bottom the
    // same way.
    if (!(rect->left < g.h1 && g.h1 <= rect->right)) return false;
    low = (rect->top - g.v1) / g.dv;
    high = (rect->bottom - g.v1) / g.dv;
  } else if (g.dv == 0) {
    if (!(rect->top < g.v1 && g.v1 <= rect->bottom)) return false;
    low = (rect->left - g.h1) / g.dh;
    high = (rect->right - g.h1) / g.dh;
  } else {
    double left = (rect->left - g.h1) / g.dh;
    double right = (rect->right - g.h1) / g.dh;
    double top = (rect->top - g.v1) / g.dv;
    double bottom = (rect->bottom - g.v1) / g.dv;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The line is inside where its horizontal and vertical ranges overlap. From (0, 0) to (100,
    // 50), a rectangle with h 50 to 150 and v 0 to 100 gives 0.5 to 1.5 and 0 to 2, so 0.5 to 1.5
    // remains.
    low = std::max(left, top);
    high = std::min(right, bottom);
    if (!(low < high)) return false;
  }
  // Needed for level and upright lines that run towards smaller coordinates; the slanted case is
  // already in order.
  if (low > high) std::swap(low, high);
  *t0 = low;
  *t1 = high;
  return true;
}

void RayParameterRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval) {
  double t0;
  double t1;
  if (path->defined && rect != nullptr && StraightVisibleRange(path, rect, &t0, &t1)) {
    // Nothing exists before the start of a ray. If the rectangle lies wholly behind it, t1 is
    // below 0 as well and the default range is used.
    if (t0 < 0) t0 = 0;
    *interval = t1 < t0 ? PathInterval{0, 2} : PathInterval{t0, t1};
    return;
  }
  *interval = PathInterval{0, 2};
}

void LineParameterRange(ObjectRecord* path, const ShortRect* rect, PathInterval* interval) {
  double t0;
  double t1;
  if (path->defined && rect != nullptr && StraightVisibleRange(path, rect, &t0, &t1)) {
    *interval = PathInterval{t0, t1};
    return;
  }
  *interval = PathInterval{-1, 2};
}

// Reports evenly spaced samples with both ends included: 5 samples over 0 to 1 come at 0, 0.25,
// 0.5, 0.75 and 1. A count of 1 or less gives a single sample, at the high end.
void StraightSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval* interval,
                          PathSampleCallback callback, void* datum) {
  const StraightGeometry& g = Straight(path)->geometry;
  const double t0 = interval->low;
  const double t1 = interval->high;
  if (count > 1) {
    const double step = (t1 - t0) / (count - 1);
    const RealPoint pointStep{step * (g.h2 - g.h1), step * (g.v2 - g.v1)};
    RealPoint point{g.h1 + t0 * (g.h2 - g.h1), g.v1 + t0 * (g.v2 - g.v1)};
    double t = t0;
    for (std::int32_t i = 0; i < count - 1; ++i) {
      callback(datum, t, point, 1);
      t += step;
      point.h += pointStep.h;
      point.v += pointStep.v;
    }
  }
  // The last sample is computed directly from t1, so rounding gathered by the repeated additions
  // cannot shift it.
  callback(datum, t1, RealPoint{g.h1 + t1 * (g.h2 - g.h1), g.v1 + t1 * (g.v2 - g.v1)}, 1);
}

void StraightSpanLength(ObjectRecord* path, const PathInterval* interval, double* length) {
  const StraightGeometry& g = Straight(path)->geometry;
  const double span = interval->high - interval->low;
  *length = std::sqrt((span * g.dv) * (span * g.dv) + (span * g.dh) * (span * g.dh));
}
