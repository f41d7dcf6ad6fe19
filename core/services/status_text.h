// The status line: the core asks the platform to show its status prompt, which the platform
// then fetches with GetStatusPromptText.
#pragma once

#include <cstdint>

// Puts the core's status prompt into the status bar now (when 1) or leaves it to an idle task of
// priority 5 (when 0).
void RequestStatusText(std::int32_t when);
