/*
 * Computes where points stand and keeps their stored numbers in step with it. The construction
 * routines go from parents and stored numbers to a position. SetPointPosition and ConstrainPoint
 * go the other way: they pull a requested position onto the point's path or axis and store the
 * parameter or distance that belongs to it. The bounds are derived from the position, so
 * PointScreenPosition has to run after the last change of position. A point that cannot be
 * constructed is marked undefined and keeps its old bounds.
 */
#include "core/model/objects/points.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/geometry/intersections.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/model/transfer/geometry_transfer.h"

namespace {

PointData* Point(ObjectRecord* object) { return ObjectClassData<PointData>(object); }

// The numbers a constructed point keeps in its data handle (a distance, or two coordinates).
double* StoredNumbers(ObjectRecord* point) { return static_cast<double*>(PathStoredParameter(point)); }

// The index is checked first because it is used to reach into the descriptor table.
bool IsConstrainedConstruction(std::int32_t construction) {
  return IsConstructionIndex(construction) && (ConstructionDescriptorTable[construction].flags & kConstrainedPoint) != 0;
}

// Where a unit point's origin lies and along which axis it moves.
struct UnitAxis {
  RealPoint origin;
  bool horizontal;
};

// Whether the parents a unit point's axis is read from hold the data read: a point (and its own
// first parent) for the point rows, an axis for the axis rows.
bool HasUnitAxis(const ObjectRecord* point) {
  // This has to hold before UnitAxisOf is called, which reads the parents without testing them.
  // The cases of the two functions must stay matched, or one would approve a parent that the other
  // reads as a different class.
  const ObjectRecord* parent = ObjectParent(point, 0);
  if (parent == nullptr) return false;
  switch (point->constructionIndex) {
    case HorizontalUnitPointConstruction:
    case VerticalUnitPointConstruction: return IsPointObject(parent);
    case VerticalUnitPointFromPointsConstruction:
    case VerticalUnitPointAlongPointsConstruction: return IsPointObject(parent) && IsPointObject(ObjectParent(parent, 0));
    default: return parent->objectClass == kAxisClass;
  }
}

UnitAxis UnitAxisOf(ObjectRecord* point) {
  ObjectRecord* parent = ObjectParent(point, 0);
  switch (point->constructionIndex) {
    case HorizontalUnitPointConstruction: return {PointPosition(parent), true};
    case VerticalUnitPointConstruction: return {PointPosition(parent), false};
    case VerticalUnitPointFromPointsConstruction:
    case VerticalUnitPointAlongPointsConstruction:
      // The parent is itself a unit point, so the origin is that point's own parent. The new axis
      // is perpendicular to the parent's: horizontal when the parent is a vertical unit point,
      // vertical otherwise.
      return {PointPosition(ObjectParent(parent, 0)), parent->constructionIndex == VerticalUnitPointConstruction};
    default: {
      const AxisData* axis = ObjectClassData<AxisData>(parent);
      // Here too the point goes on the other axis, so a horizontal parent axis gives a vertical
      // one through the same origin.
      return {axis->origin, axis->horizontal == 0};
    }
  }
}

// Vertical coordinates grow downwards, so a positive distance goes right or up. From the origin
// 100, 100 a distance of 25 gives 125, 100 on the horizontal axis and 100, 75 on the vertical one.
void PlaceOnUnitAxis(ObjectRecord* point, const UnitAxis& axis, double d) {
  Point(point)->position =
      axis.horizontal ? RealPoint{axis.origin.h + d, axis.origin.v} : RealPoint{axis.origin.h, axis.origin.v - d};
}

}  // namespace

std::int32_t CurrentPointRadius() { return DisplayMetrics.pointRadius; }

void PointScreenPosition(ObjectRecord* point) {
  const ShortPoint s = ToShortPoint(Point(point)->position);
  const std::int32_t r = CurrentPointRadius();
  // The extra 1 makes the right and bottom edges exclusive and keeps the point centred: radius 3
  // at 50, 40 gives 47, 37, 54, 44, which is 7 pixels each way.
  point->bounds = ShortRect{static_cast<std::int16_t>(s.h - r), static_cast<std::int16_t>(s.v - r),
                            static_cast<std::int16_t>(s.h + r + 1), static_cast<std::int16_t>(s.v + r + 1)};
}

