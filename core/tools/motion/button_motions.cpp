#include "core/tools/motion/button_motions.h"

#include <cmath>

#include "core/expr/parameters.h"
#include "core/geometry/packed_real.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/motion/animate_command.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/destination_driver.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/motion_undo.h"
#include "core/tools/motion/parameter_driver.h"
#include "core/tools/motion/point_drivers.h"

namespace {

// Move speeds in normal speeds per tick: slow, medium, fast.
constexpr double kMoveSpeeds[] = {1.0, 3.0, 5.0};
constexpr std::int32_t kMoveAtOnce = 3;

std::uint32_t TargetCount(const ObjectRecord* button) { return PointerListLength(button->parents); }

bool IsFreePoint(const ObjectRecord* object) {
  return object->objectClass == kPointClass && object->constructionIndex == IndependentObjectConstruction;
}
bool IsPointOnPath(const ObjectRecord* object) {
  return object->objectClass == kPointClass && object->constructionIndex == PointOnObjectConstruction &&
         ObjectParent(object, 0) != nullptr;
}

// A parameter's driver with the button's settings for it (kept in internal units).
MotionDriver* BuildParameterDriver(ObjectRecord* parameter, const AnimationSettingsRecord* settings) {
  MotionDriver* driver = NewMotionDriver(parameter, nullptr, kDriveParameter, 0, 1, MotionSpeedUnit());
  if (driver == nullptr || settings == nullptr) return driver;
  const auto display = [&](PackedReal value) { return ParameterValueToDisplay(parameter, DecodePackedReal(value)); };
  ParameterMotion motion{};
  motion.low = display(settings->rangeLow);
  motion.high = display(settings->rangeHigh);
  motion.rate = display(settings->speed);
  motion.period = DecodePackedReal(settings->step);
  motion.continuous = (settings->flags & kAnimateDiscrete) == 0;
  motion.once = (settings->flags & kAnimateOnceOnly) != 0;
  motion.direction = static_cast<std::int32_t>((settings->flags & kAnimateDirectionMask) >> kAnimateDirectionShift);
  ConfigureParameterDriver(driver, motion);
  return driver;
}

// The driver a target's settings ask for, built but not started; null for a target no driver
// moves (or without memory).
MotionDriver* BuildAnimationDriver(ObjectRecord* target, const AnimationSettingsRecord* settings) {
  const bool once = settings != nullptr && (settings->flags & kAnimateOnceOnly) != 0;
  const std::uint32_t direction =
      settings != nullptr ? (settings->flags & kAnimateDirectionMask) >> kAnimateDirectionShift : kAnimateForward;
  const double speed = settings != nullptr ? DecodePackedReal(settings->speed) * Preferences.normalSpeed : MotionSpeedUnit();
  if (IsParameter(target)) return BuildParameterDriver(target, settings);
  if (IsFreePoint(target)) return NewMotionDriver(target, nullptr, kDriveRandomWander, once ? kTravelOnce : kTravelLoop, 1, speed);
  if (!IsPointOnPath(target)) return nullptr;
  ObjectRecord* path = ObjectParent(target, 0);
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr) return nullptr;
  const bool closed = row->slots.endKind != nullptr && row->slots.endKind(path) == kPathClosed;
  // At random, the point jumps to places along its path (once only: a single jump).
  if (direction == kAnimateRandom) {
    return NewMotionDriver(target, path, kDriveRandomOnPath, once ? kTravelOnce : kTravelLoop, 1, speed);
  }
  std::int32_t mode = closed ? kTravelLoop : kTravelBackAndForth;
  if (direction == kAnimateForward || direction == kAnimateBackward) mode = once ? kTravelOnce : kTravelLoop;
  if (direction == kAnimateBidirectional) mode = kTravelBackAndForth;
  const std::int32_t notReversed = direction == kAnimateBackward ? 0 : 1;
  return NewMotionDriver(target, path, kDriveAlongPath, mode, notReversed, speed);
}

