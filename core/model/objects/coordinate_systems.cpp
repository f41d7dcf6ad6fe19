/*
 * Turns a pair of axes into a coordinate system with an origin, two unit lengths and a grid, then
 * tests and snaps points against it. CoordinateSystemFromAxes takes origin and units from the
 * parents and has GridSpacing derive the display steps, so those must be current before GridHit
 * reads them; snapping rounds to whole units instead. The current-system mark of CurrentSketch
 * decides which system free points snap to and whether a change dirties the command groups. The
 * rest finds the system an object depends on and transfers the grid form.
 */
#include "core/model/objects/coordinate_systems.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// Does not check the class, so the caller must already know the object is a coordinate system;
// CoordinateSystemOf is the checked way in.
CoordinateSystemData* System(ObjectRecord* object) { return ObjectClassData<CoordinateSystemData>(object); }

// The grid covers the whole sketch.
constexpr ShortRect kGridBounds{-20000, -20000, 20000, 20000};

// Command groups whose states follow the current coordinate system.

bool IsCurrentSystemOfFront(const ObjectRecord* system) {
  if (CurrentSketch == nullptr || CurrentSketch != FrontSketch) return false;
  const MarkSlot& slot = CurrentSketch->marks.roles[kCurrentCoordinateSystemMark];
  return slot.state == kMarkSet && slot.object == system;
}

// One step of the 1-2-5 sequence: position 0 doubles, 1 multiplies by 2.5, 2 doubles again.
constexpr double kGrowFactors[3] = {2.0, 2.5, 2.0};

bool Finite(double value) { return std::isfinite(value); }

// x reduced by whole steps while it is above 0, so that it ends in (-step, 0].
double ReduceBySteps(double x, double step) {
  // A value at or below 0 comes back unchanged, even below -step. Otherwise 37 with step 20 leaves
  // 17 and gives -3, the signed distance to the next multiple. The step must be positive.
  if (x <= 0) return x;
  const double rest = std::fmod(x, step);
  return rest == 0 ? 0 : rest - step;
}

// The form is 32 bits in memory and 16 bits in the stream, hence the separate branches per
// direction.
[[nodiscard]] ResultCode ConvertGridForm(void* destination, const void* source, std::int32_t direction,
                                         const TransferSide* stream) {
  if (direction == kTransferReading) {
    std::uint16_t stored;
    std::memcpy(&stored, source, sizeof stored);
    // An unknown stored form still fills the destination, with the rectangular grid, while the
    // result code reports it.
    const std::int32_t form = stored < kGridFormCount ? stored : kRectangularGrid;
    std::memcpy(destination, &form, sizeof form);
    return stored < kGridFormCount ? kResultSuccess : ResultCode{9};
  }
  std::int32_t form;
  std::memcpy(&form, source, sizeof form);
  const auto stored = static_cast<std::uint16_t>(form & 0xFFFF);
  std::memcpy(destination, &stored, sizeof stored);
  // Writing an out-of-range form is an error just for a handheld-format stream; elsewhere the low
  // 16 bits go out as they are. The destination is already written in both cases.
  if (stored >= kGridFormCount && stream != nullptr && stream->kind == kTransferSideStream &&
      stream->sectionVersion == kHandheldTransferFormat) {
    return 10;
  }
  return kResultSuccess;
}

}  // namespace

const CoordinateSystemData* CoordinateSystemOf(const ObjectRecord* object) {
  return object != nullptr && object->objectClass == kCoordinateSystemClass
             ? ObjectClassData<CoordinateSystemData>(object)
             : nullptr;
}

// Moves the step along the 1-2-5 cycle into the range. With 20 to 50, a step of 7 grows to 14,
// then 35; 1000 shrinks through 500, 200 and 100 to 50. On unusable input it returns false and
// leaves the step alone.
bool GridTickStep(double* step, double minimum, double maximum) {
  double value = *step;
  if (!Finite(value) || !(value > 0) || !Finite(minimum) || !Finite(maximum)) return false;
  int position = 0;
  while (value < minimum) {
    value *= kGrowFactors[position];
    position = (position + 1) % 3;
  }
  // Shrinking retraces the same cycle: the factor undone is the one of the step before.
  while (value > maximum) {
    position = (position + 2) % 3;
    value /= kGrowFactors[position];
  }
  *step = value;
  return true;
}

