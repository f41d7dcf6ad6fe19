/*
 * Keeps one pool of binding records, each linked by 1-based index into either the free list or the
 * list of its row's command group. A group refresh makes the front sketch current, evaluates the
 * row of each binding in the group and hands the result to ApplyState, which caches it and reports
 * changes to the menu manager. ExecuteMenuBinding later runs the cached action and parameter
 * without evaluating again. ReserveMenuBindings has to come first, because AddMenuBinding takes
 * records from the free list and does not grow the pool.
 */
#include "core/tools/commands/menu_bindings.h"

#include <initializer_list>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/result_code.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/menus.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/interaction/interaction_state.h"

namespace {

// Non-zero, so the first ApplyState after adding counts as a text change and reaches the menu
// manager even if the other values are all zero.
constexpr std::uint16_t kNewBindingVariant = 0xFFFF;
constexpr std::int32_t kFreeRow = -1;
// These bits say where the item may appear in a context menu; ExecuteMenuBinding strips them
// before the action sees the parameter.
constexpr std::uint32_t kContextBits = kResolvedObjectContext | kResolvedEmptyContext;

// The row doubles as the in-use mark: kFreeRow means the record is on the free list and its other
// fields mean nothing.
struct MenuItemBinding {
  MenuItemRef item;
  std::uint32_t param;
  std::int32_t row;
  std::uint16_t next;  // next binding of the group (or of the free list), 1-based; 0 ends
  std::uint16_t action;
  std::uint16_t variant;
  std::uint16_t text;
  std::int32_t enable;
};

// All zeros is a valid empty pool, since 0 ends a list and index 0 is stored as link 1.
struct BindingPool {
  MenuItemBinding* bindings;
  int capacity;
  std::uint16_t freeHead;
  std::uint16_t groupHeads[kCommandGroupCount];
};

BindingPool Pool = {};
CORE_STATE_FREED(Pool, FreeMenuBindings);
// The refresh the bindings' own replaced, which still hears of every group.
CommandGroupRefresh NextRefresh = nullptr;
CORE_STATE(NextRefresh);

// 0x2000, or 8192 bindings: ids run from 0x9000 + 0 to 0xAFFF, and every index + 1 fits the 16-bit
// links.
constexpr int kMostBindings = 0xB000 - 0x9000;

// Without a pool the capacity is 0, so the null array is not read.
bool Valid(int index) { return index >= 0 && index < Pool.capacity && Pool.bindings[index].row != kFreeRow; }

int FreeCount() {
  int n = 0;
  for (std::uint16_t at = Pool.freeHead; at != 0; at = Pool.bindings[at - 1].next) ++n;
  return n;
}

// Overwrites the record's link, so a record still on another list must be unlinked first or the
// rest of that list is lost.
void Push(std::uint16_t* head, int index) {
  Pool.bindings[index].next = *head;
  *head = static_cast<std::uint16_t>(index + 1);
}

// Walks the links instead of the records, so removing the head needs no special case; an index
// that is not in the list changes nothing.
void Unlink(std::uint16_t* head, int index) {
  const auto wanted = static_cast<std::uint16_t>(index + 1);
  for (std::uint16_t* link = head; *link != 0; link = &Pool.bindings[*link - 1].next) {
    if (*link == wanted) {
      *link = Pool.bindings[index].next;
      return;
    }
  }
}

// Caches the state and tells the menu manager what changed.
void ApplyState(int index, const MenuBindingState& state) {
  MenuItemBinding& binding = Pool.bindings[index];
  // A non-zero variant, old or new, counts as a text change even when its number stays the same.
  const bool textChanged = state.variant != 0 || binding.variant != 0 || state.text != binding.text;
  if (textChanged || state.enable != binding.enable) {
    // Sent before the fields below are overwritten, because the update also carries the old
    // variant.
    UpdateMenuItemState(MenuItemUpdate{index, binding.row, binding.item.owner, binding.item.menu, state.text,
                                       state.variant, binding.variant, state.enable, textChanged});
  }
  binding.text = state.text;
  binding.variant = state.variant;
  binding.enable = state.enable;
  binding.action = state.action;
  binding.param = state.param;
}

void UpdateMenuBinding(int index) {
  const MenuConditionResult result = EvaluateCommandRow(index, Pool.bindings[index].row);
  ApplyState(index, MenuBindingState{result.text, result.variant, result.enable, result.action, result.param});
}

// Groups that need a fresh selection analysis before their rows are evaluated; text style needs it
// only while no text is being edited.
bool AnalyzesSelection(int group) {
  if (group == kGroupSelection || group == kGroupMotionShift || group == kGroupMotion) return true;
  return group == kGroupTextStyle && (ActiveModes & kModeTextEditing) == 0;
}

void RefreshCommandGroup(int group) {
  // The replaced refresh runs first and for every group, even one without bindings here.
  if (NextRefresh != nullptr) NextRefresh(group);
  if (group < 0 || group >= kCommandGroupCount || Pool.groupHeads[group] == 0) return;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(FrontSketch, &previous);
  if (AnalyzesSelection(group)) AnalyzeSelection();
  for (std::uint16_t at = Pool.groupHeads[group]; at != 0; at = Pool.bindings[at - 1].next) UpdateMenuBinding(at - 1);
  SetCurrentSketch(previous, nullptr);
}

}  // namespace

