/*
 * Builds the objects that the construction commands ask for from the current selection. Each
 * building command turns the selection into an array of planned objects and hands it to BuildPlan,
 * which runs them as one batch with MakePlanned as the callback for each item. Failures inside the
 * callback travel back through the shared plan, since the callback itself can return only an
 * object or null. Commands that first reveal a hidden coordinate system or mirror take that step
 * back when the build fails. MarkCommand builds nothing and assigns marked roles instead.
 */
#include "core/tools/commands/construct_commands.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/geometry/intersections.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/sketch_coordinate_system.h"

namespace {

constexpr int kMostParents = 2;
// Also the exclusive upper limit of the roles MarkCommand hands out in sequence, which are 0 to
// 19.
constexpr std::int32_t kCoordinateSystemRole = 20;

// One object to build: its construction and parents, and for a point on a path its place.
struct PlannedObject {
  std::int32_t construction;
  ObjectRecord* parents[kMostParents];
  std::uint32_t parentCount;
  // Zero means the construction gets no data list; otherwise the size of the zeroed list
  // MakePlanned passes along.
  std::uint32_t dataWords;
};

struct Plan {
  PlannedObject* items;
  std::int32_t count;
  // Set by MakePlanned just before it returns null, and read by BuildPlan once the batch has
  // ended.
  ResultCode failure;
};

// Batch callback for item number index. It gathers the parents and optional data into lists,
// constructs the object, then places and labels it if it is new. Null tells the batch that the
// item failed, with the reason left in the plan.
ObjectRecord* MakePlanned(std::int32_t index, void* context, CreationStatus* status) {
  auto* plan = static_cast<Plan*>(context);
  const PlannedObject& item = plan->items[index];
  PointerList list = 0;
  for (std::uint32_t i = 0; i < item.parentCount; ++i) {
    // Parent order matters: the construction receives them as the plan lists them, such as object
    // first and mirror second.
    if (!PointerListAppend(&list, item.parents[i])) {
      PointerListFree(&list);
      plan->failure = kResultOutOfMemory;
      return nullptr;
    }
  }
  PointerList data = 0;
  if (item.dataWords != 0) {
    if (!PointerListNew(item.dataWords, item.dataWords, &data)) {
      PointerListFree(&list);
      plan->failure = kResultOutOfMemory;
      return nullptr;
    }
    std::memset(PointerListData(data), 0, item.dataWords * sizeof(PoolWord));
  }
  const CreatedObject created = ConstructObject(item.construction, nullptr, list, data, CreationOptions{});
  if (created.object == nullptr) {
    // A null object that comes with a success code is reported as out of memory, so a failure
    // cannot pass for success.
    plan->failure = created.result != kResultSuccess ? created.result : kResultOutOfMemory;
    return nullptr;
  }
  *status = created.status;
  ObjectRecord* object = created.object;
  // Only a newly created point gets a random place; one returned with another status keeps its
  // position.
  if (created.status == kCreatedNew && item.construction == PointOnObjectConstruction) {
    ObjectRecord* path = item.parents[0];
    const PathInterfaceRow* row = PathRowOfObject(path);
    if (row != nullptr && row->slots.randomPoint != nullptr) {
      RealPoint position{};
      // The path picks a place using the sketch's visible area and is given the point's stored
      // parameter along with the position, so the two can agree.
      row->slots.randomPoint(path, true, &CurrentSketch->visibleArea, PathStoredParameter(object), &position);
      SetPointPosition(object, position, 1, nullptr);
    }
  }
  if (created.status == kCreatedNew && CurrentSketch->preferences.autoLabelMeasured != 0 &&
      CategoryIsA(object->category, kAnalyticMeasureCategory)) {
    ShowParentLabels(object);
  }
  AutoShowNewPointLabel(object);
  return object;
}

// Runs the whole plan as one batch, and an empty plan succeeds without touching the sketch. The
// plan lives on this stack frame and the items stay the caller's, to be freed after the return.
[[nodiscard]] ResultCode BuildPlan(PlannedObject* items, std::int32_t count) {
  if (count == 0) return kResultSuccess;
  Plan plan{items, count, kResultSuccess};
  ObjectRecord* last =
      ConstructObjectBatch(true, false, count, MakePlanned, UndoBatchItem, &plan, kBatchNameFromSelection);
  // Views are refreshed before the result is checked, so this happens after a failed batch too.
  UpdateSketchViews(false);
  if (last == nullptr) return plan.failure != kResultSuccess ? plan.failure : kResultOutOfMemory;
  return kResultSuccess;
}

bool IsStraight(const ObjectRecord* object) {
  return object->objectClass == kStraightObjectClass || object->objectClass == kAxisClass;
}
bool IsRound(const ObjectRecord* object) {
  return object->objectClass == kCircleClass || object->objectClass == kArcClass;
}
// Call only when IsRound holds: whatever is not an arc is read as a circle.
RoundGeometry RoundOf(const ObjectRecord* object) {
  return object->objectClass == kArcClass ? ArcRoundGeometry(object) : CircleRoundGeometry(object);
}

// Whether the intersection of this choice exists now.
bool CrossingExists(ObjectRecord* first, ObjectRecord* second, int choice) {
  // Receives the computed crossing and is then dropped; only the yes or no answer is used. If
  // either object is straight it must be the first argument, because the second is always read as
  // round.
  RealPoint point;
  if (IsStraight(first)) {
    StraightGeometry line;
    StraightKind kind;
    bool arc = false;
    if (!GetStraightGeometry(first, &line, &kind, &arc)) return false;
    const RoundGeometry round = RoundOf(second);
    return IntersectStraightCircle(&line, kind, &round, choice, &point);
  }
  const RoundGeometry a = RoundOf(first);
  const RoundGeometry b = RoundOf(second);
  return IntersectCircles(&a, &b, choice, &point);
}

}  // namespace

