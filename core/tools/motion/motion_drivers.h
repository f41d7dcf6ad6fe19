// Motion drivers: each one animates one object of a sketch (a point along a path, a parameter's
// value, ...). A driver is built with NewMotionDriver, linked into its sketch's list by
// StartMotionDriver and stepped by the animation engine on every tick; stopping it while a loop
// walks the list only marks it, and the loop's end frees it. The class routines of the six driver
// kinds are installed into the class table by the code that implements them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct MotionDriver;

// Driver classes, rows of the class table.
inline constexpr std::int32_t kDriveAlongPath = 0;
inline constexpr std::int32_t kDriveRandomWander = 1;
inline constexpr std::int32_t kDriveRandomOnPath = 2;
inline constexpr std::int32_t kDriveBounce = 3;
inline constexpr std::int32_t kDriveToDestination = 4;
inline constexpr std::int32_t kDriveParameter = 5;
inline constexpr std::int32_t kMotionDriverClassCount = 6;

// Start results of the class routines.
inline constexpr ResultCode kResultDrivenObjectUndefined = 102;
inline constexpr ResultCode kResultParameterInvalid = 103;
inline constexpr ResultCode kResultNoDestination = 106;
inline constexpr ResultCode kResultNothingToMove = 107;

// The routine slots of a driver class, in slot order; an empty slot is skipped.
struct MotionDriverClass {
  void (*init)(MotionDriver* driver, ObjectRecord* second, std::int32_t mode, std::int32_t notReversed, double speed);
  ResultCode (*start)(MotionDriver* driver);
  void (*speed)(MotionDriver* driver, double value, bool relative);
  void (*reverse)(MotionDriver* driver);
  void (*stopHook)(MotionDriver* driver);
  void (*hold)(MotionDriver* driver, std::int32_t hold);
  // Non-zero to go on, 0 when the motion is finished.
  std::int32_t (*step)(MotionDriver* driver);
  // The n-th object the driver moves; non-zero while there is one.
  std::int32_t (*listMoved)(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter);
  bool (*involvesObject)(MotionDriver* driver, ObjectRecord* object);
  // The n-th object involvesObject answers true for; non-zero while there is one. Without it a
  // stop of many objects asks involvesObject about each of them.
  std::int32_t (*listInvolved)(MotionDriver* driver, std::int32_t n, ObjectRecord** object);
};

// Told when the last driver an action button started has stopped; the buttons install it.
using ButtonMotionEnded = void (*)(ObjectRecord* button);
void SetButtonMotionEnded(ButtonMotionEnded ended);

// Installs (or, with null, removes) the routines of a class; the previous row comes back.
const MotionDriverClass* SetMotionDriverClass(std::int32_t driverClass, const MotionDriverClass* routines);

inline constexpr std::int32_t kDriverClassDataWords = 40;
inline MotionDriver* const kDriverNotLinked = reinterpret_cast<MotionDriver*>(~std::uintptr_t{0});

struct MotionDriver {
  MotionDriver* workLink;   // chains drivers in work lists; kDriverNotLinked when not collected
  ObjectRecord* button;     // the action button that started it, or null
  std::int32_t arrived;     // scratch mark of the Move buttons
  MotionDriver* next;       // the sketch's driver list; kDriverNotLinked while not linked
  MotionDriver* previous;   // the one before it in the list, null at the head
  std::int32_t stopPending;
  std::int32_t driverClass;
  std::int32_t held;        // one of its objects is being dragged by the mouse
  std::int32_t fresh;       // started since the last undo record planned for it
  ObjectRecord* movedObject;
  double speed;             // the class keeps its speed here, in pixels (or units) per tick
  // The class's own fields.
  std::uint32_t classData[kDriverClassDataWords];
};

// Drivers started and not yet stopped, in every sketch.
extern std::int32_t RunningDriverCount;

// A zeroed driver with its class's init run; null when out of memory or the class is unknown.
MotionDriver* NewMotionDriver(ObjectRecord* object, ObjectRecord* second, std::int32_t driverClass,
                              std::int32_t mode, std::int32_t notReversed, double speed);