// The count is of free records, not of the total: with 40 records and 5 free, asking for 12 adds 7
// and makes the capacity 47.
bool ReserveMenuBindings(int count) {
  if (count <= 0) return true;
  if (Pool.bindings == nullptr) {
    if (count > kMostBindings) return false;
    auto* bindings = AllocCoreRecords<MenuItemBinding>(static_cast<std::size_t>(count), kMemoryZeroFill);
    if (bindings == nullptr) return false;
    Pool = {};
    Pool.bindings = bindings;
    Pool.capacity = count;
    // Pushed from the last to the first, so index 0 is handed out first.
    for (int i = count; i-- > 0;) {
      Pool.bindings[i].row = kFreeRow;
      Push(&Pool.freeHead, i);
    }
    // Hooked only when the pool is first made; doing it again on growth would store
    // RefreshCommandGroup as its own successor and recurse without end.
    NextRefresh = SetCommandGroupRefresh(RefreshCommandGroup);
    return true;
  }
  const int missing = count - FreeCount();
  if (missing <= 0) return true;
  const int capacity = Pool.capacity + missing;
  if (capacity > kMostBindings) return false;
  MenuItemBinding* bindings = Pool.bindings;
  // Works on a local pointer, so Pool changes only on success. Indexes survive growth, but
  // references into the array may not.
  if (!ReallocCoreRecords(&bindings, static_cast<std::size_t>(capacity), false)) return false;
  Pool.bindings = bindings;
  for (int i = capacity; i-- > Pool.capacity;) {
    Pool.bindings[i] = MenuItemBinding{};
    Pool.bindings[i].row = kFreeRow;
    Push(&Pool.freeHead, i);
  }
  Pool.capacity = capacity;
  return true;
}

int AddMenuBinding(MenuItemRef item, int row) {
  if (Pool.freeHead == 0 || row < 0 || row >= kCommandRowCount) return -1;
  const int index = Pool.freeHead - 1;
  MenuItemBinding& binding = Pool.bindings[index];
  // The next free link must be taken before the record is cleared.
  Pool.freeHead = binding.next;
  binding = MenuItemBinding{};
  binding.item = item;
  binding.row = row;
  binding.variant = kNewBindingVariant;
  const int group = kCommandTable[row].group;
  Push(&Pool.groupHeads[group], index);
  // The new item stays disabled in the cache until its group is refreshed.
  MarkCommandGroupDirty(group);
  return index;
}

void RemoveMenuBinding(int index) {
  if (!Valid(index)) return;
  // Needs the row to find the group, so it comes before the row is set to kFreeRow.
  Unlink(&Pool.groupHeads[kCommandTable[Pool.bindings[index].row].group], index);
  Pool.bindings[index].row = kFreeRow;
  Push(&Pool.freeHead, index);
}

void FreeMenuBindings() {
  if (Pool.bindings == nullptr) return;
  FreeCoreMemory(Pool.bindings);
  Pool = {};
  // The refresh goes back to the one replaced, unless another took over since.
  const CommandGroupRefresh current = SetCommandGroupRefresh(NextRefresh);
  if (current != RefreshCommandGroup) SetCommandGroupRefresh(current);
  NextRefresh = nullptr;
}

