// The commands run through their rows as a person chooses them: each builds or changes what its
// item says as one undoable step, refuses what it cannot do and leaves nothing behind when memory
// runs out.
#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/result_code.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/construct_commands.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/selection_commands.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/undo/undo_command.h"
#include "core/services/shell_commands.h"
#include "platform/services/shell_command_hooks.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/mark_flash_double.h"
#include "tests/support/scripted_dialogs.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

std::vector<std::int32_t> Constructions(const Objects& objects) {
  std::vector<std::int32_t> constructions;
  for (const ObjectRecord* object : objects) constructions.push_back(object->constructionIndex);
  return constructions;
}

TEST(CommandActions, SegmentThenMidpointAreTwoStepsAndUndoTwiceLeavesThePoints) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  sketch.Select({a, b});
  ASSERT_EQ(sketch.Run(kSegmentRow), kResultSuccess);
  Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 3u);
  ObjectRecord* segment = objects[2];
  EXPECT_EQ(segment->constructionIndex, SegmentThroughTwoPointsConstruction);
  EXPECT_EQ(ObjectParent(segment, 0), a);
  EXPECT_EQ(ObjectParent(segment, 1), b);
  EXPECT_EQ(sketch.view().Selection(), Objects{segment});

  ASSERT_EQ(sketch.Run(kMidpointRow), kResultSuccess);
  objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[3]->constructionIndex, MidpointConstruction);
  EXPECT_DOUBLE_EQ(sketch.view().PositionOf(objects[3]).h, 200);
  EXPECT_EQ(sketch.view().UndoSteps(), 2);

  ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
  ASSERT_EQ(sketch.Run(kUndoRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects(), (Objects{a, b}));
}

TEST(CommandActions, MidpointsOfTwoSegmentsAreOneStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* c = sketch.Point(300, 300);
  ObjectRecord* s1 = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* s2 = sketch.Build(SegmentThroughTwoPointsConstruction, {b, c});
  sketch.Select({s1, s2});
  EXPECT_STREQ(CommandSketch::MenuText(sketch.State(kMidpointRow).text), "&Midpoints");
  ASSERT_EQ(sketch.Run(kMidpointRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 7u);
  EXPECT_EQ(ObjectParent(objects[5], 0), s1);
  EXPECT_EQ(ObjectParent(objects[6], 0), s2);
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects().size(), 5u);
}

TEST(CommandActions, SegmentsOfFourPointsCloseTheQuadrilateral) {
  CommandSketch sketch;
  ObjectRecord* p[4] = {sketch.Point(100, 100), sketch.Point(300, 100), sketch.Point(300, 300),
                        sketch.Point(100, 300)};
  sketch.Select({p[0], p[1], p[2], p[3]});
  ASSERT_EQ(sketch.Run(kSegmentRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(objects[4 + i]->constructionIndex, SegmentThroughTwoPointsConstruction);
    EXPECT_EQ(ObjectParent(objects[4 + i], 0), p[i]);
    EXPECT_EQ(ObjectParent(objects[4 + i], 1), p[(i + 1) % 4]);
  }
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
}

TEST(CommandActions, IntersectionOfTwoCrossingSegments) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 300);
  ObjectRecord* c = sketch.Point(100, 300);
  ObjectRecord* d = sketch.Point(300, 100);
  ObjectRecord* s1 = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* s2 = sketch.Build(SegmentThroughTwoPointsConstruction, {c, d});
  sketch.Select({s1, s2});
  ASSERT_EQ(sketch.Run(kIntersectionRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 7u);
  ObjectRecord* x = objects[6];
  EXPECT_EQ(x->constructionIndex, StraightIntersectionConstruction);
  EXPECT_DOUBLE_EQ(sketch.view().PositionOf(x).h, 200);
  EXPECT_DOUBLE_EQ(sketch.view().PositionOf(x).v, 200);
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
}

