// The binding pool: items refresh lazily, once per dirty group, and push only what changed; the
// Shift variant, drags and in-place editing decide what a chosen command may do.
#include <gtest/gtest.h>

#include "core/foundation/idle_task.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/command_sketch.h"

namespace {

// Binds command-table rows to menu items and checks what the pool pushes to the recorded menus and
// what running a binding does. Each test starts with its own CommandSketch, gets binding indexes
// from AddBound, which reserves room for one more binding before adding it, and then marks groups
// dirty or changes state. Because items refresh lazily, the tests flush before they run a live
// binding or read its state. Clearing the recorded updates between phases ties a later count to
// the latest change alone.
int AddBound(int row) {
  EXPECT_TRUE(ReserveMenuBindings(1));
  return AddMenuBinding(MenuItemRef{0, 1, static_cast<std::uint32_t>(row)}, row);
}

TEST(MenuBindings, AGroupMarkedDirtyTwiceRefreshesOnce) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  const int binding = AddBound(kHideRow);
  FlushCommandStates();
  // Drops the update from the binding's first refresh, so the count below comes from the two marks
  // alone.
  sketch.menus().Clear();
  MarkCommandGroupDirty(kGroupSelection);
  (void)SelectObject(a);  // marks the selection's groups again
  // Marking pushes nothing by itself; the refresh waits for idle work or an explicit flush.
  EXPECT_TRUE(sketch.menus().Updates().empty());
  // A true result asks for another call, so the loop ends once no idle work is left.
  while (RunIdleTasks()) {
  }
  const auto updates = sketch.menus().UpdatesOf(binding);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_STREQ(CommandSketch::MenuText(updates[0].text), "&Hide ^A");
  EXPECT_EQ(updates[0].variant, 1);
  EXPECT_NE(updates[0].enable, 0);
  // A text with a variant is set again at each refresh, as the variant may expand differently.
  sketch.menus().Clear();
  MarkCommandGroupDirty(kGroupSelection);
  FlushCommandStates();
  EXPECT_EQ(sketch.menus().UpdatesOf(binding).size(), 1u);
  EXPECT_EQ(GetMenuBindingState(binding).action, kActionHide);
}

TEST(MenuBindings, ANewBindingShowsItsTextAndAPlainChangeOnlyItsEnabling) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  // Nothing is selected yet, so the first refresh shows the row disabled.
  const int binding = AddBound(kSegmentRow);
  FlushCommandStates();
  auto updates = sketch.menus().UpdatesOf(binding);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(updates[0].textChanged);
  EXPECT_EQ(updates[0].enable, 0);
  // The update names the row and the item it was bound with: the menu manager needs no more.
  EXPECT_EQ(updates[0].row, kSegmentRow);
  EXPECT_EQ(updates[0].owner, 0u);
  EXPECT_EQ(updates[0].menu, 1u);
  sketch.menus().Clear();
  // Two points are what a segment needs: enabling goes from zero to nonzero while the text stays
  // the same, so only the former is reported as changed.
  sketch.Select({a, b});
  FlushCommandStates();
  updates = sketch.menus().UpdatesOf(binding);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(updates[0].textChanged);
  EXPECT_NE(updates[0].enable, 0);
}

TEST(MenuBindings, TheShiftVariantMakesUndoReadUndoAll) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  sketch.Select({a, b});
  // Building a segment gives the undo log a step, which the enabled Undo item checked at the end
  // depends on.
  ASSERT_EQ(sketch.Run(kSegmentRow), 0);
  const int binding = AddBound(kUndoRow);
  FlushCommandStates();
  EXPECT_STREQ(CommandSketch::MenuText(GetMenuBindingState(binding).text), "&Undo ^A^B ^C");
  SetMenuShiftVariant(true);
  // The groups form a bit mask with the group's number as the bit position. Setting the variant
  // marks the undo group by itself, so no explicit mark is needed before the flush.
  EXPECT_NE(DirtyCommandGroups() & (1u << kGroupUndo), 0u);
  FlushCommandStates();
  const MenuBindingState state = GetMenuBindingState(binding);
  EXPECT_STREQ(CommandSketch::MenuText(state.text), "&Undo All");
  EXPECT_EQ(state.param, 0x200u);
  EXPECT_NE(state.enable, 0);
  EXPECT_TRUE(GetMenuShiftVariant());
}

