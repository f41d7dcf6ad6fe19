/*
 * Moves points in two ways: wandering at random inside the window, or travelling along a path.
 * Each way is a table of functions that InstallPointDrivers registers, with its own fields in the
 * driver's class data and its speed in driver->speed. The init functions store the settings, the
 * start functions choose the first heading or path parameter, and the step functions move the
 * point once per call and return whether to go on. The listing helpers and speed limits at the end
 * also serve the parameter driver.
 */
#include "core/tools/motion/point_drivers.h"

#include <cmath>
#include <cstring>

#include "core/foundation/random.h"
#include "core/geometry/point_transforms.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/motion/driver_fields.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/range_travel.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kEighthTurn = 0.78539816339745;
constexpr double kLeastSpeedFactor = 0.00003;
constexpr double kMostSpeedFactor = 30000;
constexpr double kRandomTop = 32767.0;

double RandomFraction() { return CoreRandom() / kRandomTop; }

double ClampSpeed(double speed) { return ClampMotionSpeed(speed); }

// The class data has no type of its own, so a function must ask only for the struct of its own
// driver class.
template <typename Fields>
Fields* FieldsOf(MotionDriver* driver) {
  return DriverFieldsOf<Fields>(driver);
}

constexpr auto ListMovedObject = ListTheMovedObject;
constexpr auto InvolvesMovedObject = InvolvesTheMovedObject;

// ---- Wander: a point that turns a little at random on every tick and keeps away from the
// window's edges.
struct WanderFields {
  double heading;
  std::int32_t goesOn;
};

// The heading is left to WanderStart, which must therefore run before the first WanderStep.
void WanderInit(MotionDriver* driver, ObjectRecord*, std::int32_t mode, std::int32_t, double speed) {
  driver->speed = ClampSpeed(speed);
  FieldsOf<WanderFields>(driver)->goesOn = mode != kTravelOnce ? 1 : 0;
}

[[nodiscard]] ResultCode WanderStart(MotionDriver* driver) {
  FieldsOf<WanderFields>(driver)->heading = RandomFraction() * kTwoPi;
  return kResultSuccess;
}

// A relative value multiplies the present speed: 3 with a value of 2 becomes 6, before the limits
// apply.
void SetSpeed(MotionDriver* driver, double value, bool relative) {
  driver->speed = ClampSpeed(relative ? driver->speed * value : value);
}

// The push back toward the middle when the point is in the outer fifth of the window.
double Steer(double position, double low, double high, double speed) {
  // A window without extent gives no push and would otherwise divide by zero.
  if (high <= low) return 0;
  const double f = (position - low) / (high - low);
  // The push grows with depth into the margin and reaches full speed at 0.3, a tenth of the window
  // beyond the edge. In a window from 0 to 500, a point at 50 has depth 0.1 and is pushed back at
  // a third of the speed.
  const auto push = [speed](double depth) { return depth >= 0.3 ? speed : speed * depth * 3.3333333333333335; };
  if (f < 0.2) return push(0.2 - f);
  if (f > 0.8) return -push(f - 0.8);
  return 0;
}

std::int32_t WanderStep(MotionDriver* driver) {
  WanderFields* fields = FieldsOf<WanderFields>(driver);
  // Turns by at most an eighth of a circle either way, for a draw from 0 to 32767.
  fields->heading += RandomFraction() * kQuarterTurn - kEighthTurn;
  double dh = driver->speed * std::cos(fields->heading);
  double dv = driver->speed * std::sin(fields->heading);
  ObjectRecord* point = driver->movedObject;
  // An undefined point has no position to steer by; only its heading changes until it is defined
  // again.
  if (point->defined != 0) {
    const RealPoint at = PointPosition(point);
    const ShortRect& window = CurrentSketch->visibleArea;
    dh += Steer(at.h, window.left, window.right, driver->speed);
    dv += Steer(at.v, window.top, window.bottom, driver->speed);
    // The point's own class moves it, as a drag by the displacement would.
    TransformParams parameters{};
    // Cosine and ratio of 1 leave direction and size alone, so only the displacement counts.
    parameters.cosine = 1;
    parameters.ratio = 1;
    parameters.dx = dh;
    parameters.dy = dv;
    const MapPointsRoutine map = ObjectClassTable[point->objectClass].mapPoints;
    if (map != nullptr) map(point, point, TransformFunctionTable[kTranslateFunction], &parameters);
  }
  // In once mode this is 0, so the wander ends after a single move.
  return fields->goesOn;
}