// Takes the current position as a wish, moves the point to the nearest place its construction
// allows and updates the stored number. The bounds are not refreshed, so callers do that
// afterwards.
void ConstrainPoint(ObjectRecord* point) {
  ObjectRecord* parent = ObjectParent(point, 0);
  if (parent == nullptr || !parent->defined) {
    point->defined = 0;
    return;
  }
  if (point->constructionIndex == PointOnObjectConstruction) {
    const PathInterfaceRow* row = PathRowOfObject(parent);
    void* stored = PathStoredParameter(point);
    if (row == nullptr || stored == nullptr) {
      point->defined = 0;
      return;
    }
    RealPoint foot;
    // The parameter goes straight into the point's storage in the path's own layout, so the
    // separate output is not needed. The foot is received in a local and becomes the position on
    // the next line.
    row->slots.nearestParameter(parent, Point(point)->position, &foot, nullptr, stored);
    Point(point)->position = foot;
    return;
  }
  double* distance = StoredNumbers(point);
  // Without a stored distance or a readable axis the point stays where it was put.
  if (distance == nullptr || !HasUnitAxis(point)) return;
  const UnitAxis axis = UnitAxisOf(point);
  const RealPoint p = Point(point)->position;
  double d = axis.horizontal ? p.h - axis.origin.h : axis.origin.v - p.v;
  // Written as a negated comparison, the test sends a NaN to the minimum as well.
  if (!(d >= kMinimumUnitDistance)) d = kMinimumUnitDistance;
  // Placing the point again drops its offset across the axis. With the origin at 100, 100 and a
  // horizontal axis, a wish of 140, 90 gives a distance of 40 and, if the minimum is no larger,
  // the position 140, 100.
  PlaceOnUnitAxis(point, axis, d);
  *distance = d;
}

// A caller that already knows the path parameter passes it together with the matching position,
// and no search is made; the two have to agree, because the position is then kept as given.
// Without a parameter the nearest place on the path is looked up.
void SetPointPosition(ObjectRecord* point, RealPoint position, std::int32_t defined, const double* parameter) {
  point->defined = static_cast<std::uint8_t>(defined);
  Point(point)->position = position;
  if (point->constructionIndex == PointOnObjectConstruction) {
    ObjectRecord* path = ObjectParent(point, 0);
    const PathInterfaceRow* row = path != nullptr ? PathRowOfObject(path) : nullptr;
    void* stored = PathStoredParameter(point);
    if (path == nullptr || !path->defined || row == nullptr || stored == nullptr) {
      point->defined = 0;
    } else if (parameter != nullptr) {
      row->slots.storeParameter(path, *parameter, stored);
    } else if (point->defined) {
      // An undefined point has no meaningful position to search from, so its stored parameter is
      // left as it was.
      RealPoint foot;
      row->slots.nearestParameter(path, position, &foot, nullptr, stored);
      Point(point)->position = foot;
    }
  } else if (IsConstrainedConstruction(point->constructionIndex)) {
    ConstrainPoint(point);
  }
  // This comes last because the branches above may have moved the point or marked it undefined.
  if (point->defined) PointScreenPosition(point);
}

void CopyPointValues(const ObjectRecord* from, ObjectRecord* to) {
  to->defined = from->defined;
  // An undefined source passes on only its state, so the target keeps its last position. Bounds
  // and stored numbers are not copied.
  if (from->defined) Point(to)->position = PointPosition(from);
}

void MapPointPositions(const ObjectRecord* source, ObjectRecord* target,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context) {
  // The local copy lets source and target be the same object, as the mapping then never reads what
  // it is writing.
  const RealPoint from = PointPosition(source);
  mapping(&from, &Point(target)->position, 1, context);
  // A mapped position may lie off the target's own path or axis, so it is pulled back and its
  // stored number renewed before the bounds are taken.
  if (IsConstrainedConstruction(target->constructionIndex)) ConstrainPoint(target);
  if (target->defined) PointScreenPosition(target);
}

// Returns false without touching the point when the shortcut does not apply, so the caller can
// restore and map it in the usual way. Constrained points are refused because they would also need
// their stored number brought into line.
bool MapPointFromSaved(ObjectRecord* point, const std::uint8_t* saved, std::size_t size,
                       void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                       const void* context) {
  if (point->objectClass != kPointClass || point->defined == 0 || size != sizeof(RealPoint) ||
      IsConstrainedConstruction(point->constructionIndex)) {
    return false;
  }
  // Put back, the point would stand at the saved position with its bounds there; mapped, it
  // moves from there and takes the bounds of where it lands, which is all that is left.
  RealPoint from;
  // The saved bytes need not be aligned for doubles, so they are copied out instead of being read
  // in place.
  std::memcpy(&from, saved, sizeof from);
  mapping(&from, &Point(point)->position, 1, context);
  PointScreenPosition(point);
  return true;
}

[[nodiscard]] ResultCode TransferPointData(TransferBlock* block) {
  // The class data lies directly behind the object record, which is why the offset starts with the
  // record's size. PointScreenPosition is handed along because the bounds depend on the two
  // doubles.
  return TransferDoublesField(block, sizeof(ObjectRecord) + offsetof(PointData, position), 2, PointScreenPosition);
}