TEST(CommandActions, IntersectionsOfALineAndACircleAreTheTwoThatExist) {
  CommandSketch sketch;
  ObjectRecord* centre = sketch.Point(200, 200);
  ObjectRecord* rim = sketch.Point(300, 200);
  ObjectRecord* circle = sketch.Build(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* a = sketch.Point(50, 200);
  ObjectRecord* b = sketch.Point(60, 200);
  ObjectRecord* line = sketch.Build(LineThroughTwoPointsConstruction, {a, b});
  sketch.Select({line, circle});
  EXPECT_STREQ(CommandSketch::MenuText(sketch.State(kIntersectionRow).text), "&Intersections");
  ASSERT_EQ(sketch.Run(kIntersectionRow), kResultSuccess);
  EXPECT_EQ(Constructions(sketch.view().Objects()).back(), StraightCircleIntersectionSecondConstruction);
  EXPECT_EQ(sketch.view().Objects().size(), 8u);
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
}

TEST(CommandActions, DistanceOfTwoPointsMeasuresThem) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(100, 250);
  sketch.Select({a, b});
  ASSERT_EQ(sketch.Run(kDistanceRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[2]->constructionIndex, MeasureDistanceConstruction);
  EXPECT_EQ(objects[2]->category, kDistanceMeasurementCategory);
  EXPECT_EQ(ObjectParent(objects[2], 0), a);
  EXPECT_EQ(ObjectParent(objects[2], 1), b);
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
}

TEST(CommandActions, ARecipeWithOneMatchBuildsOneObjectFromTheWholeSelection) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* line = sketch.Build(LineThroughTwoPointsConstruction, {a, b});
  ObjectRecord* p = sketch.Point(200, 250);
  // The line is older: the recipe moves the point to the front.
  sketch.Select({line, p});
  ASSERT_EQ(sketch.Run(kParallelRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[4]->constructionIndex, ParallelLineConstruction);
  EXPECT_EQ(ObjectParent(objects[4], 0), p);
  EXPECT_EQ(ObjectParent(objects[4], 1), line);
}

TEST(CommandActions, ParallelsThroughOnePointToEachOfTwoLines) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* c = sketch.Point(300, 300);
  ObjectRecord* l1 = sketch.Build(LineThroughTwoPointsConstruction, {a, b});
  ObjectRecord* l2 = sketch.Build(LineThroughTwoPointsConstruction, {b, c});
  ObjectRecord* p = sketch.Point(50, 400);
  sketch.Select({p, l1, l2});
  EXPECT_STREQ(CommandSketch::MenuText(sketch.State(kParallelRow).text), "Parall&el Lines");
  ASSERT_EQ(sketch.Run(kParallelRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 8u);
  EXPECT_EQ(ObjectParent(objects[6], 1), l1);
  EXPECT_EQ(ObjectParent(objects[7], 1), l2);
  EXPECT_EQ(ObjectParent(objects[7], 0), p);
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
}

TEST(CommandActions, DerivativeOfAFunctionIsOneStepAndDifferentiated) {
  CommandSketch sketch;
  ObjectRecord* f = sketch.Function();
  ASSERT_NE(f, nullptr);
  sketch.Select({f});
  ASSERT_EQ(sketch.Run(kDerivativeRow), kResultSuccess);
  const Objects objects = sketch.view().Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]->constructionIndex, DerivativeConstruction);
  EXPECT_EQ(ObjectParent(objects[1], 0), f);
  EXPECT_EQ(objects[1]->category, kDerivativeCategory);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects(), Objects{f});
}

void WalkerSpeed(MotionDriver* driver, double value, bool relative) {
  driver->speed = relative ? driver->speed * value : value;
}
std::int32_t WalkerStep(MotionDriver*) { return 1; }
std::int32_t WalkerList(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter) {
  if (n != 0) return 0;
  *object = driver->movedObject;
  *isParameter = 0;
  return 1;
}
constexpr MotionDriverClass kWalker{nullptr, nullptr, WalkerSpeed, nullptr, nullptr, nullptr, WalkerStep, WalkerList,
                                    nullptr, nullptr};

TEST(CommandActions, IncreaseSpeedSpeedsUpTheSelectedMotionOnly) {
  CommandSketch sketch;
  const MotionDriverClass* previous = SetMotionDriverClass(kDriveAlongPath, &kWalker);
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 100);
  MotionDriver* drivers[2] = {NewMotionDriver(a, nullptr, kDriveAlongPath, 0, 1, 1.0),
                              NewMotionDriver(b, nullptr, kDriveAlongPath, 0, 1, 1.0)};
  for (MotionDriver* driver : drivers) {
    ASSERT_NE(driver, nullptr);
    driver->speed = 1.0;
    ASSERT_EQ(StartMotionDriver(driver, nullptr, nullptr), kResultSuccess);
  }
  sketch.Select({a});
  EXPECT_STREQ(CommandSketch::MenuText(sketch.State(kIncreaseSpeedRow).text), "&Increase Speed");
  ASSERT_EQ(sketch.Run(kIncreaseSpeedRow), kResultSuccess);
  EXPECT_NEAR(drivers[0]->speed, 1.2599210498949, 1e-12);
  EXPECT_DOUBLE_EQ(drivers[1]->speed, 1.0);
  ASSERT_EQ(sketch.Run(kDecreaseSpeedRow), kResultSuccess);
  EXPECT_NEAR(drivers[0]->speed, 1.0, 1e-12);
  StopAllMotion(0);
  SetMotionDriverClass(kDriveAlongPath, previous);
}

