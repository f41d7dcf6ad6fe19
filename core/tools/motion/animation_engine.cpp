#include "core/tools/motion/animation_engine.h"

#include <cmath>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/prefetch.h"
#include "core/geometry/point_transforms.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/views.h"
#include "core/tools/motion/class_data_snapshots.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/motion_undo.h"

DragMotion Drag{};
CORE_STATE(Drag);

namespace {

// The current sketch's plan as an array in plan order, kept beside the list it copies: each step
// recomputes every planned object, and an array lets the walk ask for records far ahead where
// the list makes it wait for each link in turn. It is made with the plan and freed when the plan
// is dropped; a step takes it only for the sketch it was made for and while that sketch's list
// still begins at its first object, and walks the list otherwise.
struct PlanArray {
  SketchRecord* sketch;
  ObjectRecord** objects;
  std::size_t count;
};
PlanArray Planned{};

void FreePlanned() {
  FreeCoreMemory(Planned.objects);
  Planned = PlanArray{};
}
CORE_STATE_FREED(Planned, FreePlanned);

}  // namespace

// A drag's variant picks its point function.
static_assert(kDragTranslate == kTranslateFunction && kDragRotate == kRotateFunction && kDragDilate == kDilateFunction);

namespace {

SketchMotionState& Motion() { return CurrentSketch->tick.motion; }

bool IsTextLike(const ObjectRecord* object) {
  return object->objectClass < kObjectClassCount && ObjectClassTable[object->objectClass].textLike != 0;
}

// A dragged free point goes to the nearest grid point however far it is.
constexpr double kDragSnapTolerance = 100;

// Snap Points is on and the sketch's current coordinate system exists and is defined.
bool SnapsWhileDragging() {
  const SketchRecord* sketch = CurrentSketch;
  if (sketch->snapPoints == 0) return false;
  const MarkSlot& slot = sketch->marks.roles[kCurrentCoordinateSystemMark];
  return slot.state == kMarkSet && slot.object != nullptr && slot.object->defined != 0;
}

bool MovesDirectly(std::uint8_t role) {
  return role == kRoleDraggedText || role == kRoleMoved || role == kRoleParameter || role == kRoleDraggedParameter;
}

void FreeDragPlan() {
  FreeCoreMemory(Drag.snapshot);
  FreeCoreMemory(Drag.moves);
  FreeCoreMemory(Drag.plan);
  FreeCoreMemory(Drag.directMoves);
  Drag.snapshot = nullptr;
  Drag.moves = nullptr;
  Drag.plan = nullptr;
  Drag.directMoves = nullptr;
  Drag.directCount = 0;
}

// Keeps the array of the directly moved objects where every move is a carrier that no move
// follows. It only saves time: without memory, or with moves that follow others, the steps walk
// the moves.
void KeepDirectMoves() {
  std::size_t count = 0;
  for (const MoveRecord* move = Drag.moves; move->object != nullptr; ++move) {
    if (move->follows >= 0 || move->followerCount != 0) return;
    if ((move->flags & kMotionDirect) != 0) ++count;
  }
  if (count == 0) return;
  Drag.directMoves = AllocCoreRecords<ObjectRecord*>(count, kMemoryNoCushion);
  if (Drag.directMoves == nullptr) return;
  Drag.directCount = count;
  ObjectRecord** next = Drag.directMoves;
  for (const MoveRecord* move = Drag.moves; move->object != nullptr; ++move) {
    if ((move->flags & kMotionDirect) != 0) *next++ = move->object;
  }
}

// The press-time state of each object the drag moves itself, saved together in plan order, each
// after its byte count, so that the restore on every step need not ask the class for it.
using SavedSize = std::uint32_t;

[[nodiscard]] ResultCode SnapshotDragStates() {
  std::size_t size = 0;
  for (const MoveRecord* move = Drag.moves; move->object != nullptr; ++move) {
    if ((move->flags & kMotionDirect) != 0) size += sizeof(SavedSize) + ClassDataSize(move->object);
  }
  Drag.snapshot = static_cast<std::uint8_t*>(AllocCoreMemory(size != 0 ? size : 1, 0));
  if (Drag.snapshot == nullptr) return kResultOutOfMemory;
  std::uint8_t* cursor = Drag.snapshot;
  for (const MoveRecord* move = Drag.moves; move->object != nullptr && cursor != nullptr; ++move) {
    if ((move->flags & kMotionDirect) == 0) continue;
    std::uint8_t* const data = cursor + sizeof(SavedSize);
    cursor = SaveClassData(move->object, data, ClassDataSize(move->object));
    if (cursor == nullptr) break;
    const auto saved = static_cast<SavedSize>(cursor - data);
    std::memcpy(data - sizeof(SavedSize), &saved, sizeof(SavedSize));
  }
  return cursor != nullptr ? kResultSuccess : kResultOutOfMemory;
}

// Restores the state saved at cursor into the object; the cursor after it, or null.
std::uint8_t* RestoreSavedState(ObjectRecord* object, std::uint8_t* cursor) {
  SavedSize size = 0;
  std::memcpy(&size, cursor, sizeof(SavedSize));
  return RestoreClassData(object, cursor + sizeof(SavedSize), size);
}

// The drag's own step parameters for the current mouse point.
TransformParams DragParameters() {
  TransformParams parameters{};
  parameters.cosine = 1;
  parameters.ratio = 1;
  parameters.centre = Drag.centre;
  const RealPoint from{Drag.press.h - Drag.centre.h, Drag.press.v - Drag.centre.v};
  const RealPoint to{Drag.current.h - Drag.centre.h, Drag.current.v - Drag.centre.v};
  const double fromLength = std::hypot(from.h, from.v);
  const double toLength = std::hypot(to.h, to.v);
  switch (Drag.variant) {
    case kDragRotate:
      if (fromLength > 0 && toLength > 0) {
        parameters.cosine = (from.h * to.h + from.v * to.v) / (fromLength * toLength);
        parameters.sine = (from.h * to.v - from.v * to.h) / (fromLength * toLength);
      }
      break;
    case kDragDilate:
      if (fromLength > 0) parameters.ratio = toLength / fromLength;
      break;
    default:
      parameters.dx = Drag.current.h - Drag.press.h;
      parameters.dy = Drag.current.v - Drag.press.v;
      break;
  }
  return parameters;
}

TransformParams* ParametersOf(MoveRecord* move) {
  static_assert(sizeof(TransformParams) <= sizeof(move->workspace));
  return reinterpret_cast<TransformParams*>(move->workspace);
}

// A record that follows an image from another group moves through the image's transformation
// taken back.
void TakeBackThroughImage(const MoveRecord* moves, const MoveRecord* move, std::int32_t variant,
                          TransformParams* parameters) {
  ObjectRecord* image = moves[move->follows].object;
  if (TransformKindOf(image->constructionIndex) < 0) image = move->object;
  if (TransformKindOf(image->constructionIndex) < 0) return;
  std::uint32_t count = 0;
  auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(image->parents, &count));
  ApplyInverseTransformation(variant, image, parents, parameters);
}