// Averages the two defining points of the segment. Success leaves the defined flag as it came in;
// only a parent of another class clears it.
void MidpointOfSegment(ObjectRecord* point, ObjectRecord** parents) {
  if (parents[0]->objectClass != kStraightObjectClass) {
    point->defined = 0;
    return;
  }
  const StraightGeometry& g = ObjectClassData<StraightData>(parents[0])->geometry;
  Point(point)->position = RealPoint{(g.h1 + g.h2) / 2, (g.v1 + g.v2) / 2};
  PointScreenPosition(point);
}

void IntersectionOfStraights(ObjectRecord* point, ObjectRecord** parents) {
  StraightGeometry a;
  StraightGeometry b;
  StraightKind kindA;
  StraightKind kindB;
  bool isArc;
  RealPoint found;
  // The chain stops at the first failure, so the position found is used only when both geometries
  // were read and an intersection exists.
  const bool ok = GetStraightGeometry(parents[0], &a, &kindA, &isArc) &&
                  GetStraightGeometry(parents[1], &b, &kindB, &isArc) &&
                  IntersectStraights(&a, kindA, &b, kindB, &found);
  point->defined = ok ? 1 : 0;
  if (!ok) return;
  Point(point)->position = found;
  PointScreenPosition(point);
}

void IntersectionOfStraightAndCurve(ObjectRecord* point, ObjectRecord** parents) {
  // The construction selects one of two possible intersections, and the opposite sign names the
  // other.
  const int choice = point->constructionIndex == StraightCircleIntersectionFirstConstruction ? 1 : -1;
  StraightGeometry line;
  StraightKind kind;
  bool isArc;
  RealPoint found;
  RoundGeometry round;
  bool ok = false;
  if (GetStraightGeometry(parents[0], &line, &kind, &isArc)) {
    if (GetRoundGeometry(parents[1], &round)) {
      // Where only one intersection exists both choices sit on it.
      ok = IntersectStraightCircle(&line, kind, &round, choice, &found) ||
           IntersectStraightCircle(&line, kind, &round, -choice, &found);
    } else if (IsArcObject(parents[1]) && IsStraightArc(parents[1])) {
      // An arc that has become straight has no round geometry to use and is met as a segment. Two
      // straight objects meet in one point at most, so the choice plays no part.
      const StraightGeometry segment = StraightArcGeometry(parents[1]);
      ok = IntersectStraights(&segment, kStraightSegment, &line, kind, &found);
    }
  }
  point->defined = ok ? 1 : 0;
  if (!ok) return;
  Point(point)->position = found;
  PointScreenPosition(point);
}

namespace {

bool IsStraightArcObject(const ObjectRecord* object) { return IsArcObject(object) && IsStraightArc(object); }

}  // namespace

// Handles three cases: two straight arcs, one straight arc with a round curve, and two round
// curves. A curve that is neither straight nor readable as round leaves the point undefined.
void IntersectionOfCurves(ObjectRecord* point, ObjectRecord** parents) {
  const int choice = point->constructionIndex == CircleCircleIntersectionFirstConstruction ? 1 : -1;
  RealPoint found;
  bool ok = false;
  const bool firstStraight = IsStraightArcObject(parents[0]);
  const bool secondStraight = IsStraightArcObject(parents[1]);
  RoundGeometry c1;
  RoundGeometry c2;
  if (firstStraight && secondStraight) {
    const StraightGeometry a = StraightArcGeometry(parents[0]);
    const StraightGeometry b = StraightArcGeometry(parents[1]);
    ok = IntersectStraights(&a, kStraightSegment, &b, kStraightSegment, &found);
  } else if (firstStraight || secondStraight) {
    // The straight arc's segment against the other curve; the choice turns with the order.
    const StraightGeometry segment = StraightArcGeometry(parents[firstStraight ? 0 : 1]);
    // For the first construction, choice 1, a straight first parent gives turned = -1 and tries 1
    // first; a straight second parent gives turned = 1 and tries -1 first. If that fails, the
    // other sign is tried.
    const int turned = firstStraight ? -choice : choice;
    ok = GetRoundGeometry(parents[firstStraight ? 1 : 0], &c1) &&
         (IntersectStraightCircle(&segment, kStraightSegment, &c1, -turned, &found) ||
          IntersectStraightCircle(&segment, kStraightSegment, &c1, turned, &found));
  } else if (GetRoundGeometry(parents[0], &c1) && GetRoundGeometry(parents[1], &c2)) {
    // When the chosen intersection does not exist the other one is used, so the point is undefined
    // only if neither is found.
    ok = IntersectCircles(&c1, &c2, choice, &found) || IntersectCircles(&c1, &c2, -choice, &found);
  }
  point->defined = ok ? 1 : 0;
  if (!ok) return;
  Point(point)->position = found;
  PointScreenPosition(point);
}

