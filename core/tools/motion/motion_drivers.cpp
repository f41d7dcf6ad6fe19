#include "core/tools/motion/motion_drivers.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/foundation/assertion.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/parameter_driver.h"
#include "core/tools/motion/point_drivers.h"

std::int32_t RunningDriverCount = 0;
CORE_STATE(RunningDriverCount);

namespace {

// MotionDriverClassTable: the routines of each class, installed by the classes' code.
const MotionDriverClass* DriverClasses[kMotionDriverClassCount] = {};
CORE_STATE(DriverClasses);
// The sketches that have drivers, so that every motion of the program can be stopped at once.
CoreVector<SketchRecord*> DrivingSketches;
CORE_STATE(DrivingSketches);

const MotionDriverClass* ClassOf(const MotionDriver* driver) { return DriverClasses[driver->driverClass]; }

SketchMotionState& Motion() { return CurrentSketch->tick.motion; }

bool IsLive(const MotionDriver* driver) { return driver->stopPending == 0; }

// While a DriverIndexScope lives: the live driver of its sketch that
// lists each object. Every start stops the live drivers that list one of its objects, so an
// object is listed by at most one live driver, and this answers what a search of the list would.
struct DriverIndex {
  SketchRecord* sketch = nullptr;  // null while no scope lives, or when the list broke the rule
  // An entry for each object a driver lists: an animation of every point has one for each.
  CoreHashMap<const ObjectRecord*, MotionDriver*> listed;
};
DriverIndex Index;
CORE_STATE(Index);

bool Indexed() { return Index.sketch != nullptr && Index.sketch == CurrentSketch; }

// Takes the driver's objects out of the index as it stops.
void ForgetListed(MotionDriver* driver) {
  if (!Indexed()) return;
  std::int32_t parameter = 0;
  for (std::int32_t n = 0;; ++n) {
    ObjectRecord* object = MotionDriverListed(driver, n, &parameter);
    if (object == nullptr) return;
    const auto found = Index.listed.find(object);
    if (found != Index.listed.end() && found->second == driver) Index.listed.erase(found);
  }
}

// Puts a started driver's objects in the index; false when another live driver lists one, or
// when there is no memory for the entries: either way the index is then given up for the
// search of the driver list, which answers the same.
bool NoteListed(MotionDriver* driver) try {
  std::int32_t parameter = 0;
  for (std::int32_t n = 0;; ++n) {
    ObjectRecord* object = MotionDriverListed(driver, n, &parameter);
    if (object == nullptr) return true;
    const auto [place, added] = Index.listed.emplace(object, driver);
    if (!added && place->second != driver) return false;
  }
} catch (const std::bad_alloc&) {
  return false;
}

void MarkMotionGroupsForFront() {
  if (CurrentSketch != FrontSketch) return;
  MarkCommandGroupDirty(kGroupMotionShift);
  MarkCommandGroupDirty(kGroupMotion);
}

void LowerRunningCount() {
  if (RunningDriverCount > 0) --RunningDriverCount;
  if (RunningDriverCount == 0) MarkCommandGroupDirty(kGroupMotionShift);
}

bool ListsObject(MotionDriver* driver, const ObjectRecord* object, bool directOnly) {
  std::int32_t parameter = 0;
  for (std::int32_t n = 0;; ++n) {
    ObjectRecord* listed = MotionDriverListed(driver, n, &parameter);
    if (listed == nullptr) return false;
    if (listed == object && (!directOnly || parameter == 0)) return true;
  }
}

ButtonMotionEnded ButtonEnded = nullptr;
CORE_STATE(ButtonEnded);

// The places the walks over stopped drivers go on from: each holds the driver after the one it
// stops. A stop tells its button, whose code may stop further drivers, and a stop that frees the
// driver a walk holds moves that walk on to the driver after it.
struct FlushCursor {
  MotionDriver* next;
  FlushCursor* outer;
};
FlushCursor* FlushCursors = nullptr;
CORE_STATE(FlushCursors);

void MoveCursorsPast(const MotionDriver* driver) {
  for (FlushCursor* cursor = FlushCursors; cursor != nullptr; cursor = cursor->outer) {
    if (cursor->next == driver) cursor->next = driver->next;
  }
}

// How many drivers of a sketch's list carry each button, so that a stop learns whether its
// button still drives anything without a walk of the list. A driver counts from its linking to
// its unlinking, or until its button is taken from it; a count that falls to zero is erased.
struct ButtonOfSketch {
  const SketchRecord* sketch;
  const ObjectRecord* button;
  bool operator==(const ButtonOfSketch&) const = default;
};
struct ButtonOfSketchHash {
  std::size_t operator()(const ButtonOfSketch& key) const {
    const std::hash<const void*> hash;
    return hash(key.sketch) * 31 + hash(key.button);
  }
};
std::unordered_map<ButtonOfSketch, std::int32_t, ButtonOfSketchHash, std::equal_to<ButtonOfSketch>,
                   CoreAllocator<std::pair<const ButtonOfSketch, std::int32_t>>>
    ButtonDrivers;
CORE_STATE(ButtonDrivers);

// Room for a driver of the button in the current sketch to be counted, and for the sketch among
// those driving, made before the driver starts; false without memory, with nothing kept.
bool MakeRoomToStart(const ObjectRecord* button) {
  bool inserted = false;
  try {
    if (button != nullptr) inserted = ButtonDrivers.try_emplace(ButtonOfSketch{CurrentSketch, button}, 0).second;
    if (std::find(DrivingSketches.begin(), DrivingSketches.end(), CurrentSketch) == DrivingSketches.end()) {
      DrivingSketches.reserve(DrivingSketches.size() + 1);
    }
  } catch (const std::bad_alloc&) {
    if (inserted) ButtonDrivers.erase(ButtonOfSketch{CurrentSketch, button});
    return false;
  }
  return true;
}

// A count made room for that no driver took.
void DropUnusedRoom(const ObjectRecord* button) {
  if (button == nullptr) return;
  const auto found = ButtonDrivers.find(ButtonOfSketch{CurrentSketch, button});
  if (found != ButtonDrivers.end() && found->second == 0) ButtonDrivers.erase(found);
}

// Its entry was made by MakeRoomToStart: counting asks for no memory.
void CountButtonOf(const MotionDriver* driver) {
  if (driver->button != nullptr) ++ButtonDrivers[ButtonOfSketch{CurrentSketch, driver->button}];
}

void UncountButtonOf(const MotionDriver* driver) {
  if (driver->button == nullptr) return;
  const auto found = ButtonDrivers.find(ButtonOfSketch{CurrentSketch, driver->button});
  FIGURETTE_ASSERT(found != ButtonDrivers.end() && found->second > 0);
  if (found != ButtonDrivers.end() && --found->second == 0) ButtonDrivers.erase(found);
}

// Takes the button from a linked driver: it no longer keeps its button running.
void TakeButtonFrom(MotionDriver* driver) {
  UncountButtonOf(driver);
  driver->button = nullptr;
}

// Whether a walk of a short list finds a driver of the button just as the count says; a long
// list is not walked, so that the check stays cheap.
[[maybe_unused]] bool WalkAgreesWithCount(const ObjectRecord* button, bool counted) {
  constexpr std::int32_t kWalked = 64;
  std::int32_t walked = 0;
  for (const MotionDriver* each = CurrentSketch->tick.motion.driverList; each != nullptr; each = each->next) {
    if (++walked > kWalked) return true;
    if (each->button == button) return counted;
  }
  return !counted;
}

bool ButtonStillDriving(const ObjectRecord* button) {
  const bool driving = ButtonDrivers.contains(ButtonOfSketch{CurrentSketch, button});
  FIGURETTE_ASSERT(WalkAgreesWithCount(button, driving));
  return driving;
}

void StopNow(MotionDriver* driver) {
  ForgetListed(driver);
  ObjectRecord* button = driver->button;
  const MotionDriverClass* routines = ClassOf(driver);
  if (routines != nullptr && routines->stopHook != nullptr) routines->stopHook(driver);
  if (CurrentSketch == FrontSketch) {
    MarkCommandGroupDirty(kGroupMotion);
    MarkCommandGroupDirty(kGroupMotionShift);
  }
  LowerRunningCount();
  InvalidateAnimationPlan();
  SketchMotionState& motion = Motion();
  // A driver never started is in no list and carries no counted button.
  if (driver->next != kDriverNotLinked) {
    FIGURETTE_ASSERT(driver->previous != nullptr || motion.driverList == driver);
    if (driver->previous != nullptr) {
      driver->previous->next = driver->next;
    } else {
      motion.driverList = driver->next;
    }
    if (driver->next != nullptr) driver->next->previous = driver->previous;
    UncountButtonOf(driver);
    MoveCursorsPast(driver);
  }
  FreeMotionDriver(driver);
  // The button that started it runs until its last driver stops.
  if (button != nullptr && ButtonEnded != nullptr && !ButtonStillDriving(button)) ButtonEnded(button);
  if (motion.driverList == nullptr) {
    std::erase(DrivingSketches, CurrentSketch);
    NoteMotionStopped();
  }
}

void StopUnderLoop(MotionDriver* driver) {
  if (driver->stopPending != 0) return;
  StopMotionDriver(driver);
}

}  // namespace

