// The menu conditions on the selection's geometry, asked again as the selection and its points
// change; and the sketch's current coordinate system as the menus and commands ask for it: the
// marked one when defined, else the first shown defined one in the sketch's order, else the last
// defined one.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/interaction/delete_selection.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/page_test.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sketch_invariants_check.h"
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

// The current system as a walk over the whole sketch in its order finds it.
ObjectRecord* SystemByWalk(const SketchRecord* sketch) {
  const MarkSlot& marked = sketch->marks.roles[kCurrentCoordinateSystemMark];
  if (marked.state == kMarkSet && marked.object != nullptr && marked.object->defined != 0) return marked.object;
  ObjectRecord* last = nullptr;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->objectClass != kCoordinateSystemClass || object->defined == 0) continue;
    if (object->hidden == kShown) return object;
    last = object;
  }
  return last;
}

// For 0 to 3 systems, every mix of shown, hidden and undefined ones, unmarked or with each one
// marked, gives the walk's answer; also once a deleted system has come back by Undo, so that it
// is the newest in its layer's ring though not the last in the sketch, and as states change
// with the sketch's list left as it is.
TEST_F(CurrentSystem, GivesTheAnswerOfAWalkOverTheSketch) {
  enum State { kShownState, kHiddenState, kUndefinedState, kStateCount };
  for (int count = 0; count <= 3; ++count) {
    for (const bool restored : {false, true}) {
      if (restored && count < 2) continue;
      SCOPED_TRACE(::testing::Message() << count << " systems" << (restored ? ", the first deleted and restored" : ""));
      SetCurrentSketch(nullptr, nullptr);
      FreeDocumentRecord(document);
      std::tie(document, sketch) = NewDocumentWithPage();
      (void)ProgramFreePoint(0, 0);
      std::vector<ObjectRecord*> built;
      for (int i = 0; i < count; ++i) {
        ObjectRecord* system = ProgramSquareGrid(100.0 + 200.0 * i, 200, 20).system;
        ASSERT_NE(system, nullptr);
        built.push_back(system);
        (void)ProgramFreePoint(50.0 * i, 400);
      }
      if (restored) {
        EXPECT_EQ(CurrentCoordinateSystem(), built[0]) << "the first of the shown ones";
        SelectOnly({built[0]});
        ASSERT_EQ(DeleteSelection(), kResultSuccess);
        EXPECT_EQ(CurrentCoordinateSystem(), built[1]) << "the first one deleted";
        ASSERT_EQ(CheckedUndoOrRedo(true), kResultSuccess);
        EXPECT_EQ(CurrentCoordinateSystem(), built[0]) << "the first one back";
        ASSERT_TRUE(IsInSketch(built[0]));
        const std::int32_t layer = ObjectDrawLayer(built[0]);
        ASSERT_EQ(sketch->layerRings[layer], built[0]) << "the restored system is the ring's newest";
        DeselectAll();
      }
      int combinations = 1;
      for (int i = 0; i < count; ++i) combinations *= kStateCount;
      for (int combination = 0; combination < combinations; ++combination) {
        int rest = combination;
        for (ObjectRecord* system : built) {
          const int state = rest % kStateCount;
          rest /= kStateCount;
          system->hidden = state == kHiddenState ? kHiddenByUser : kShown;
          system->defined = state == kUndefinedState ? 0 : 1;
        }
        for (int marked = -1; marked < count; ++marked) {
          sketch->marks.roles[kCurrentCoordinateSystemMark] =
              marked < 0 ? MarkSlot{nullptr, kMarkEmpty} : MarkSlot{built[static_cast<std::size_t>(marked)], kMarkSet};
          EXPECT_EQ(CurrentCoordinateSystem(), SystemByWalk(sketch)) << "states " << combination << ", marked " << marked;
        }
      }
      sketch->marks.roles[kCurrentCoordinateSystemMark] = MarkSlot{nullptr, kMarkEmpty};
      for (ObjectRecord* system : built) {
        system->hidden = kShown;
        system->defined = 1;
      }
    }
  }
}

// Without memory to keep the order of the systems, the answer is still the walk's.
TEST_F(CurrentSystem, WithoutMemoryForTheOrderStillGivesTheWalksAnswer) {
  ObjectRecord* first = ProgramSquareGrid(100, 200, 20).system;
  ObjectRecord* second = ProgramSquareGrid(300, 200, 20).system;
  ObjectRecord* third = ProgramSquareGrid(500, 200, 20).system;
  ASSERT_NE(third, nullptr);
  sketch->marks.roles[kCurrentCoordinateSystemMark] = MarkSlot{nullptr, kMarkEmpty};
  first->hidden = kHiddenByUser;
  ASSERT_NE(ProgramFreePoint(0, 0), nullptr);  // a new object: the kept order is found again
  FailingAllocator allocator;
  allocator.FailNext(1);
  const std::uint64_t failures = CoreMemoryFailures();
  EXPECT_EQ(CurrentCoordinateSystem(), second);
  EXPECT_GT(CoreMemoryFailures(), failures) << "the order could not be kept";
  allocator.Heal();
  EXPECT_EQ(CurrentCoordinateSystem(), second) << "and with memory again";
  first->hidden = kShown;
  EXPECT_EQ(CurrentCoordinateSystem(), first);
}

}  // namespace
