/*
 * Finds what the mouse points at by walking the current sketch's layer rings from the top layer
 * down; the first layer with a qualifying object decides. HitTestObjects drives the search:
 * Qualifies filters the candidates, HitPartOf names the part hit, and labels and then axis numbers
 * are tried only when no object was hit. When the part hit is a path, the search also looks for a
 * second path crossing it near the point and keeps the result in file state.
 * GetLastIntersectionHit reads that state, so it has to be called before the next hit test clears
 * it. The cursors kept in the sketch's layerLastSelected decide where a ring walk begins, which
 * lets stacked objects be reached in turn.
 */
#include "core/tools/interaction/hit_testing.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/expr/curve_handles.h"
#include "core/foundation/core_state_registry.h"
#include "core/geometry/intersections.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/pictures.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// The action buttons' layer is always walked from its head; the iterations' layer never.
constexpr std::int32_t kTopLayer = kDrawLayerCount - 1;

// Meaningful only while HaveCrossing is true; a new hit test clears the flag and leaves the old
// value here.
IntersectionHit LastCrossing{};
CORE_STATE(LastCrossing);
bool HaveCrossing = false;
CORE_STATE(HaveCrossing);

// The box gives thin objects some slack around the point: (10, 20) becomes left 9, top 19, right
// 12, bottom 22.
ShortRect SearchBox(ShortPoint point) {
  return ShortRect{static_cast<std::int16_t>(point.h - 1), static_cast<std::int16_t>(point.v - 1),
                   static_cast<std::int16_t>(point.h + 2), static_cast<std::int16_t>(point.v + 2)};
}

// Null for a class number at or past the end of the table, so a caller must test the row before
// using it.
const ObjectClassRow* ClassRowOf(const ObjectRecord* object) {
  return object->objectClass < kObjectClassCount ? &ObjectClassTable[object->objectClass] : nullptr;
}

// The flags and the bounds are tested first, so the class's own geometric test runs only for
// objects already close to the point.
bool Qualifies(ObjectRecord* object, ShortPoint point, const ShortRect& box, bool includeUnselectable) {
  if (object->defined == 0 || object->hidden != kShown || object->toolPreview != 0) return false;
  if (!ShortRectsOverlap(&object->bounds, &box)) return false;
  if (object->selectable == 0 && !includeUnselectable) return false;
  const ObjectClassRow* row = ClassRowOf(object);
  return row != nullptr && row->hitTest != nullptr && row->hitTest(point, object);
}

bool IsRound(const ObjectRecord* object) {
  return object->objectClass == kCircleClass || object->objectClass == kArcClass;
}

// The geometry a crossing is computed from: a line, or else a circle.
struct CrossingShape {
  // Tells which members are filled: line and kind when true, round when false.
  bool straight;
  StraightGeometry line;
  StraightKind kind;
  RoundGeometry round;
};

bool ShapeOf(const ObjectRecord* object, CrossingShape* shape) {
  bool isArc = false;
  // The straight form is tried first for every class, so an arc that yields one is handled as a
  // line from here on, although its class still counts as round.
  shape->straight = GetStraightGeometry(object, &shape->line, &shape->kind, &isArc);
  if (shape->straight) return true;
  if (object->objectClass == kCircleClass) {
    shape->round = CircleRoundGeometry(object);
    return true;
  }
  if (object->objectClass != kArcClass) return false;
  shape->round = ArcRoundGeometry(object);
  return true;
}

bool Near(RealPoint solution, ShortPoint point) {
  // A solution that is infinite or not a number is no crossing and must not reach the comparison.
  if (!std::isfinite(solution.h) || !std::isfinite(solution.v)) return false;
  // Truncation comes before the comparison: with the point at 100, a solution at 103.9 becomes 103
  // and counts, while 96.9 becomes 96, which is 4 away, and does not.
  return std::fabs(std::trunc(solution.h) - point.h) <= kCrossingTolerance &&
         std::fabs(std::trunc(solution.v) - point.v) <= kCrossingTolerance;
}

// Left squared because the result is only compared with another squared distance.
double SquaredDistance(RealPoint a, ShortPoint b) {
  const double dh = a.h - b.h;
  const double dv = a.v - b.v;
  return dh * dh + dv * dv;
}

