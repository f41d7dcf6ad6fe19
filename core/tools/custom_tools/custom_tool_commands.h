// The commands that make a custom tool current: Create New Tool turns the front sketch's
// selection into a tool of the document, and choosing a tool from a list makes it current and
// shows it in the Script View.
#pragma once

#include <cstdint>

struct ToolList;

// Asks for the new tool's name, which the buffer holds on entry; false when the user cancels.
using NewToolNameAsker = bool (*)(char* name, std::int32_t size);
void SetNewToolNameAsker(NewToolNameAsker asker);

// True when a tool was made; every failure is alerted.
bool NewToolFromSelection();
// True when the tool became current; a missing tool is alerted.
bool SelectToolFromList(ToolList* list, std::int32_t index);

void ResetCustomToolCommands();