// Moves every directly moved object of a move plan by the carriers' parameters, each from the
// state saved in the snapshot when there is one, else from where it stands. Answers whether a
// moved object is a point kept on a path or axis.
// Moves one directly moved object by the parameters, from the state saved at cursor when there
// is a snapshot (the cursor then passes it), else from where it stands. Answers whether the
// object's construction keeps its points on a path.
class DirectMover {
 public:
  DirectMover(std::int32_t variant, std::uint8_t* snapshot, bool snap)
      : mapping_(TransformFunctionTable[variant]), cursor_(snapshot), snapshot_(snapshot != nullptr), snap_(snap) {}

  bool Move(ObjectRecord* object, const TransformParams* parameters) {
    const MapPointsRoutine map =
        object->objectClass < kObjectClassCount ? ObjectClassTable[object->objectClass].mapPoints : nullptr;
    bool moved = false;
    if (snapshot_) {
      if (cursor_ == nullptr) return false;
      // A free point goes from its saved position to the new one at once, where putting it back
      // first would write it twice.
      SavedSize size = 0;
      std::memcpy(&size, cursor_, sizeof(SavedSize));
      moved = map == MapPointPositions && MapPointFromSaved(object, cursor_ + sizeof(SavedSize), size, mapping_, parameters);
      cursor_ = moved ? cursor_ + sizeof(SavedSize) + size : RestoreSavedState(object, cursor_);
    }
    // The moves come in runs of one construction, whose row is looked up once a run.
    if (!known_ || object->constructionIndex != construction_) {
      construction_ = object->constructionIndex;
      constrained_ = (ActiveRules->construction(construction_).flags & kConstrainedPoint) != 0;
      known_ = true;
    }
    if (!moved && map != nullptr && object->defined != 0) map(object, object, mapping_, parameters);
    if (snap_) SnapFreePointToGrid(object, kDragSnapTolerance);
    return constrained_;
  }

