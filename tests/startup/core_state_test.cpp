#include "core/startup/core_state.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/expr/calculation_objects.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/support/core_state_listener.h"
#include "tests/support/test_constructions.h"

namespace {

const ::testing::TestInfo& ThisTest() { return *::testing::UnitTest::GetInstance()->current_test_info(); }

// A core that a test left busy: a current sketch, modes, hooks, a chosen tool, a filled cushion.
TEST(CoreState, TheResetReturnsWhatATestLeftToTheStateOfAFreshStart) {
  auto [document, page] = NewDocumentWithPage();
  MakeCurrentSketchFront();
  InitCoreMemory(nullptr);
  InstallInteraction();
  InstallCalculationClass();
  InstallButtonMotions(true);
  ActiveModes = kModeToolInUse;
  ToolId = kToolSegment;
  Preferences.pointLocusSamples = 500;
  ScaledDrawing.scaledDrawing = 1;
  MarkCommandGroupDirty(2);
  (void)CoreRandom();
  ASSERT_TRUE(HasModeEnder(kModeToolInUse));

  CoreStateListener listener;
  listener.OnTestStart(ThisTest());
  EXPECT_EQ(CurrentSketch, nullptr);
  EXPECT_EQ(FrontSketch, nullptr);
  EXPECT_EQ(CurrentDocument, nullptr);
  EXPECT_EQ(ActiveModes, 0);
  EXPECT_FALSE(HasModeEnder(kModeToolInUse));
  EXPECT_EQ(ToolId, kToolTranslateArrow);
  EXPECT_EQ(Preferences.pointLocusSamples, 0);
  EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);
  EXPECT_EQ(ScaledDrawing.scale, 1.0);
  EXPECT_EQ(DirtyCommandGroups(), 0);
  EXPECT_FALSE(CalculationClassInstalled());
  EXPECT_FALSE(ButtonMotionsInstalled());
  EXPECT_FALSE(SmallReserveHeld());
  EXPECT_EQ(GetRandomSeed(), kFirstRandomSeed);
  // The document is its maker's to free; the reset only forgot it.
  FreeDocumentRecord(document);
}

// A test that leaves a broken sketch behind fails the program; a sound one passes unnoticed.
TEST(CoreState, TheListenerChecksTheSketchATestLeavesBehind) {
  auto [document, page] = NewDocumentWithPage();
  CoreStateListener listener;
  listener.OnTestEnd(ThisTest());
  EXPECT_FALSE(::testing::Test::HasNonfatalFailure());

  UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* step = NewUndoRecord(&name, 0, 0, &cursor);
  ASSERT_NE(step, nullptr);
  CommitUndoRecord(step);
  page->redoHead = step;  // the step is both the one to undo and the one to redo
  EXPECT_NONFATAL_FAILURE(listener.OnTestEnd(ThisTest()), "current sketch that CoreState.TheListenerChecks");

  SetCurrentSketch(nullptr, nullptr);
  FrontSketch = page;  // left in front only
  EXPECT_NONFATAL_FAILURE(listener.OnTestEnd(ThisTest()), "front sketch that CoreState.TheListenerChecks");
  FrontSketch = nullptr;
  SetCurrentSketch(page, nullptr);
  page->redoHead = nullptr;
  FreeDocumentRecord(document);
}

}  // namespace
