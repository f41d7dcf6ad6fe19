// The core side of the Motion Controller palette: its buttons' actions on the front sketch, the
// state each control shows, the speed readout and the objects its target menu offers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/core_allocator.h"

struct ObjectRecord;

// Buttons of the palette.
inline constexpr std::int32_t kControllerAnimate = 0;
inline constexpr std::int32_t kControllerStop = 1;
inline constexpr std::int32_t kControllerPause = 2;
inline constexpr std::int32_t kControllerFaster = 3;
inline constexpr std::int32_t kControllerSlower = 4;
inline constexpr std::int32_t kControllerSpeed = 5;
inline constexpr std::int32_t kControllerTarget = 6;
inline constexpr std::int32_t kControllerReverse = 7;
inline constexpr std::int32_t kControllerControlCount = 8;

// States of a control.
inline constexpr std::int32_t kControlEnabled = 0;
inline constexpr std::int32_t kControlPressed = 1;
inline constexpr std::int32_t kControlDisabled = 2;

// Runs a button on the front sketch: with a selection, stop, speed and reverse act on the
// motions of the selected objects (and what they are built from) only. Other numbers do nothing.
void RunMotionControllerButton(std::int32_t button);
// The state of a control on the front sketch.
std::int32_t MotionControllerControlState(std::int32_t control);
// The lowest and highest speed of the motions the controller acts on, in multiples of the normal
// speed; both 0 without motions that have a speed.
void MotionSpeedBounds(double* lowest, double* highest);
// Gives the motions the controller acts on this multiple of the normal speed.
void ApplyTypedMotionSpeed(double speed);
// What the target readout says: the selection, every motion (nothing selected), or none (the
// selection's objects are built from nothing that moves).
inline constexpr std::int32_t kTargetSelection = 0;
inline constexpr std::int32_t kTargetAllMotions = 1;
inline constexpr std::int32_t kTargetNone = 2;
std::int32_t MotionControllerTargetMode();
// The shown, defined objects the front sketch's motions move, newest motion first, in a list on
// the core's allocator: false, with the list empty, when it has no room.
[[nodiscard]] bool ListAnimatedObjects(CoreVector<ObjectRecord*>* objects);
