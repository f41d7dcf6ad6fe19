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