// Joins the selected points in selection order and closes the figure. Three points give the pairs
// 0-1, 1-2 and 2-0. Two points give one object, since closing would repeat the same pair reversed.
// Fewer than two do nothing. The parameter is the construction number, so one routine serves
// different two-parent constructions.
ResultCode SegmentsCommand(std::uint32_t construction) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  SelectionList points;
  if (!SelectionOldestFirst(CurrentSketch, &points)) return kResultOutOfMemory;
  const auto count = static_cast<std::uint32_t>(points.size());
  ResultCode result = kResultSuccess;
  if (count >= 2) {
    const std::int32_t made = count == 2 ? 1 : static_cast<std::int32_t>(count);
    auto* items = AllocCoreRecords<PlannedObject>(static_cast<std::size_t>(made), kMemoryZeroFill);
    if (items == nullptr) {
      result = kResultOutOfMemory;
    } else {
      for (std::int32_t i = 0; i < made; ++i) {
        items[i] = {static_cast<std::int32_t>(construction), {points[i], points[(i + 1) % count]}, 2, 0};
      }
      result = BuildPlan(items, made);
      FreeCoreMemory(items);
    }
  }
  return result;
}

// Works on the two most recently selected objects and ignores older ones. A straight object is
// moved into first place, so two straight objects end up with a straight second and are refused.
ResultCode IntersectionCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ObjectRecord* newer = CurrentSketch->selectionHead;
  ObjectRecord* older = newer != nullptr ? newer->selectionLink : nullptr;
  if (older == nullptr) return kResultSuccess;
  ObjectRecord* first = older;
  ObjectRecord* second = newer;
  std::int32_t firstConstruction = CircleCircleIntersectionFirstConstruction;
  if (IsStraight(second)) std::swap(first, second);
  if (IsStraight(first)) {
    if (!IsRound(second)) return kResultParentsDoNotFit;
    firstConstruction = StraightCircleIntersectionFirstConstruction;
  } else if (!IsRound(first) || !IsRound(second)) {
    return kResultParentsDoNotFit;
  }
  PlannedObject items[2];
  std::int32_t count = 0;
  const int choices[2] = {1, -1};
  for (int i = 0; i < 2; ++i) {
    // The construction number follows the choice, not the count: if only choice -1 crosses, the
    // single item is firstConstruction + 1. With no crossing at all the plan stays empty and the
    // command succeeds.
    if (CrossingExists(first, second, choices[i])) items[count++] = {firstConstruction + i, {first, second}, 2, 0};
  }
  return BuildPlan(items, count);
}

ResultCode PointsOnObjectsCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  SelectionList paths;
  if (!SelectionOldestFirst(CurrentSketch, &paths)) return kResultOutOfMemory;
  const auto count = static_cast<std::uint32_t>(paths.size());
  // The extra record keeps the request above zero bytes when nothing is selected, so a null result
  // means only that memory ran out.
  auto* items = AllocCoreRecords<PlannedObject>(count + 1, kMemoryZeroFill);
  ResultCode result = kResultOutOfMemory;
  if (items != nullptr) {
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const PathInterfaceRow* row = PathRowOfObject(paths[i]);
      // Objects that are not paths are skipped, so n can end below count and the filled items stay
      // contiguous.
      if (row == nullptr) continue;
      items[n++] = {PointOnObjectConstruction, {paths[i], nullptr}, 1, row->parameterWords};
    }
    result = BuildPlan(items, n);
    FreeCoreMemory(items);
  }
  return result;
}

