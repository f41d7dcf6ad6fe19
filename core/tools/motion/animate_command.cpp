#include "core/tools/motion/animate_command.h"

#include <algorithm>
#include <functional>
#include <new>

#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/object_record.h"
#include "core/services/shell_commands.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/motion_undo.h"
#include "core/tools/motion/point_drivers.h"

namespace {

bool IsPointOnPath(const ObjectRecord* object) {
  return object->objectClass == kPointClass && object->constructionIndex == PointOnObjectConstruction &&
         ObjectParent(object, 0) != nullptr;
}

bool IsUnitPoint(const ObjectRecord* object) {
  const std::int32_t c = object->constructionIndex;
  return c == HorizontalUnitPointConstruction || c == VerticalUnitPointConstruction ||
         c == VerticalUnitPointAlongPointsConstruction;
}

// The drivers built so far, newest first.
struct DriverChain {
  MotionDriver* head = nullptr;
  void Add(MotionDriver* driver) {
    if (driver == nullptr) return;
    driver->workLink = head;
    head = driver;
  }
};

// A point on a path loops round a closed path and goes back and forth along one with ends.
MotionDriver* AlongItsPath(ObjectRecord* point) {
  ObjectRecord* path = ObjectParent(point, 0);
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr) return nullptr;
  const bool closed = row->slots.endKind != nullptr && row->slots.endKind(path) == kPathClosed;
  return NewMotionDriver(point, path, kDriveAlongPath, closed ? kTravelLoop : kTravelBackAndForth, 1,
                         MotionSpeedUnit());
}

// Whether a driver moves the point (when the drag plan moves it directly).
bool HasDriver(const ObjectRecord* point) {
  if (point->objectClass != kPointClass) return false;
  if (point->constructionIndex == IndependentObjectConstruction || IsUnitPoint(point)) return true;
  return IsPointOnPath(point) && PathRowOfObject(ObjectParent(point, 0)) != nullptr;
}

// The driver of a point the drag plan moves directly; null for a point no driver moves.
MotionDriver* DriverOfMovedPoint(ObjectRecord* point) {
  if (point->objectClass != kPointClass) return nullptr;
  if (point->constructionIndex == IndependentObjectConstruction) {
    return NewMotionDriver(point, nullptr, kDriveRandomWander, kTravelLoop, 1, MotionSpeedUnit());
  }
  if (IsPointOnPath(point)) return AlongItsPath(point);
  if (IsUnitPoint(point)) return NewMotionDriver(point, ObjectParent(point, 0), kDriveBounce, 0, 1, MotionSpeedUnit());
  return nullptr;
}

}  // namespace

MotionDriver* BuildAnimationDrivers(ObjectRecord* chain, bool* outOfMemory) {
  if (outOfMemory != nullptr) *outOfMemory = false;
  // Split the chain: points on paths and value objects are kept apart, the rest is planned as a
  // drag of those objects.
  PointerList onPaths{};
  PointerList values{};
  ObjectRecord* rest = nullptr;
  ObjectRecord** restTail = &rest;
  bool fine = true;
  for (ObjectRecord* object = chain; object != nullptr;) {
    ObjectRecord* next = object->chainLink;
    object->chainLink = nullptr;
    if (IsPointOnPath(object)) {
      fine = fine && PointerListAppend(&onPaths, object);
    } else if (object->objectClass == kCalculationClass) {
      fine = fine && PointerListAppend(&values, object);
    } else {
      *restTail = object;
      restTail = &object->chainLink;
    }
    object = next;
  }
  DriverChain drivers;
  PointerList handled{};
  if (fine && rest != nullptr) {
    MoveRecord* moves = nullptr;
    UpdatePlanEntry* plan = nullptr;
    if (AnalyzeMotionDependencies(rest, kDragTranslate, &moves, &plan) == 0) {
      fine = false;
    } else {
      for (MoveRecord* entry = moves; entry->object != nullptr; ++entry) {
        if ((entry->flags & kMotionDirect) == 0 || !HasDriver(entry->object)) continue;
        MotionDriver* driver = DriverOfMovedPoint(entry->object);
        fine = fine && driver != nullptr;
        if (driver != nullptr && IsPointOnPath(entry->object)) fine = fine && PointerListAppend(&handled, entry->object);
        drivers.Add(driver);
      }
    }
    FreeCoreMemory(moves);
    FreeCoreMemory(plan);
  }
  // The points already driven are sorted once, so that each point on a path is looked up in
  // them by halving rather than by a search through all of them.
  std::uint32_t handledCount = 0;
  void** sorted = PointerListItems(handled, &handledCount);
  std::sort(sorted, sorted + handledCount, std::less<>());
  for (std::uint32_t i = 0; fine && i < PointerListLength(onPaths); ++i) {
    auto* point = static_cast<ObjectRecord*>(PointerListAt(onPaths, i));
    // Read again for each point: the drivers made here may take lists from the same pool.
    void** items = PointerListItems(handled, &handledCount);
    if (HasDriver(point) && !std::binary_search(items, items + handledCount, static_cast<void*>(point), std::less<>())) {
      MotionDriver* driver = AlongItsPath(point);
      fine = driver != nullptr;
      drivers.Add(driver);
    }
  }
  for (std::uint32_t i = 0; fine && i < PointerListLength(values); ++i) {
    MotionDriver* driver = NewMotionDriver(static_cast<ObjectRecord*>(PointerListAt(values, i)), nullptr,
                                           kDriveParameter, 0, 1, MotionSpeedUnit());
    fine = driver != nullptr;
    drivers.Add(driver);
  }
  PointerListFree(&onPaths);
  PointerListFree(&values);
  PointerListFree(&handled);
  if (!fine) {
    for (MotionDriver* driver = drivers.head; driver != nullptr;) {
      MotionDriver* next = driver->workLink;
      FreeMotionDriver(driver);
      driver = next;
    }
    if (outOfMemory != nullptr) *outOfMemory = true;
    return nullptr;
  }
  return drivers.head;
}

