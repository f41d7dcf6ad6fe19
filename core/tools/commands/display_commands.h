// The Display commands on the selection: hiding, showing what is hidden, labels, traces, line
// styles and colours, and erasing traces.
#pragma once

#include <cstdint>

int HideCommand(std::uint32_t param);
int ShowAllHiddenCommand(std::uint32_t param);
int TraceCommand(std::uint32_t param);
int LabelsCommand(std::uint32_t param);
int LineStyleCommand(std::uint32_t style);
int EraseTracesCommand(std::uint32_t param);
// The colour picker on the current colour; param 1 makes the choice the default as well.
int ColorCommand(std::uint32_t param);