ObjectRecord* MotionDriverListed(MotionDriver* driver, std::int32_t n, std::int32_t* isParameter) {
  const MotionDriverClass* routines = ClassOf(driver);
  ObjectRecord* object = nullptr;
  std::int32_t parameter = 0;
  if (routines == nullptr || routines->listMoved == nullptr || routines->listMoved(driver, n, &object, &parameter) == 0) {
    return nullptr;
  }
  if (isParameter != nullptr) *isParameter = parameter;
  return object;
}

std::int32_t MotionDriverStep(MotionDriver* driver) {
  const MotionDriverClass* routines = ClassOf(driver);
  return routines != nullptr && routines->step != nullptr ? routines->step(driver) : 0;
}

void SetButtonMotionEnded(ButtonMotionEnded ended) { ButtonEnded = ended; }

const MotionDriverClass* SetMotionDriverClass(std::int32_t driverClass, const MotionDriverClass* routines) {
  if (driverClass < 0 || driverClass >= kMotionDriverClassCount) return nullptr;
  const MotionDriverClass* previous = DriverClasses[driverClass];
  DriverClasses[driverClass] = routines;
  return previous;
}

MotionDriver* NewMotionDriver(ObjectRecord* object, ObjectRecord* second, std::int32_t driverClass,
                              std::int32_t mode, std::int32_t notReversed, double speed) {
  if (driverClass < 0 || driverClass >= kMotionDriverClassCount || DriverClasses[driverClass] == nullptr) {
    return nullptr;
  }
  auto* driver = AllocCoreRecords<MotionDriver>(1, kMemoryZeroFill);
  if (driver == nullptr) return nullptr;
  driver->workLink = kDriverNotLinked;
  driver->next = kDriverNotLinked;
  driver->movedObject = object;
  driver->driverClass = driverClass;
  driver->speed = speed;
  const MotionDriverClass* routines = DriverClasses[driverClass];
  if (routines->init != nullptr) routines->init(driver, second, mode, notReversed, speed);
  return driver;
}