 private:
  TransformFunction mapping_;
  std::uint8_t* cursor_;
  bool snapshot_;
  bool snap_;
  std::int32_t construction_ = 0;
  bool constrained_ = false;
  bool known_ = false;
};

// A drag of a large selection moves records spread over the heap: each is fetched a few moves
// ahead, its header and the class data after it.
constexpr int kMovedFetchedAhead = 16;

void FetchMoved(const ObjectRecord* object) {
  PrefetchForReading(object);
  PrefetchForReading(object + 1);
}

// Moves every directly moved object of a move plan by the carriers' parameters, each from the
// state saved in the snapshot when there is one, else from where it stands. Answers whether a
// moved object is a point kept on a path.
bool ApplyMoves(MoveRecord* moves, std::int32_t variant, const TransformParams& own, std::uint8_t* snapshot,
                bool snap) {
  DirectMover mover(variant, snapshot, snap);
  bool constrained = false;
  MoveRecord* ahead = moves;
  for (int n = 0; n < kMovedFetchedAhead && ahead->object != nullptr; ++n) ++ahead;
  for (MoveRecord* move = moves; move->object != nullptr; ++move) {
    if (ahead->object != nullptr) FetchMoved((ahead++)->object);
    // A record's parameters are kept in its workspace only for the records that follow it; one
    // that nobody follows takes them where they are (a carrier's are the drag's own), so a drag
    // of many objects writes no working copy into each of its records every step.
    TransformParams followed;
    const TransformParams* parameters = &own;
    if (move->follows >= 0 || move->followerCount != 0) {
      TransformParams* kept = move->followerCount != 0 ? ParametersOf(move) : &followed;
      *kept = move->follows < 0 ? own : *ParametersOf(&moves[move->follows]);
      if (move->follows >= 0 && move->groupsDiffer != 0) TakeBackThroughImage(moves, move, variant, kept);
      parameters = kept;
    }
    if ((move->flags & kMotionDirect) == 0) continue;
    if (mover.Move(move->object, parameters)) constrained = true;
  }
  return constrained;
}

// Moves every directly dragged object from its state at the press by the whole offset.
void ApplyDragStep() {
  const TransformParams parameters = DragParameters();
  if (Drag.directMoves == nullptr) {
    // The drag restores every point it moves, so whether one is kept on a path does not matter.
    (void)ApplyMoves(Drag.moves, Drag.variant, parameters, Drag.snapshot, Drag.snap != 0);
    return;
  }
  // Every move a carrier that none follows: the moves' parameters are all the drag's own.
  DirectMover mover(Drag.variant, Drag.snapshot, Drag.snap != 0);
  ObjectRecord* const* objects = Drag.directMoves;
  const std::size_t count = Drag.directCount;
  for (std::size_t n = 0; n < count; ++n) {
    if (n + kMovedFetchedAhead < count) FetchMoved(objects[n + kMovedFetchedAhead]);
    (void)mover.Move(objects[n], &parameters);
  }
}

