#include "core/tools/motion/destination_driver.h"

#include <cmath>

#include "core/foundation/memory.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/geometry/point_transforms.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/driver_fields.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"

namespace {

// Captured destinations are forgotten once their position is taken.
constexpr std::int32_t kDestinationTaken = 1;
// A point sliding on its path has arrived when it stands this close to its target.
constexpr double kArrivalTolerance = 0.05;

struct DestinationFields {
  ObjectRecord* destination;
  RealPoint target;
  RealPoint perTick;
  double progress;
  double progressPerTick;
  MoveRecord* moves;  // the free points that carry a constructed point, or null
  ObjectRecord* path; // the path a point on a path slides along, or null
  double current;     // the sliding point's parameter, its target and its change per tick
  double targetParameter;
  double parameterPerTick;
  PathInterval range;
  std::uint32_t destinationStamp;
  std::uint32_t pathStamp;
  std::int32_t kind;
  std::int32_t instantPending;
  std::int32_t grace;
  std::int32_t reaimCurrent;
  std::int32_t reaimTarget;
};

DestinationFields* Fields(MotionDriver* driver) { return DriverFieldsOf<DestinationFields>(driver); }

bool IsConstrained(const ObjectRecord* object) {
  return (ActiveRules->construction(object->constructionIndex).flags & kConstrainedPoint) != 0;
}
bool IsFreePoint(const ObjectRecord* object) {
  return object->objectClass == kPointClass && object->constructionIndex == IndependentObjectConstruction;
}
bool IsPointOnPath(const ObjectRecord* object) {
  return object->constructionIndex == PointOnObjectConstruction && ObjectParent(object, 0) != nullptr &&
         PathRowOfObject(ObjectParent(object, 0)) != nullptr;
}

bool FarFrom(RealPoint a, RealPoint b) {
  return std::fabs(a.h - b.h) > kArrivalTolerance || std::fabs(a.v - b.v) > kArrivalTolerance;
}

void DestinationInit(MotionDriver* driver, ObjectRecord* destination, std::int32_t kind, std::int32_t, double speed) {
  DestinationFields* f = Fields(driver);
  *f = DestinationFields{};
  f->destination = destination;
  f->kind = kind;
  driver->speed = speed;
}

// Takes the target from the destination: once for a captured one, every time for a followed one.
[[nodiscard]] ResultCode ReadTarget(DestinationFields* f) {
  if (f->kind == kDestinationTaken) return kResultSuccess;
  // Button targets are points; anything else is no place to go.
  if (f->destination == nullptr || f->destination->defined == 0 || !IsPointObject(f->destination)) {
    return kResultNoDestination;
  }
  f->target = PointPosition(f->destination);
  f->destinationStamp = f->destination->changeStamp;
  if (f->kind == kDestinationCaptured) {
    f->kind = kDestinationTaken;
    f->destination = nullptr;
  }
  return kResultSuccess;
}

double NearestParameter(ObjectRecord* path, RealPoint at) {
  RealPoint foot{};
  double parameter = 0;
  PathRowOfObject(path)->slots.nearestParameter(path, at, &foot, &parameter, nullptr);
  return parameter;
}

// The sliding point's way along its path: the shorter way round a closed path, across the seam of
// its range when that way crosses it, in ticks of the speed.
[[nodiscard]] ResultCode AimAlongPath(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  ObjectRecord* point = driver->movedObject;
  if (f->path->defined == 0 || point->defined == 0) return kResultNoDestination;
  const PathSlots& slots = PathRowOfObject(f->path)->slots;
  if (f->reaimCurrent != 0) f->current = NearestParameter(f->path, PointPosition(point));
  if (f->reaimTarget != 0) f->targetParameter = NearestParameter(f->path, f->target);
  f->pathStamp = f->path->changeStamp;
  f->progress = 0;
  if (driver->speed == 0) {
    f->progress = 1;
    return kResultSuccess;
  }
  double length = 0;
  std::int32_t forward = 1;
  if (f->current != f->targetParameter && slots.spanBetween != nullptr) {
    slots.spanBetween(f->path, f->current, f->targetParameter, &f->range, &length, &forward);
  }
  if (f->current == f->targetParameter || length == 0) {
    f->progress = 1;
    return kResultNothingToMove;
  }
  double distance = f->targetParameter - f->current;
  if (forward != 0 && f->current > f->targetParameter) {
    distance = (f->range.high - f->current) + (f->targetParameter - f->range.low);
  } else if (forward == 0 && f->current < f->targetParameter) {
    distance = -((f->current - f->range.low) + (f->range.high - f->targetParameter));
  }
  const double ticks = std::fmax(1, std::trunc(length / driver->speed));
  f->progressPerTick = 1 / ticks;
  f->parameterPerTick = distance / ticks;
  f->grace = 1;
  return kResultSuccess;
}

// Where the object goes from here and how fast; objects kept on a path or axis are aimed again
// on every tick, since a move may not carry them the whole way.
[[nodiscard]] ResultCode Aim(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  const ResultCode read = ReadTarget(f);
  if (read != kResultSuccess) return read;
  if (f->path != nullptr) {
    const ResultCode aimed = AimAlongPath(driver);
    f->reaimCurrent = 0;
    f->reaimTarget = 0;
    return aimed;
  }
  ObjectRecord* moved = driver->movedObject;
  if (moved->defined == 0) return kResultNoDestination;
  f->reaimCurrent = IsConstrained(moved) ? 1 : 0;
  f->reaimTarget = 0;
  const RealPoint at = PointPosition(moved);
  const double distance = std::hypot(f->target.h - at.h, f->target.v - at.v);
  if (distance == 0) {
    f->progress = 1;
    return kResultNothingToMove;
  }
  f->progress = 0;
  f->grace = 1;
  if (driver->speed == 0) {
    f->progress = 1;
    return kResultSuccess;
  }
  f->progressPerTick = driver->speed / distance;
  f->perTick = RealPoint{(f->target.h - at.h) * f->progressPerTick, (f->target.v - at.v) * f->progressPerTick};
  return kResultSuccess;
}

void FreePlan(DestinationFields* f) {
  FreeCoreMemory(f->moves);
  f->moves = nullptr;
}

// A constructed point is carried by the free points a drag of it would move.
[[nodiscard]] ResultCode PlanCarriers(MotionDriver* driver) {
  ObjectRecord* moved = driver->movedObject;
  moved->chainLink = nullptr;
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;
  if (AnalyzeMotionDependencies(moved, kDragTranslate, &moves, &plan) == 0) return kResultOutOfMemory;
  // The engine plans the recomputation itself; only the carriers are kept.
  FreeCoreMemory(plan);
  Fields(driver)->moves = moves;
  return kResultSuccess;
}

[[nodiscard]] ResultCode DestinationStart(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  if (f->kind != kDestinationFollowed && (f->destination == nullptr || f->destination->defined == 0)) {
    return kResultNoDestination;
  }
  ObjectRecord* moved = driver->movedObject;
  if (!IsPointObject(moved)) return kResultNothingToMove;
  f->instantPending = driver->speed == 0 ? 1 : 0;
  f->grace = f->instantPending == 0 ? 1 : 0;
  if (IsPointOnPath(moved)) {
    f->path = ObjectParent(moved, 0);
    f->reaimCurrent = 1;
    f->reaimTarget = 1;
  } else if (!IsFreePoint(moved) && !IsConstrained(moved)) {
    const ResultCode planned = PlanCarriers(driver);
    if (planned != kResultSuccess) return planned;
  }
  const ResultCode aimed = Aim(driver);
  if (aimed == kResultSuccess) return kResultSuccess;
  if (aimed == kResultNoDestination && f->kind == kDestinationFollowed) return kResultSuccess;
  if (aimed == kResultNothingToMove && f->path != nullptr && moved->defined != 0 &&
      !FarFrom(PointPosition(moved), f->target)) {
    return kResultSuccess;
  }
  FreePlan(f);
  return aimed;
}

// Puts the object at a new place: a free point is set there; a point kept on a path or axis is
// moved there by its class, which keeps it on; a constructed point moves its carriers by the
// offset, and any of them kept on a path asks for a new aim on the next tick.
void PlaceAt(MotionDriver* driver, RealPoint to) {
  DestinationFields* f = Fields(driver);
  ObjectRecord* moved = driver->movedObject;
  const RealPoint at = PointPosition(moved);
  const RealPoint offset{to.h - at.h, to.v - at.v};
  if (f->moves != nullptr) {
    if (TranslateMovePlan(f->moves, offset)) f->reaimCurrent = 1;
    return;
  }
  if (!IsConstrained(moved)) {
    SetPointPosition(moved, to, 1, nullptr);
    return;
  }
  TransformParams parameters{};
  parameters.cosine = 1;
  parameters.ratio = 1;
  parameters.dx = offset.h;
  parameters.dy = offset.v;
  const MapPointsRoutine map = ObjectClassTable[moved->objectClass].mapPoints;
  if (map != nullptr) map(moved, moved, TransformFunctionTable[kTranslateFunction], &parameters);
}

// One tick of a straight move; 0 when it has arrived.
std::int32_t StepStraight(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  if (f->progress < 1) {
    const RealPoint at = PointPosition(driver->movedObject);
    PlaceAt(driver, RealPoint{at.h + f->perTick.h, at.v + f->perTick.v});
    return 1;
  }
  if (f->instantPending != 0) {
    f->instantPending = 0;
    return 1;
  }
  PlaceAt(driver, f->target);
  // One more tick, so that a move following this one catches a destination moved in this tick.
  if (driver->speed != 0 && f->grace != 0) {
    f->grace = 0;
    return 1;
  }
  return 0;
}

// One tick of a slide along the path; 0 when it has arrived.
std::int32_t StepAlongPath(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  const PathSlots& slots = PathRowOfObject(f->path)->slots;
  if (f->progress < 1) {
    f->current += f->parameterPerTick;
    const bool closed = slots.endKind != nullptr && slots.endKind(f->path) == kPathClosed;
    const double width = f->range.high - f->range.low;
    if (f->current > f->range.high || f->current < f->range.low) {
      if (closed && width > 0) {
        f->current += f->current > f->range.high ? -width : width;
      } else {
        f->current = std::fmax(f->range.low, std::fmin(f->range.high, f->current));
        f->progress = 1;
      }
    }
  } else {
    f->current = f->targetParameter;
  }
  if (f->instantPending != 0) {
    f->instantPending = 0;
    return 1;
  }
  ObjectRecord* point = driver->movedObject;
  RealPoint at = PointPosition(point);
  std::int32_t defined = 0;
  RealPoint there{};
  slots.pointAtParameter(f->path, f->current, &there, &defined);
  if (defined != 0) at = there;
  SetPointPosition(point, at, 1, &f->current);
  if (f->progress < 1) return 1;
  if (driver->speed == 0) return 0;
  // Like a straight move, one more tick to catch a destination moved in this tick.
  if (f->grace != 0) {
    f->grace = 0;
    return 1;
  }
  return 0;
}

std::int32_t DestinationStep(MotionDriver* driver) {
  DestinationFields* f = Fields(driver);
  if (f->kind == kDestinationFollowed && f->destination != nullptr) {
    // A followed destination that does not exist is waited for, and aimed at once it is back.
    if (f->destination->defined == 0) {
      f->reaimTarget = 1;
      return 1;
    }
    if (f->destination->changeStamp != f->destinationStamp) f->reaimTarget = 1;
  }
  if (f->path != nullptr && f->path->changeStamp != f->pathStamp) {
    f->reaimCurrent = 1;
    f->reaimTarget = 1;
  }
  if (f->reaimCurrent != 0 || f->reaimTarget != 0) {
    const ResultCode aimed = Aim(driver);
    if (aimed == kResultNothingToMove && f->path == nullptr) return 0;
    if (aimed != kResultSuccess && aimed != kResultNothingToMove) return 1;
  }
  f->progress += f->progressPerTick;
  return f->path != nullptr ? StepAlongPath(driver) : StepStraight(driver);
}

void DestinationSpeed(MotionDriver* driver, double value, bool relative) {
  driver->speed = ClampMotionSpeed(relative ? driver->speed * value : value);
  Fields(driver)->reaimCurrent = 1;
}

// After a drag of one of its objects the move goes on from where the object was left.
void DestinationHold(MotionDriver* driver, std::int32_t) { Fields(driver)->reaimCurrent = 1; }

void DestinationStopHook(MotionDriver* driver) { FreePlan(Fields(driver)); }

std::int32_t ListDestinationMoved(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter) {
  *isParameter = 0;
  const MoveRecord* moves = Fields(driver)->moves;
  if (moves == nullptr) return ListTheMovedObject(driver, n, object, isParameter);
  std::int32_t index = 0;
  for (const MoveRecord* move = moves; move->object != nullptr; ++move) {
    if ((move->flags & kMotionDirect) == 0) continue;
    if (index++ == n) {
      *object = move->object;
      return 1;
    }
  }
  return 0;
}

bool DestinationInvolves(MotionDriver* driver, ObjectRecord* object) {
  DestinationFields* f = Fields(driver);
  if (driver->movedObject == object || f->destination == object || f->path == object) return true;
  for (const MoveRecord* move = f->moves; move != nullptr && move->object != nullptr; ++move) {
    if ((move->flags & kMotionDirect) == 0) continue;
    if (move->object == object) return true;
    if (IsPointOnPath(move->object) && ObjectParent(move->object, 0) == object) return true;
  }
  return false;
}

// The objects DestinationInvolves answers true for, in its order: the moved object, the
// destination, the path, then each direct move's object and the path it lies on.
std::int32_t ListDestinationInvolved(MotionDriver* driver, std::int32_t n, ObjectRecord** object) {
  DestinationFields* f = Fields(driver);
  ObjectRecord* const fixed[] = {driver->movedObject, f->destination, f->path};
  if (n < 3) {
    *object = fixed[n];
    return 1;
  }
  std::int32_t index = 3;
  for (const MoveRecord* move = f->moves; move != nullptr && move->object != nullptr; ++move) {
    if ((move->flags & kMotionDirect) == 0) continue;
    if (index++ == n) {
      *object = move->object;
      return 1;
    }
    if (index++ == n) {
      *object = IsPointOnPath(move->object) ? ObjectParent(move->object, 0) : nullptr;
      return 1;
    }
  }
  return 0;
}

constexpr MotionDriverClass kToDestination{DestinationInit,     DestinationStart, DestinationSpeed,
                                           nullptr,             DestinationStopHook, DestinationHold,
                                           DestinationStep,     ListDestinationMoved, DestinationInvolves,
                                           ListDestinationInvolved};

}  // namespace

void InstallDestinationDriver(bool install) {
  SetMotionDriverClass(kDriveToDestination, install ? &kToDestination : nullptr);
}