void GridSpacing(CoordinateSystemData* system) {
  double h = system->unitH;
  double v = system->unitV;
  if (system->gridForm != kPolarGrid) {
    // Each direction is fitted separately, so the two steps may end up different multiples of
    // their units. The upper limit is 2.5 times the lower because that is the largest single
    // factor: a shrink from above it cannot land below the minimum.
    const double minimum = DisplayMetrics.minGridSpacing;
    GridTickStep(&h, minimum, 2.5 * minimum);
    GridTickStep(&v, minimum, 2.5 * minimum);
  } else if (Finite(h) && Finite(v) && h > 0 && v > 0) {
    // Both steps take the same factors, which keeps the ratio of the units and so the shape of the
    // rings.
    const double area = DisplayMetrics.minPolarCellArea;
    const double spacing = DisplayMetrics.minPolarSpacing;
    int n = 0;
    // Shrinks until the cell is no larger than the area limit, possibly overshooting. The index is
    // left so that the next loop's first growth undoes the last shrink: with a limit of 1000, 40
    // by 40 drops to 20 by 20 and grows back to 40 by 40.
    while (h * v > area) {
      const double factor = n == 2 ? 0.4 : 0.5;
      h *= factor;
      v *= factor;
      n = n == 0 ? 2 : n - 1;
    }
    while (h * v < area || h < spacing || v < spacing) {
      h *= kGrowFactors[n];
      v *= kGrowFactors[n];
      n = (n + 1) % 3;
    }
  }
  system->gridStepH = h;
  system->gridStepV = v;
}

void CoordinateSystemFromAxes(ObjectRecord* object, ObjectRecord** parents) {
  CoordinateSystemData* system = System(object);
  object->bounds = kGridBounds;
  ObjectRecord* first = parents[0];
  ObjectRecord* second = parents[1];
  // The class checks must come before the class data is read as AxisData. If they fail, the
  // origin, units and steps of the last good update stay in place.
  bool defined = first->defined && second->defined && first->objectClass == kAxisClass &&
                 second->objectClass == kAxisClass;
  if (defined) {
    const AxisData* a = ObjectClassData<AxisData>(first);
    const AxisData* b = ObjectClassData<AxisData>(second);
    system->origin = a->origin;
    // Only the first axis's orientation is consulted; the second is taken to be the other one.
    system->unitH = a->horizontal ? a->unit : b->unit;
    system->unitV = a->horizontal ? b->unit : a->unit;
    // A system is usable only with finite positive units: every grid loop depends on them.
    defined = Finite(system->unitH) && Finite(system->unitV) && system->unitH > 0 && system->unitV > 0;
    if (defined) GridSpacing(system);
  }
  object->defined = defined ? 1 : 0;
  // The command groups are marked only when definedness flips, not on each update during a drag.
  if (system->definedLastTime != object->defined) {
    system->definedLastTime = object->defined;
    if (IsCurrentSystemOfFront(object)) {
      MarkCommandGroupDirty(kGroupSnapping);
      MarkCommandGroupDirty(kGroupSelection);
      MarkCommandGroupDirty(kGroupGrid);
    }
  }
}