// The plan array, filled as the plan list is made: copying the list afterwards would walk its
// records again, one wait on memory for each link. Without memory the array is dropped and the
// steps walk the list.
struct PlanArrayBuilder {
  ObjectRecord** objects = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;
  bool failed = false;

  void Add(ObjectRecord* object) {
    if (failed) return;
    if (count == capacity) {
      constexpr std::size_t kFirstCapacity = 1024;
      const std::size_t grown = capacity == 0 ? kFirstCapacity : capacity * 2;
      // The array only saves time: it never takes the low-memory cushion.
      bool made = false;
      if (objects == nullptr) {
        objects = AllocCoreRecords<ObjectRecord*>(grown, kMemoryNoCushion);
        made = objects != nullptr;
      } else {
        made = ReallocCoreRecords(&objects, grown, false);
      }
      if (!made) {
        Drop();
        failed = true;
        return;
      }
      capacity = grown;
    }
    objects[count++] = object;
  }
  void Drop() {
    FreeCoreMemory(objects);
    objects = nullptr;
    count = 0;
    capacity = 0;
  }
};

void AppendPlanned(ObjectRecord* object, ObjectRecord**& tail, ShortRect* area, PlanArrayBuilder* array) {
  object->motionPlanLink = nullptr;
  *tail = object;
  tail = &object->motionPlanLink;
  array->Add(object);
  if (object->animationState != kRoleFollowsQuietly) UnionObjectBounds(area, object);
}

// The role an object takes from its parents' roles; false when it does not join the plan.
bool DecideRole(ObjectRecord* object) {
  bool affected = false;
  bool rigid = true;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const std::uint8_t role = ObjectParent(object, slot)->animationState;
    if (role == kRoleNotInvolved || role == kRoleDraggedText) {
      rigid = false;
      continue;
    }
    if (DragPropagationCode(object, slot, kDragTranslate) != kDragNone) affected = true;
  }
  const std::uint8_t role = object->animationState;
  if (!affected) return MovesDirectly(role);
  const std::uint32_t flags = ActiveRules->construction(object->constructionIndex).flags;
  if (role == kRoleMoved) {
    if ((flags & kConstrainedPoint) != 0) object->animationState = kRoleMovedConstrained;
    return true;
  }
  if (role == kRoleDraggedText) {
    object->animationState = kRoleMoved;
    return true;
  }
  if ((flags & kFunctionDefinition) != 0) {
    object->animationState = kRoleFollowsQuietly;
  } else if (rigid && (flags & kConstrainedPoint) == 0) {
    object->animationState = kRoleRigid;
  } else {
    object->animationState = kRoleDependent;
  }
  return true;
}

// The objects a plan looks at, in list order: those marked as moving and, of the others, only
// those with a parent in the plan, since an object joins the plan only through a parent that
// moves or one that is in it. Each marked object and each child of an object that joins is
// stamped; the scan goes down the list from the marked object that comes first and ends once
// no stamped object is left ahead, so a drag of a few points with a few dependents looks at the
// stretch of the list they lie in, not at the whole sketch. The list is in dependency order, so
// a parent is always decided before its children.
class PlanScan {
 public:
  explicit PlanScan(SketchRecord* sketch) : stamp_(++sketch->visitGeneration) {}

