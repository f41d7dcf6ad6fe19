// Running action buttons: performing each action type, presentations that run their targets at
// once or one after another, and the sketch's queue of buttons waiting for a deadline. The motion
// drivers, the target flash, scrolling the window and opening an address belong to the animation
// engine and the platform; they reach the buttons through ButtonActionServices, and a missing
// service makes its action unavailable rather than wrong.
#pragma once

#include <cstdint>

#include "core/foundation/deadline_arithmetic.h"
#include "core/foundation/result_code.h"
#include "core/tools/links/link_policy.h"

struct ObjectRecord;

struct ButtonActionServices {
  // Builds and starts the motion drivers of an animate button; true when any driver runs.
  ResultCode (*startAnimation)(ObjectRecord* button, bool* running);
  // Starts the move drivers of a move button (objects and destinations alternating).
  ResultCode (*startMove)(ObjectRecord* button, std::int32_t speed, bool option, bool* running);
  // Stops the drivers a button started; the engine then calls ButtonLeaveRunning.
  void (*stopButtonMotion)(ObjectRecord* button);
  void (*stopAllMotions)();
  // Flashes the chain of targets (mode 3 showing, 0 hiding).
  void (*flashTargets)(ObjectRecord* chain, std::int32_t mode);
  // The front window's top-left in sketch coordinates and its size; scrolling it.
  void (*windowArea)(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height);
  void (*scrollWindowTo)(std::int32_t left, std::int32_t top);
  // The folders links resolve against, and opening a resolved address.
  LinkPlaces (*linkPlaces)();
  ResultCode (*openAddress)(const char* address, LinkDestination destination);
};

// Installs the services (null restores none); returns the previous ones.
const ButtonActionServices* SetButtonActionServices(const ButtonActionServices* services);

[[nodiscard]] ResultCode PerformButtonAction(ObjectRecord* button, ObjectRecord* presenter);
[[nodiscard]] ResultCode RunActionButton(ObjectRecord* button);
// The face held down by the mouse, drawn pressed (the drawing layer's pressed-button draw flag);
// redrawn when it changes.
inline constexpr std::uint8_t kButtonHeldDrawFlag = 0x02;
void SetButtonPressed(ObjectRecord* button, bool pressed);
bool IsButtonPressed(const ObjectRecord* button);
// Runs the selection when every selected object is a button, oldest selected first, until one fails.
bool RunSelectedButtons();

void ButtonLeaveRunning(ObjectRecord* button);
void FinishPresentation(ObjectRecord* button);

// The queue: a deadline of now + pause x 100 ms; the sketch tick services it.
void QueueButton(ObjectRecord* button, std::uint32_t pause);
void ServiceButtonQueue();
// Serves the queue telling whether a deadline has passed by the test given (the clock's for the
// tick; a test may count or move time).
void ServiceButtonQueueBy(bool (*passed)(Deadline));
// Clears the run state of an object leaving the sketch.
void ForgetButtonRun(ObjectRecord* object);

// One coordinate of scroll step g (1 to 8) from start towards target, truncated toward zero.
std::int32_t ScrollStepCoordinate(std::int32_t target, std::int32_t start, std::int32_t step);

// Gives the button a label text at a label level; out of memory leaves the old label.
[[nodiscard]] ResultCode SetButtonLabel(ObjectRecord* button, const char* text, std::int32_t level);

// Hide/Show toggling: the action type between Hide and Show, with the label following it. A
// label that cannot follow (out of memory) leaves the button in its old mode and label.
[[nodiscard]] ResultCode SetHideShowButtonMode(ObjectRecord* button, std::int32_t action);
[[nodiscard]] ResultCode SyncHideShowButtonMode(ObjectRecord* button);
// The toggles over the object follow it now, or, when deferred, wait for SettleButtonModes.
void SyncButtonsOfObject(ObjectRecord* object, bool deferred);
void SettleButtonModes();