void FreeMotionDriver(MotionDriver* driver) { FreeCoreMemory(driver); }

void EnterDriverLoop() { ++Motion().stopNestingDepth; }

void LeaveDriverLoop() {
  SketchMotionState& motion = Motion();
  if (motion.stopNestingDepth > 0) --motion.stopNestingDepth;
  if (motion.stopNestingDepth == 0) FlushDeferredStops();
}

[[nodiscard]] ResultCode StartMotionDriver(MotionDriver* driver, ObjectRecord* button, bool* newlyAnimated) {
  if (newlyAnimated != nullptr) *newlyAnimated = false;
  MarkMotionGroupsForFront();
  driver->held = 0;
  driver->fresh = 1;
  driver->button = button;
  if (!MakeRoomToStart(button)) {
    FreeMotionDriver(driver);
    return kResultOutOfMemory;
  }
  const MotionDriverClass* routines = ClassOf(driver);
  if (routines->start != nullptr) {
    const ResultCode result = routines->start(driver);
    if (result != kResultSuccess) {
      DropUnusedRoom(button);
      FreeMotionDriver(driver);
      return result;
    }
  }
  std::int32_t parameter = 0;
  for (std::int32_t n = 0;; ++n) {
    ObjectRecord* object = MotionDriverListed(driver, n, &parameter);
    if (object == nullptr) break;
    MotionDriver* previous = FindDriverOfObject(object);
    if (previous != nullptr) {
      if (previous->fresh == 0) driver->fresh = 0;
      StopMotionDriver(previous);
    } else if (newlyAnimated != nullptr) {
      *newlyAnimated = true;
    }
  }
  InvalidateAnimationPlan();
  SketchMotionState& motion = Motion();
  if (CurrentSketch == FrontSketch && motion.driverList == nullptr) ActiveModes |= kModeMotionRunning;
  driver->next = motion.driverList;
  driver->previous = nullptr;
  if (motion.driverList != nullptr) motion.driverList->previous = driver;
  motion.driverList = driver;
  CountButtonOf(driver);
  if (Indexed() && !NoteListed(driver)) Index.sketch = nullptr;
  if (std::find(DrivingSketches.begin(), DrivingSketches.end(), CurrentSketch) == DrivingSketches.end()) {
    DrivingSketches.push_back(CurrentSketch);  // its room was made
  }
  if (Drag.active) HoldDriversForDrag(Drag.moves);
  StartSketchTick(CurrentSketch);
  if (RunningDriverCount++ == 0) MarkCommandGroupDirty(kGroupMotionShift);
  return kResultSuccess;
}

