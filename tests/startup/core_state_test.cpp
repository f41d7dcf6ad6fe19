#include "core/startup/core_state.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/expr/calculation_objects.h"
#include "core/foundation/memory.h"
#include "core/foundation/result_code.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_menus.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_texts.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/coordinate_text_markup.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/constructions/paste_placement.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/support/command_sketch.h"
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

// The command records a test left: bound menu items, the Shift variant, a cached selection
// summary, the paste counts of a page, the menus installed last and the coordinate-text hook.
TEST(CoreState, TheResetForgetsTheCommandRecordsATestLeft) {
  auto [document, page] = NewDocumentWithPage();
  ASSERT_TRUE(ReserveMenuBindings(2));
  const int binding = AddMenuBinding(MenuItemRef{0, 0, 7}, kPointOnObjectRow);
  ASSERT_GE(binding, 0);
  SetMenuShiftVariant(true);
  SetCurrentSketch(page, nullptr);
  AnalyzeSelection();
  ASSERT_TRUE(CurrentSelectionSummary().valid);
  const ShortRect window = page->visibleArea;
  NoteCopyMade(page);
  const ShortPoint copied = NextPasteOffset(page, window);
  ASSERT_EQ(copied.h, kPasteStep);
  ASSERT_EQ(copied.v, kPasteStep);
  const int built = InstallDocumentMenus(nullptr, false);
  ASSERT_NE(built, kMenusLeftInPlace);
  ASSERT_EQ(InstallDocumentMenus(nullptr, false), kMenusLeftInPlace);
  InstallCoordinateTexts();

  CoreStateListener listener;
  listener.OnTestStart(ThisTest());
  EXPECT_EQ(MenuBindingRow(binding), kNoCommandRow);
  EXPECT_EQ(AddMenuBinding(MenuItemRef{0, 0, 7}, kPointOnObjectRow), -1) << "the pool is freed, not kept";
  EXPECT_EQ(SetCommandGroupRefresh(nullptr), nullptr) << "no refresh of freed bindings stays installed";
  EXPECT_FALSE(GetMenuShiftVariant());
  EXPECT_FALSE(CurrentSelectionSummary().valid);
  EXPECT_EQ(CurrentSelectionSummary().sketch, nullptr);
  // The page pasted into is a new one to the placement again: the copy lands centred.
  const ShortPoint pasted = NextPasteOffset(page, window);
  EXPECT_EQ(pasted.h, 0);
  EXPECT_EQ(pasted.v, 0);
  EXPECT_EQ(InstallDocumentMenus(nullptr, false), built);
  EXPECT_EQ(SetCoordinateTextUpdate(nullptr), nullptr);
  FreeDocumentRecord(document);
}

// Paste places belong to a page, not to an address: a new page where a freed one lay (here the
// same record given a new serial) is a page no copy was made from, and its first paste centres.
TEST(CoreState, APastePlaceDoesNotPassToANewPageAtTheSameAddress) {
  auto [document, page] = NewDocumentWithPage();
  const ShortRect window = page->visibleArea;
  NoteCopyMade(page);
  page->serial = NewSketchStamp();
  const ShortPoint pasted = NextPasteOffset(page, window);
  EXPECT_EQ(pasted.h, 0);
  EXPECT_EQ(pasted.v, 0);
  FreeDocumentRecord(document);
}

// The arc-interior choice is a menu's, not the process's: a reset goes back to sectors.
TEST(CoreState, TheResetReturnsArcInteriorsToSectors) {
  SetArcInteriorSegments(true);
  CoreStateListener listener;
  listener.OnTestStart(ThisTest());

  CommandSketch sketch;
  ObjectRecord* arc = sketch.Build(ArcThroughThreePointsConstruction,
                                   {sketch.Point(100, 200), sketch.Point(200, 100), sketch.Point(300, 200)});
  ASSERT_NE(arc, nullptr);
  sketch.Select({arc});
  ASSERT_EQ(sketch.Run(kInteriorRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects().back()->constructionIndex, ArcSectorConstruction);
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