TEST(MenuBindings, ARowWithoutTheDragFlagIsRefusedWhileDragging) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  sketch.Select({a, b});
  const int segment = AddBound(kSegmentRow);
  const int trace = AddBound(kTraceRow);
  FlushCommandStates();
  SetDragState(kDragStateDragging);
  EXPECT_FALSE(IsCommandRowAllowed(kSegmentRow));
  // A refused command returns 0 just as a completed one does, so only the object count tells them
  // apart: it stays at the two points.
  EXPECT_EQ(ExecuteMenuBinding(segment), 0);
  EXPECT_EQ(sketch.view().Objects().size(), 2u);
  // Trace may run during a drag.
  EXPECT_TRUE(IsCommandRowAllowed(kTraceRow));
  EXPECT_EQ(ExecuteMenuBinding(trace), 0);
  EXPECT_EQ(a->traceFlag, 1);
  SetDragState(kDragStateNone);
  // The same call without a flush in between now works, and two points plus one segment make 3.
  // The refusal left the binding usable.
  EXPECT_EQ(ExecuteMenuBinding(segment), 0);
  EXPECT_EQ(sketch.view().Objects().size(), 3u);
}

// EndEditor takes no arguments and returns nothing, so it reports through this counter, which the
// test sets to zero before use.
int EditorsEnded = 0;
void EndEditor() {
  ++EditorsEnded;
  // The ender itself has to clear the mode bit; the test checks the bit as well as the count.
  ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeTextEditing);
}

TEST(MenuBindings, CopyKeepsTheEditorOpenAndHideClosesIt) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  sketch.Select({a});
  const int copy = AddBound(kCopyRow);
  const int hide = AddBound(kHideRow);
  FlushCommandStates();
  SetModeEnder(kModeTextEditing, EndEditor);
  EditorsEnded = 0;
  // The bit is set by hand, with no real editor, and only after the flush, so both items were
  // refreshed while no text was being edited.
  ActiveModes = static_cast<std::uint16_t>(ActiveModes | kModeTextEditing);
  (void)ExecuteMenuBinding(copy);  // copying itself is the clipboard's
  EXPECT_EQ(EditorsEnded, 0);
  EXPECT_NE(ActiveModes & kModeTextEditing, 0);
  EXPECT_EQ(ExecuteMenuBinding(hide), 0);
  EXPECT_EQ(EditorsEnded, 1);
  EXPECT_EQ(ActiveModes & kModeTextEditing, 0);
  // Keeps the test's ender from staying registered for tests that follow.
  SetModeEnder(kModeTextEditing, nullptr);
}

TEST(MenuBindings, ContextMenusOfferTheRowsOfTheirContext) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  sketch.Select({a});
  const int hide = AddBound(kHideRow);
  const int calculate = AddBound(kCalculateRow);
  // One selected point is too few for a segment, which is why this row is disabled.
  const int segment = AddBound(kSegmentRow);
  FlushCommandStates();
  // The two flags are separate contexts: Hide is offered for the second alone and Calculate for
  // the first alone.
  EXPECT_TRUE(IsCommandInContextMenu(hide, false, true));
  EXPECT_FALSE(IsCommandInContextMenu(hide, true, false));
  EXPECT_TRUE(IsCommandInContextMenu(calculate, true, false));
  EXPECT_FALSE(IsCommandInContextMenu(calculate, false, true));
  // Disabled: offered nowhere.
  EXPECT_FALSE(IsCommandInContextMenu(segment, true, true));
}

TEST(MenuBindings, RemovedBindingsAreFreeAgainAndLeaveTheirGroup) {
  CommandSketch sketch;
  const int first = AddBound(kHideRow);
  const int second = AddBound(kSegmentRow);
  int found = -1;
  ASSERT_TRUE(FindMenuBindingOfRow(kHideRow, &found));
  EXPECT_EQ(found, first);
  RemoveMenuBinding(first);
  EXPECT_FALSE(FindMenuBindingOfRow(kHideRow, &found));
  // The row count, one past the last valid row, marks a free binding; adding a binding with that
  // same value is refused below.
  EXPECT_EQ(MenuBindingRow(first), kCommandRowCount);
  // The freed index is handed out again, so no new reservation is made here.
  EXPECT_EQ(AddMenuBinding(MenuItemRef{0, 1, 9}, kUndoRow), first);
  // Removal does not shift the others: a binding keeps its index and row for as long as it exists.
  EXPECT_EQ(MenuBindingRow(second), kSegmentRow);
  EXPECT_EQ(CommandRowGroup(kUndoRow), kGroupUndo);
  // Out of range: nothing happens.
  RemoveMenuBinding(99);
  EXPECT_EQ(ExecuteMenuBinding(-3), 0);
  EXPECT_EQ(AddMenuBinding(MenuItemRef{0, 1, 9}, kCommandRowCount), -1);
}

}  // namespace