  void Mark(ObjectRecord* object) {
    if (!Stamp(object)) return;
    if (marked_++ == 0) first_ = object;
  }
  // A child of an object that joined the plan may join it too.
  void Joined(const ObjectRecord* object) {
    std::uint32_t count = 0;
    auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(object->children, &count));
    for (std::uint32_t i = 0; i < count; ++i) Stamp(children[i]);
  }
  ObjectRecord* First() { return marked_ == 0 ? nullptr : Ahead(EarliestMarked()); }
  ObjectRecord* Next(const ObjectRecord* object) { return Ahead(object->next); }

 private:
  // Only objects in the sketch's list are stamped: the scan meets no other.
  bool Stamp(ObjectRecord* object) {
    if (!IsInSketch(object) || object->visitStamp == stamp_) return false;
    object->visitStamp = stamp_;
    ++pending_;
    return true;
  }
  // Before the scan only the marked objects are stamped. The list is walked both ways from the
  // first one marked, a step each way in turn, until every other has been met or the walk back
  // has reached the list's start: it costs at most twice the stretch the marked objects span,
  // or twice the stretch before the first one marked.
  ObjectRecord* EarliestMarked() const {
    ObjectRecord* earliest = first_;
    std::uint32_t left = marked_ - 1;
    const ObjectRecord* back = first_->previous;
    const ObjectRecord* ahead = first_->next;
    while (left != 0 && back != nullptr) {
      if (back != nullptr) {
        if (back->visitStamp == stamp_) {
          earliest = const_cast<ObjectRecord*>(back);
          --left;
        }
        back = back->previous;
      }
      if (ahead != nullptr && left != 0) {
        if (ahead->visitStamp == stamp_) --left;
        ahead = ahead->next;
      }
    }
    return earliest;
  }
  // The first stamped object from this one on, counted off; null once none is left.
  ObjectRecord* Ahead(ObjectRecord* object) {
    for (; object != nullptr && pending_ != 0; object = object->next) {
      if (object->visitStamp != stamp_) continue;
      --pending_;
      return object;
    }
    return nullptr;
  }

  std::uint32_t stamp_;
  std::uint32_t pending_ = 0;
  std::uint32_t marked_ = 0;
  ObjectRecord* first_ = nullptr;
};

// Keeps the array filled with the sketch's new plan list, its spare room given back; an empty
// one is dropped and the steps walk the list.
void KeepPlanArray(SketchRecord* sketch, PlanArrayBuilder* array) {
  FreePlanned();
  if (array->count == 0) {
    array->Drop();
    return;
  }
  // Should the smaller block be refused, the larger one serves as it is.
  if (array->capacity > array->count) (void)ReallocCoreRecords(&array->objects, array->count, false);
  Planned.objects = array->objects;
  Planned.count = array->count;
  Planned.sketch = sketch;
}

// The array of the current sketch's plan when it copies the plan list; null otherwise.
const PlanArray* PlanArrayOf(const SketchMotionState& motion) {
  if (Planned.sketch != CurrentSketch || Planned.count == 0 || Planned.objects[0] != motion.plannedList) return nullptr;
  return &Planned;
}

// What a step recomputes of one planned object, with the area it repaints.
void RecomputePlanned(ObjectRecord* object, ShortRect* area) {
  if (object->animationState != kRoleFollowsQuietly) {
    UpdateObject(object, area, true);
    return;
  }
  const std::uint8_t wasDefined = object->defined;
  const ShortRect before = object->bounds;
  UpdateObject(object, nullptr, true);
  if (wasDefined != object->defined) {
    if (wasDefined != 0) {
      ShortRectUnion(&before, area);
    } else {
      UnionObjectBounds(area, object);
    }
  }
}

// How far ahead of the object at hand the walk over the plan array asks for records, and,
// nearer, for the parent lists they point to.
constexpr std::size_t kPlannedRecordsAhead = 16;
constexpr std::size_t kPlannedListsAhead = 8;

}  // namespace