TEST(CommandActions, ArcInteriorIsASectorOrTheSegmentTheMenuChose) {
  CommandSketch sketch;
  ObjectRecord* arc = sketch.Build(ArcThroughThreePointsConstruction,
                                   {sketch.Point(100, 200), sketch.Point(200, 100), sketch.Point(300, 200)});
  ASSERT_NE(arc, nullptr);
  sketch.Select({arc});
  const MenuConditionResult state = sketch.State(kInteriorRow);
  EXPECT_STREQ(CommandSketch::MenuText(state.text), "Arc I&nterior");
  EXPECT_EQ(state.variant, 11);
  ASSERT_EQ(sketch.Run(kInteriorRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects().back()->constructionIndex, ArcSectorConstruction);
  SetArcInteriorSegments(true);
  sketch.Select({arc});
  ASSERT_EQ(sketch.Run(kInteriorRow), kResultSuccess);
  SetArcInteriorSegments(false);
  EXPECT_EQ(sketch.view().Objects().back()->constructionIndex, ArcSegmentConstruction);
  EXPECT_EQ(sketch.view().UndoSteps(), 2);
}

TEST(CommandActions, CoordinatesWithoutACoordinateSystemBuildOneFirstAsAStepOfItsOwn) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  sketch.Select({a});
  ASSERT_EQ(sketch.Run(kCoordinatesRow), kResultSuccess);
  const Objects made = sketch.view().Objects();
  ASSERT_GE(made.size(), 3u);
  EXPECT_EQ(made.back()->constructionIndex, MeasureCoordinatesConstruction);
  EXPECT_EQ(FindObjectCoordinateSystem(made.back()), made[made.size() - 2]) << "the new system's grid, then the text";
  EXPECT_EQ(sketch.view().UndoSteps(), 2);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects().size(), made.size() - 1) << "the system stays after the text's undo";
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects(), Objects{a});
}

TEST(CommandActions, HideAndShowAllHiddenAreEachOneStep) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* s = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  sketch.Select({a, s});
  EXPECT_EQ(sketch.State(kShowAllHiddenRow).enable, 0);
  ASSERT_EQ(sketch.Run(kHideRow), kResultSuccess);
  EXPECT_EQ(a->hidden, kHiddenByUser);
  EXPECT_EQ(s->hidden, kHiddenByUser);
  EXPECT_EQ(b->hidden, kShown);
  EXPECT_TRUE(sketch.view().Selection().empty());
  EXPECT_EQ(UndoRecordNameId(CurrentSketch->undoHead), kUndoNameHide);
  EXPECT_NE(sketch.State(kShowAllHiddenRow).enable, 0);

  ASSERT_EQ(sketch.Run(kShowAllHiddenRow), kResultSuccess);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(s->hidden, kShown);
  EXPECT_EQ(sketch.view().Selection().size(), 2u);
  EXPECT_EQ(UndoRecordNameId(CurrentSketch->undoHead), kUndoNameShow);
  EXPECT_EQ(sketch.view().UndoSteps(), 2);

  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(a->hidden, kHiddenByUser);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(s->hidden, kShown);
}

TEST(CommandActions, DeleteOfAPointTakesItsDependentsAndUndoBringsAllBack) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* s = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = sketch.Build(MidpointConstruction, {s});
  sketch.Select({a});
  ASSERT_EQ(sketch.Run(kDeleteRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects(), Objects{b});
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects(), (Objects{a, b, s, m}));
}

TEST(CommandActions, LineStyleChangesTheDefaultOnlyWithoutTheShiftVariant) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* s = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  sketch.Select({s});
  ASSERT_EQ(sketch.Run(kThickRow), kResultSuccess);
  EXPECT_EQ(s->style, 2);
  EXPECT_EQ(CurrentLineStyle, 2);

  SetMenuShiftVariant(true);
  ASSERT_EQ(sketch.Run(kDashedRow), kResultSuccess);
  EXPECT_EQ(s->style, 0);
  EXPECT_EQ(CurrentLineStyle, 2);
}

