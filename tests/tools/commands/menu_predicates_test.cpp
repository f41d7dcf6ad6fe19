// The menu conditions on the selection's geometry, asked again as the selection and its points
// change; and the sketch's current coordinate system as the menus and commands ask for it: the
// marked one when defined, else the first shown defined one in the sketch's order, else the last
// defined one.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/menu_predicates.h"
#include "tests/support/page_test.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

class SketchTest : public PageTest {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    PageTest::SetUp();
  }
};

using CurrentSystem = SketchTest;
using GeometryPredicates = SketchTest;

void SelectOnly(std::initializer_list<ObjectRecord*> objects) {
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

TEST_F(GeometryPredicates, PointsOnASelectedCircleFollowTheSelectionAndThePoints) {
  ObjectRecord* centre = ProgramFreePoint(200, 200);
  ObjectRecord* through = ProgramFreePoint(300, 200);
  ObjectRecord* circle = ProgramConstruct(CircleByCentreAndPointConstruction, {centre, through});
  ASSERT_NE(circle, nullptr);
  ObjectRecord* top = ProgramFreePoint(200, 100);
  ObjectRecord* below = ProgramFreePoint(200, 300);
  ObjectRecord* off = ProgramFreePoint(250, 250);
  SelectOnly({top, circle, below});
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateOnCircle, 0));
  (void)SelectObject(off);
  EXPECT_FALSE(EvaluateMenuPredicate(kPredicateOnCircle, 0)) << "a point added off the circle";
  DeselectObject(off);
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateOnCircle, 0)) << "the point taken away again";
  DragPoint(top, 210, 100);
  EXPECT_FALSE(EvaluateMenuPredicate(kPredicateOnCircle, 0)) << "a selected point moved off it";
  DragPoint(top, 200, 100);
  DeselectObject(circle);
  // Without a circle: the oldest point is the centre, the next oldest gives the radius.
  SelectOnly({centre, through, top, below});
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateOnCircle, 0));
  (void)SelectObject(off);
  EXPECT_FALSE(EvaluateMenuPredicate(kPredicateOnCircle, 0));
  DeselectAll();
}

TEST_F(GeometryPredicates, CollinearAndStraightAngleTakeTheNewestThreePoints) {
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(100, 100);
  ObjectRecord* c = ProgramFreePoint(200, 200);
  ObjectRecord* d = ProgramFreePoint(200, 0);
  SelectOnly({a, b, c});
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateCollinear, 0));
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateStraightAngle, 0));
  SelectOnly({a, c, b});
  EXPECT_FALSE(EvaluateMenuPredicate(kPredicateStraightAngle, 0)) << "the middle point lies outside";
  SelectOnly({a, b, c, d});
  EXPECT_FALSE(EvaluateMenuPredicate(kPredicateCollinear, 0)) << "the newest three";
  DeselectObject(d);
  EXPECT_TRUE(EvaluateMenuPredicate(kPredicateCollinear, 0));
  DeselectAll();
}

TEST_F(CurrentSystem, NoneInASketchOfOtherObjects) {
  for (int i = 0; i < 5; ++i) (void)ProgramFreePoint(10.0 * i, 20);
  EXPECT_EQ(CurrentCoordinateSystem(), nullptr);
}

// Each case builds systems in order, with the given visibility and definition, and names the
// one expected (an index, or -1 for none).
TEST_F(CurrentSystem, FollowsVisibilityDefinitionAndOrder) {
  struct System {
    bool shown;
    bool defined;
  };
  struct Case {
    const char* what;
    std::vector<System> systems;
    int expected;
  };
  const Case cases[] = {
      {"one shown", {{true, true}}, 0},
      {"one hidden", {{false, true}}, 0},
      {"one undefined", {{true, false}}, -1},
      {"the first shown of two", {{false, true}, {true, true}}, 1},
      {"the first of two shown", {{true, true}, {true, true}}, 0},
      {"the last defined of two hidden", {{false, true}, {false, true}}, 1},
      {"a hidden one before an undefined one", {{false, true}, {true, false}}, 0},
      {"the one shown of three", {{false, true}, {true, true}, {false, true}}, 1},
      {"the one defined of three", {{false, false}, {false, true}, {true, false}}, 1},
      {"none defined of two", {{true, false}, {false, false}}, -1},
      {"the first of two shown among hidden ones", {{false, true}, {true, true}, {false, true}, {true, true}}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
    std::tie(document, sketch) = NewDocumentWithPage();
    (void)ProgramFreePoint(0, 0);
    std::vector<ObjectRecord*> built;
    for (const System& each : test.systems) {
      ObjectRecord* system = ProgramSquareGrid(100.0 + 200.0 * static_cast<double>(built.size()), 200, 20).system;
      ASSERT_NE(system, nullptr);
      system->hidden = each.shown ? kShown : kHiddenByUser;
      system->defined = each.defined ? 1 : 0;
      built.push_back(system);
    }
    EXPECT_EQ(CurrentCoordinateSystem(), test.expected < 0 ? nullptr : built[static_cast<std::size_t>(test.expected)]);
    for (ObjectRecord* system : built) system->defined = 1;
  }
}

TEST_F(CurrentSystem, TheMarkedDefinedSystemComesFirst) {
  ObjectRecord* first = ProgramSquareGrid(100, 200, 20).system;
  ObjectRecord* marked = ProgramSquareGrid(400, 200, 20).system;
  ASSERT_TRUE(SetMarkedRole(kCurrentCoordinateSystemMark, marked, false));
  EXPECT_EQ(CurrentCoordinateSystem(), marked);
  marked->defined = 0;
  EXPECT_EQ(CurrentCoordinateSystem(), first) << "an undefined marked system gives way";
  marked->defined = 1;
}

}  // namespace