void StopMotionDriver(MotionDriver* driver) {
  SketchMotionState& motion = Motion();
  if (motion.stopNestingDepth > 0) {
    ForgetListed(driver);
    // A driver already stopping keeps the mark of the batch it was stopping before.
    if (driver->stopPending == 0) driver->stopPending = 1;
    motion.deferredStop = 1;
    return;
  }
  StopNow(driver);
}

void FlushDeferredStops() {
  SketchMotionState& motion = Motion();
  if (motion.deferredStop == 0) return;
  motion.deferredStop = 0;
  FlushCursor cursor{motion.driverList, FlushCursors};
  FlushCursors = &cursor;
  while (cursor.next != nullptr) {
    MotionDriver* driver = cursor.next;
    cursor.next = driver->next;
    if (driver->stopPending != 0) StopNow(driver);
  }
  FlushCursors = cursor.outer;
}

// The drivers stopping when a batch begins are marked with a value of the batch's own, one above
// the walks it lies in (two or more, where a stop made since is 1): an inner batch marks only the
// stops made since the outer one began. The marks go back to 1 when the batch ends.
MotionStartBatch::MotionStartBatch() {
  SketchMotionState& motion = Motion();
  oldHead_ = motion.driverList;
  if (motion.stopNestingDepth > 0) {
    mark_ = motion.stopNestingDepth + 1;
    for (MotionDriver* driver = oldHead_; driver != nullptr; driver = driver->next) {
      if (driver->stopPending == 1) driver->stopPending = mark_;
    }
  }
  EnterDriverLoop();
}

MotionStartBatch::~MotionStartBatch() {
  if (mark_ != 0) {
    for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
      if (driver->stopPending == mark_) driver->stopPending = 1;
    }
  }
  LeaveDriverLoop();
}

