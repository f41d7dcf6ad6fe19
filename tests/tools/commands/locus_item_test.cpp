// The Locus item over the background locus search: a selection that defines a locus keeps the
// item enabled and builds the locus as one undoable step; one that does not has its item greyed
// once the search gives up.
#include <gtest/gtest.h>

#include <vector>

#include "core/expr/loci.h"
#include "core/foundation/idle_task.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/locus_item_state.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_texts.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/command_sketch.h"
#include "tests/support/program_objects.h"
#include "tests/support/recording_alerts.h"

namespace {

// Holds the global state that the locus search and its menu item share: the curve class, the
// preferences and the item's state. The search advances only in idle passes, so a test selects,
// flushes the command states to start it, runs Idle, and only then reads the outcome from
// LocusSearch and the binding.
class LocusItem : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCurveClass();
    savedPreferences_ = Preferences;
    // Set after the copy is taken, so that TearDown puts back the earlier count and not 100.
    Preferences.pointLocusSamples = 100;
    InstallLocusItemState();
  }
  void TearDown() override {
    // The search and its hook are global and outlive the fixture, so both are reset before the
    // curve class goes. The sketch is a member and is destroyed only after this returns.
    StartLocusSearchTask(0, false);
    SetLocusSearchFailedHook(nullptr);
    Preferences = savedPreferences_;
    UninstallCurveClass();
  }
  int BindLocus() {
    EXPECT_TRUE(ReserveMenuBindings(1));
    return AddMenuBinding(MenuItemRef{0, 1, kLocusRow}, kLocusRow);
  }
  // A driver on a circle, a spoke from it to a fixed point and the spoke's midpoint.
  struct Figure {
    ObjectRecord* circle;
    ObjectRecord* driver;
    ObjectRecord* fixed;
    ObjectRecord* traced;
  };
  // The circle has radius 100 about (200, 200) and the fixed point lies 200 from its centre, so
  // the spoke never shrinks to nothing. The midpoint halves the driver's motion: it runs round a
  // circle of radius 50 about (200, 300).
  static Figure CircleFigure() {
    Figure figure{};
    ObjectRecord* centre = ProgramPoint(200, 200);
    ObjectRecord* rim = ProgramPoint(300, 200);
    figure.circle = ProgramObject(CircleByCentreAndPointConstruction, {centre, rim});
    figure.driver = ProgramObject(PointOnObjectConstruction, {figure.circle}, nullptr, {0.0, 1.0});
    figure.fixed = ProgramPoint(200, 400);
    ObjectRecord* spoke = ProgramObject(SegmentThroughTwoPointsConstruction, {figure.driver, figure.fixed});
    figure.traced = ProgramObject(MidpointConstruction, {spoke});
    return figure;
  }
  static void Idle() {
    // Stops as soon as no idle task wants another pass; the limit of 20 keeps a search that never
    // ends from hanging the test.
    for (int i = 0; i < 20 && RunIdleTasks(); ++i) {
    }
  }

  CommandSketch sketch_;
  ApplicationPreferences savedPreferences_{};
};

TEST_F(LocusItem, ADriverAndTheMidpointItMovesGiveALocusAsOneUndoableStep) {
  const Figure figure = CircleFigure();
  const int binding = BindLocus();
  sketch_.Select({figure.driver, figure.traced});
  FlushCommandStates();
  // Read before any idle pass, while the search has started but not yet run.
  EXPECT_EQ(LocusSearch.task.active, 1) << "the refresh starts the search";
  Idle();
  ASSERT_EQ(LocusSearch.found, 1);
  const MenuBindingState state = GetMenuBindingState(binding);
  EXPECT_NE(state.enable, 0) << "a search that found its locus leaves the item enabled";
  EXPECT_EQ(state.action, kActionLocus);
  EXPECT_EQ(state.param, 0u);

  const std::int32_t stepsBefore = sketch_.view().UndoSteps();
  RecordingAlerts alerts;
  ASSERT_EQ(ExecuteMenuBinding(binding), 0);
  EXPECT_TRUE(alerts.Calls().empty());
  const auto selection = sketch_.view().Selection();
  ASSERT_EQ(selection.size(), 1u);
  ObjectRecord* locus = selection[0];
  EXPECT_EQ(locus->constructionIndex, LocusConstruction);
  // The parents are the traced object, the path and the driver, in that order. The circle was not
  // selected: it comes from the driver, which was constructed on it.
  EXPECT_EQ(ObjectParent(locus, 0), figure.traced);
  EXPECT_EQ(ObjectParent(locus, 1), figure.circle);
  EXPECT_EQ(ObjectParent(locus, 2), figure.driver);
  EXPECT_EQ(sketch_.view().UndoSteps(), stepsBefore + 1);

  // Counted with the locus in place, so undo must take away exactly one object; the loop then
  // shows that it was the locus.
  const std::size_t objects = sketch_.view().Objects().size();
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch_.view().Objects().size(), objects - 1);
  for (ObjectRecord* object : sketch_.view().Objects()) EXPECT_NE(object->constructionIndex, LocusConstruction);
}

// Pairs and triples that pass the item's counts but define no locus: the item reads Locus and
// is enabled while the search runs, then greyed; choosing it anyway says why.
TEST_F(LocusItem, ASelectionWithoutALocusGreysTheItemOnceTheSearchFails) {
  const Figure figure = CircleFigure();
  ObjectRecord* loose = ProgramPoint(50, 50);
  struct Case {
    const char* what;
    std::vector<ObjectRecord*> selection;
  };
  // In the second case the circle is the driver's parent, so moving the driver leaves it where it
  // is.
  const Case cases[] = {
      {"a driver and a point it does not move", {figure.driver, loose}},
      {"a driver and its own path", {figure.driver, figure.circle}},
      {"a path, a point and a point that does not move", {figure.circle, loose, figure.fixed}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const int binding = BindLocus();
    DeselectAll();
    for (ObjectRecord* object : each.selection) (void)SelectObject(object);  // no layer is asked for
    FlushCommandStates();
    EXPECT_NE(GetMenuBindingState(binding).enable, 0);
    // Drops the updates recorded up to the flush, so the single one expected below comes from the
    // search giving up. No second flush follows: the failure itself has to grey the item.
    sketch_.menus().Clear();
    Idle();
    EXPECT_EQ(LocusSearch.found, 0);
    const MenuBindingState state = GetMenuBindingState(binding);
    EXPECT_EQ(state.enable, 0);
    EXPECT_EQ(state.text, kTextLocus);
    const auto updates = sketch_.menus().UpdatesOf(binding);
    ASSERT_EQ(updates.size(), 1u) << "the shell's item is greyed too";
    EXPECT_EQ(updates[0].enable, 0);
    RemoveMenuBinding(binding);
  }
}

}  // namespace
