// The Calculator window: the platform shows it over its main window while the core's calculator
// editor holds the expression; the core reads the result from the editor afterwards.
#pragma once

#include <cstdint>

// Runs the calculator with the caption (an item of the dialog text group) and help topic; 1 when
// it ended with OK, 0 with Cancel or when no calculator can be shown.
std::int32_t RunCalculatorDialog(std::int32_t helpTopic, std::int32_t captionIndex);
