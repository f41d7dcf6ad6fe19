// Define Coordinate System chosen from the running program's menu binding: a new origin in the
// middle of the window or the selected point, the unit from the sketch's length unit, selected
// segments or distance measurements, or a selected circle, axes and grid as one step, marked as
// the sketch's system and kept by saving; with a system already there the person is asked, and
// No builds nothing. Show and Hide Grid, and with Shift the whole coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/alerts.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_texts.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/undo/undo_command.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/program_objects.h"

namespace {

// The running program with menu bindings for Define Coordinate System and Show/Hide Grid.
struct SystemProgram {
  // Declared before view, so that the driver, which is built on the program, is destroyed first.
  // The driver is held by pointer because it can be made only after Start has run in the
  // constructor's body.
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  // The binding numbers AddMenuBinding returns, which Text and Choose take; -1 until the
  // constructor has added them.
  int define = -1;
  int grid = -1;

  SystemProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    view->sketch->preferences.lengthUnit = kUnitPixels;
    view->sketch->preferences.autoLabelPoints = 0;
    // Room is reserved for exactly the two bindings added next.
    EXPECT_TRUE(ReserveMenuBindings(2));
    define = AddMenuBinding(MenuItemRef{0, 0, kDefineCoordSystemRow}, kDefineCoordSystemRow);
    grid = AddMenuBinding(MenuItemRef{0, 0, kGridRow}, kGridRow);
  }
  // The Shift form is shared state that a test may have switched on, so it is put back here, even
  // when a failed assertion leaves the test early. The body runs before the members are destroyed,
  // so the bindings go while the program still exists.
  ~SystemProgram() {
    SetMenuShiftVariant(false);
    FreeMenuBindings();
  }
  // Replaces the selection, adding the objects in the order given. That order counts when two
  // units are selected: the first becomes the horizontal unit and the second the vertical one.
  void Select(const std::vector<ObjectRecord*>& objects) {
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);  // the layer does not matter here
  }
  // The item's text as the menu shows it now.
  int Text(int binding) {
    FlushCommandStates();
    return GetMenuBindingState(binding).text;
  }
  // Chooses the item as the menu does.
  void Choose(int binding) {
    // The states are flushed first so that the enabled check sees the present selection. A failed
    // assertion returns from this helper only and the command is not run; the calling test goes
    // on, which is why the tests check the outcome themselves.
    FlushCommandStates();
    ASSERT_NE(GetMenuBindingState(binding).enable, 0);
    (void)ExecuteMenuBinding(binding);  // refusals and questions go through the recorded alerts
  }
  // Walks the history from its newest record to the oldest. The tests compare two counts, so steps
  // recorded before a command do not matter.
  std::size_t UndoSteps() const {
    std::size_t steps = 0;
    for (UndoRecord* r = view->sketch->undoHead; r != nullptr; r = UndoRecordOlder(r)) ++steps;
    return steps;
  }
  // The object marked as the sketch's current coordinate system, which is the grid and not an
  // axis; null while the sketch has none.
  ObjectRecord* System() const { return view->sketch->marks.roles[kCurrentCoordinateSystemMark].object; }
};

double UnitOf(const ObjectRecord* axis) { return ObjectClassData<AxisData>(axis)->unit; }