bool CommandNumberToRow(int number, int* row) {
  if (number < 0 || number >= kCommandNumberCount || kCommandNumberMap[number] == kNoCommandRow) return false;
  if (row != nullptr) *row = kCommandNumberMap[number];
  return true;
}

// Searches only the row's own group. With several bindings of one row it finds the latest added,
// as new ones go to the head.
bool FindMenuBindingOfRow(int row, int* index) {
  if (row < 0 || row >= kCommandRowCount || Pool.bindings == nullptr) return false;
  for (std::uint16_t at = Pool.groupHeads[kCommandTable[row].group]; at != 0; at = Pool.bindings[at - 1].next) {
    if (Pool.bindings[at - 1].row == row) {
      if (index != nullptr) *index = at - 1;
      return true;
    }
  }
  return false;
}

int MenuBindingRow(int index) { return Valid(index) ? Pool.bindings[index].row : kNoCommandRow; }

MenuItemRef MenuBindingItem(int index) { return Valid(index) ? Pool.bindings[index].item : MenuItemRef{}; }

MenuBindingState GetMenuBindingState(int index) {
  if (!Valid(index)) return {};
  const MenuItemBinding& binding = Pool.bindings[index];
  return {binding.text, binding.variant, binding.enable, binding.action, binding.param};
}

// The state set here holds until the next refresh of the binding's group evaluates the row again.
void SetMenuBindingState(int index, const MenuBindingState& state) {
  if (Valid(index)) ApplyState(index, state);
}

bool IsCommandRowAllowed(int row) {
  if (row < 0 || row >= kCommandRowCount) return false;
  const std::uint8_t flags = kCommandTable[row].flags;
  if ((flags & kRowLowMemory) == 0 && WarnIfMemoryLow()) return false;
  return (flags & kRowWhileDragging) != 0 || GetDragState(nullptr) == kDragStateNone;
}

bool IsCommandRowAvailable(int row) {
  // Pending refreshes run first, so the enable value read below is current.
  FlushCommandStates();
  int index = 0;
  return FindMenuBindingOfRow(row, &index) && Pool.bindings[index].enable != 0 && IsCommandRowAllowed(row);
}

ResultCode ExecuteMenuBinding(int index) {
  if (!Valid(index)) return kResultSuccess;
  const MenuItemBinding& binding = Pool.bindings[index];
  const int row = binding.row;
  if ((kCommandTable[row].flags & kRowKeepsEditor) == 0) EndMode(kModeTextEditing);
  if (!IsCommandRowAllowed(row)) return kResultSuccess;
  // Copied out before the action runs, so nothing is read from the record afterwards.
  const std::uint16_t action = binding.action;
  const std::uint32_t param = binding.param & ~kContextBits;
  const int result = RunCommandAction(action, param);
  // Both groups are marked whatever the result, so a failed command refreshes them too.
  MarkCommandGroupDirty(kGroupDocument);
  MarkCommandGroupDirty(kGroupUndo);
  return result;
}

bool IsCommandInContextMenu(int index, bool emptySpace, bool object) {
  if (!Valid(index)) return false;
  const MenuItemBinding& binding = Pool.bindings[index];
  if (binding.enable == 0) return false;
  const std::uint8_t flags = kCommandTable[binding.row].flags;
  bool inEmpty = false;
  bool inObject = false;
  // Rows with this flag take their contexts from the last evaluated parameter, so they can change
  // with the selection; other rows have fixed ones in the table.
  if ((flags & kRowParamContexts) != 0) {
    inEmpty = (binding.param & kResolvedEmptyContext) != 0;
    inObject = (binding.param & kResolvedObjectContext) != 0;
  } else {
    inEmpty = (flags & kRowEmptyMenu) != 0;
    inObject = (flags & kRowObjectMenu) != 0;
  }
  return (emptySpace && inEmpty) || (object && inObject);
}

void SetMenuShiftVariant(bool on) {
  // Without a change no group is marked, so repeated calls cost no refresh.
  if (on == SummaryShiftVariant()) return;
  SetSummaryShiftVariant(on);
  for (int group : {kGroupUndo, kGroupMotionShift, kGroupShift, kGroupGrid}) MarkCommandGroupDirty(group);
}

bool GetMenuShiftVariant() { return SummaryShiftVariant(); }

int CommandRowGroup(int row) { return row >= 0 && row < kCommandRowCount ? kCommandTable[row].group : -1; }
