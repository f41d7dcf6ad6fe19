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
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/tools/motion/animation_engine.h"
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

[[nodiscard]] ResultCode RecordButtonMotion() {
  const UndoNameSpec name{kUndoNameAnimate, kUndoVariantDerived, false, nullptr};
  return RecordMotionUndo(name, nullptr, nullptr);
}

}  // namespace

[[nodiscard]] ResultCode StartButtonAnimation(ObjectRecord* button, bool* running) {
  *running = false;
  ValidateAnimationSettings(button);
  ResultCode result = kResultSuccess;
  bool built = false;
  bool newlyAnimated = false;
  for (std::uint32_t i = 0; i < TargetCount(button); ++i) {
    MotionDriver* driver = BuildAnimationDriver(ObjectParent(button, i), AnimationSettingsOf(button, i));
    if (driver == nullptr) continue;
    built = true;
    if (StartForButton(driver, button, &newlyAnimated, &result)) *running = true;
  }
  if (!built) return kResultNothingToMove;
  if (newlyAnimated) RaiseResult(&result, RecordButtonMotion());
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
    ObjectRecord* destination = ObjectParent(button, 2 * i + 1);
    if (object->defined == 0) {
      result = kResultNoDestination;
      continue;
    }
    double squared = 100;
    if (destination->defined != 0 && object->objectClass == kPointClass && destination->objectClass == kPointClass) {
      const RealPoint from = PointPosition(object);
      const RealPoint to = PointPosition(destination);
      squared = (to.h - from.h) * (to.h - from.h) + (to.v - from.v) * (to.v - from.v);
    }
    farthest = std::fmax(farthest, squared);
  }
  if (farthest == 0) return result != kResultSuccess ? result : kResultNothingToMove;
  // Every object takes as many ticks as the farthest one, so they all arrive together.
  const double ticks = pixels != 0 ? std::sqrt(farthest) / pixels : 0;
  bool newlyAnimated = false;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    ObjectRecord* object = ObjectParent(button, 2 * i);
    ObjectRecord* destination = ObjectParent(button, 2 * i + 1);
    if (object->defined == 0) continue;
    double own = 0;
    if (ticks != 0 && destination->defined != 0) {
      const RealPoint from = PointPosition(object);
      const RealPoint to = PointPosition(destination);
      own = std::hypot(to.h - from.h, to.v - from.v) / ticks;
    }
    MotionDriver* driver = NewMotionDriver(object, destination, kDriveToDestination,
                                           follow ? kDestinationFollowed : kDestinationCaptured, 1, own);
    if (driver == nullptr) return kResultOutOfMemory;
    if (StartForButton(driver, button, &newlyAnimated, &result)) *running = true;
  }
  if (newlyAnimated) {
    const ResultCode recorded = RecordButtonMotion();
    if (recorded != kResultSuccess) return recorded;
    if (*running) result = kResultSuccess;
  }
  return result;
}

void StopButtonMotion(ObjectRecord* button) { StopDriversOfButton(button); }

void StopEveryMotion() { StopAllMotion(0); }