// Follows one sketch through three choices: nothing selected, a point selected, and a point
// selected while a system exists. The first is undone before the second, so only the third meets a
// system and raises the question.
TEST(CoordinateSystemCommand, BuildsAMarkedSystemAsOneStepAndAsksBeforeASecondOne) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  CurrentSketchScope scope(view.sketch);
  view.sketch->preferences.lengthUnit = kUnitPixels;
  ASSERT_TRUE(ReserveMenuBindings(1));
  const int binding = AddMenuBinding(MenuItemRef{0, 0, kDefineCoordSystemRow}, kDefineCoordSystemRow);
  const auto choose = [&] {
    FlushCommandStates();
    ASSERT_NE(GetMenuBindingState(binding).enable, 0);
    (void)ExecuteMenuBinding(binding);  // refusals and questions go through the recorded alerts
  };

  ObjectRecord* p = ProgramPoint(120, 90);
  const std::size_t before = view.PageObjects().size();
  DeselectAll();
  choose();
  // Six new objects: the origin, the unit point, a hidden vertical unit, two axes and the grid.
  // The origin comes first, the unit point next and the grid last, which is the order the lookups
  // below rely on.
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
  // A single undo has to take away all six objects, which shows that they were recorded as one
  // step.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.PageObjects().size(), before);
  EXPECT_TRUE(program.alerts.Alerts().empty());

  // At the selected point.
  DeselectAll();
  (void)SelectObject(p);  // the layer does not matter here
  choose();
  // One object fewer than before, because the selected point serves as the origin. The grid's
  // first parent is the horizontal axis and that axis's first parent is the origin, so two steps
  // up from the grid must reach p itself and not a copy at the same place.
  ASSERT_EQ(view.PageObjects().size(), before + 5);
  EXPECT_EQ(ObjectParent(ObjectParent(view.PageObjects().back(), 0), 0), p);

  // Once more: asked, and No builds nothing.
  DeselectAll();
  (void)SelectObject(p);  // the layer does not matter here
  // The answer is set before choosing, because the question is put and answered inside the
  // command.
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
  // The second argument picks the form of the action: 0 shows the grid, 1 hides the grid alone,
  // and 3, used in a later test, hides the whole system. The page is empty here, so all six
  // objects come from this call.
  ASSERT_EQ(RunCommandAction(kActionGrid, 0), kResultSuccess);
  ASSERT_EQ(view.PageObjects().size(), 6u);
  EXPECT_EQ(view.PageObjects().back()->objectClass, kCoordinateSystemClass);
  // Hiding it leaves the system there, hidden.
  ASSERT_EQ(RunCommandAction(kActionGrid, 1), kResultSuccess);
  EXPECT_NE(view.PageObjects().back()->hidden, kShown);
}

