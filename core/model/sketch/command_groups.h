// Menu item states follow lazily: each change sets the dirty bit of the command groups it
// affects, and an idle task (priority 20) brings one dirty group up to date per call.
#pragma once

#include <cstdint>

inline constexpr int kCommandGroupCount = 16;

// Command groups: what a row's item state depends on.
enum CommandGroup : std::uint8_t {
  kGroupFixed = 0,          // never changes
  kGroupSelection = 1,
  kGroupFixedToo = 2,
  kGroupShift = 3,          // the Shift variant
  kGroupDocument = 4,       // saved state, the current document
  kGroupClipboard = 5,
  kGroupUndo = 6,           // undo and the Shift variant
  kGroupMotionShift = 7,    // motion, the selection and the Shift variant
  kGroupMotion = 8,
  kGroupToolbox = 9,
  kGroupTool = 10,
  kGroupSnapping = 11,
  kGroupGrid = 12,          // the grid and the Shift variant
  kGroupTraces = 13,
  kGroupTextStyle = 14,     // text styles and labels
  kGroupTextPalette = 15,
};

// Who marks which group: the selection 1, 7, 8 and 14; undo and the documents 4 and 6; the
// clipboard 5; motion 7 and 8; the toolbox 9 and the tool 10; the grid and snapping 11 and 12;
// traces 13; the text palette 15.
void MarkCommandGroupDirty(int group);
// Runs the pending refresh to completion at once; commands call it before they act.
void FlushCommandStates();
std::uint16_t DirtyCommandGroups();

// The idle task: refreshes the lowest dirty group; non-zero while a group is still dirty.
struct IdleTask;
int UpdateDirtyCommandGroups(IdleTask* task, int mode);
// Refreshes the item states of one group; the menu bindings install it, passing the groups on to
// the refresh they replaced. Answers the refresh installed before.
using CommandGroupRefresh = void (*)(int group);
CommandGroupRefresh SetCommandGroupRefresh(CommandGroupRefresh refresh);
