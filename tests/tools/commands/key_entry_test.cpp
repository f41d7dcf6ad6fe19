// The core's keyboard entry through the front sketch: Escape, Shift with the arrows stepping
// through the toolbox (the wheel and the middle button arrive this way), the arrows nudging the
// selection by a pixel as one undoable move, Delete and Backspace deleting the selection with
// its dependents, and keys that find nothing to act on reported as unused.
#include "core/tools/commands/key_entry.h"

#include "core/tools/commands/arrow_nudge.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/command_groups.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/recording_menus.h"
#include "tests/support/sketch_harness.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// The keys arrive with no sketch current, as from the view between its calls.
bool Key(std::int32_t code, bool shift) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(nullptr, &previous);
  const bool used = HandleSpecialKey(code, shift);
  EXPECT_EQ(CurrentSketch, nullptr) << "the key's sketch stays current after it";
  SetCurrentSketch(previous, nullptr);
  return used;
}

// Presses the key with Shift once for each tool, which must be the current tool after it.
void ExpectToolsAfterEachPress(std::int32_t key, std::initializer_list<std::int32_t> tools) {
  for (std::int32_t tool : tools) {
    EXPECT_TRUE(Key(key, true));
    EXPECT_EQ(ToolId, tool);
  }
}

// A segment between a and b with its midpoint, as in most sketches a key acts on.
struct SegmentWithMidpoint {
  explicit SegmentWithMidpoint(SketchHarness& view)
      : a(view.Point(100, 100)), b(view.Point(300, 100)), ab(view.Build(SegmentThroughTwoPointsConstruction, {a, b})),
        m(view.Build(MidpointConstruction, {ab})) {}
  ObjectRecord* a;
  ObjectRecord* b;
  ObjectRecord* ab;
  ObjectRecord* m;
};

TEST(KeyEntry, ShiftWithUpAndDownStepsThroughTheTopLevelSkippingTheCustomToolEntry) {
  SketchHarness view;
  ASSERT_EQ(ToolId, kToolTranslateArrow);
  // The default toolbox: the arrows, point, compass, the straightedges, text, the custom tool.
  ExpectToolsAfterEachPress(kKeyDown, {kToolPoint, kToolCompass, kToolSegment, kToolText, kToolTranslateArrow});
  EXPECT_TRUE(Key(kKeyUp, true));
  EXPECT_EQ(ToolId, kToolText);
  // A group stands for its current choice.
  view.ChooseTool(kToolRay);
  EXPECT_TRUE(Key(kKeyUp, true));
  EXPECT_EQ(ToolId, kToolCompass);
  EXPECT_TRUE(Key(kKeyDown, true));
  EXPECT_EQ(ToolId, kToolRay);
}

TEST(KeyEntry, ShiftWithLeftAndRightStepsWithinTheGroup) {
  SketchHarness view;
  ExpectToolsAfterEachPress(kKeyRight, {kToolRotateArrow, kToolDilateArrow, kToolTranslateArrow});
  ExpectToolsAfterEachPress(kKeyLeft, {kToolDilateArrow});
  // A tool at the top level has no group to step in.
  view.ChooseTool(kToolCompass);
  EXPECT_FALSE(Key(kKeyRight, true));
  EXPECT_EQ(ToolId, kToolCompass);
}

TEST(KeyEntry, AnArrowNudgesTheSelectionByOnePixelAsOneUndoableMove) {
  SketchHarness view;
  const auto [a, b, ab, m] = SegmentWithMidpoint(view);
  EXPECT_FALSE(Key(kKeyLeft, false)) << "nothing selected";
  view.Click(100, 100);
  ASSERT_EQ(view.Selection(), Objects{a});
  const std::int32_t steps = view.UndoSteps();
  struct Nudge {
    std::int32_t key;
    double h;
    double v;
  };
  const Nudge nudges[] = {{kKeyLeft, 99, 100}, {kKeyUp, 99, 99}, {kKeyRight, 100, 99}, {kKeyDown, 100, 100},
                          {kKeyDown, 100, 101}};
  for (const Nudge& nudge : nudges) {
    SCOPED_TRACE(nudge.key);
    EXPECT_TRUE(Key(nudge.key, false));
    ArrowKeyReleased(nudge.key);
    EXPECT_DOUBLE_EQ(view.PositionOf(a).h, nudge.h);
    EXPECT_DOUBLE_EQ(view.PositionOf(a).v, nudge.v);
  }
  EXPECT_DOUBLE_EQ(view.PositionOf(m).v, 100.5);  // the dependents follow
  EXPECT_EQ(view.UndoSteps(), steps + 5);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 100);
}

TEST(KeyEntry, AnArrowHeldMovesAPixelAtOnceThenAfter300And600MsThenOnEveryTickAsOneStep) {
  SketchHarness view;
  const auto [a, b, ab, m] = SegmentWithMidpoint(view);
  view.Click(100, 100);
  const std::int32_t steps = view.UndoSteps();
  EXPECT_TRUE(Key(kKeyLeft, false));
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 99) << "the first pixel at once";
  // Idle passes are 16 ms apart: times since the press, and where the point is by then.
  struct Moment {
    int passes;
    int ms;
    double h;
  };
  const Moment moments[] = {{18, 288, 99}, {3, 336, 98}, {15, 576, 98}, {2, 608, 97}};
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.ms);
    view.Idle(moment.passes);
    EXPECT_DOUBLE_EQ(view.PositionOf(a).h, moment.h);
  }
  EXPECT_TRUE(Key(kKeyLeft, false)) << "a repeat of the held key";
  view.Idle(10);
  EXPECT_GE(view.PositionOf(a).h, 86);
  EXPECT_LE(view.PositionOf(a).h, 88) << "then a pixel on every tick";
  // Up joins Left: the point moves up and left together.
  EXPECT_TRUE(Key(kKeyUp, false));
  const RealPoint before = view.PositionOf(a);
  view.Idle(3);
  EXPECT_LT(view.PositionOf(a).v, before.v);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h - before.h, view.PositionOf(a).v - before.v);
  ArrowKeyReleased(kKeyLeft);
  const RealPoint upOnly = view.PositionOf(a);
  view.Idle(3);
  EXPECT_LT(view.PositionOf(a).v, upOnly.v) << "Up is still held";
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, upOnly.h);
  ArrowKeyReleased(kKeyUp);
  EXPECT_EQ(view.UndoSteps(), steps + 1) << "the whole move is one step";
  const RealPoint moved = view.PositionOf(a);
  view.Idle(5);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, moved.h) << "nothing moves after the release";
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 100);
}

