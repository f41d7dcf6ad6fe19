// The Calculator window is the shell's: it installs the routine that runs it, and the platform's
// RunCalculatorDialog hands each request to it over whatever modal window is up.
#pragma once

#include <cstdint>

using CalculatorDialogRunner = std::int32_t (*)(std::int32_t helpTopic, std::int32_t captionIndex);
// Installs the runner (null: every request answers 0); answers the previous one.
CalculatorDialogRunner SetCalculatorDialogRunner(CalculatorDialogRunner runner);