void MotionStartBatch::TakeBack() {
  SketchMotionState& motion = Motion();
  // New drivers are linked at the head, ahead of every driver there was.
  for (MotionDriver* driver = motion.driverList; driver != nullptr && driver != oldHead_; driver = driver->next) {
    StopUnderLoop(driver);
  }
  // Those stopped since the batch began are marked 1; those stopping before keep their mark.
  for (MotionDriver* driver = oldHead_; driver != nullptr; driver = driver->next) {
    if (driver->stopPending != 1) continue;
    driver->stopPending = 0;
    if (Indexed() && !NoteListed(driver)) Index.sketch = nullptr;
  }
  InvalidateAnimationPlan();
  MarkMotionGroupsForFront();
}

DriverIndexScope::DriverIndexScope() {
  if (Index.sketch != nullptr || CurrentSketch == nullptr) return;  // an outer scope keeps its index
  owner_ = true;
  Index.listed.clear();
  Index.sketch = CurrentSketch;
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (IsLive(driver) && !NoteListed(driver)) {
      Index.sketch = nullptr;
      break;
    }
  }
}

DriverIndexScope::~DriverIndexScope() {
  if (!owner_) return;
  Index.sketch = nullptr;
  Index.listed.clear();
}

MotionDriver* FindDriverOfObject(ObjectRecord* object) {
  if (Indexed()) {
    const auto found = Index.listed.find(object);
    return found != Index.listed.end() ? found->second : nullptr;
  }
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (IsLive(driver) && ListsObject(driver, object, false)) return driver;
  }
  return nullptr;
}

MotionDriver* CollectTargetDrivers(bool selectionOnly) {
  EnsureAnimationPlan();
  MotionDriver* chain = nullptr;
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    driver->workLink = kDriverNotLinked;
  }
  if (!selectionOnly) {
    // The list is newest first: chaining each at the head leaves the oldest first.
    for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
      driver->workLink = chain;
      chain = driver;
    }
    return chain;
  }
  // Every moving object a selected object is built from gives its driver, once. The objects
  // met are stamped queued as they are to be looked at and done once they are; the queued ones
  // wait in a list on the core's allocator. When it has no room for one more, that one stays
  // stamped only, and once the list is empty the sketch is walked from its last object back for
  // those left (each comes after its parents), so that the drivers found are always all of them.
  const DriverIndexScope index;
  SketchRecord* sketch = CurrentSketch;
  const std::uint32_t queued = ++sketch->visitGeneration;
  const std::uint32_t done = ++sketch->visitGeneration;
  MotionDriver** tail = &chain;
  CoreVector<ObjectRecord*> pending;
  bool listFull = false;
  const auto queue = [&](ObjectRecord* object) {
    if (object->visitStamp == queued || object->visitStamp == done) return;
    object->visitStamp = queued;
    if (listFull) return;
    try {
      pending.push_back(object);
    } catch (const std::bad_alloc&) {
      listFull = true;
    }
  };
  const auto look = [&](ObjectRecord* object) {
    object->visitStamp = done;
    const std::uint8_t role = object->animationState;
    if (role >= kRoleDraggedText && role <= kRoleDraggedParameter) {
      MotionDriver* driver = FindDriverOfObject(object);
      if (driver != nullptr && driver->workLink == kDriverNotLinked) {
        driver->workLink = nullptr;
        *tail = driver;
        tail = &driver->workLink;
      }
    } else if (role >= kRoleFollowsQuietly && role <= kRoleRigid) {
      const std::uint32_t count = PointerListLength(object->parents);
      for (std::uint32_t i = 0; i < count; ++i) queue(ObjectParent(object, i));
    }
  };
  for (ObjectRecord* selected = sketch->selectionHead; selected != nullptr; selected = selected->selectionLink) {
    queue(selected);
    while (!pending.empty()) {
      ObjectRecord* object = pending.back();
      pending.pop_back();
      look(object);
    }
  }
  if (listFull) {
    for (ObjectRecord* object = sketch->lastObject; object != nullptr; object = object->previous) {
      if (object->visitStamp == queued) look(object);
    }
  }
  return chain;
}