// Starts a built driver for the button; false when it could not start (it is freed then).
bool StartForButton(MotionDriver* driver, ObjectRecord* button, bool* newlyAnimated, ResultCode* result) {
  bool newly = false;
  const ResultCode started = StartMotionDriver(driver, button, &newly);
  if (started != kResultSuccess) {
    if (started != kResultDrivenObjectUndefined) RaiseResult(result, started);
    return false;
  }
  *newlyAnimated = *newlyAnimated || newly;
  return true;
}

// The undo step of an Animate button names its targets' category.
[[nodiscard]] ResultCode RecordButtonAnimation(ObjectRecord* button) {
  ObjectRecord* targets = nullptr;
  for (std::uint32_t i = TargetCount(button); i > 0; --i) {
    ObjectRecord* target = ObjectParent(button, i - 1);
    target->chainLink = targets;
    targets = target;
  }
  const UndoNameSpec name{kUndoNameAnimate, ChainUndoVariant(targets), false, nullptr};
  for (ObjectRecord* each = targets; each != nullptr;) {
    ObjectRecord* next = each->chainLink;
    each->chainLink = nullptr;
    each = next;
  }
  return RecordMotionUndo(name, nullptr, nullptr);
}

double SquaredDistance(const ObjectRecord* object, const ObjectRecord* destination) {
  // A destination that does not exist counts as some way off, so that its move is started.
  constexpr double kMissingDestination = 100;
  if (destination->defined == 0 || !IsPointObject(destination) || !IsPointObject(object)) return kMissingDestination;
  const RealPoint from = PointPosition(object);
  const RealPoint to = PointPosition(destination);
  return (to.h - from.h) * (to.h - from.h) + (to.v - from.v) * (to.v - from.v);
}

// The objects of one press are built from each other, so not every one reaches its own
// destination: the person is told so while the motion waits.
void ShowTakenOverNotice() {
  constexpr std::int32_t kMessagesGroup = 9;
  constexpr std::int32_t kMotionCaption = 8;
  constexpr std::int32_t kTakenOverText = 58;
  char caption[64];
  char text[256];
  GetIndexedString(kMessagesGroup, kMotionCaption, caption, sizeof caption);
  GetIndexedString(kMessagesGroup, kTakenOverText, text, sizeof text);
  const bool pause = CurrentSketch->tick.motion.paused == 0;
  if (pause) TogglePauseMotion();
  (void)ShowCoreAlert(caption, text, kResultSuccess, 0, false, true);  // a notice: its one button only closes it
  if (pause) TogglePauseMotion();
}

}  // namespace

[[nodiscard]] ResultCode StartButtonAnimation(ObjectRecord* button, bool* running) {
  *running = false;
  ValidateAnimationSettings(button);
  // Each start looks for a running driver of its object: through the index, not the list.
  const DriverIndexScope index;
  ResultCode result = kResultSuccess;
  bool built = false;
  bool newlyAnimated = false;
  MotionStartBatch batch;
  // Without memory for its drivers or its step the press does nothing: what it started stops,
  // what it took over runs on.
  const auto refuse = [&batch, running](ResultCode code) {
    batch.TakeBack();
    *running = false;
    return code;
  };
  // Targets that are neither parameters nor points moved directly (a segment, a point built from
  // others) move as a drag of them would, through the free points they are built from.
  ObjectRecord* builtFrom = nullptr;
  ObjectRecord** tail = &builtFrom;
  for (std::uint32_t i = 0; i < TargetCount(button); ++i) {
    ObjectRecord* target = ObjectParent(button, i);
    MotionDriver* driver = BuildAnimationDriver(target, AnimationSettingsOf(button, i));
    if (driver == nullptr) {
      target->chainLink = nullptr;
      *tail = target;
      tail = &target->chainLink;
      continue;
    }
    built = true;
    if (StartForButton(driver, button, &newlyAnimated, &result)) *running = true;
  }
  bool outOfMemory = false;
  MotionDriver* fromChain = builtFrom != nullptr ? BuildAnimationDrivers(builtFrom, &outOfMemory) : nullptr;
  if (outOfMemory) return refuse(kResultOutOfMemory);
  for (MotionDriver* driver = fromChain; driver != nullptr;) {
    MotionDriver* next = driver->workLink;
    driver->workLink = kDriverNotLinked;
    built = true;
    if (StartForButton(driver, button, &newlyAnimated, &result)) *running = true;
    driver = next;
  }
  if (!built) return kResultNothingToMove;
  // A start refused for memory refuses the press: nothing of it moves.
  if (result == kResultOutOfMemory) return refuse(result);
  if (newlyAnimated) {
    const ResultCode recorded = RecordButtonAnimation(button);
    if (recorded != kResultSuccess) return refuse(recorded);
  }
  return result;
}