ResultCode EquationCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  SelectionList objects;
  if (!SelectionOldestFirst(CurrentSketch, &objects)) return kResultOutOfMemory;
  const auto count = static_cast<std::uint32_t>(objects.size());
  ShownSystemStep shown;
  // An empty selection must not look for a system, because the search may build or show one.
  ObjectRecord* system = count != 0 ? FindOrBuildSketchSystem(&shown) : nullptr;
  if (system == nullptr) return count != 0 ? kResultOutOfMemory : kResultSuccess;
  auto* items = AllocCoreRecords<PlannedObject>(count + 1, kMemoryZeroFill);
  ResultCode result = kResultOutOfMemory;
  if (items != nullptr) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // Anything outside the line category gets the quadratic equation.
      const std::int32_t construction =
          CategoryIsA(objects[i]->category, kLineCategory) ? LinearEquationConstruction : QuadraticEquationConstruction;
      items[i] = {construction, {objects[i], system}, 2, 0};
    }
    result = BuildPlan(items, static_cast<std::int32_t>(count));
    FreeCoreMemory(items);
  }
  // The hidden grid was shown for the equations; without them it is hidden again.
  if (result != kResultSuccess) TakeBackShownSystem(&shown);
  return result;
}

ResultCode MarkCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  // A parameter above the signed range turns negative here, for example 0xFFFFFFFF becomes -1, and
  // the range test below rejects it.
  const auto role = static_cast<std::int32_t>(param);
  if (role == kCoordinateSystemRole) {
    // Looked up before DeselectAll, which empties the selection this reads from.
    ObjectRecord* system = FindObjectCoordinateSystem(CurrentSketch->selectionHead);
    DeselectAll();
    // A system the role refuses stays unmarked; there is nothing else to do then.
    if (system != nullptr) (void)SetMarkedRole(kCoordinateSystemRole, system, true);
    for (int group : {11, 1, 12}) MarkCommandGroupDirty(group);
    UpdateSketchViews(false);
    return kResultSuccess;
  }
  if (role < 0 || role >= kCoordinateSystemRole) return kResultSuccess;
  // Once a group's last role is reached, each further object takes that role in turn and only
  // the last one keeps it: the group flashes once, as it finally stands, not once an object.
  std::int32_t current = role;
  // Stays -1 when no object is accepted, and then nothing flashes.
  std::int32_t marked = -1;
  while (CurrentSketch->selectionHead != nullptr) {
    ObjectRecord* object = CurrentSketch->selectionHead;
    const bool accepted = SetMarkedRole(current, object, false);
    // Deselecting moves the selection head on, which is what ends the loop; refused objects must
    // be deselected as well.
    DeselectObject(object);
    if (accepted) marked = current;
    // A refused object does not use up a role. If role 4 closed its group, starting at 3 with
    // three accepted objects would assign 3, 4 and 4.
    if (accepted && (kMarkRoles[current].flags & kRoleLastOfGroup) == 0 && current + 1 < kCoordinateSystemRole)
      ++current;
  }
  if (marked >= 0) FlashMarkGroup(marked);
  UpdateSketchViews(false);
  return kResultSuccess;
}

ResultCode ReflectSelection() {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  SketchRecord* sketch = CurrentSketch;
  // Compared with the head after EnsureMarkedMirror to tell whether that call recorded an undo
  // step.
  UndoRecord* const headBefore = sketch->undoHead;
  ObjectRecord* mirror = nullptr;
  if (const ResultCode found = EnsureMarkedMirror(&mirror); found != kResultSuccess) return found;
  if (mirror == nullptr) return kMessageNoMirror;
  // A hidden mirror was shown as a step of its own; a reflection that is not made takes it back.
  UndoRecord* const shown = sketch->undoHead != headBefore ? sketch->undoHead : nullptr;
  const auto takeBackShown = [&](ResultCode result) {
    // The step is removed only while it is still the newest record; with anything above it, the
    // history is left alone.
    if (result == kResultSuccess || shown == nullptr || sketch->undoHead != shown) return result;
    UnlinkUndoRecord(shown);
    FreeUndoRecord(shown, false, nullptr);
    SetObjectHidden(mirror, kHiddenByUser);
    if (sketch == FrontSketch) MarkCommandGroupDirty(kGroupUndo);
    return result;
  };
  SelectionList objects;
  if (!SelectionOldestFirst(sketch, &objects)) return takeBackShown(kResultOutOfMemory);
  const auto count = static_cast<std::uint32_t>(objects.size());
  // The mirror is never reflected in itself, so selecting it alone gives a message, while among
  // other objects it is simply skipped below.
  if (count == 1 && objects[0] == mirror) return takeBackShown(kMessageMirrorOnly);
  auto* items = AllocCoreRecords<PlannedObject>(count + 1, kMemoryZeroFill);
  ResultCode result = kResultOutOfMemory;
  if (items != nullptr) {
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (objects[i] != mirror) items[n++] = {ReflectInMirrorConstruction, {objects[i], mirror}, 2, 0};
    }
    result = BuildPlan(items, n);
    FreeCoreMemory(items);
  }
  return takeBackShown(result);
}
