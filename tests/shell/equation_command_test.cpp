// Measure > Equation in the running program: the equation of a selected line or circle in the
// sketch's coordinate system; a sketch without one gets a new system first, as an undo step of
// its own, and a hidden system is shown again rather than a second one made.
#include <gtest/gtest.h>

#include <QPoint>

#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/program_constructions.h"

namespace {

int UndoSteps(const SketchRecord* sketch) {
  int steps = 0;
  for (UndoRecord* record = sketch->undoHead; record != nullptr; record = UndoRecordOlder(record)) ++steps;
  return steps;
}

ViewUnderTest::Objects Systems(const ViewUnderTest& t) {
  ViewUnderTest::Objects systems;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->objectClass == kCoordinateSystemClass) systems.push_back(object);
  }
  return systems;
}

TEST(EquationCommand, MeasuresInTheSketchsSystemOrInANewOne) {
  struct Case {
    const char* what;
    std::int32_t tool;  // what joins the two points
    bool hiddenSystem;  // the sketch has a hidden system, else none
    std::int32_t equation;
    int newSteps;  // undo steps the command adds
  };
  const Case cases[] = {
      {"a circle in a sketch without a system", kToolCompass, false, QuadraticEquationConstruction, 2},
      {"a line in a sketch without a system", kToolLine, false, LinearEquationConstruction, 2},
      {"a circle in a sketch whose system is hidden", kToolCompass, true, QuadraticEquationConstruction, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    ObjectRecord* hidden = nullptr;
    if (c.hiddenSystem) {
      CurrentSketchScope scope(t.sketch);
      hidden = ProgramSquareGrid(300, 300, 40).system;
      ASSERT_EQ(SetCoordinateSystemVisible(hidden, false), kResultSuccess);
      ASSERT_FALSE(CoordinateSystemShown(hidden));
    }
    t.ChooseTool(kToolPoint);
    t.Click(QPoint(100, 100));
    t.Click(QPoint(200, 100));
    t.ChooseTool(c.tool);
    t.Click(QPoint(100, 100));
    t.Click(QPoint(200, 100));
    t.ChooseTool(kToolTranslateArrow);
    ObjectRecord* measured = t.PageObjects().back();
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
      (void)SelectObject(measured);  // the layer is not needed
    }
    const int steps = UndoSteps(t.sketch);
    t.program.alerts.Clear();
    t.Command(kEquationRow);
    PumpEvents(5);
    EXPECT_TRUE(t.program.alerts.Alerts().empty());
    const ViewUnderTest::Objects systems = Systems(t);
    ASSERT_EQ(systems.size(), 1u) << "one system, old or new";
    if (hidden != nullptr) {
      EXPECT_EQ(systems[0], hidden);
    }
    {
      CurrentSketchScope scope(t.sketch);
      EXPECT_TRUE(CoordinateSystemShown(systems[0]));
    }
    EXPECT_EQ(t.sketch->marks.roles[kCurrentCoordinateSystemMark].object, systems[0]);
    ObjectRecord* equation = t.PageObjects().back();
    EXPECT_EQ(equation->constructionIndex, c.equation);
    {
      CurrentSketchScope scope(t.sketch);
      EXPECT_EQ(ObjectParent(equation, 0), measured);
      EXPECT_EQ(ObjectParent(equation, 1), systems[0]);
    }
    EXPECT_EQ(t.Selection(), ViewUnderTest::Objects{equation});
    EXPECT_EQ(UndoSteps(t.sketch), steps + c.newSteps);

    t.Command(kUndoRow);
    PumpEvents(5);
    EXPECT_NE(t.PageObjects().back()->constructionIndex, c.equation) << "the equation is undone";
    EXPECT_EQ(Systems(t), systems) << "the system stays until its own step is undone";
  }
}

}  // namespace
