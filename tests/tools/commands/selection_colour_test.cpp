// A colour given to the selection, from the colour picker behind the colour menu's "Other...":
// every selected object takes it in one undoable step, which Undo and Redo replay.
#include <gtest/gtest.h>

#include "core/foundation/result_code.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/foundation/colours.h"
#include "core/model/sketch/preferences.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/custom_colors.h"
#include "core/tools/commands/selection_text_style.h"
#include "core/tools/commands/text_style_step.h"
#include "platform/services/shell_command_hooks.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr PackedColor kPicked = 0x3366CC;

// The colour hook is a plain function pointer with no room for state, so what the picker was given
// and how it answers live in these two variables. Each PickerSketch resets them, which keeps one
// test's cancel from reaching the next.
PackedColor PickerStart = kNoColor;
bool PickerAnswer = true;

// Records the incoming colour before overwriting it, since the same pointer carries the starting
// colour in and the choice out. On a cancel the colour is left as it came.
bool PickColour(std::uint32_t* colour) {
  PickerStart = *colour;
  if (PickerAnswer) *colour = kPicked;
  return PickerAnswer;
}

// The constructor body runs after the members are initialised, so hooks is complete when its
// address is handed over. The destructor puts the previous hooks back before the members go, so no
// pointer to a destroyed table stays installed.
struct PickerSketch {
  PickerSketch() {
    PickerStart = kNoColor;
    PickerAnswer = true;
    previous = SetShellCommandHooks(&hooks);
    InstallSelectionTextStyles();
  }
  ~PickerSketch() { (void)SetShellCommandHooks(previous); }  // the hooks before these

  CommandSketch sketch;
  const ShellCommandHooks hooks{nullptr, nullptr, nullptr, nullptr, PickColour};
  const ShellCommandHooks* previous = nullptr;
};

TEST(SelectionColour, OtherColourGivesTheSelectionThePickedColourAsOneUndoableStep) {
  PickerSketch t;
  ObjectRecord* a = t.sketch.Point(100, 100);
  ObjectRecord* b = t.sketch.Point(200, 100);
  ObjectRecord* c = t.sketch.Point(300, 100);
  a->colour = 0x0000FF;
  b->colour = 0x00FF00;
  const PackedColor untouched = c->colour;
  // The order matters: b comes last and so is the newest selected, which is why the picker is
  // expected to start on 0x00FF00 and not on a's 0x0000FF.
  t.sketch.Select({a, b});
  const std::int32_t stepsBefore = t.sketch.view().UndoSteps();
  EXPECT_EQ(t.sketch.Run(kOtherColourRow), kResultSuccess);
  EXPECT_EQ(PickerStart, 0x00FF00u) << "the picker starts on the newest selected object's colour";
  EXPECT_EQ(a->colour, kPicked);
  EXPECT_EQ(b->colour, kPicked);
  EXPECT_EQ(c->colour, untouched);
  EXPECT_EQ(t.sketch.view().UndoSteps(), stepsBefore + 1);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(a->colour, 0x0000FFu);
  EXPECT_EQ(b->colour, 0x00FF00u);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(a->colour, kPicked);
  EXPECT_EQ(b->colour, kPicked);
}

TEST(SelectionColour, ACancelledPickerChangesNothing) {
  PickerSketch t;
  PickerAnswer = false;
  ObjectRecord* a = t.sketch.Point(100, 100);
  a->colour = 0x0000FF;
  t.sketch.Select({a});
  const std::int32_t stepsBefore = t.sketch.view().UndoSteps();
  // A cancel still counts as success, so only the unchanged colour and step count show that
  // nothing was done.
  EXPECT_EQ(t.sketch.Run(kOtherColourRow), kResultSuccess);
  EXPECT_EQ(a->colour, 0x0000FFu);
  EXPECT_EQ(t.sketch.view().UndoSteps(), stepsBefore);
}

TEST(SelectionColour, ShortOfMemoryTheColourIsGivenWithoutAnUndoStep) {
  PickerSketch t;
  ObjectRecord* a = t.sketch.Point(100, 100);
  t.sketch.Select({a});
  const std::int32_t stepsBefore = t.sketch.view().UndoSteps();
  {
    // The inner scope limits the shortage to this one call; the allocator is gone before the
    // expectations run.
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    SetSelectionColor(kPicked, false);
  }
  EXPECT_EQ(a->colour, kPicked);
  EXPECT_EQ(t.sketch.view().UndoSteps(), stepsBefore);
}

TEST(SelectionColour, ADamagedColourChunkIsRefused) {
  PickerSketch t;
  std::uint8_t data[5] = {};
  EXPECT_EQ(ReplayUndoChunk(true, kUndoTextStyle, sizeof data, data), kResultDamagedUndoRecord);
}

}  // namespace

namespace {

TEST(StoredCustomColours, BecomeTheColourMenusAtStartAndTheBuiltInOnesFillTheRest) {
  // With two colours stored and 16 expected in the list, entries 2 to 15 have to come from the
  // built-in ones, each at its own index.
  Preferences.customColourCount = 2;
  Preferences.customColours[0] = 0x111111;
  Preferences.customColours[1] = 0x222222;
  UseStoredCustomColours();
  const ColorMenuList* list = GetColorMenuList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 16);
  EXPECT_EQ(list->colors[0], 0x111111u);
  EXPECT_EQ(list->colors[1], 0x222222u);
  EXPECT_EQ(list->colors[2], 0x0080FFu) << "orange, the built-in third colour";
  // A count of zero is enough to drop the stored colours: 0x111111 is still in the array, yet the
  // first entry must be 0x000000 again.
  Preferences.customColourCount = 0;
  UseStoredCustomColours();  // the built-in colours again, for the tests that follow
  EXPECT_EQ(GetColorMenuList()->colors[0], 0x000000u);
  SetColorMenuColors(nullptr);
}

}  // namespace