void StopAllMotion(std::int32_t flags) {
  if (CurrentSketch == nullptr) return;
  MotionDriver* chain = CollectTargetDrivers((flags & kStopSelectionOnly) != 0);
  EnterDriverLoop();
  for (MotionDriver* driver = chain; driver != nullptr && driver != kDriverNotLinked;) {
    MotionDriver* next = driver->workLink;
    if (IsLive(driver)) {
      ObjectRecord* moved = driver->movedObject;
      if ((flags & kStopSelectMoved) != 0 && moved != nullptr && moved->defined != 0 && moved->hidden == kShown) {
        SelectObject(moved);
      }
      StopUnderLoop(driver);
    }
    driver = next;
  }
  LeaveDriverLoop();
}

void StopDriversOfButton(ObjectRecord* button) {
  EnterDriverLoop();
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (IsLive(driver) && driver->button == button) StopUnderLoop(driver);
  }
  LeaveDriverLoop();
}

void StopMotionOfObject(ObjectRecord* object, bool otherClasses, bool parameterDrivers) {
  if (CurrentSketch == nullptr) return;
  EnterDriverLoop();
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (!IsLive(driver)) {
      // A stop still waiting for the loop's end must not tell a button that is going away.
      if (driver->button == object) TakeButtonFrom(driver);
      continue;
    }
    const bool ask = driver->driverClass == kDriveParameter ? parameterDrivers : otherClasses;
    const MotionDriverClass* routines = ClassOf(driver);
    const bool involved = ask && (driver->movedObject == object ||
                                  (routines->involvesObject != nullptr && routines->involvesObject(driver, object)));
    if (involved) {
      StopUnderLoop(driver);
    } else if (driver->button == object) {
      TakeButtonFrom(driver);
    }
  }
  LeaveDriverLoop();
  // The plan may not keep an object that leaves: every object it holds has a role, and a plan
  // that holds this one is dropped. One that does not hold it stands, and none is made for the
  // check: objects leaving one after another (the new points of a discarded split) would each
  // plan the whole sketch again.
  if (Motion().planStale == 0 && object->animationState != kRoleNotInvolved) InvalidateAnimationPlan();
}

namespace {

// The first place of each object in the objects a batch stops.
class StopPlaces {
 public:
  static constexpr std::size_t kNone = ~std::size_t{0};
  explicit StopPlaces(std::span<ObjectRecord* const> objects) : objects_(objects) {
    places_.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) places_.emplace(objects[i], i);
  }
  std::size_t First(const ObjectRecord* object) const {
    const auto found = object != nullptr ? places_.find(object) : places_.end();
    return found != places_.end() ? found->second : kNone;
  }
  // The first place whose object the driver moves or involves, kNone when none is.
  std::size_t FirstInvolving(MotionDriver* driver) const {
    std::size_t first = First(driver->movedObject);
    const MotionDriverClass* routines = ClassOf(driver);
    if (routines->listInvolved != nullptr) {
      ObjectRecord* object = nullptr;
      for (std::int32_t n = 0; routines->listInvolved(driver, n, &object) != 0; ++n) first = std::min(first, First(object));
    } else if (routines->involvesObject != nullptr) {
      for (std::size_t i = 0; i < std::min(first, objects_.size()); ++i) {
        if (routines->involvesObject(driver, objects_[i])) return i;
      }
    }
    return first;
  }

 private:
  std::span<ObjectRecord* const> objects_;
  CoreHashMap<const ObjectRecord*, std::size_t> places_;
};

}  // namespace

