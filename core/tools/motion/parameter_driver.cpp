/*
 * Moves a parameter's value by a small step on each tick, or by a jump whenever a deadline has
 * passed, using ParameterFields kept in the driver's class data. ParameterInit fills them from the
 * parameter's own settings through ConfigureParameterDriver, and ParameterStart then records the
 * starting value and gives the step its sign. ParameterStep works out the next value, at random or
 * with TravelStep, and writes it with SetParameterValue. InstallParameterDriver puts these
 * functions in the driver class table.
 */
#include "core/tools/motion/parameter_driver.h"

#include <cmath>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/foundation/random.h"
#include "core/model/sketch/object_record.h"
#include "core/services/deadlines.h"
#include "core/tools/motion/driver_fields.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"
#include "core/tools/motion/range_travel.h"

namespace {

constexpr double kTickSeconds = 0.016;
constexpr double kRandomTop = 32767.0;
constexpr std::int32_t kRandomDirection = 3;

struct ParameterFields {
  double step;      // per tick, or per jump
  double baseStep;  // the step at speed times 1
  double target;
  double low;
  double high;
  double period;
  std::uint32_t interval;  // milliseconds between jumps; 0 when continuous
  Deadline nextJump;
  std::int32_t mode;
  std::int32_t reversed;
  std::int32_t random;
  std::int32_t continuous;
  std::int32_t category;  // 0 when the object is no parameter, so the start fails
};

// The fields live in the driver's raw class data, so the struct must fit there; one that outgrows
// it stops the build.
ParameterFields* FieldsOf(MotionDriver* driver) {
  static_assert(sizeof(ParameterFields) <= sizeof driver->classData);
  return reinterpret_cast<ParameterFields*>(driver->classData);
}

bool IsValid(MotionDriver* driver) {
  const ObjectRecord* parameter = driver->movedObject;
  const ParameterFields* f = FieldsOf(driver);
  // The category noted at configuration must still match, so an object that has since become
  // something else is not written to.
  if (f->category == 0 || parameter->category != f->category || !IsParameter(parameter)) return false;
  const MeasurementData& value = Calculation(parameter)->measurement;
  return value.valueDefined != 0 && std::isfinite(value.value);
}

std::uint32_t Milliseconds(double seconds) {
  const double ms = seconds * 1000;
  // 0.5 s gives 500. The cap comes before the cast because converting a double too large for the
  // integer type is undefined.
  return ms <= 0 ? 0 : ms >= kLongestWait ? kLongestWait : static_cast<std::uint32_t>(ms);
}

void ParameterInit(MotionDriver* driver, ObjectRecord*, std::int32_t, std::int32_t, double) {
  ObjectRecord* parameter = driver->movedObject;
  *FieldsOf(driver) = ParameterFields{};
  // The cleared category stays 0 here, which makes IsValid fail and ParameterStart return its
  // error.
  if (!IsParameter(parameter)) return;
  const ParameterSettingsView own = GetParameterSettings(parameter, false);
  ConfigureParameterDriver(driver, ParameterMotion{own.minimum, own.maximum, own.rate, own.period, own.continuous,
                                                   false, own.direction});
}

[[nodiscard]] ResultCode ParameterStart(MotionDriver* driver) {
  if (!IsValid(driver)) return kResultParameterInvalid;
  ParameterFields* f = FieldsOf(driver);
  f->target = Calculation(driver->movedObject)->measurement.value;
  f->nextJump = kNoDeadline;
  // ConfigureParameterDriver leaves the step unsigned by direction; the sign goes on here, to both
  // steps, so that a later speed change keeps it.
  if (f->reversed != 0) {
    f->step = -f->step;
    f->baseStep = -f->baseStep;
  }
  return kResultSuccess;
}

void ParameterSpeed(MotionDriver* driver, double value, bool relative) {
  driver->speed = ClampMotionSpeed(relative ? driver->speed * value : value);
  ParameterFields* f = FieldsOf(driver);
  const double times = driver->speed / MotionSpeedUnit();
  // Scaling starts from baseStep, so repeated changes don't compound. Jumps keep their size and
  // change their interval instead: a period of 2 s at times 2 gives 1000 ms, used from the next
  // jump on.
  if (f->continuous != 0) {
    f->step = times * f->baseStep;
  } else {
    f->interval = Milliseconds(f->period / times);
  }
}

void ParameterReverse(MotionDriver* driver) {
  ParameterFields* f = FieldsOf(driver);
  f->step = -f->step;
  f->baseStep = -f->baseStep;
  f->reversed = f->reversed == 0 ? 1 : 0;
}

// Returns 1 to go on, also while waiting for a jump, and 0 when the travel is finished, the
// parameter is no longer valid or the new value is refused.
std::int32_t ParameterStep(MotionDriver* driver) {
  if (!IsValid(driver)) return 0;
  ParameterFields* f = FieldsOf(driver);
  const double value = Calculation(driver->movedObject)->measurement.value;
  if (f->continuous == 0) {
    if (!DeadlinePassed(f->nextJump)) return 1;
    DeadlineStart(&f->nextJump, f->interval);
  }
  double next = 0;
  bool finished = false;
  if (f->random != 0) {
    // With limits 2 and 10, a draw of 0 gives 2 and a draw of 32767 gives 10.
    next = f->low + (f->high - f->low) * (CoreRandom() / kRandomTop);
    finished = f->mode == kTravelOnce;
  } else {
    double current = value;
    // Back and forth: a value beyond the end it moves away from starts at that end.
    if (f->mode == kTravelBackAndForth) {
      // With limits 0 and 10 and a positive step, a value of -3 sets off from 0.
      if (f->step > 0 && current < f->low) current = f->low;
      if (f->step < 0 && current > f->high) current = f->high;
    }
    const bool forward = f->step > 0;
    next = TravelStep(current, &f->step, RangeTravel{f->low, f->high, f->target, f->mode}, &finished);
    // TravelStep can turn the step round. baseStep must turn with it, or the next speed change
    // would send the value back the other way.
    if ((f->step > 0) != forward) f->baseStep = -f->baseStep;
  }
  if (!SetParameterValue(driver->movedObject, next, false)) return 0;
  return finished ? 0 : 1;
}

std::int32_t ParameterListed(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter) {
  if (n != 0) return 0;
  *object = driver->movedObject;
  *isParameter = 1;
  return 1;
}

bool ParameterInvolves(MotionDriver* driver, ObjectRecord* object) { return driver->movedObject == object; }

// The slot that holds AlongHold in kAlongPath is null here: each step reads the parameter's
// present value afresh, so there is no position to pick up after a hold.
constexpr MotionDriverClass kParameterStep{ParameterInit, ParameterStart,   ParameterSpeed, ParameterReverse, nullptr,
                                           nullptr,       ParameterStep,    ParameterListed, ParameterInvolves,
                                           ListInvolvedMovedObject};

}  // namespace