TEST(CommandActions, SelectAllParentsAndChildren) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* s = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* lone = sketch.Point(50, 50);
  sketch.Select({s});
  ASSERT_EQ(sketch.Run(kSelectParentsRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Selection(), (Objects{b, a}));
  sketch.Select({a, lone});
  ASSERT_EQ(sketch.Run(kSelectChildrenRow), kResultSuccess);
  // The lone point has no children and stays selected.
  EXPECT_EQ(sketch.view().Selection(), (Objects{s, lone}));
  sketch.Select({});
  ASSERT_EQ(sketch.Run(kSelectAllRow), kResultSuccess);
  EXPECT_EQ(sketch.view().Selection().size(), 4u);
}

// Select Parents and Select Children, against the selection changed one object at a time, newest
// first, as each selected object with a relative gives way to its relatives in turn: the order,
// and the last selected object of each drawing layer, must come out the same.
TEST(CommandActions, SelectingRelativesEndsAsIfEachObjectGaveWayInTurn) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  ObjectRecord* c = sketch.Point(200, 300);
  ObjectRecord* ab = sketch.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = sketch.Build(MidpointConstruction, {ab});
  ObjectRecord* mc = sketch.Build(SegmentThroughTwoPointsConstruction, {m, c});
  ObjectRecord* circle = sketch.Build(CircleByCentreAndPointConstruction, {c, a});
  const auto byTurns = [](bool children) {
    std::vector<ObjectRecord*> selected;
    for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) {
      selected.push_back(each);
    }
    for (ObjectRecord* object : selected) {
      bool replaced = false;
      std::uint32_t count = 0;
      void** relatives = PointerListItems(children ? object->children : object->parents, &count);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto* relative = static_cast<ObjectRecord*>(relatives[i]);
        if (!replaced && IsSelected(object)) DeselectObject(object);
        replaced = true;
        if (!IsSelected(relative)) SelectObject(relative);
      }
    }
  };
  const std::vector<std::vector<ObjectRecord*>> selections = {
      {ab},          {a, ab},           {ab, a},          {m, ab, a, b}, {a, b, ab, m},
      {mc, m, c},    {c, m, mc},        {circle, mc, ab}, {a, ab, m, mc, circle},
      {circle, c, a}, {b, a, c, ab, m, mc, circle},
  };
  for (const bool children : {false, true}) {
    for (const auto& selection : selections) {
      SCOPED_TRACE(::testing::Message() << (children ? "children" : "parents") << " of " << selection.size());
      const auto select = [&selection] {
        DeselectAll();
        for (ObjectRecord* each : selection) SelectObject(each);
      };
      select();
      byTurns(children);
      const Objects expected = sketch.view().Selection();
      std::vector<ObjectRecord*> expectedLast(std::begin(CurrentSketch->layerLastSelected),
                                              std::end(CurrentSketch->layerLastSelected));
      select();
      ASSERT_EQ(SelectRelativesCommand(children ? 1 : 0), kResultSuccess);
      EXPECT_EQ(sketch.view().Selection(), expected);
      EXPECT_EQ(std::vector<ObjectRecord*>(std::begin(CurrentSketch->layerLastSelected),
                                           std::end(CurrentSketch->layerLastSelected)),
                expectedLast);
    }
  }
}

TEST(CommandActions, MarkVectorMarksBothPointsInTurn) {
  CommandSketch sketch;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(300, 100);
  sketch.Select({a, b});
  ASSERT_EQ(sketch.Run(kMarkRow), kResultSuccess);
  EXPECT_TRUE(sketch.view().Selection().empty());
  EXPECT_EQ(CurrentSketch->marks.roles[3].object, b);
  EXPECT_EQ(CurrentSketch->marks.roles[4].object, a);
}

TEST(CommandActions, MarkingMoreObjectsThanTheGroupTakesFlashesTheGroupOnceAsItEnds) {
  CommandSketch sketch;
  const std::vector<ObjectRecord*> points{sketch.Point(100, 100), sketch.Point(140, 100), sketch.Point(180, 100),
                                          sketch.Point(220, 100), sketch.Point(260, 100)};
  sketch.Select({points[0], points[1], points[2], points[3], points[4]});
  LastMarkFlash = {};
  // Newest first: the newest starts the vector, the next ends it, and each older one takes the
  // vector's end in turn, the oldest last.
  ASSERT_EQ(MarkCommand(3), kResultSuccess);
  EXPECT_TRUE(sketch.view().Selection().empty());
  EXPECT_EQ(CurrentSketch->marks.roles[3].object, points.back());
  EXPECT_EQ(CurrentSketch->marks.roles[4].object, points.front());
  EXPECT_EQ(LastMarkFlash.calls, 1) << "one flash for the whole command";
  EXPECT_EQ(LastMarkFlash.role, 4);
  // The group's head names the vector's start again.
  EXPECT_EQ(LastMarkFlash.objects, (std::vector<ObjectRecord*>{points.back(), points.back(), points.front()}));
}