namespace {

// One object at a time, a driver lets go of its button at the first place that stops it, or at
// the button's own first place when that comes earlier and takes the button from it. The button
// is told its motion ended when the last of its drivers to let go does so by stopping.
struct LettingGo {
  std::size_t last = 0;
  bool byStop = false;
  std::size_t tell = ~std::size_t{0};  // its entry in the batch's tells, once it has one
};
// One object at a time tells the buttons at their last places, in place order, and at one place
// in the order of the list: each when the last of its drivers the place stops goes. The stops of
// a batch tell no button; the buttons are told after them in that order.
struct Tell {
  std::size_t place;
  std::size_t inList;
  ObjectRecord* button;
};
// The tables of a batch stop, one entry for each object (an Undo of a drag of everything stops
// every object of the sketch), made in full before any driver stops.
struct BatchStop {
  explicit BatchStop(std::span<ObjectRecord* const> objects) : places(objects) {
    for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
      if (!IsLive(driver)) continue;
      const std::size_t stop = places.FirstInvolving(driver);
      involving.push_back(stop);
      if (driver->button == nullptr) continue;
      const std::size_t taken = places.First(driver->button);
      const std::size_t letsGo = std::min(stop, taken);
      const bool byStop = stop <= taken && stop != StopPlaces::kNone;
      const auto [place, added] = buttons.emplace(driver->button, LettingGo{letsGo, byStop});
      if (added) continue;
      if (letsGo > place->second.last) place->second = LettingGo{letsGo, byStop, place->second.tell};
      else if (letsGo == place->second.last) place->second.byStop = place->second.byStop || byStop;
    }
    // A tell for each button at most: the stops ask for no memory.
    tells.reserve(buttons.size());
  }
  const StopPlaces places;
  CoreVector<std::size_t> involving;
  CoreHashMap<const ObjectRecord*, LettingGo> buttons;
  CoreVector<Tell> tells;
};

// The drivers' part of a batch stop, outside any driver loop; false when there is no memory for
// its tables, and nothing stopped.
[[nodiscard]] bool StopDriversOfObjects(std::span<ObjectRecord* const> objects) {
  std::optional<BatchStop> batch;
  try {
    batch.emplace(objects);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const StopPlaces& places = batch->places;
  const CoreVector<std::size_t>& involving = batch->involving;
  CoreHashMap<const ObjectRecord*, LettingGo>& buttons = batch->buttons;
  CoreVector<Tell>& tells = batch->tells;
  EnterDriverLoop();
  std::size_t each = 0;
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (!IsLive(driver)) continue;
    const std::size_t inList = each;
    const std::size_t stop = involving[each++];
    if (driver->button != nullptr && (places.First(driver->button) < stop ||
                                      (stop != StopPlaces::kNone && !buttons.find(driver->button)->second.byStop))) {
      TakeButtonFrom(driver);
    }
    if (stop == StopPlaces::kNone) continue;
    if (driver->button != nullptr) {
      LettingGo& button = buttons.find(driver->button)->second;
      if (stop == button.last && button.tell == StopPlaces::kNone) {
        button.tell = tells.size();
        tells.push_back(Tell{stop, inList, driver->button});
      } else if (stop == button.last) {
        tells[button.tell].inList = inList;
      }
    }
    TakeButtonFrom(driver);
    StopUnderLoop(driver);
  }
  LeaveDriverLoop();
  std::sort(tells.begin(), tells.end(), [](const Tell& a, const Tell& b) {
    return a.place != b.place ? a.place < b.place : a.inList < b.inList;
  });
  for (const Tell& tell : tells) {
    if (ButtonEnded != nullptr && !ButtonStillDriving(tell.button)) ButtonEnded(tell.button);
  }
  return true;
}

}  // namespace

bool StopMotionOfObjects(std::span<ObjectRecord* const> objects) {
  if (CurrentSketch == nullptr || objects.empty()) return true;
  // Within an outer loop the stops wait and the plan of each object sees those before it: the
  // objects go one at a time.
  if (Motion().stopNestingDepth > 0) {
    for (ObjectRecord* object : objects) StopMotionOfObject(object, true, true);
    return true;
  }
  // With no driver there is nothing to stop, and no table of the objects' places is made: the
  // Undo of a large move stops every object it moves.
  if (Motion().driverList != nullptr && !StopDriversOfObjects(objects)) return false;
  // As each object in turn would: a plan that holds any of them is dropped.
  if (Motion().planStale == 0 &&
      std::any_of(objects.begin(), objects.end(),
                  [](const ObjectRecord* object) { return object->animationState != kRoleNotInvolved; })) {
    InvalidateAnimationPlan();
  }
  return true;
}