bool ParameterDriverIsRandom(MotionDriver* driver) { return FieldsOf(driver)->random != 0; }

// Writes every field but target and nextJump, which ParameterStart sets. The limits may come in
// either order.
void ConfigureParameterDriver(MotionDriver* driver, const ParameterMotion& motion) {
  ParameterFields* f = FieldsOf(driver);
  const bool random = motion.direction == kRandomDirection;
  f->low = std::fmin(motion.low, motion.high);
  f->high = std::fmax(motion.low, motion.high);
  f->period = motion.period;
  f->random = random ? 1 : 0;
  f->continuous = motion.continuous && !random ? 1 : 0;
  if (f->continuous != 0) {
    // A rate of 1 per 2 s gives 0.008 a tick. A period of zero or less gives a step of 0 instead
    // of a division by zero.
    f->baseStep = f->step = motion.period > 0 ? motion.rate / motion.period * kTickSeconds : 0;
    f->interval = 0;
  } else {
    f->baseStep = f->step = motion.rate;
    f->interval = Milliseconds(motion.period);
  }
  f->reversed = motion.direction == 1 ? 1 : 0;
  // One speed unit means times 1, which agrees with step and baseStep being equal here.
  driver->speed = MotionSpeedUnit();
  // Back and forth takes precedence over once.
  f->mode = motion.direction == kBackAndForth ? kTravelBackAndForth : motion.once ? kTravelOnce : kTravelLoop;
  f->category = driver->movedObject->category;
}

void InstallParameterDriver(bool install) { SetMotionDriverClass(kDriveParameter, install ? &kParameterStep : nullptr); }
