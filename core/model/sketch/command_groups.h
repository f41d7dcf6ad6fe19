// Menu item states are recomputed lazily: whoever changes something a command group depends on
// marks the group dirty, and an idle task of priority 20 refreshes one dirty group per call.
#pragma once

#include <cstdint>

inline constexpr int kCommandGroupCount = 16;

// Callers by group: selection (1, 7, 8, 14), undo and documents (4, 6), clipboard (5),
// motion (7, 8), toolbox (9), tool (10), grids and snapping (11, 12), traces (13), palette (15).
void MarkCommandGroupDirty(int group);
// Runs the pending refresh to completion at once; commands call it before they act.
void FlushCommandStates();
std::uint16_t DirtyCommandGroups();

// The idle task: refreshes the lowest dirty group; non-zero while a group is still dirty.
struct IdleTask;
int UpdateDirtyCommandGroups(IdleTask* task, int mode);
// Refreshes the item states of one group; the menu bindings install it.
using CommandGroupRefresh = void (*)(int group);
void SetCommandGroupRefresh(CommandGroupRefresh refresh);

// No group dirty, no refresh queued or installed.
void ResetCommandGroups();