[[nodiscard]] ResultCode StartButtonMove(ObjectRecord* button, std::int32_t speed, bool follow, bool* running) {
  *running = false;
  const double pixels = speed >= kMoveAtOnce || speed < 0 ? 0 : Preferences.normalSpeed * kMoveSpeeds[speed];
  const std::uint32_t pairs = TargetCount(button) / 2;
  ResultCode result = kResultSuccess;
  double farthest = 0;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    ObjectRecord* object = ObjectParent(button, 2 * i);
    if (object->defined == 0) {
      result = kResultNoDestination;
      continue;
    }
    farthest = std::fmax(farthest, SquaredDistance(object, ObjectParent(button, 2 * i + 1)));
  }
  if (farthest == 0) return result != kResultSuccess ? result : kResultNothingToMove;
  // Every object takes as many ticks as the farthest one, so they all arrive together.
  const double ticks = pixels != 0 ? std::sqrt(farthest) / pixels : 0;
  const DriverIndexScope index;
  bool newlyAnimated = false;
  std::int32_t started = 0;
  MotionStartBatch batch;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    ObjectRecord* object = ObjectParent(button, 2 * i);
    ObjectRecord* destination = ObjectParent(button, 2 * i + 1);
    if (object->defined == 0) continue;
    const double own = ticks != 0 ? std::sqrt(SquaredDistance(object, destination)) / ticks : 0;
    MotionDriver* driver = NewMotionDriver(object, destination, kDriveToDestination,
                                           follow ? kDestinationFollowed : kDestinationCaptured, 1, own);
    if (driver == nullptr) {
      batch.TakeBack();
      return kResultOutOfMemory;
    }
    driver->arrived = 1;
    if (StartForButton(driver, button, &newlyAnimated, &result)) ++started;
  }
  // A driver of this press taken over by a later one (their points are built from each other) is
  // stopping; the ones still live carry the press's objects.
  ObjectRecord* moved = nullptr;
  std::int32_t live = 0;
  for (MotionDriver* driver = CurrentSketch->tick.motion.driverList; driver != nullptr; driver = driver->next) {
    if (driver->arrived == 0) continue;
    driver->arrived = 0;
    if (driver->stopPending != 0) continue;
    ++live;
    if (driver->button == button) {
      driver->movedObject->chainLink = moved;
      moved = driver->movedObject;
    }
  }
  *running = live > 0;
  // A start refused for memory refuses the press: nothing of it moves.
  if (result == kResultOutOfMemory) {
    batch.TakeBack();
    *running = false;
    return result;
  }
  if (newlyAnimated) {
    const UndoNameSpec name{kUndoNameAnimate, ChainUndoVariant(moved), false, nullptr};
    const ResultCode recorded = RecordMotionUndo(name, moved, nullptr);
    if (recorded != kResultSuccess) {
      batch.TakeBack();
      *running = false;
      return recorded;
    }
    result = kResultSuccess;
  }
  if (started > live && CurrentSketch == FrontSketch) ShowTakenOverNotice();
  return result;
}

void StopButtonMotion(ObjectRecord* button) { StopDriversOfButton(button); }

void StopEveryMotion() { StopAllMotion(0); }
