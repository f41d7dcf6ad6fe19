// Finding the center or mirror a transformation needs when none is marked yet.
#include <cmath>

#include "core/geometry/geometry_math.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"

namespace {

constexpr std::int32_t kCenterRole = 0;
constexpr std::int32_t kMirrorRole = 1;

struct Window {
  RealPoint centre;
  ShortRect area;
};

// The middle of the visible area, or (100, 100) and the whole plane without a window.
Window VisibleWindow() {
  SketchRecord* sketch = CurrentSketch;
  if (!RefreshVisibleSketchArea(sketch) || ShortRectIsEmpty(&sketch->visibleArea)) {
    return Window{RealPoint{100, 100}, ShortRect{-32767, -32767, 32767, 32767}};
  }
  const ShortRect& area = sketch->visibleArea;
  return Window{RealPoint{(area.left + area.right) * 0.5, (area.top + area.bottom) * 0.5}, area};
}

ObjectRecord* MarkedAnswer(std::int32_t role) {
  const MarkSlot& slot = CurrentSketch->marks.roles[role];
  // A mark on an undefined object is no answer; the callers then look for another object.
  return slot.state == kMarkSet && slot.object != nullptr && slot.object->defined != 0 ? slot.object : nullptr;
}

// Measures from the middle of the window. The first candidate is taken without a comparison, so
// the starting value of best does not matter, and of equally near points the earliest in the list
// wins.
ObjectRecord* NearestPoint(const Window& window, bool shownInWindowOnly) {
  ObjectRecord* nearest = nullptr;
  double best = 0;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (object->objectClass != kPointClass || object->defined == 0) continue;
    const RealPoint p = PointPosition(object);
    if (shownInWindowOnly) {
      // The window test uses the position rounded to whole coordinates, while the distance uses
      // the exact one.
      const ShortPoint rounded{ToShortCoordinate(p.h), ToShortCoordinate(p.v)};
      if (object->hidden != kShown || !ShortRectContainsPoint(rounded, &window.area)) continue;
    }
    const double distance = std::hypot(p.h - window.centre.h, p.v - window.centre.v);
    if (nearest == nullptr || distance < best) {
      nearest = object;
      best = distance;
    }
  }
  return nearest;
}

// Building the point is recorded as an undoable step. Null comes back when it could not be built.
ObjectRecord* NewPointAt(RealPoint position) {
  ObjectRecord* point =
      ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, CreationOptions{.insert = true, .record = true}).object;
  if (point != nullptr) SetPointPosition(point, position, 1, nullptr);
  return point;
}

// Distance to the whole line, not just to the drawn part: for a segment from (0, 0) to (10, 0) and
// the point (50, 3) it is 3. An object without straight geometry gives -1, which NearestMirror
// skips.
double DistanceToStraight(const ObjectRecord* object, RealPoint c) {
  StraightGeometry line{};
  StraightKind kind{};
  bool isArc = false;
  if (!GetStraightGeometry(object, &line, &kind, &isArc)) return -1;
  // A vertical line has no usable slope, so the horizontal distance is taken instead.
  if (line.dh == 0) return std::fabs(line.h1 - c.h);
  return std::fabs((c.h - line.h1) * line.slope + (line.v1 - c.v)) / std::sqrt(line.slope * line.slope + 1);
}

ObjectRecord* NearestMirror(RealPoint centre, bool shownOnly) {
  ObjectRecord* nearest = nullptr;
  double best = 0;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (object->objectClass != kStraightObjectClass && object->objectClass != kAxisClass) continue;
    // Hidden states are compared by order: the wider search accepts those up to kHiddenByUser, and
    // an object hidden in a higher state is passed over in both.
    if (object->defined == 0 || object->hidden > (shownOnly ? kShown : kHiddenByUser)) continue;
    const double distance = DistanceToStraight(object, centre);
    if (distance < 0) continue;
    if (nearest == nullptr || distance < best) {
      nearest = object;
      best = distance;
    }
  }
  return nearest;
}

// A hidden object is shown as a step of its own, made before it is shown: without memory for
// the step it stays hidden and unmarked, and the answer is null.
ObjectRecord* ShowAndMark(ObjectRecord* object, std::int32_t role) {
  if (object->hidden != kShown && SetObjectHiddenAsStep(object, kShown) != kResultSuccess) return nullptr;
  SetMarkedRole(role, object, true);
  return object;
}

}  // namespace

// Tries the marked center, points taken from other marks, the nearest point shown in the window,
// any defined point, and at last a new point in the middle. Null is left for no sketch, a point
// that could not be built or one that could not be shown.
ObjectRecord* EnsureMarkedCenter(std::int32_t order) {
  if (CurrentSketch == nullptr) return nullptr;
  if (ObjectRecord* marked = MarkedAnswer(kCenterRole)) return marked;
  ObjectRecord* point = nullptr;
  // Doubles as the highest hidden state accepted, so visible points from all the roles are tried
  // before a hidden one from the first role.
  for (std::int32_t allowHidden = 0; allowHidden <= 1 && point == nullptr; ++allowHidden) {
    // The order moves the angle's vertex: 1 tries roles 20, 5, 14, and 2 tries 20, 14, 5. With any
    // other value the angle is left out, as -1 is skipped.
    const std::int32_t roles[] = {20, order == 1 ? 5 : -1, 14, order == 2 ? 5 : -1};
    for (std::int32_t role : roles) {
      if (role >= 0 && point == nullptr) point = MarkedPointFromRole(role, allowHidden);
    }
  }
  if (point == nullptr) {
    const Window window = VisibleWindow();
    point = NearestPoint(window, true);
    if (point == nullptr) point = NearestPoint(window, false);
    if (point == nullptr) point = NewPointAt(window.centre);
    if (point == nullptr) return nullptr;
  }
  return ShowAndMark(point, kCenterRole);
}

[[nodiscard]] ResultCode EnsureMarkedMirror(ObjectRecord** mirror) {
  *mirror = nullptr;
  // Success with a null mirror means there was nothing to mark; callers must test the mirror as
  // well as the result.
  if (CurrentSketch == nullptr) return kResultSuccess;
  if ((*mirror = MarkedAnswer(kMirrorRole)) != nullptr) return kResultSuccess;
  const Window window = VisibleWindow();
  ObjectRecord* nearest = NearestMirror(window.centre, true);
  if (nearest == nullptr) nearest = NearestMirror(window.centre, false);
  if (nearest == nullptr) return kResultSuccess;
  *mirror = ShowAndMark(nearest, kMirrorRole);
  // A mirror was found, so null can only mean that the step to show it failed.
  return *mirror != nullptr ? kResultSuccess : kResultOutOfMemory;
}