bool GridHit(ShortPoint probe, ObjectRecord* object) {
  const CoordinateSystemData* system = System(object);
  double dh = std::fabs(probe.h - system->origin.h);
  double dv = std::fabs(probe.v - system->origin.v);
  const double stepH = system->gridStepH;
  const double stepV = system->gridStepV;
  if (!Finite(stepH) || !Finite(stepV) || !(stepH > 0) || !(stepV > 0)) return false;
  if (system->gridForm != kPolarGrid) {
    // A hit needs both directions to be within 2 of a grid line, so it is the crossings that
    // respond. With step 20, an offset of 39 becomes 37, reduces to -3 and passes; 43 becomes 41,
    // reduces to -19 and fails.
    return ReduceBySteps(dh - 2, stepH) >= -4 && ReduceBySteps(dv - 2, stepV) >= -4;
  }
  double th = 2;
  if (stepH != stepV) {
    // Scaling the horizontal offset by the step ratio turns elliptical rings into circles spaced
    // stepV apart; its tolerance must be scaled with it.
    dh *= stepV / stepH;
    th = 2 * stepV / stepH;
  }
  const double o = std::max(th, 2.0);
  const double d2 = dh * dh + dv * dv;
  // The smallest o + k * step whose square reaches d2.
  const double steps = std::max(0.0, std::ceil((std::sqrt(d2) - o) / stepV) - 1);
  // The estimate starts a step low and the loop climbs to the exact radius, so square-root
  // rounding cannot skip a ring.
  double radius = o + steps * stepV;
  while (radius * radius < d2) radius += stepV;
  // Rejects points in the gap between rings. With step 20 and tolerance 2, a distance of 30 gives
  // radius 42, and 38 exceeds 30, so it misses; 41 passes with ring radius 40.
  if ((radius - 2 * o) * (radius - 2 * o) > d2) return false;
  const double rho = radius - o;
  // Absolute offsets, ordered by size, fold the plane into one 45-degree wedge. The sine and
  // cosine pairs for 0, 15, 30 and 45 degrees then cover all 24 rays. Each tolerance has to follow
  // its own offset through the swap.
  const bool hSmaller = dh < dv;
  const double smaller = hSmaller ? dh : dv;
  const double larger = hSmaller ? dv : dh;
  const double smallTolerance = hSmaller ? th : 2;
  const double largeTolerance = hSmaller ? 2 : th;
  constexpr double kDirections[4][2] = {
      {0, 1}, {0.2588190451025, 0.965925826289}, {0.5, 0.8660254037844}, {0.7071067811865, 0.7071067811865}};
  for (const auto& direction : kDirections) {
    if (std::fabs(smaller - rho * direction[0]) <= smallTolerance &&
        std::fabs(larger - rho * direction[1]) <= largeTolerance) {
      return true;
    }
  }
  return false;
}

void SnapPointToGrid(RealPoint* point, const ObjectRecord* object) {
  const CoordinateSystemData* system = CoordinateSystemOf(object);
  if (system == nullptr) return;
  const double x = (point->h - system->origin.h) / system->unitH;
  const double y = (point->v - system->origin.v) / system->unitV;
  // The origin is already a grid point, and a zero unit shows up here as a non-finite quotient;
  // both leave the point unmoved.
  if ((x == 0 && y == 0) || !Finite(x) || !Finite(y)) return;
  if (system->gridForm != kPolarGrid) {
    // Halves round upward: 2.5 goes to 3 and -2.5 to -2.
    point->h = system->origin.h + system->unitH * std::floor(x + 0.5);
    point->v = system->origin.v + system->unitV * std::floor(y + 0.5);
    return;
  }
  // Radius and angle are rounded separately: x 2, y -2 has radius 2.83 and angle 45 degrees, so it
  // moves to radius 3 at 45 degrees. The vertical sign is flipped on the way in and back out
  // because v grows downwards.
  const double r = std::floor(std::sqrt(x * x + y * y) + 0.5);
  // Radians to fifteen-degree steps and back, with the geometry's constants.
  const double a = r == 0 ? 0 : std::floor(std::atan2(-y, x) * 3.8197186342054796 + 0.5) * 0.26179938779915;
  point->h = system->origin.h + r * std::cos(a) * system->unitH;
  point->v = system->origin.v - r * std::sin(a) * system->unitV;
}

void SnapFreePointToGrid(ObjectRecord* point, double tolerance) {
  if (CurrentSketch == nullptr) return;
  const MarkSlot& slot = CurrentSketch->marks.roles[kCurrentCoordinateSystemMark];
  if (slot.state != kMarkSet || slot.object == nullptr || !slot.object->defined) return;
  // Constructed points get their position from their parents, and unit points set the scale of the
  // grid itself, so neither is snapped.
  if (point->constructionIndex != IndependentObjectConstruction || !IsPointObject(point) ||
      CategoryIsA(point->category, kUnitPointCategory)) {
    return;
  }
  const RealPoint position = PointPosition(point);
  RealPoint snapped = position;
  SnapPointToGrid(&snapped, slot.object);
  // The tolerance applies to each direction on its own and is strict, so a tolerance of 0 never
  // moves a point.
  if (std::fabs(snapped.h - position.h) < tolerance && std::fabs(snapped.v - position.v) < tolerance) {
    ObjectClassData<PointData>(point)->position = snapped;
    PointScreenPosition(point);
  }
}