void PointOnPath(ObjectRecord* point, ObjectRecord** parents) {
  // Set before the slot runs, because the slot may clear it when the stored parameter has no place
  // on the path.
  point->defined = 1;
  const PathInterfaceRow* row = PathRowOfObject(parents[0]);
  if (row == nullptr || PathStoredParameter(point) == nullptr) {
    point->defined = 0;
    return;
  }
  row->slots.pointAtStoredParameter(parents[0], point);
  if (point->defined) PointScreenPosition(point);
}

// Puts the point at its stored distance from the parent point, to the right for the horizontal
// construction and upwards otherwise. Success leaves the defined flag unchanged.
void UnitPointOnAxis(ObjectRecord* point, ObjectRecord** parents) {
  const double* distance = StoredNumbers(point);
  if (distance == nullptr || !IsPointObject(parents[0])) {
    point->defined = 0;
    return;
  }
  const RealPoint origin = PointPosition(parents[0]);
  PlaceOnUnitAxis(point, UnitAxis{origin, point->constructionIndex == HorizontalUnitPointConstruction}, *distance);
  PointScreenPosition(point);
}

// Places the second unit point on the axis perpendicular to the first. Depending on the
// construction the distance is copied from the parent unit point, taken from the parent axis or
// read from the point's own stored number.
void UnitPointOnOtherAxis(ObjectRecord* point, ObjectRecord** parents) {
  if (!HasUnitAxis(point)) {
    point->defined = 0;
    return;
  }
  const UnitAxis axis = UnitAxisOf(point);
  double d;
  switch (point->constructionIndex) {
    case VerticalUnitPointFromPointsConstruction: {
      ObjectRecord* unitPoint = parents[0];
      const RealPoint u = PointPosition(unitPoint);
      // The signs amount to a quarter turn about the origin. With the origin at 100, 100 a parent
      // at 130, 100 gives 30 and the place 100, 70; a parent at 100, 70 gives -30 and the place
      // 70, 100.
      d = unitPoint->constructionIndex == VerticalUnitPointConstruction ? u.v - axis.origin.v : u.h - axis.origin.h;
      break;
    }
    case VerticalUnitPointFromAxesConstruction: d = ObjectClassData<AxisData>(parents[0])->unit; break;
    default: {
      const double* distance = StoredNumbers(point);
      if (distance == nullptr) {
        point->defined = 0;
        return;
      }
      // This point has a distance of its own, the one ConstrainPoint rewrites when the point is
      // moved.
      d = *distance;
      break;
    }
  }
  PlaceOnUnitAxis(point, axis, d);
  PointScreenPosition(point);
}

void PlotPoint(ObjectRecord* point, ObjectRecord** parents) {
  const std::int32_t construction = point->constructionIndex;
  const bool stored = construction == PlotPointRectangularConstruction || construction == PlotPointPolarConstruction;
  // With stored coordinates the system is the only parent read; with measured ones the two values
  // come first and the system third.
  ObjectRecord* system = stored ? parents[0] : parents[2];
  double a;
  double b;
  if (stored) {
    const double* numbers = StoredNumbers(point);
    if (numbers == nullptr) {
      point->defined = 0;
      return;
    }
    a = numbers[0];
    b = numbers[1];
  } else {
    // An infinite value has no place in the sketch, so it is treated like a missing one.
    if (!GetObjectValue(parents[0], &a) || !GetObjectValue(parents[1], &b) || std::isinf(a) || std::isinf(b)) {
      point->defined = 0;
      return;
    }
    // Measured angles come in the sketch's angle unit and are converted for the sine and cosine
    // below. Stored angles skip this step and are used as radians.
    if (construction == PlotPointFromMeasuresPolarConstruction) b = AngleToRadians(b, SketchAngleUnit());
  }
  if (system->objectClass != kCoordinateSystemClass) {
    point->defined = 0;
    return;
  }
  const CoordinateSystemData* frame = ObjectClassData<CoordinateSystemData>(system);
  const bool polar = construction == PlotPointPolarConstruction || construction == PlotPointFromMeasuresPolarConstruction;
  // With the origin at 200, 200 and units of 20, the polar pair 2 and a quarter turn gives 200,
  // 160, and the rectangular pair 3 and 1 gives 260, 180. The vertical part is subtracted because
  // screen coordinates grow downwards.
  const RealPoint position =
      polar ? RealPoint{frame->origin.h + std::cos(b) * frame->unitH * a, frame->origin.v - std::sin(b) * frame->unitV * a}
            : RealPoint{frame->origin.h + frame->unitH * a, frame->origin.v - frame->unitV * b};
  Point(point)->position = position;
  if (point->defined) PointScreenPosition(point);
}