void FreeMotionDriver(MotionDriver* driver);
// Links the driver into the current sketch's list; on failure the driver is freed. newlyAnimated
// tells whether an object it moves was not animated before.
[[nodiscard]] ResultCode StartMotionDriver(MotionDriver* driver, ObjectRecord* button, bool* newlyAnimated);
void StopMotionDriver(MotionDriver* driver);
// While one lives, the drivers of the current sketch are indexed by the objects they list, so
// that starting many drivers one after another, or finding the drivers of many objects, costs
// each a look-up instead of a search of the list. The answers are the search's.
class DriverIndexScope {
 public:
  DriverIndexScope();
  ~DriverIndexScope();
  DriverIndexScope(const DriverIndexScope&) = delete;
  DriverIndexScope& operator=(const DriverIndexScope&) = delete;

 private:
  bool owner_ = false;
};
void FlushDeferredStops();
// The starts made in the current sketch while one lives can be taken back together: the drivers
// they take over are only marked as stopping until it ends, so that TakeBack can stop the new
// drivers and leave the old ones running as before. A command whose undo step cannot be made
// after its starts takes them back.
class MotionStartBatch {
 public:
  MotionStartBatch();
  ~MotionStartBatch();
  MotionStartBatch(const MotionStartBatch&) = delete;
  MotionStartBatch& operator=(const MotionStartBatch&) = delete;
  void TakeBack();

 private:
  MotionDriver* oldHead_ = nullptr;
  // The mark of the drivers already stopping when the batch began (only inside a walk of the
  // list); 0 when none was marked.
  std::int32_t mark_ = 0;
};
// Flags of StopAllMotion.
inline constexpr std::int32_t kStopSelectMoved = 1;
inline constexpr std::int32_t kStopSelectionOnly = 2;
void StopAllMotion(std::int32_t flags);
// Stops every motion of every sketch that has any, each made current in turn.
void StopMotionInAllSketches();
void StopDriversOfButton(ObjectRecord* button);
void StopMotionOfObject(ObjectRecord* object, bool otherClasses, bool parameterDrivers);
// Leaves the drivers, their buttons and the plan as StopMotionOfObject(object, true, true) for
// each of the objects in turn would, in one walk of the driver list and one plan; the buttons
// whose motion ends are told in the order stopping the objects in turn tells them, after the
// stops. False when there is no memory for the batch's tables, and nothing stopped.
[[nodiscard]] bool StopMotionOfObjects(std::span<ObjectRecord* const> objects);
// The live driver that moves the object directly, or null.
MotionDriver* FindDriverOfObject(ObjectRecord* object);
// The drivers to act on, chained through their work links (null ends): every driver, newest
// last, or with selectionOnly those that move an object the selection is built from.
MotionDriver* CollectTargetDrivers(bool selectionOnly);
// Gives the collected drivers a speed through their class: a factor of their own speed when
// relative, else value units of the motion speed.
void SetMotionSpeed(double value, bool selectionOnly, bool relative);
// Turns the collected drivers round (those whose class can travel the other way).
void ReverseMotion(bool selectionOnly);
// Whether a collected driver can turn round: a point along its path, or a parameter that does
// not jump at random.
bool MotionReversible(bool selectionOnly);

// The class routines as the engine calls them: the n-th object the driver moves (null past the
// end), and one step (0 when the motion is finished).
ObjectRecord* MotionDriverListed(MotionDriver* driver, std::int32_t n, std::int32_t* isParameter);
std::int32_t MotionDriverStep(MotionDriver* driver);

// While a drag moves objects, the drivers that move them directly are held, and released after.
struct MoveRecord;
void HoldDriversForDrag(const MoveRecord* moves);
void ReleaseHeldDrivers();

// Raises and lowers the current sketch's stop nesting depth around a walk of its list.
void EnterDriverLoop();
void LeaveDriverLoop();
