// The Display commands on the selection: hiding, showing what is hidden, labels, traces, line
// styles and colours, and erasing traces.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/colours.h"

ResultCode HideCommand(std::uint32_t param);
ResultCode ShowAllHiddenCommand(std::uint32_t param);
ResultCode TraceCommand(std::uint32_t param);
ResultCode LabelsCommand(std::uint32_t param);
ResultCode LineStyleCommand(std::uint32_t style);
ResultCode EraseTracesCommand(std::uint32_t param);
// The current colour: the open editor's text colour, else the newest selected object's; kNoColor
// when there is none.
PackedColor SelectionColour();
// The colour picker on the current colour; param 1 makes the choice the default as well.
ResultCode ColorCommand(std::uint32_t param);