void InvalidateAnimationPlan() {
  if (CurrentSketch == nullptr) return;
  SketchMotionState& motion = Motion();
  Drag.stepApplied = false;
  if (motion.planStale != 0) return;
  for (ObjectRecord* object = motion.plannedList; object != nullptr && object != kNotLinked;) {
    ObjectRecord* next = object->motionPlanLink;
    object->animationState = kRoleNotInvolved;
    object->motionPlanLink = kNotLinked;
    object = next;
  }
  motion.plannedList = nullptr;
  motion.planStale = 1;
  if (Planned.sketch == CurrentSketch) FreePlanned();
}

void EnsureAnimationPlan() {
  if (CurrentSketch == nullptr) return;
  const SketchMotionState& motion = Motion();
  if (motion.planStale != 0 || motion.planStamp != CurrentSketch->structureCounter) PlanAnimationRecompute(false);
}

void PlanAnimationRecompute(bool newDriversOnly) {
  SketchRecord* sketch = CurrentSketch;
  SketchMotionState& motion = Motion();
  if (motion.planStale == 0) InvalidateAnimationPlan();
  motion.planStamp = sketch->structureCounter;
  ShortRectSetEmpty(&motion.animatedUpdateRect);
  PlanScan scan(sketch);
  if (Drag.active && Drag.sketch == sketch && (!newDriversOnly || Drag.replan)) {
    if (newDriversOnly) Drag.replan = false;
    // The moved records lie spread over the heap: each is asked for a few moves ahead.
    constexpr int kMarkedAhead = 16;
    const MoveRecord* ahead = Drag.moves;
    for (int n = 0; n < kMarkedAhead && ahead->object != nullptr; ++n) ++ahead;
    for (const MoveRecord* move = Drag.moves; move->object != nullptr; ++move) {
      if (ahead->object != nullptr) PrefetchForReading((ahead++)->object);
      if ((move->flags & kMotionDirect) == 0) continue;
      move->object->animationState = IsTextLike(move->object) ? kRoleDraggedText : kRoleMoved;
      scan.Mark(move->object);
    }
  }
  for (MotionDriver* driver = motion.driverList; driver != nullptr; driver = driver->next) {
    if (driver->stopPending != 0 || (newDriversOnly && driver->fresh == 0)) continue;
    if (newDriversOnly) driver->fresh = 0;
    std::int32_t isParameter = 0;
    for (std::int32_t n = 0;; ++n) {
      ObjectRecord* object = MotionDriverListed(driver, n, &isParameter);
      if (object == nullptr) break;
      if (isParameter != 0) {
        object->animationState = object->animationState == kRoleDraggedText ? kRoleDraggedParameter : kRoleParameter;
      } else {
        object->animationState = kRoleMoved;
      }
      scan.Mark(object);
    }
  }
  ObjectRecord** tail = &motion.plannedList;
  motion.plannedList = nullptr;
  PlanArrayBuilder array;
  for (ObjectRecord* object = scan.First(); object != nullptr; object = scan.Next(object)) {
    if (!DecideRole(object)) continue;
    AppendPlanned(object, tail, &motion.animatedUpdateRect, &array);
    scan.Joined(object);
  }
  *tail = nullptr;
  motion.planStale = 0;
  KeepPlanArray(sketch, &array);
}

