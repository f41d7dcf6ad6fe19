// Define Coordinate System chosen from the running program's menu binding: a new origin in the
// middle of the window or the selected point, the unit, axes and grid as one step, marked as the
// sketch's system; with a system already there the person is asked, and No builds nothing.
#include <gtest/gtest.h>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/alerts.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/undo/undo_command.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/program_objects.h"

namespace {

constexpr int kDefineRow = 54;

TEST(CoordinateSystemCommand, BuildsAMarkedSystemAsOneStepAndAsksBeforeASecondOne) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  CurrentSketchScope scope(view.sketch);
  view.sketch->preferences.lengthUnit = kUnitPixels;
  ASSERT_TRUE(ReserveMenuBindings(1));
  const int binding = AddMenuBinding(MenuItemRef{0, 0, kDefineRow}, kDefineRow);
  const auto choose = [&] {
    FlushCommandStates();
    ASSERT_NE(GetMenuBindingState(binding).enable, 0);
    (void)ExecuteMenuBinding(binding);  // refusals and questions go through the recorded alerts
  };

  ObjectRecord* p = ProgramPoint(120, 90);
  const std::size_t before = view.PageObjects().size();
  DeselectAll();
  choose();
  ASSERT_EQ(view.PageObjects().size(), before + 6);
  ObjectRecord* grid = view.PageObjects().back();
  EXPECT_EQ(grid->objectClass, kCoordinateSystemClass);
  EXPECT_EQ(grid->hidden, kShown);
  EXPECT_EQ(view.sketch->marks.roles[kCurrentCoordinateSystemMark].object, grid);
  EXPECT_EQ(view.sketch->selectionHead, nullptr);
  // The unit is ten pixels when the length unit is pixels.
  const RealPoint origin = PointPosition(view.PageObjects()[before]);
  const RealPoint unit = PointPosition(view.PageObjects()[before + 1]);
  EXPECT_DOUBLE_EQ(unit.h - origin.h, 10);
  EXPECT_DOUBLE_EQ(unit.v, origin.v);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.PageObjects().size(), before);
  EXPECT_TRUE(program.alerts.Alerts().empty());

  // At the selected point.
  DeselectAll();
  (void)SelectObject(p);  // the layer does not matter here
  choose();
  ASSERT_EQ(view.PageObjects().size(), before + 5);
  EXPECT_EQ(ObjectParent(ObjectParent(view.PageObjects().back(), 0), 0), p);

  // Once more: asked, and No builds nothing.
  DeselectAll();
  (void)SelectObject(p);  // the layer does not matter here
  program.alerts.Press(kAlertButtonNo);
  choose();
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].caption, "New Coordinate System");
  EXPECT_EQ(view.PageObjects().size(), before + 5);
  FreeMenuBindings();
}

TEST(CoordinateSystemCommand, ShowingTheGridOfASketchWithoutASystemBuildsOne) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  CurrentSketchScope scope(view.sketch);
  ASSERT_EQ(RunCommandAction(kActionGrid, 0), kResultSuccess);
  ASSERT_EQ(view.PageObjects().size(), 6u);
  EXPECT_EQ(view.PageObjects().back()->objectClass, kCoordinateSystemClass);
  // Hiding it leaves the system there, hidden.
  ASSERT_EQ(RunCommandAction(kActionGrid, 1), kResultSuccess);
  EXPECT_NE(view.PageObjects().back()->hidden, kShown);
}

}  // namespace
