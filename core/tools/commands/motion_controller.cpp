/*
 * Turns button numbers, typed speeds and state queries into work on FrontSketch, which
 * OnFrontSketch makes current while that work runs. Whether the sketch has a selection decides the
 * scope, so one button can act on the selected objects' motions or on all of them. Queries set
 * their answer to a default before entering OnFrontSketch, and the caller gets that default when
 * there is no front sketch. Animate, stop, pause and the speed buttons go through
 * RunCommandAction, while reverse and typed speeds change the motions directly and mark the motion
 * command group dirty themselves.
 */
#include "core/tools/commands/motion_controller.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/model/graph/selection.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"

namespace {

// Dereferences CurrentSketch without a null test, so it is called only inside OnFrontSketch
// bodies.
bool HasSelection() { return CurrentSketch->selectionHead != nullptr; }
bool Running() { return (ActiveModes & kModeMotionRunning) != 0; }
bool Paused() { return (ActiveModes & kModeMotionPaused) != 0; }

// Operates on the front sketch; that sketch is current for the duration.
template <typename Body>
void OnFrontSketch(Body body) {
  if (FrontSketch == nullptr) return;
  CurrentSketchScope scope(FrontSketch);
  body();
}

}  // namespace

void RunMotionControllerButton(std::int32_t button) {
  OnFrontSketch([button] {
    switch (button) {
      case kControllerAnimate:
        // Resuming does not end the case: the Animate action below runs as well, paused or not.
        if (Paused()) TogglePauseMotion();
      {
        // Nothing to animate is no error here; an animation whose step cannot be made is told.
        const ResultCode result = RunCommandAction(kActionAnimate, 0);
        if (result != kResultSuccess) (void)AlertByCode(result, false);  // one button, nothing to read back
        break;
      }
      case kControllerStop:
        (void)RunCommandAction(kActionStopMotion, HasSelection() ? kStopSelectionOnly : kStopSelectMoved);  // stopping cannot fail
        break;
      case kControllerPause:
        (void)RunCommandAction(kActionPauseMotion, 0);  // pausing cannot fail
        break;
      case kControllerFaster:
      case kControllerSlower: {
        // Scope and direction share one word: Faster with a selection passes both flags, Slower
        // without one passes 0.
        const std::uint32_t param = (HasSelection() ? kSpeedSelectionOnly : 0) | (button == kControllerFaster ? kSpeedFaster : 0);
        (void)RunCommandAction(kActionChangeSpeed, param);  // a speed change cannot fail
        break;
      }
      case kControllerReverse:
        ReverseMotion(HasSelection());
        MarkCommandGroupDirty(kGroupMotion);
        break;
      default: break;
    }
  });
}

std::int32_t MotionControllerControlState(std::int32_t control) {
  std::int32_t state = kControlDisabled;
  OnFrontSketch([&] {
    const bool running = Running();
    const bool paused = Paused();
    switch (control) {
      // Being paused enables Animate even with nothing selected, because the button then resumes.
      case kControllerAnimate: state = HasSelection() || paused ? kControlEnabled : kControlDisabled; break;
      case kControllerStop: state = running ? kControlEnabled : kControlDisabled; break;
      // Paused counts only while running: both bits set give pressed, the paused bit alone gives
      // disabled.
      case kControllerPause: state = !running ? kControlDisabled : paused ? kControlPressed : kControlEnabled; break;
      case kControllerFaster:
      case kControllerSlower:
      case kControllerSpeed: state = running && !paused ? kControlEnabled : kControlDisabled; break;
      case kControllerReverse:
        state = running && !paused && MotionReversible(HasSelection()) ? kControlEnabled : kControlDisabled;
        break;
      case kControllerTarget: state = running ? kControlEnabled : kControlDisabled; break;
      default: break;
    }
  });
  return state;
}

void MotionSpeedBounds(double* lowest, double* highest) {
  *lowest = 0;
  *highest = 0;
  OnFrontSketch([&] {
    bool any = false;
    // The chain can end in null or in the kDriverNotLinked marker, so both are tested before the
    // driver is read.
    for (MotionDriver* driver = CollectTargetDrivers(HasSelection()); driver != nullptr && driver != kDriverNotLinked;
         driver = driver->workLink) {
      // The sign is dropped, so a negative speed counts by its size: speeds of -2, 0 and 0.5 units
      // give bounds 0.5 and 2.
      const double speed = std::abs(driver->speed) / MotionSpeedUnit();
      // A move at once has no speed to show.
      if (speed == 0) continue;
      *lowest = any ? std::min(*lowest, speed) : speed;
      *highest = any ? std::max(*highest, speed) : speed;
      // The first speed found seeds both bounds; taking the minimum against the initial 0 would
      // keep the lowest at 0.
      any = true;
    }
  });
}

void ApplyTypedMotionSpeed(double speed) {
  // Written as a negation so that NaN is turned away along with zero and negative speeds.
  if (!(speed > 0)) return;
  OnFrontSketch([speed] {
    SetMotionSpeed(speed, HasSelection(), false);
    MarkCommandGroupDirty(kGroupMotion);
  });
}

std::int32_t MotionControllerTargetMode() {
  std::int32_t mode = kTargetAllMotions;
  OnFrontSketch([&] {
    // Leaves only the lambda; the mode stays kTargetAllMotions.
    if (!HasSelection()) return;
    const MotionDriver* drivers = CollectTargetDrivers(true);
    mode = drivers != nullptr && drivers != kDriverNotLinked ? kTargetSelection : kTargetNone;
  });
  return mode;
}

bool ListAnimatedObjects(CoreVector<ObjectRecord*>* objects) {
  objects->clear();
  bool room = true;
  OnFrontSketch([&] {
    // The objects the drivers were started on (a Move button's point, not the points it is built
    // from), each once, stamped when listed; several drivers may move one object.
    const std::uint32_t listed = ++CurrentSketch->visitGeneration;
    try {
      for (MotionDriver* driver = CurrentSketch->tick.motion.driverList; driver != nullptr; driver = driver->next) {
        ObjectRecord* object = driver->movedObject;
        // With two drivers on one object, the first stamps it and the second is skipped here.
        if (driver->stopPending != 0 || object == nullptr || object->visitStamp == listed) continue;
        if (object->defined == 0 || object->hidden != kShown) continue;
        object->visitStamp = listed;
        objects->push_back(object);
      }
    } catch (const std::bad_alloc&) {
      *objects = CoreVector<ObjectRecord*>();
      room = false;
    }
  });
  return room;
}