TEST(CommandActions, OutOfMemoryOnAConstructionLeavesNothingBehind) {
  CommandSketch sketch;
  ObjectRecord* p[4] = {sketch.Point(100, 100), sketch.Point(300, 100), sketch.Point(300, 300),
                        sketch.Point(100, 300)};
  sketch.Select({p[0], p[1], p[2], p[3]});
  ASSERT_TRUE(ReserveMenuBindings(1));
  const int binding = AddMenuBinding(MenuItemRef{0, 0, 0}, kSegmentRow);
  FlushCommandStates();
  // Each request in turn fails from then on: the command is refused while memory is low, or runs
  // out part way, or has all it needs; the sketch never keeps part of the step.
  bool ranOut = false;
  for (int failAt = 1; failAt <= 60; ++failAt) {
    SCOPED_TRACE(failAt);
    FailingAllocator allocator(FailingAllocator::Cushion::kFull);
    allocator.FailFromRequest(failAt);
    const int result = ExecuteMenuBinding(binding);
    allocator.Heal();
    const std::size_t objects = sketch.view().Objects().size();
    if (objects == 8u) {
      EXPECT_EQ(result, kResultSuccess);
      EXPECT_EQ(sketch.view().UndoSteps(), 1);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
    } else {
      EXPECT_EQ(objects, 4u);
      EXPECT_TRUE(result == kResultSuccess || result == kResultOutOfMemory) << result;
      ranOut = ranOut || result == kResultOutOfMemory;
    }
    EXPECT_EQ(sketch.view().Objects().size(), 4u);
    EXPECT_EQ(sketch.view().UndoSteps(), 0);
    sketch.Select({p[0], p[1], p[2], p[3]});
    FlushCommandStates();
  }
  EXPECT_TRUE(ranOut);
}

TEST(CommandActions, OutOfMemoryOnReserveKeepsThePoolAsItWas) {
  CommandSketch sketch;
  ASSERT_TRUE(ReserveMenuBindings(2));
  const int first = AddMenuBinding(MenuItemRef{0, 7, 1}, kSegmentRow);
  const int second = AddMenuBinding(MenuItemRef{0, 7, 2}, kHideRow);
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_FALSE(ReserveMenuBindings(10));
  }
  EXPECT_EQ(MenuBindingRow(first), kSegmentRow);
  EXPECT_EQ(MenuBindingRow(second), kHideRow);
  EXPECT_EQ(MenuBindingItem(second).item, 2u);
  // No free binding is left: a new one is refused rather than overwriting one in use.
  EXPECT_EQ(AddMenuBinding(MenuItemRef{0, 7, 3}, kDeleteRow), -1);
  ASSERT_TRUE(ReserveMenuBindings(1));
  EXPECT_EQ(AddMenuBinding(MenuItemRef{0, 7, 3}, kDeleteRow), 2);
}

TEST(CommandActions, ADialogNobodyAnswersChangesNothing) {
  CommandSketch sketch;
  ScriptedDialogs dialogs;
  ObjectRecord* a = sketch.Point(100, 100);
  sketch.Select({a});
  EXPECT_EQ(sketch.Run(kTranslateRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kTranslateDialog.number);
  EXPECT_EQ(sketch.view().Objects(), Objects{a});
  EXPECT_EQ(sketch.view().UndoSteps(), 0);
}

std::vector<std::int32_t> PostedCommands;

bool RecordPosted(std::int32_t command) {
  PostedCommands.push_back(command);
  return true;
}

TEST(CommandActions, FileCommandsGoToTheShellAndAreRefusedWithoutOne) {
  CommandSketch sketch;
  PostedCommands.clear();
  EXPECT_EQ(sketch.Run(kOpenRow), kResultAbandoned);
  const ShellCommandHooks hooks{RecordPosted, nullptr, nullptr, nullptr, nullptr};
  const ShellCommandHooks* previous = SetShellCommandHooks(&hooks);
  EXPECT_EQ(sketch.Run(kOpenRow), kResultSuccess);
  EXPECT_EQ(sketch.Run(kQuitRow), kResultSuccess);
  SetShellCommandHooks(previous);
  EXPECT_EQ(PostedCommands, (std::vector<std::int32_t>{kFrameworkOpen, kFrameworkQuit}));
}

}  // namespace