TEST(CoordinateSystemCommand, TheSelectionGivesTheOriginTheUnitsOrTheUnitCircle) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  ObjectRecord* p = ProgramPoint(100, 300);
  ObjectRecord* a = ProgramPoint(50, 50);
  ObjectRecord* b = ProgramPoint(100, 50);  // AB is 50 long
  ObjectRecord* c = ProgramPoint(50, 130);  // AC is 80 long
  ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* ac = ProgramObject(SegmentThroughTwoPointsConstruction, {a, c});
  ObjectRecord* measured = ProgramObject(MeasureDistanceConstruction, {a, c});  // 80 pixels
  // The centre p is at (100, 300) and b at (100, 50), straight above it, so the radius is 300 - 50
  // = 250. The circle case expects that for both units, and p as the origin.
  ObjectRecord* circle = ProgramObject(CircleByCentreAndPointConstruction, {p, b});  // radius 250
  struct Case {
    const char* what;
    std::vector<ObjectRecord*> selection;
    int text;
    ObjectRecord* origin;  // null: a new one
    std::int32_t axisConstruction;
    double unitH;
    double unitV;
    std::int32_t form;
  };
  // One unit object sets both directions and gives a square grid: ab alone gives 50 and 50. Two
  // unit objects set one direction each and give a rectangular grid: ab then ac gives 50 and 80,
  // while ac then ab gives 80 and 50. A point among them becomes the origin whether it is selected
  // before or after the units.
  const Case cases[] = {
      {"a point", {p}, kTextDefineOrigin, p, AxisThroughOriginConstruction, 10, 10, kSquareGrid},
      {"a segment", {ab}, kTextDefineUnitDistance, nullptr, AxisWithUnitObjectConstruction, 50, 50, kSquareGrid},
      {"a distance", {measured}, kTextDefineUnitDistance, nullptr, AxisWithUnitObjectConstruction, 80, 80, kSquareGrid},
      {"a point and a segment", {ab, p}, kTextDefineUnitDistance, p, AxisWithUnitObjectConstruction, 50, 50,
       kSquareGrid},
      {"two segments", {ab, ac}, kTextDefineUnitDistances, nullptr, AxisWithUnitObjectConstruction, 50, 80,
       kRectangularGrid},
      {"a point and two units", {p, ac, ab}, kTextDefineUnitDistances, p, AxisWithUnitObjectConstruction, 80, 50,
       kRectangularGrid},
      {"a circle", {circle}, kTextDefineUnitCircle, p, AxisOfUnitCircleConstruction, 250, 250, kSquareGrid},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    running.program.alerts.Clear();
    // Counted anew for each case, though every case undoes its own system, so that the checks
    // below measure this case alone.
    const std::size_t objects = running.view->PageObjects().size();
    const std::size_t steps = running.UndoSteps();
    running.Select(test.selection);
    // Read before choosing, since the wording follows from the selection and tells the person what
    // it will be used for.
    EXPECT_EQ(running.Text(running.define), test.text);
    running.Choose(running.define);
    EXPECT_TRUE(running.program.alerts.Alerts().empty());
    ObjectRecord* grid = running.System();
    ASSERT_NE(grid, nullptr);
    // The marked grid must also be the newest object on the page, so a mark left pointing at
    // something older would fail.
    ASSERT_EQ(grid, running.view->PageObjects().back());
    EXPECT_FALSE(IsSelected(grid));
    const CoordinateSystemData* system = CoordinateSystemOf(grid);
    EXPECT_EQ(system->gridForm, test.form);
    EXPECT_NEAR(system->unitH, test.unitH, 1e-9);
    EXPECT_NEAR(system->unitV, test.unitV, 1e-9);
    ObjectRecord* x = ObjectParent(grid, 0);
    ObjectRecord* y = ObjectParent(grid, 1);
    EXPECT_EQ(x->constructionIndex, test.axisConstruction);
    EXPECT_NEAR(UnitOf(x), test.unitH, 1e-9);
    EXPECT_NEAR(UnitOf(y), test.unitV, 1e-9);
    const RealPoint origin = system->origin;
    // A new origin has no fixed place in the table, so the position is compared only where a
    // selected point or the circle's centre supplies it.
    if (test.origin != nullptr) {
      EXPECT_DOUBLE_EQ(origin.h, PointPosition(test.origin).h);
      EXPECT_DOUBLE_EQ(origin.v, PointPosition(test.origin).v);
    }
    // Kept by saving, and one step that undoes whole.
    ExpectKeptBySaving(running.view->sketch->document, test.what);
    // Counted after the saving check, so saving must not have added a step of its own either.
    EXPECT_EQ(running.UndoSteps(), steps + 1);
    // Ties the step to the category of coordinate systems, so a step recorded under the category
    // of some other object would fail.
    EXPECT_EQ(UndoRecordVariant(running.view->sketch->undoHead), 2 * (kCoordinateSystemCategory - 1));
    // The undo must also leave the sketch without a current system. Otherwise the next case would
    // be asked about a second one and fail its check that no alert came up.
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_EQ(running.view->PageObjects().size(), objects);
  }
}

TEST(CoordinateSystemCommand, AUnitSegmentThatGrowsGrowsTheGrid) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  ObjectRecord* a = ProgramPoint(50, 50);
  ObjectRecord* b = ProgramPoint(100, 50);
  ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
  running.Select({ab});
  running.Choose(running.define);
  ObjectRecord* grid = running.System();
  ASSERT_NE(grid, nullptr);
  running.view->Drag(ShortPoint{100, 50}, ShortPoint{130, 90});  // B drags away from A
  // B's place is read back instead of being taken from the mouse. If it lands exactly on (130,
  // 90), the length from A at (50, 50) is the root of 80 * 80 + 40 * 40, about 89.4. The check
  // that it differs from 50 by more than 1 keeps the test from passing on a segment that never
  // changed.
  const RealPoint moved = PointPosition(b);
  const double length = std::hypot(moved.h - 50, moved.v - 50);
  ASSERT_GT(std::abs(length - 50), 1);  // the drag moved B
  EXPECT_NEAR(CoordinateSystemOf(grid)->unitH, length, 1e-6);
  EXPECT_NEAR(CoordinateSystemOf(grid)->unitV, length, 1e-6);
}