// The Edit menu's Delete and Clear items, which the keys ask before they delete.
struct EditItemsBound {
  EditItemsBound() {
    EXPECT_TRUE(ReserveMenuBindings(2));
    EXPECT_GE(AddMenuBinding(MenuItemRef{0, 0, 0}, kDeleteRow), 0);
    EXPECT_GE(AddMenuBinding(MenuItemRef{0, 0, 1}, kClearRow), 0);
  }
  ~EditItemsBound() { FreeMenuBindings(); }
  RecordingMenus menus;
};

TEST(KeyEntry, DeleteAndBackspaceDeleteTheSelectionWithItsDependentsInOneUndoableStep) {
  for (std::int32_t key : {kKeyDelete, kKeyBackspace}) {
    SCOPED_TRACE(key);
    SketchHarness view;
    EditItemsBound items;
    const auto [a, b, ab, m] = SegmentWithMidpoint(view);
    EXPECT_FALSE(Key(key, false)) << "nothing selected";
    view.Click(100, 100);
    EXPECT_TRUE(Key(key, false));
    EXPECT_EQ(view.Objects(), Objects{b});
    EXPECT_TRUE(view.Selection().empty());
    EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
    EXPECT_EQ(view.Objects(), (Objects{a, b, ab, m}));
    EXPECT_EQ(UndoOrRedo(false), kResultSuccess);
    EXPECT_EQ(view.Objects(), Objects{b});
  }
}

TEST(KeyEntry, DeleteAndBackspaceAreUnusedWithoutADeleteOrClearItemThatCouldRun) {
  for (std::int32_t key : {kKeyDelete, kKeyBackspace}) {
    SCOPED_TRACE(key);
    SketchHarness view;
    const auto [a, b, ab, m] = SegmentWithMidpoint(view);
    view.Click(100, 100);
    EXPECT_FALSE(Key(key, false)) << "no menu offers Delete or Clear";
    EXPECT_EQ(view.Objects(), (Objects{a, b, ab, m}));
  }
}

TEST(KeyEntry, ADeletionThatCannotBeRecordedPutsEverythingBack) {
  SketchHarness view;
  EditItemsBound items;
  const auto [a, b, ab, m] = SegmentWithMidpoint(view);
  view.Click(100, 100);
  FlushCommandStates();  // the items are brought up to date before memory runs out
  const std::int32_t steps = view.UndoSteps();
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    FreeMemoryCushion();
    EXPECT_TRUE(Key(kKeyDelete, false));
  }
  CreateMemoryCushion();
  EXPECT_EQ(view.Objects(), (Objects{a, b, ab, m}));
  EXPECT_EQ(PointerListLength(a->children), 1);
  EXPECT_EQ(PointerListLength(ab->children), 1);
  EXPECT_EQ(view.UndoSteps(), steps);
}

TEST(KeyEntry, EscapeReachesTheCoreAndUnusedKeysSaySo) {
  SketchHarness view;
  view.Point(100, 100);
  view.Click(100, 100);
  ASSERT_FALSE(view.Selection().empty());
  EXPECT_TRUE(Key(kKeyEscape, false));
  EXPECT_TRUE(view.Selection().empty()) << "Escape with the default tool clears the selection";
  for (std::int32_t key : {kKeyEnter, kKeyHome, kKeyEnd, kKeyAltLeft, kKeyAltDown}) EXPECT_FALSE(Key(key, false));
  EXPECT_FALSE(HandleCharacterKey('+')) << "nothing selected that steps";
  EXPECT_FALSE(HandleCharacterKey('x'));
}

TEST(KeyEntry, PlusAndMinusOnASelectedTableAddAnEntryOrTakeOneAwayAndBeepWithNoneToTake) {
  SketchHarness view;
  IterationClasses classes;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(130, 140);
  ObjectRecord* distance = view.Build(MeasureDistanceConstruction, {a, b});
  ObjectRecord* table = view.Build(ValueTableConstruction, {distance});
  ASSERT_NE(table, nullptr);
  SelectObject(table);
  const std::int32_t rows = TableData(table)->rows;
  struct Press {
    char key;
    std::int32_t rows;
    std::int32_t beeps;
  };
  const Press presses[] = {
      {'+', rows + 1, 0}, {'+', rows + 2, 0}, {'-', rows + 1, 0}, {'-', rows, 0}, {'-', rows, 1},
  };
  ResetBeepCount();
  for (const Press& press : presses) {
    SCOPED_TRACE(testing::Message() << press.key << " to " << press.rows);
    EXPECT_TRUE(HandleCharacterKey(press.key));
    EXPECT_EQ(TableData(table)->rows, press.rows);
    EXPECT_EQ(BeepCount(), press.beeps);
  }
}

}  // namespace