void HoldDriversForDrag(const MoveRecord* moves) {
  // The moves of a moving path wait in a queue of their own, and so do those of the paths their
  // points lie on: a point on a path on a path, however deep, takes no call each. Each queued
  // list is freed once its drivers are held.
  std::vector<MoveRecord*> queued;
  std::size_t next = 0;
  for (const MoveRecord* list = moves; list != nullptr;) {
    for (const MoveRecord* move = list; move->object != nullptr; ++move) {
      if ((move->flags & kMotionDirect) == 0) continue;
      for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
        if (!IsLive(driver) || driver->held != 0 || !ListsObject(driver, move->object, true)) continue;
        driver->held = 1;
        const MotionDriverClass* routines = ClassOf(driver);
        if (routines->hold != nullptr) routines->hold(driver, 1);
      }
      // While a point is dragged along a path that itself moves, what moves that path waits too.
      ObjectRecord* path = ObjectParent(move->object, 0);
      if (move->object->constructionIndex == PointOnObjectConstruction && path != nullptr &&
          Motion().driverList != nullptr) {
        path->chainLink = nullptr;
        MoveRecord* pathMoves = nullptr;
        UpdatePlanEntry* pathPlan = nullptr;
        if (AnalyzeMotionDependencies(path, kDragTranslate, &pathMoves, &pathPlan) != 0) {
          FreeCoreMemory(pathPlan);
          queued.push_back(pathMoves);
        }
      }
    }
    if (next > 0) {
      FreeCoreMemory(queued[next - 1]);
      queued[next - 1] = nullptr;
    }
    list = next < queued.size() ? queued[next++] : nullptr;
  }
}

void ReleaseHeldDrivers() {
  for (MotionDriver* driver = Motion().driverList; driver != nullptr; driver = driver->next) {
    if (driver->held == 0 || !IsLive(driver)) continue;
    driver->held = 0;
    const MotionDriverClass* routines = ClassOf(driver);
    if (routines->hold != nullptr) routines->hold(driver, 0);
  }
}

void SetMotionSpeed(double value, bool selectionOnly, bool relative) {
  const double speed = relative ? value : value * MotionSpeedUnit();
  for (MotionDriver* driver = CollectTargetDrivers(selectionOnly); driver != nullptr; driver = driver->workLink) {
    const MotionDriverClass* routines = ClassOf(driver);
    if (routines != nullptr && routines->speed != nullptr) routines->speed(driver, speed, relative);
  }
}

void ReverseMotion(bool selectionOnly) {
  for (MotionDriver* driver = CollectTargetDrivers(selectionOnly); driver != nullptr && driver != kDriverNotLinked;
       driver = driver->workLink) {
    const MotionDriverClass* routines = ClassOf(driver);
    if (IsLive(driver) && routines != nullptr && routines->reverse != nullptr) routines->reverse(driver);
  }
}

bool MotionReversible(bool selectionOnly) {
  for (MotionDriver* driver = CollectTargetDrivers(selectionOnly); driver != nullptr && driver != kDriverNotLinked;
       driver = driver->workLink) {
    if (!IsLive(driver)) continue;
    if (driver->driverClass == kDriveAlongPath) return true;
    if (driver->driverClass == kDriveParameter && !ParameterDriverIsRandom(driver)) return true;
  }
  return false;
}

void StopMotionInAllSketches() {
  // Stopping a sketch's last driver takes that sketch off the list: walked from its end, the
  // sketches still to stop keep their places.
  for (std::size_t at = DrivingSketches.size(); at-- > 0;) {
    if (at >= DrivingSketches.size()) continue;
    CurrentSketchScope scope(DrivingSketches[at]);
    StopAllMotion(0);
  }
}