// The same drag is made on two kinds of system. An axis with its own unit point rescales as one
// step that can be undone; an axis whose unit comes from a segment keeps its unit, records nothing
// and tells the person why.
TEST(CoordinateSystemCommand, DraggingAnAxisNumberRescalesTheSystemUnlessAnotherObjectFixesItsUnit) {
  struct AxisDrag {
    const char* what;
    bool unitSegment;  // the system's unit is a selected segment
  };
  const AxisDrag cases[] = {
      {"an axis with a unit point of its own", false},
      {"an axis whose unit a segment fixes", true},
  };
  for (const AxisDrag& test : cases) {
    SCOPED_TRACE(test.what);
    SystemProgram running;
    CurrentSketchScope scope(running.view->sketch);
    // A point that has no part in the system, selected before the drag so that any change to the
    // selection shows.
    ObjectRecord* keptSelected = ProgramPoint(40, 40);
    if (test.unitSegment) {
      ObjectRecord* a = ProgramPoint(50, 300);
      ObjectRecord* b = ProgramPoint(110, 300);
      running.Select({ProgramObject(SegmentThroughTwoPointsConstruction, {a, b})});
      running.Choose(running.define);
    } else {
      // With nothing selected the system makes its own unit point, ten pixels from the origin.
      running.Select({});
      running.Choose(running.define);
    }
    ObjectRecord* grid = running.System();
    ASSERT_NE(grid, nullptr);
    ObjectRecord* axis = ObjectParent(grid, 0);
    ASSERT_NE(axis, nullptr);
    const AxisData* data = ObjectClassData<AxisData>(axis);
    ASSERT_NE(data->horizontal, 0);
    running.Select({keptSelected});
    const double unit = CoordinateSystemOf(grid)->unitH;
    // The distance in the window between two neighbouring numbers: the tick step times the ticks
    // from one number to the next. With ticks 10 apart and a number at every fifth, it would be
    // 50. It is kept as a value, so the rescaling cannot alter it.
    const double spacing = data->tickStep * data->labelPeriod;
    UndoRecord* const before = running.view->sketch->undoHead;
    // The second number right of the origin, just below the axis, dragged to where the third is.
    const auto at = [&](double k) {
      return ShortPoint{static_cast<std::int16_t>(std::lround(data->origin.h + k * spacing + 1)),
                        static_cast<std::int16_t>(std::lround(data->origin.v + 8))};
    };
    running.program.alerts.Clear();
    // A plain click on the number comes before the drag, so the checks of selection and history
    // below cover both.
    running.view->Click(at(2));
    running.view->Drag(at(2), at(3));
    if (!test.unitSegment) {
      // The second number is taken to where the third stood, so the unit grows by 3 / 2, here from
      // 10 to about 15. The tolerance of one pixel allows for the mouse places being rounded to
      // whole pixels.
      EXPECT_NEAR(CoordinateSystemOf(grid)->unitH, 1.5 * unit, 1.0) << "the number pressed follows the mouse";
      EXPECT_TRUE(running.program.alerts.Alerts().empty());
      ASSERT_NE(running.view->sketch->undoHead, before);
      // The text is completed in place: the mark ^A gives way to the name of the newest step, so
      // the buffer has the full menu text size and not just that of the starting text.
      char undoText[kUndoMenuTextSize] = "Undo ^A";
      ASSERT_TRUE(UndoMenuItemText(undoText, kUndoCommandRow));
      EXPECT_STREQ(undoText, "Undo Rescale Coordinate System");
      EXPECT_EQ(running.view->sketch->selectionHead, keptSelected) << "the selection stays";
      // The selection is a linked list, so a head without a next link means that this point is the
      // only object selected.
      EXPECT_EQ(keptSelected->selectionLink, nullptr);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
      EXPECT_NEAR(CoordinateSystemOf(grid)->unitH, unit, 1e-9);
    } else {
      EXPECT_NEAR(CoordinateSystemOf(grid)->unitH, unit, 1e-9);
      // Comparing the newest record itself, and not a count, also catches a step that was replaced
      // by another.
      EXPECT_EQ(running.view->sketch->undoHead, before) << "nothing was dragged";
      ASSERT_FALSE(running.program.alerts.Alerts().empty());
      // How many alerts come is left open, since the click and the drag both press the number; the
      // last one must name the fixed unit.
      EXPECT_EQ(running.program.alerts.Alerts().back().code, kMessageFixedUnitLength);
    }
  }
}

