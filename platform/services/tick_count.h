// The monotonic millisecond clock behind the deadlines. Normally it follows the system's steady
// clock; tests switch it to manual mode, where it stands still until they set or advance it.
#pragma once

#include <cstdint>

// Switches to manual mode (if not already) and sets the tick count.
void SetManualTickCount(std::uint32_t tick);
// Moves the manual tick count on, wrapping like the real one. No effect outside manual mode.
void AdvanceManualTickCount(std::uint32_t milliseconds);
// Leaves manual mode.
void UseSystemTickCount();

// The tick count from the system's coarse monotonic clock, which is read without asking the
// hardware: a few milliseconds behind and as grainy, which suits what is told many times a
// second (progress). Manual mode holds it with the other count. Never compare it with
// CurrentTickCount: each is only consistent with itself.
std::uint32_t CoarseTickCount();
