/*
 * Supplies the routines of two driver classes, which the motion code calls through their tables.
 * Each driver keeps its own state in its class words, filled by the init routine and read by the
 * later ones. The jumping driver waits on a deadline and then places its point at a random path
 * parameter. The swinging driver adds its speed to a stored distance on each step, and the sign of
 * that speed is its direction.
 */
#include "core/tools/motion/jump_and_swing_drivers.h"

#include <cmath>

#include "core/foundation/random.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/tools/motion/driver_fields.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"

namespace {

constexpr double kRandomTop = 32767.0;
constexpr double kJumpsPerSecondLimit = 200;  // faster than this the point jumps on every tick
constexpr double kBandBelow = 75;             // pixels below the starting distance
constexpr double kBandWidth = 150;
constexpr double kLeastDistance = 1;

template <typename Fields>
Fields* FieldsOf(MotionDriver* driver) {
  return DriverFieldsOf<Fields>(driver);
}

// ---- RandomOnPath.
struct JumpFields {
  ObjectRecord* path;
  const PathInterfaceRow* row;
  double low;
  double width;
  Deadline nextJump;
  std::int32_t goesOn;
};

void ScheduleJump(MotionDriver* driver) {
  // The speed in units is the number of jumps per second, and the wait is in milliseconds: two
  // units give 1000 / 2 = 500.
  const double perSecond = driver->speed / MotionSpeedUnit();
  const std::uint32_t wait = perSecond < kJumpsPerSecondLimit ? static_cast<std::uint32_t>(1000 / perSecond) : 0;
  (void)DeadlineStart(&FieldsOf<JumpFields>(driver)->nextJump, wait);  // the stored deadline is the one used
}

void JumpInit(MotionDriver* driver, ObjectRecord* path, std::int32_t mode, std::int32_t, double speed) {
  JumpFields* f = FieldsOf<JumpFields>(driver);
  *f = JumpFields{};
  f->path = path;
  f->row = PathRowOfObject(path);
  f->goesOn = mode != kTravelOnce ? 1 : 0;
  driver->speed = ClampMotionSpeed(speed);
  // The range is taken once, for the area visible now; later steps do not refresh it. Without a
  // range routine, low and width stay 0 and each jump goes to parameter 0.
  if (f->row != nullptr && f->row->slots.parameterRange != nullptr) {
    PathInterval range{};
    f->row->slots.parameterRange(path, &CurrentSketch->visibleArea, &range);
    f->low = range.low;
    f->width = range.high - range.low;
  }
}

[[nodiscard]] ResultCode JumpStart(MotionDriver* driver) {
  JumpFields* f = FieldsOf<JumpFields>(driver);
  (void)DeadlineStart(&f->nextJump, 0);  // due at once; the stored deadline is the one used
  // JumpStep uses the row without testing it, so a driver with no row must be refused here.
  return f->row == nullptr || f->path->defined == 0 ? kResultDrivenObjectUndefined : kResultSuccess;
}

void JumpSpeed(MotionDriver* driver, double value, bool relative) {
  driver->speed = ClampMotionSpeed(relative ? driver->speed * value : value);
  // The wait is set anew, so that a new speed counts at once and not after the old wait.
  ScheduleJump(driver);
}

std::int32_t JumpStep(MotionDriver* driver) {
  JumpFields* f = FieldsOf<JumpFields>(driver);
  // Drawn before the deadline is tested, so waiting ticks use up random numbers too.
  const double parameter = f->low + f->width * (CoreRandom() / kRandomTop);
  if (!DeadlinePassed(f->nextJump)) return 1;
  ScheduleJump(driver);
  RealPoint at{};
  std::int32_t defined = 0;
  if (f->path->defined != 0 && f->row->slots.pointAtParameter != nullptr) {
    f->row->slots.pointAtParameter(f->path, parameter, &at, &defined);
  }
  ObjectRecord* point = driver->movedObject;
  double onPath = parameter;
  // The parameter belongs to this path, so it is handed over only when the point is constructed on
  // it.
  const bool onItsPath = point->constructionIndex == PointOnObjectConstruction && ObjectParent(point, 0) == f->path;
  SetPointPosition(point, at, defined, onItsPath ? &onPath : nullptr);
  return f->goesOn;
}

bool JumpInvolves(MotionDriver* driver, ObjectRecord* object) {
  return driver->movedObject == object || FieldsOf<JumpFields>(driver)->path == object;
}

// Must name the same objects as JumpInvolves: a batch stop asks this list, while a stop for one
// object asks JumpInvolves.
std::int32_t ListJumpInvolved(MotionDriver* driver, std::int32_t n, ObjectRecord** object) {
  if (n > 1) return 0;
  *object = n == 0 ? driver->movedObject : FieldsOf<JumpFields>(driver)->path;
  return 1;
}

// Only the point is listed as moved, so starting this driver leaves a driver that moves the path
// running.
constexpr MotionDriverClass kRandomOnPath{JumpInit, JumpStart, JumpSpeed,       nullptr,     nullptr,
                                          nullptr,  JumpStep,  ListTheMovedObject, JumpInvolves, ListJumpInvolved};

// ---- Bounce: the unit point's distance from its origin, the first of its stored numbers.
struct SwingFields {
  double low;
  double high;
};

// Points at the stored number itself, so writing through it changes the distance. Callers must
// allow for null.
double* SwungValue(MotionDriver* driver) { return static_cast<double*>(PathStoredParameter(driver->movedObject)); }

void SwingInit(MotionDriver* driver, ObjectRecord*, std::int32_t, std::int32_t, double speed) {
  SwingFields* f = FieldsOf<SwingFields>(driver);
  const double* value = SwungValue(driver);
  // A start at 100 gives the band 25 to 175. A start at 40 gives 1 to 151, since the floor moves
  // the whole band up.
  f->low = std::fmax(kLeastDistance, (value != nullptr ? *value : 0) - kBandBelow);
  f->high = f->low + kBandWidth;
  driver->speed = ClampMotionSpeed(speed);
}

void SwingSpeed(MotionDriver* driver, double value, bool relative) {
  // Only the size is taken from the request; the direction stays, even for a negative factor.
  const double magnitude = ClampMotionSpeed(std::fabs(relative ? driver->speed * value : value));
  driver->speed = driver->speed < 0 ? -magnitude : magnitude;
}

void SwingHold(MotionDriver* driver, std::int32_t hold) {
  const SwingFields* f = FieldsOf<SwingFields>(driver);
  const double* value = SwungValue(driver);
  // Acts on release only, when the drag has left its final value.
  if (hold != 0 || value == nullptr) return;
  // Dragged out of the band, the value comes back toward it.
  if ((*value < f->low && driver->speed < 0) || (*value > f->high && driver->speed > 0)) driver->speed = -driver->speed;
}

std::int32_t SwingStep(MotionDriver* driver) {
  const SwingFields* f = FieldsOf<SwingFields>(driver);
  double* value = SwungValue(driver);
  if (value == nullptr) return 1;
  double next = *value + driver->speed;
  // The direction is tested too, so a value outside the band but heading back is left to return.
  // Past the top, 178 with high 175 is reflected to 172.
  if (next < f->low && driver->speed < 0) {
    next = 2 * f->low - next;
    driver->speed = -driver->speed;
  } else if (next > f->high && driver->speed > 0) {
    next = 2 * f->high - next;
    driver->speed = -driver->speed;
  }
  *value = std::fmax(kLeastDistance, next);
  return 1;
}

constexpr MotionDriverClass kBounce{SwingInit, nullptr,   SwingSpeed,      nullptr,            nullptr,
                                    SwingHold, SwingStep, ListTheMovedObject, InvolvesTheMovedObject,
                                    ListInvolvedMovedObject};

}  // namespace

void InstallJumpAndSwingDrivers(bool install) {
  // With null in the table, NewMotionDriver makes no driver of the class.
  SetMotionDriverClass(kDriveRandomOnPath, install ? &kRandomOnPath : nullptr);
  SetMotionDriverClass(kDriveBounce, install ? &kBounce : nullptr);
}