TEST(CoordinateSystemCommand, ShowAndHideGridAndWithShiftTheWholeSystem) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  ObjectRecord* q = ProgramPoint(400, 50);
  EXPECT_EQ(running.Text(running.grid), kTextShowGrid);
  running.Choose(running.grid);  // builds a system
  ObjectRecord* grid = running.System();
  ASSERT_NE(grid, nullptr);
  // Parents lead from the grid back to what it is built on: the horizontal and vertical axes
  // first, then from each axis its origin as parent 0 and its unit as parent 1.
  ObjectRecord* x = ObjectParent(grid, 0);
  ObjectRecord* y = ObjectParent(grid, 1);
  ObjectRecord* origin = ObjectParent(x, 0);
  ObjectRecord* unit = ObjectParent(x, 1);
  ObjectRecord* followingUnit = ObjectParent(y, 1);  // the square grid's vertical unit, never shown
  ASSERT_NE(followingUnit->hidden, kShown);
  EXPECT_EQ(running.Text(running.grid), kTextHideGrid);

  // The grid alone leaves the selection; the axes stay.
  running.Select({grid, q});
  // Hiding an object also takes it out of the selection, so the grid drops out while q, which
  // stays visible, remains selected.
  running.Choose(running.grid);
  EXPECT_NE(grid->hidden, kShown);
  EXPECT_EQ(x->hidden, kShown);
  EXPECT_FALSE(IsSelected(grid));
  EXPECT_TRUE(IsSelected(q));
  EXPECT_EQ(running.Text(running.grid), kTextShowGrid);
  running.Choose(running.grid);
  EXPECT_EQ(grid->hidden, kShown);

  // With Shift the whole system: a point another shown object is built on stays.
  ObjectRecord* segment = ProgramObject(SegmentThroughTwoPointsConstruction, {origin, q});
  // Stays on until the fixture is destroyed, so every later choice of the same item in this test
  // acts on the whole system and not on the grid alone.
  SetMenuShiftVariant(true);
  EXPECT_EQ(running.Text(running.grid), kTextHideCoordinateSystem);
  running.Select({x, q});
  const std::size_t steps = running.UndoSteps();
  running.Choose(running.grid);
  // The unit point is hidden because nothing outside the system uses it. The origin stays, as the
  // visible segment to q is built on it.
  for (ObjectRecord* hidden : {grid, x, y, unit}) EXPECT_NE(hidden->hidden, kShown);
  EXPECT_EQ(origin->hidden, kShown);
  EXPECT_EQ(segment->hidden, kShown);
  EXPECT_FALSE(IsSelected(x));
  EXPECT_TRUE(IsSelected(q));
  EXPECT_EQ(running.UndoSteps(), steps + 1);
  // The item now offers to show the system although its origin is still visible.
  EXPECT_EQ(running.Text(running.grid), kTextShowCoordinateSystem);

  // Showing it again shows what was hidden together, and not the following unit.
  running.Choose(running.grid);
  for (ObjectRecord* shown : {grid, x, y, unit, origin}) EXPECT_EQ(shown->hidden, kShown);
  // It was hidden before the system was, so showing the system must not bring it out.
  EXPECT_NE(followingUnit->hidden, kShown);
  // Hidden and shown are one step each.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  // The first undo takes back the showing and the second the hiding. The origin is left out of
  // both lists because neither step changed it.
  for (ObjectRecord* hidden : {grid, x, y, unit}) EXPECT_NE(hidden->hidden, kShown);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  for (ObjectRecord* shown : {grid, x, y, unit}) EXPECT_EQ(shown->hidden, kShown);
}

