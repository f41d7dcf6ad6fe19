// The commands that make a custom tool current: Create New Tool turns the front sketch's
// selection into a tool of the document, and choosing a tool from a list makes it current and
// shows it in the Script View.
#pragma once

#include <cstdint>

struct ToolList;

// Asks for the new tool's name, which the buffer holds on entry; false when the user cancels.
using NewToolNameAsker = bool (*)(char* name, std::int32_t size);
void SetNewToolNameAsker(NewToolNameAsker asker);

// Makes the chosen tool the current tool and starts it; installed with the mouse interaction.
using CustomToolStarter = bool (*)();
void SetCustomToolStarter(CustomToolStarter starter);

// True when a tool was made; every failure is alerted.
bool NewToolFromSelection();
// True when the tool became the current tool, ready for its givens to be clicked; a missing tool
// or one that cannot start is alerted.
bool SelectToolFromList(ToolList* list, std::int32_t index);