// The crossing of two paths near the point; first and second are ordered (a circle second).
bool CrossingNear(ObjectRecord* first, ObjectRecord* second, ShortPoint point, IntersectionHit* hit) {
  CrossingShape a{};
  CrossingShape b{};
  if (!ShapeOf(first, &a) || !ShapeOf(second, &b)) return false;
  // Only the shapes change places, never first and second. This happens when both objects are
  // round and only the second gave a line; the caller has already put a round object after one
  // that is not.
  if (!a.straight && b.straight) std::swap(a, b);
  std::int32_t base = StraightIntersectionConstruction;
  // The construction follows the objects' classes, not the shapes computed above, so an arc that
  // gave a line still counts as round here.
  if (IsRound(second)) base = IsRound(first) ? CircleCircleIntersectionFirstConstruction
                                             : StraightCircleIntersectionFirstConstruction;
  RealPoint solutions[2] = {};
  bool counts[2] = {false, false};
  if (a.straight && b.straight) {
    counts[0] = IntersectStraights(&a.line, a.kind, &b.line, b.kind, &solutions[0]) && Near(solutions[0], point);
  } else if (a.straight) {
    // Two round objects of which the first gave a line try the other solution first.
    const int firstChoice = IsRound(first) && IsRound(second) ? -1 : 1;
    counts[0] = IntersectStraightCircle(&a.line, a.kind, &b.round, firstChoice, &solutions[0]) &&
                Near(solutions[0], point);
    counts[1] = IntersectStraightCircle(&a.line, a.kind, &b.round, -firstChoice, &solutions[1]) &&
                Near(solutions[1], point);
  } else {
    counts[0] = IntersectCircles(&a.round, &b.round, 1, &solutions[0]) && Near(solutions[0], point);
    counts[1] = IntersectCircles(&a.round, &b.round, -1, &solutions[1]) && Near(solutions[1], point);
  }
  int chosen = -1;
  if (counts[0] && counts[1]) {
    // With both solutions in reach the nearer one wins, measured without truncation; a tie keeps
    // solution 0. The chosen index is then added to base, so the second solution's construction
    // must directly follow the first's.
    chosen = SquaredDistance(solutions[1], point) < SquaredDistance(solutions[0], point) ? 1 : 0;
  } else if (counts[0] || counts[1]) {
    chosen = counts[0] ? 0 : 1;
  }
  if (chosen < 0) return false;
  *hit = IntersectionHit{first, second, base + chosen, solutions[chosen]};
  return true;
}

// Stops at the first crossing it meets, not the nearest one, and stores it for
// GetLastIntersectionHit.
bool FindCrossingPath(ObjectRecord* path, ShortPoint point) {
  const ShortRect box = SearchBox(point);
  SketchRecord* sketch = CurrentSketch;
  bool visited[kDrawLayerCount] = {};
  for (std::int32_t objectClass : {kStraightObjectClass, kCircleClass, kAxisClass}) {
    const std::int32_t layer = ObjectClassTable[objectClass].drawLayer;
    // Classes can share a drawing layer; the visited flags keep such a layer from being walked
    // twice.
    if (layer < 0 || layer >= kDrawLayerCount || visited[layer]) continue;
    visited[layer] = true;
    ObjectRecord* head = sketch->layerRings[layer];
    if (head == nullptr) continue;
    ObjectRecord* candidate = head;
    do {
      candidate = candidate->ringNext;
      const ObjectClassRow* row = ClassRowOf(candidate);
      // The candidate must itself lie under the point, but it may be unselectable, whatever the
      // caller of the hit test asked for.
      if (candidate == path || row == nullptr || row->intersectable != kIntersectable ||
          !Qualifies(candidate, point, box, true)) {
        continue;
      }
      ObjectRecord* first = path;
      ObjectRecord* second = candidate;
      // Puts the round object second, the order CrossingNear relies on. Two round objects keep the
      // hit path first.
      if (IsRound(first) && !IsRound(second)) std::swap(first, second);
      IntersectionHit hit{};
      if (CrossingNear(first, second, point, &hit)) {
        LastCrossing = hit;
        HaveCrossing = true;
        return true;
      }
    } while (candidate != head);
  }
  return false;
}

// Expects an object that has passed Qualifies. Zero means it was hit somewhere without a special
// part, such as the inside of a polygon away from its edges.
std::uint8_t HitPartOf(ObjectRecord* object, ShortPoint point) {
  std::uint8_t part = 0;
  switch (object->objectClass) {
    case kStraightObjectClass:
    case kCircleClass:
    case kAxisClass:
    case kArcClass:
      part = kHitOutline;
      // A crossing is added to the outline bit, 0x01 | 0x02 = 0x03, so callers should test bits
      // rather than compare the whole value.
      if (ClassRowOf(object)->intersectable == kIntersectable && FindCrossingPath(object, point)) part |= kHitCrossing;
      break;
    case kPolygonInteriorClass:
      if (PolygonEdgeHit(point, object)) part = kHitOutline;
      break;
    case kCircleInteriorClass:
      if (CircleOutlineHit(point, object)) part = kHitOutline;
      break;
    case kArcInteriorClass:
      if (ArcInteriorEdgeHit(point, object)) part = kHitOutline;
      break;
    case kActionButtonClass:
      if (ButtonFaceContainsPoint(point, object)) part = kHitButtonFace;
      break;
    case kPictureClass: {
      std::int32_t handle = 0;
      if (PictureHandlesHit(object, point, &handle)) part = kHitPictureHandle;
      break;
    }
    case kCurveClass: {
      ShortPoint handle{};
      if (HitTestCurveEndHandle(object, point, &handle)) part = kHitDomainHandle;
      break;
    }
    default:
      break;
  }
  return part;
}