TEST(CoordinateSystemCommand, DecliningANewSystemShowsTheHiddenOneWhole) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  DeselectAll();
  running.Choose(running.define);
  ObjectRecord* grid = running.System();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(RunCommandAction(kActionGrid, 3), kResultSuccess);  // hide the whole system
  ASSERT_NE(ObjectParent(grid, 0)->hidden, kShown);
  // With a system there, only the forms from the selection are offered.
  FlushCommandStates();
  // Nothing is selected at this point, and the form that needs no selection is not offered beside
  // an existing system. Selecting p below makes the item available again.
  EXPECT_EQ(GetMenuBindingState(running.define).enable, 0);
  ObjectRecord* p = ProgramPoint(40, 40);
  const std::size_t objects = running.view->PageObjects().size();
  running.Select({p});
  running.program.alerts.Press(kAlertButtonNo);
  running.Choose(running.define);
  ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(running.program.alerts.Alerts()[0].code, 128);
  // No builds nothing, yet the choice has an effect: the system hidden above comes back, with its
  // grid and both axes.
  EXPECT_EQ(running.view->PageObjects().size(), objects);
  EXPECT_EQ(grid->hidden, kShown);
  EXPECT_EQ(ObjectParent(grid, 0)->hidden, kShown);
  EXPECT_EQ(ObjectParent(grid, 1)->hidden, kShown);
}

TEST(CoordinateSystemCommand, AGridFormChosenWithoutASystemBuildsOneOfThatForm) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  for (std::int32_t form : {kPolarGrid, kRectangularGrid}) {
    SCOPED_TRACE(form);
    ASSERT_EQ(RunCommandAction(kActionGridForm, static_cast<std::uint32_t>(form)), kResultSuccess);
    ASSERT_NE(running.System(), nullptr);
    EXPECT_EQ(CoordinateSystemOf(running.System())->gridForm, form);
    EXPECT_EQ(running.view->sketch->selectionHead, nullptr);
    // Takes the system away again, so the second form also starts from a sketch without one. The
    // page was empty at the start, hence the count of zero.
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_EQ(running.view->PageObjects().size(), 0u);
  }
}

// Each round makes one later memory request of the command fail and lets the rest succeed. The
// command must then either build everything or change nothing and say so, and the rounds end with
// the first in which no request failed.
TEST(CoordinateSystemCommand, MemoryRunningOutBuildsTheWholeSystemOrNothing) {
  SystemProgram running;
  CurrentSketchScope scope(running.view->sketch);
  ObjectRecord* a = ProgramPoint(50, 50);
  ObjectRecord* b = ProgramPoint(100, 50);
  ObjectRecord* ab = ProgramObject(SegmentThroughTwoPointsConstruction, {a, b});
  const std::size_t objects = running.view->PageObjects().size();
  const std::size_t steps = running.UndoSteps();
  int refused = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE(request);
    // Selected anew so that every round starts alike, whatever the one before left selected.
    running.Select({ab});
    running.program.alerts.Clear();
    int failures = 0;
    {
      // The allocator lives only for the command, so the checks after the block have memory again;
      // its count of failures has to be read before it goes.
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      (void)RunCommandAction(kActionDefineCoordinateSystem, kSystemFirstUnitObject);  // told through the alerts
      failures = allocator.Failures();
    }
    // A system can stand even though a request failed, when the command managed without that
    // memory. Such a round is checked, undone and followed by the next; only a round without
    // failures ends the loop.
    if (running.System() != nullptr) {
      // Built whole: the grid, both axes, the new origin and the vertical unit, as one step.
      EXPECT_EQ(running.view->PageObjects().size(), objects + 5);
      EXPECT_EQ(running.UndoSteps(), steps + 1);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
      EXPECT_EQ(running.view->PageObjects().size(), objects);
      if (failures == 0) break;
      continue;
    }
    ++refused;
    // Nothing: no object, no step, and the person is told.
    EXPECT_EQ(running.view->PageObjects().size(), objects);
    EXPECT_EQ(running.UndoSteps(), steps);
    ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(running.program.alerts.Alerts()[0].code, kResultOutOfMemory);
    ASSERT_LT(request, 200);
  }
  // Without this, a run in which no request was ever refused would end in the first round and pass
  // without having tried a shortage.
  EXPECT_GT(refused, 0);
}

}  // namespace