void RecomputeAnimatedObjects() {
  SketchMotionState& motion = Motion();
  InvalidateSketchRect(&motion.animatedUpdateRect);
  ShortRect area = kEmptyShortRect;
  if (const PlanArray* plan = PlanArrayOf(motion); plan != nullptr) {
    ObjectRecord* const* objects = plan->objects;
    const std::size_t count = plan->count;
    for (std::size_t n = 0; n < count; ++n) {
      if (n + kPlannedRecordsAhead < count) {
        const ObjectRecord* ahead = objects[n + kPlannedRecordsAhead];
        PrefetchForReading(ahead);
        PrefetchForReading(&ahead->motionPlanLink);
        PrefetchForReading(ahead + 1);
      }
      if (n + kPlannedListsAhead < count) PrefetchPointerList(objects[n + kPlannedListsAhead]->parents);
      RecomputePlanned(objects[n], &area);
    }
  } else {
    for (ObjectRecord* object = motion.plannedList; object != nullptr; object = object->motionPlanLink) {
      // The plan runs through records spread over the heap: the one after the next is asked for
      // (its header, its links and its class data) while this one is recomputed.
      if (const ObjectRecord* next = object->motionPlanLink; next != nullptr && next->motionPlanLink != nullptr) {
        const ObjectRecord* after = next->motionPlanLink;
        PrefetchForReading(after);
        PrefetchForReading(&after->motionPlanLink);
        PrefetchForReading(after + 1);
      }
      RecomputePlanned(object, &area);
    }
  }
  motion.animatedUpdateRect = area;
  InvalidateSketchRect(&area);
}

bool AnimationTick() {
  if (CurrentSketch == nullptr) return false;
  SketchMotionState& motion = Motion();
  EnsureAnimationPlan();
  const bool dragging = Drag.active && Drag.sketch == CurrentSketch;
  if (!dragging && motion.driverList == nullptr) return false;
  bool moved = false;
  EnterDriverLoop();
  if (motion.paused == 0 && motion.driverList != nullptr) {
    RefreshVisibleSketchArea(CurrentSketch);
    for (MotionDriver* driver = motion.driverList; driver != nullptr;) {
      MotionDriver* next = driver->next;
      if (driver->stopPending == 0 && driver->held == 0) {
        if (MotionDriverStep(driver) == 0) {
          StopMotionDriver(driver);
        } else {
          moved = true;
        }
      }
      driver = next;
    }
  }
  if (dragging && (moved || !Drag.stepApplied || Drag.current.h != Drag.applied.h || Drag.current.v != Drag.applied.v)) {
    ApplyDragStep();
    Drag.stepApplied = true;
    Drag.applied = Drag.current;
    ++Drag.appliedSteps;
    moved = true;
  }
  --motion.stopNestingDepth;
  if (moved || motion.deferredStop != 0) RecomputeAnimatedObjects();
  if (motion.stopNestingDepth <= 0) {
    motion.stopNestingDepth = 0;
    FlushDeferredStops();
  }
  if (moved) {
    ++motion.frameCounter;
    return true;
  }
  // A drag keeps the tick for the mouse's next move.
  return dragging || (motion.paused != 0 && motion.driverList != nullptr);
}

[[nodiscard]] ResultCode BeginDragMotion(RealPoint press, MoveRecord* moves, UpdatePlanEntry* plan,
                                         std::uint16_t undoName, ObjectRecord* axis) {
  if (Drag.active) EndDragMotion();
  Drag = DragMotion{};
  Drag.moves = moves;
  Drag.plan = plan;
  Drag.sketch = CurrentSketch;
  if (moves == nullptr || CurrentSketch == nullptr ||
      (axis != nullptr && !HitAxisTickLabel(axis, ToShortPoint(press), &Drag.tickValue, &Drag.tickOffset))) {
    FreeDragPlan();
    return kResultAbandoned;
  }
  Drag.axis = axis;
  Drag.variant = axis == nullptr && undoName >= kUndoNameTranslate ? undoName - kUndoNameTranslate : kDragTranslate;
  if (Drag.variant != kDragTranslate) {
    ObjectRecord* centre = EnsureMarkedCenter(1);
    if (centre == nullptr || centre->defined == 0) {
      FreeDragPlan();
      // No centre at all means there was no memory to make or show one.
      return centre == nullptr ? kResultOutOfMemory : kResultAbandoned;
    }
    Drag.centre = PointPosition(centre);
  }
  Drag.active = true;
  Drag.replan = true;
  Drag.snap = axis == nullptr && SnapsWhileDragging() ? 1 : 0;
  Drag.press = press;
  Drag.current = press;
  InvalidateAnimationPlan();
  HoldDriversForDrag(Drag.moves);
  ObjectRecord* reselect = ChainSelection();
  ResultCode result = SnapshotDragStates();
  if (result == kResultSuccess) KeepDirectMoves();
  if (result == kResultSuccess) {
    result = RecordMotionUndo(UndoNameSpec{undoName, kUndoVariantDerived, false, nullptr}, reselect, &Drag.undoRecord);
  }
  if (result != kResultSuccess) {
    EndDragMotion();
    return result;
  }
  StartSketchTick(CurrentSketch);
  return kResultSuccess;
}

