/*
 * Keeps the pending groups as bits of one mask: marking sets a bit, and the idle callback clears
 * them from the lowest upward. Flushing refreshes nothing itself but finishes the same idle task.
 */
#include "core/model/sketch/command_groups.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"

namespace {

std::uint16_t DirtyMask = 0;
CORE_STATE(DirtyMask);
IdleTask RefreshTask = {};
CORE_STATE(RefreshTask);
CommandGroupRefresh GroupRefresh = nullptr;
CORE_STATE(GroupRefresh);

}  // namespace

void MarkCommandGroupDirty(int group) {
  if (group < 0 || group >= kCommandGroupCount) return;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << group);
  const bool wasClear = (DirtyMask & bit) == 0;
  DirtyMask |= bit;
  // An active task is not inserted again; it finds the new bit in the mask on a later call.
  if (wasClear && RefreshTask.active == 0) {
    InsertIdleTask(&RefreshTask, UpdateDirtyCommandGroups, kIdlePriorityMenuRefresh);
  }
}

int UpdateDirtyCommandGroups(IdleTask*, int) {
  if (DirtyMask != 0) {
    int group = 0;
    while ((DirtyMask & (1u << group)) == 0) ++group;
    // Cleared before the callback runs, so a group marked again during its own refresh stays
    // dirty. Mask 0x0A picks group 1 and leaves 0x08.
    DirtyMask = static_cast<std::uint16_t>(DirtyMask & ~(1u << group));
    if (GroupRefresh != nullptr) GroupRefresh(group);
  }
  return DirtyMask != 0 ? 1 : 0;
}

void FlushCommandStates() {
  if (DirtyMask != 0 && RefreshTask.active != 0) FinishIdleTask(&RefreshTask);
}

std::uint16_t DirtyCommandGroups() { return DirtyMask; }

CommandGroupRefresh SetCommandGroupRefresh(CommandGroupRefresh refresh) {
  const CommandGroupRefresh previous = GroupRefresh;
  GroupRefresh = refresh;
  return previous;
}