bool DefaultAnimationTargets(ObjectRecord* chain, CoreVector<AnimationTarget>* targets) {
  targets->clear();
  // Drivers that could not all be made for want of memory leave the targets unknown, as a list
  // without room for them does.
  bool outOfMemory = false;
  MotionDriver* const drivers = BuildAnimationDrivers(chain, &outOfMemory);
  if (outOfMemory) return false;
  std::size_t count = 0;
  for (const MotionDriver* driver = drivers; driver != nullptr; driver = driver->workLink) ++count;
  bool room = true;
  try {
    targets->reserve(count);
  } catch (const std::bad_alloc&) {
    room = false;
  }
  for (MotionDriver* driver = drivers; driver != nullptr;) {
    MotionDriver* next = driver->workLink;
    ObjectRecord* object = driver->movedObject;
    bool backAndForth = false;
    if (driver->driverClass == kDriveAlongPath) {
      ObjectRecord* path = ObjectParent(object, 0);
      const PathInterfaceRow* row = PathRowOfObject(path);
      backAndForth = row != nullptr && row->slots.endKind != nullptr && row->slots.endKind(path) != kPathClosed;
    }
    if (room) targets->push_back(AnimationTarget{object, backAndForth});
    FreeMotionDriver(driver);
    driver = next;
  }
  return room;
}

[[nodiscard]] ResultCode AnimateSelection() {
  bool outOfMemory = false;
  MotionDriver* driver = BuildAnimationDrivers(ChainSelection(), &outOfMemory);
  if (driver == nullptr) return outOfMemory ? kResultOutOfMemory : kResultNothingToMove;
  bool newlyAnimated = false;
  const DriverIndexScope index;
  MotionStartBatch batch;
  bool startRefused = false;
  while (driver != nullptr) {
    MotionDriver* next = driver->workLink;
    driver->workLink = kDriverNotLinked;
    bool newly = false;
    // A driver that cannot start (its object not defined) is freed by the start and left out;
    // one refused for memory refuses the command, and the drivers after it are only freed.
    if (startRefused) {
      FreeMotionDriver(driver);
    } else {
      const ResultCode started = StartMotionDriver(driver, nullptr, &newly);
      if (started == kResultSuccess) newlyAnimated = newlyAnimated || newly;
      startRefused = started == kResultOutOfMemory;
    }
    driver = next;
  }
  if (startRefused) {
    batch.TakeBack();
    return kResultOutOfMemory;
  }
  ResultCode result = kResultSuccess;
  if (newlyAnimated) {
    const UndoNameSpec name{kUndoNameAnimate, kUndoVariantNone, false, nullptr};
    result = RecordMotionUndo(name, ChainSelection(), nullptr);
    // Without its step the command does nothing: what it started stops, what it took over runs on.
    if (result != kResultSuccess) {
      batch.TakeBack();
      return result;
    }
  }
  if (!IsMotionControllerVisible()) {
    SetMotionControllerHidden(false);
    MarkCommandGroupDirty(kGroupMotion);
  }
  return result;
}