// Divides without checking, so the system needs nonzero units. With origin (100, 100) and units of
// 20, the point (140, 60) becomes (2, 2).
void ToCoordinates(RealPoint point, double* x, double* y, const CoordinateSystemData* system) {
  *x = (point.h - system->origin.h) / system->unitH;
  *y = -(point.v - system->origin.v) / system->unitV;
}

namespace {

ObjectRecord* SystemFoundFor(ObjectRecord* object, int depth);

// What one parent counts as: a system itself, an axis the system of its own parents.
ObjectRecord* ParentSystem(ObjectRecord* parent, int depth) {
  if (parent->objectClass == kCoordinateSystemClass) return parent;
  // The depth limit bounds the climb through chains of axes; past it the axis counts as having no
  // system.
  if (parent->objectClass == kAxisClass && depth < 8) return SystemFoundFor(parent, depth + 1);
  return nullptr;
}

ObjectRecord* SystemFoundFor(ObjectRecord* object, int depth) {
  if (object->objectClass == kCoordinateSystemClass) return object;
  ObjectRecord* found = nullptr;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* system = ParentSystem(ObjectParent(object, i), depth);
    if (system == nullptr) continue;
    // Two different systems make the answer ambiguous and give null, while the same one reached
    // through several parents is fine.
    if (found != nullptr && found != system) return nullptr;
    found = system;
  }
  return found;
}

}  // namespace

ObjectRecord* FindObjectCoordinateSystem(ObjectRecord* object) {
  return object != nullptr ? SystemFoundFor(object, 0) : nullptr;
}

bool InitCoordinateSystem(ObjectRecord* object, void* attributes) {
  if (object == nullptr) return true;
  CoordinateSystemData* system = System(object);
  std::int32_t form = kSquareGrid;
  if (attributes != nullptr) std::memcpy(&form, attributes, sizeof form);
  // A missing or out-of-range form becomes the square grid, unlike a bad form read from a stream,
  // which becomes rectangular.
  system->gridForm = form >= 0 && form < kGridFormCount ? form : kSquareGrid;
  system->formerMark = 0;
  // Starting at 0 makes the first update that defines the system count as a change.
  system->definedLastTime = 0;
  object->bounds = kGridBounds;
  object->drawnExtent = kEmptyShortRect;
  return true;
}

[[nodiscard]] ResultCode TransferCoordinateSystemRecord(TransferBlock* block) {
  ResultCode result = kResultSuccess;
  if (CheckTransferSize(block, &result, 2, 2)) return result;
  std::int32_t scratch;
  // The grid form is the one field in this two-byte record. Its offset counts from the start of
  // the object, with the class data lying directly behind the ObjectRecord.
  RaiseResult(&result, TransferField(block, &scratch, sizeof(ObjectRecord) + offsetof(CoordinateSystemData, gridForm),
                                     sizeof(std::int32_t), sizeof(std::uint16_t), ConvertGridForm));
  return result;
}

bool IsRescalableAxis(const ObjectRecord* object) {
  if (object == nullptr || object->constructionIndex != AxisThroughOriginConstruction) return false;
  const ObjectRecord* unit = ObjectParent(object, 1);
  if (unit == nullptr) return false;
  const std::int32_t construction = unit->constructionIndex;
  // This range test depends on the order of ConstructionIndex. It accepts 56 to 59, and 61 is
  // added below, which leaves out 60, VerticalUnitPointFromAxesConstruction.
  const bool ownUnitPoint =
      construction >= HorizontalUnitPointConstruction && construction <= VerticalUnitPointAlongPointsConstruction;
  return ownUnitPoint || construction == VerticalUnitPointAlongAxesConstruction;
}