// The reverse slot is null, since a random heading has no direction of travel to turn round.
constexpr MotionDriverClass kWander{WanderInit, WanderStart, SetSpeed, nullptr, nullptr,
                                    nullptr,    WanderStep,  ListMovedObject, InvolvesMovedObject,
                                    ListInvolvedMovedObject};

// ---- AlongPath: a point on a path carried along its parameter range.
struct AlongFields {
  ObjectRecord* path;
  const PathInterfaceRow* row;
  double current;
  double step;
  double target;
  double low;
  double high;
  std::int32_t mode;
  std::int32_t reversed;
  std::uint32_t pathStamp;  // the path's change stamp when the step was computed
};

// Converts the speed along the path into a parameter step: a range of 0 to 1 over a length of 300
// at speed 3 gives 0.01 a tick. It reads the path's row, so the row must exist.
void ComputeAlongStep(MotionDriver* driver, bool reversed) {
  AlongFields* f = FieldsOf<AlongFields>(driver);
  // Stored before the early returns, so a path that can't be measured is not tried again on each
  // tick, only after its next change. Until then the previous step stays in force.
  f->pathStamp = f->path->changeStamp;
  if (f->path->defined == 0 || f->row->slots.spanLength == nullptr) return;
  const PathInterval range{f->low, f->high};
  double length = 0;
  f->row->slots.spanLength(f->path, &range, &length);
  if (length == 0) return;
  f->step = (f->high - f->low) * driver->speed / length;
  if (reversed) f->step = -f->step;
}

// notReversed is 0 for a reversed start. Without a path row the range stays 0 to 0, and AlongStart
// refuses to run.
void AlongInit(MotionDriver* driver, ObjectRecord* path, std::int32_t mode, std::int32_t notReversed, double speed) {
  AlongFields* f = FieldsOf<AlongFields>(driver);
  *f = AlongFields{};
  f->path = path;
  f->row = PathRowOfObject(path);
  f->mode = mode;
  f->reversed = notReversed == 0 ? 1 : 0;
  driver->speed = ClampSpeed(speed);
  if (f->row != nullptr && f->row->slots.parameterRange != nullptr) {
    PathInterval range{};
    f->row->slots.parameterRange(path, &CurrentSketch->visibleArea, &range);
    f->low = range.low;
    f->high = range.high;
  }
}

double NearestParameter(AlongFields* f, ObjectRecord* point) {
  // With no position to project, or no way to project it, travel begins at the middle of the
  // range: 0.5 for 0 to 1.
  if (point->defined == 0 || f->row->slots.nearestParameter == nullptr) return (f->low + f->high) / 2;
  RealPoint foot{};
  double parameter = 0;
  f->row->slots.nearestParameter(f->path, PointPosition(point), &foot, &parameter, nullptr);
  return parameter;
}

[[nodiscard]] ResultCode AlongStart(MotionDriver* driver) {
  AlongFields* f = FieldsOf<AlongFields>(driver);
  if (f->row == nullptr || f->path->defined == 0) return kResultDrivenObjectUndefined;
  f->current = NearestParameter(f, driver->movedObject);
  // The starting parameter is kept as the target that TravelStep receives on each tick.
  f->target = f->current;
  ComputeAlongStep(driver, f->reversed != 0);
  return kResultSuccess;
}

void AlongSpeed(MotionDriver* driver, double value, bool relative) {
  SetSpeed(driver, value, relative);
  // The direction comes from the step's present sign, not from the reversed field, because
  // TravelStep may have turned it round since the start.
  ComputeAlongStep(driver, FieldsOf<AlongFields>(driver)->step < 0);
}

