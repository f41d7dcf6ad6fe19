// The status line: the core asks the platform to show its status prompt, which the platform
// then fetches with GetStatusPromptText.
#pragma once

#include <cstdint>

// Shows the core's status prompt in the status bar at once (when 1) or from an idle task of
// priority 5 (when 0).
void RequestStatusText(std::int32_t when);