void UpdateDragTarget(RealPoint mouse) {
  if (!Drag.active) return;
  if (Drag.axis == nullptr) {
    Drag.current = mouse;
    return;
  }
  if (Drag.axis->defined == 0) return;
  // The unit point moves by the pixels the number moved, over the number's value: the number then
  // stands where the mouse is.
  const AxisData* axis = ObjectClassData<AxisData>(Drag.axis);
  Drag.current = Drag.press;
  if (axis->horizontal != 0) {
    Drag.current.h = (mouse.h - Drag.tickOffset - axis->origin.h) / Drag.tickValue + Drag.press.h;
  } else {
    Drag.current.v = (Drag.tickOffset + axis->origin.v - mouse.v) / Drag.tickValue + Drag.press.v;
  }
}

void EndDragMotion() {
  if (!Drag.active && Drag.moves == nullptr) return;
  SketchRecord* previous = nullptr;
  SketchRecord* sketch = Drag.sketch != nullptr ? Drag.sketch : CurrentSketch;
  SetCurrentSketch(sketch, &previous);
  if (sketch != nullptr) ReleaseHeldDrivers();
  Drag.active = false;
  InvalidateAnimationPlan();
  if (sketch != nullptr && sketch == FrontSketch) {
    MarkCommandGroupDirty(kGroupMotionShift);
    MarkCommandGroupDirty(kGroupMotion);
  }
  FreeDragPlan();
  Drag = DragMotion{};
  SetCurrentSketch(previous, nullptr);
}

bool DragInvolvesObject(const ObjectRecord* object) {
  if (!Drag.active) return false;
  for (const MoveRecord* move = Drag.moves; move->object != nullptr; ++move) {
    if (move->object == object) return true;
  }
  for (const UpdatePlanEntry* entry = Drag.plan; entry != nullptr && entry->object != nullptr; ++entry) {
    if (entry->object == object) return true;
  }
  return false;
}

void StopMotionActivityOfObject(ObjectRecord* object) {
  if (Drag.active && Drag.sketch == CurrentSketch && DragInvolvesObject(object)) {
    UndoRecord* record = Drag.undoRecord;
    EndDragMotion();
    if (record != nullptr && CurrentSketch->undoHead == record) FreeUndoRecord(record, false, nullptr);
  }
  StopMotionOfObject(object, true, true);
}

namespace {

std::int32_t TickHook() { return AnimationTick() ? 1 : 0; }

void StopAllHook() {
  if (Drag.active && Drag.sketch == CurrentSketch) EndDragMotion();
  StopAllMotion(0);
}

void EndMotionMode() { StopAllMotion(0); }

}  // namespace

void InstallMotionEngine() {
  ActivityHooks.animationTick = TickHook;
  ActivityHooks.stopAllMotion = StopAllHook;
  SetModeEnder(kModeMotionRunning, EndMotionMode);
  RegisterMoveUndoChunk();
}

bool TranslateMovePlan(MoveRecord* moves, RealPoint offset) {
  TransformParams parameters{};
  parameters.cosine = 1;
  parameters.ratio = 1;
  parameters.dx = offset.h;
  parameters.dy = offset.v;
  return ApplyMoves(moves, kDragTranslate, parameters, nullptr, false);
}