void AlongReverse(MotionDriver* driver) {
  AlongFields* f = FieldsOf<AlongFields>(driver);
  f->reversed = f->reversed == 0 ? 1 : 0;
  // A step that was positive is recomputed as negative, and the reverse.
  ComputeAlongStep(driver, f->step > 0);
}

void AlongHold(MotionDriver* driver, std::int32_t hold) {
  // On release the parameter is read again from where the point now is; otherwise the next step
  // would make it jump back to where the hold began.
  if (hold == 0) FieldsOf<AlongFields>(driver)->current = NearestParameter(FieldsOf<AlongFields>(driver), driver->movedObject);
}

std::int32_t AlongStep(MotionDriver* driver) {
  AlongFields* f = FieldsOf<AlongFields>(driver);
  // A path that changed keeps the point going at its speed in pixels.
  if (f->path->changeStamp != f->pathStamp) ComputeAlongStep(driver, f->step < 0);
  bool finished = false;
  double next = TravelStep(f->current, &f->step, RangeTravel{f->low, f->high, f->target, f->mode}, &finished);
  const std::int32_t goesOn = finished ? 0 : 1;
  f->current = next;
  RealPoint at{};
  // Stays 0 when the path is undefined or can't give a point, and the moved point then becomes
  // undefined too. The parameter still advances meanwhile.
  std::int32_t defined = 0;
  if (f->path->defined != 0 && f->row->slots.pointAtParameter != nullptr) {
    f->row->slots.pointAtParameter(f->path, next, &at, &defined);
  }
  ObjectRecord* point = driver->movedObject;
  // The parameter means something only to a point constructed on this very path. Another point
  // gets the position alone.
  const bool onItsPath = point->constructionIndex == PointOnObjectConstruction && ObjectParent(point, 0) == f->path;
  SetPointPosition(point, at, defined, onItsPath ? &next : nullptr);
  return goesOn;
}

bool AlongInvolves(MotionDriver* driver, ObjectRecord* object) {
  return driver->movedObject == object || FieldsOf<AlongFields>(driver)->path == object;
}

// Callers count n up from 0 until the result is 0: first the moved point, then its path.
std::int32_t ListAlongInvolved(MotionDriver* driver, std::int32_t n, ObjectRecord** object) {
  if (n > 1) return 0;
  *object = n == 0 ? driver->movedObject : FieldsOf<AlongFields>(driver)->path;
  return 1;
}

constexpr MotionDriverClass kAlongPath{AlongInit, AlongStart, AlongSpeed, AlongReverse, nullptr,
                                       AlongHold, AlongStep,  ListMovedObject, AlongInvolves, ListAlongInvolved};

}  // namespace

// Same counting by n, with a single entry; isParameter is 0 because the object is a point, where
// the parameter driver's own version gives 1.
std::int32_t ListTheMovedObject(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter) {
  if (n != 0) return 0;
  *object = driver->movedObject;
  *isParameter = 0;
  return 1;
}

bool InvolvesTheMovedObject(MotionDriver* driver, ObjectRecord* object) { return driver->movedObject == object; }

std::int32_t ListInvolvedMovedObject(MotionDriver* driver, std::int32_t n, ObjectRecord** object) {
  if (n != 0) return 0;
  *object = driver->movedObject;
  return 1;
}

// The speed that counts as times 1 for a parameter: with a normal speed of 1 the unit is 3, so a
// speed of 6 doubles the rate.
double MotionSpeedUnit() { return 3 * Preferences.normalSpeed; }

// With a normal speed of 1 the result lies between 0.00003 and 30000. The lower limit keeps it
// above zero, which ParameterSpeed needs when it divides a period by the speed factor.
double ClampMotionSpeed(double speed) {
  const double normal = Preferences.normalSpeed;
  return std::fmax(normal * kLeastSpeedFactor, std::fmin(normal * kMostSpeedFactor, speed));
}

void InstallPointDrivers(bool install) {
  SetMotionDriverClass(kDriveRandomWander, install ? &kWander : nullptr);
  SetMotionDriverClass(kDriveAlongPath, install ? &kAlongPath : nullptr);
}