// The first object of the ring walk, after the layer's cursor or its head.
ObjectRecord* RingStart(std::int32_t layer) {
  SketchRecord* sketch = CurrentSketch;
  ObjectRecord* head = sketch->layerRings[layer];
  if (head == nullptr) return nullptr;
  ObjectRecord* cursor = layer != kButtonLayer ? sketch->layerLastSelected[layer] : nullptr;
  // The ring is circular, so starting after the cursor makes the cursor's object the last one
  // tried. A cursor no longer linked into a ring cannot be followed, and the head is used instead.
  return (cursor != nullptr && cursor->ringNext != kNotLinked ? cursor : head)->ringNext;
}

// Bounds and selectability play no part here, so a label hit can return an object that the main
// walk passed over.
ObjectRecord* LabelFallback(ShortPoint point) {
  for (std::int32_t layer = kTopLayer; layer > kIterationLayer; --layer) {
    ObjectRecord* start = RingStart(layer);
    if (start == nullptr) continue;
    ObjectRecord* object = start;
    do {
      const ObjectClassRow* row = ClassRowOf(object);
      if (object->defined != 0 && object->hidden == kShown && row != nullptr && row->labelAllowed != nullptr &&
          row->labelAllowed(object) && HitObjectLabel(point, object)) {
        return object;
      }
      object = object->ringNext;
    } while (object != start);
  }
  return nullptr;
}

// The numbers along an axis: the first shown axis with a number under the point.
ObjectRecord* AxisNumbersFallback(ShortPoint point) {
  const std::int32_t layer = ObjectClassTable[kAxisClass].drawLayer;
  if (layer < 0 || layer >= kDrawLayerCount) return nullptr;
  ObjectRecord* start = RingStart(layer);
  if (start == nullptr) return nullptr;
  ObjectRecord* object = start;
  do {
    double value = 0;
    double offset = 0;
    // The class is checked for each object because the axes' layer may hold other classes too.
    if (object->objectClass == kAxisClass && object->defined != 0 && object->hidden == kShown &&
        ShortRectContainsPoint(point, &object->bounds) && HitAxisTickLabel(object, point, &value, &offset)) {
      return object;
    }
    object = object->ringNext;
  } while (object != start);
  return nullptr;
}

}  // namespace

// Looks at this object alone: one covered by another still answers true, and the stored crossing
// is left as it was.
bool ObjectHitAt(ObjectRecord* object, ShortPoint point, bool includeUnselectable) {
  return Qualifies(object, point, SearchBox(point), includeUnselectable);
}

ObjectRecord* HitTestObjects(ShortPoint point, ObjectRecord** selectedUnder, bool includeUnselectable,
                             std::uint8_t* hitPart) {
  if (hitPart != nullptr) *hitPart = 0;
  if (selectedUnder != nullptr) *selectedUnder = nullptr;
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return nullptr;
  // Cleared before the walk, so a crossing from an earlier mouse position cannot be taken for this
  // one. It stays false when hitPart is null, since only HitPartOf looks for crossings.
  HaveCrossing = false;
  const ShortRect box = SearchBox(point);
  for (std::int32_t layer = kTopLayer; layer > kIterationLayer; --layer) {
    ObjectRecord* start = RingStart(layer);
    if (start == nullptr) continue;
    ObjectRecord* result = nullptr;
    ObjectRecord* object = start;
    do {
      if (Qualifies(object, point, box, includeUnselectable)) {
        if (result == nullptr) {
          result = object;
          if (hitPart != nullptr) *hitPart = HitPartOf(object, point);
          // Past this line selectedUnder is not null, which the write below depends on. The walk
          // goes on only to find a selected object in the same layer; the result and its part stay
          // those of the first hit.
          if (selectedUnder == nullptr || sketch->selectionHead == nullptr) return result;
        }
        if (IsSelected(object)) {
          *selectedUnder = object;
          return result;
        }
      }
      object = object->ringNext;
    } while (object != start);
    // Lower layers are not searched once this one has a hit, so a selected object beneath it in
    // another layer is not reported.
    if (result != nullptr) return result;
  }
  // A caller that passes no hitPart could not tell a label from the object itself, so it gets
  // neither fallback.
  if (hitPart != nullptr) {
    ObjectRecord* labelled = LabelFallback(point);
    if (labelled != nullptr) {
      *hitPart = kHitLabel;
      return labelled;
    }
    if (ObjectRecord* axis = AxisNumbersFallback(point); axis != nullptr) {
      *hitPart = kHitAxisLabels;
      return axis;
    }
  }
  return nullptr;
}

// Leaves the caller's record untouched when it answers false.
bool GetLastIntersectionHit(IntersectionHit* hit) {
  if (!HaveCrossing) return false;
  *hit = LastCrossing;
  return true;
}

// Needs a current sketch. With A, B and C in ring order, moving the cursor to A makes the next
// walk try B, C, then A. The button layer's cursor is stored too, but RingStart ignores it.
void MoveHitCursorTo(ObjectRecord* object) {
  const std::int32_t layer = ObjectDrawLayer(object);
  if (layer >= 0 && layer < kDrawLayerCount) CurrentSketch->layerLastSelected[layer] = object;
}
