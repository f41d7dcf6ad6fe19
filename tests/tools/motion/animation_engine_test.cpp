// The animation engine on the sketch tick: drivers step their objects and the plan recomputes
// what depends on them; a driver that finishes while others still run stops after the loop;
// pausing keeps the tick alive without moving; a drag holds the driver of the point it takes;
// the modes end in their order, and a mode that is not on is left alone.
#include <gtest/gtest.h>

#include <vector>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/objects/points.h"
#include "core/model/graph/selection.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/sketch_harness.h"

namespace {

// A test driver class: moves its point one pixel to the right per step, for a number of steps
// kept in its class data; each step is logged.
std::vector<MotionDriver*> StepLog;

std::int32_t StepRight(MotionDriver* driver) {
  StepLog.push_back(driver);
  ObjectRecord* point = driver->movedObject;
  const RealPoint at = PointPosition(point);
  SetPointPosition(point, RealPoint{at.h + 1, at.v}, 1, nullptr);
  return --driver->classData[0] != 0 ? 1 : 0;
}

std::int32_t ListPoint(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter) {
  if (n != 0) return 0;
  *object = driver->movedObject;
  *isParameter = 0;
  return 1;
}

void Hold(MotionDriver* driver, std::int32_t hold) { driver->classData[1] += hold != 0 ? 1 : 0x100; }

void InitSteps(MotionDriver* driver, ObjectRecord*, std::int32_t mode, std::int32_t, double) {
  driver->classData[0] = static_cast<std::uint32_t>(mode);
}

constexpr MotionDriverClass kWalker{InitSteps, nullptr, nullptr, nullptr, nullptr, Hold, StepRight, ListPoint, nullptr, nullptr};

class AnimationEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMotionDriverClass(kDriveAlongPath, &kWalker);
    StepLog.clear();
  }
  void TearDown() override { SetMotionDriverClass(kDriveAlongPath, previous_); }

  MotionDriver* Start(ObjectRecord* point, std::uint32_t steps, bool* newlyAnimated = nullptr) {
    MotionDriver* driver = NewMotionDriver(point, nullptr, kDriveAlongPath, static_cast<std::int32_t>(steps), 1, 1.0);
    if (driver == nullptr || StartMotionDriver(driver, nullptr, newlyAnimated) != kResultSuccess) return nullptr;
    return driver;
  }

  SketchHarness view;
  const MotionDriverClass* previous_ = nullptr;
};

TEST_F(AnimationEngine, ADriverStepsItsPointOnTheTickAndThePlanRecomputesItsDependents) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  bool newlyAnimated = false;
  ASSERT_NE(Start(a, 3, &newlyAnimated), nullptr);
  EXPECT_TRUE(newlyAnimated);
  EXPECT_NE(ActiveModes & kModeMotionRunning, 0);
  EXPECT_EQ(RunningDriverCount, 1);
  const std::uint32_t frames = view.sketch()->tick.motion.frameCounter;
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 101);
  EXPECT_DOUBLE_EQ(view.PositionOf(m).h, 200.5);
  EXPECT_EQ(m->animationState, kRoleRigid);
  EXPECT_EQ(view.sketch()->tick.motion.frameCounter, frames + 1);
  view.Idle(3);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 103);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
  EXPECT_EQ(ActiveModes & kModeMotionRunning, 0);
  EXPECT_EQ(RunningDriverCount, 0);
  EXPECT_EQ(StepLog.size(), 3u);
}

TEST_F(AnimationEngine, ADriverThatFinishesMidLoopStopsAfterTheLoopAndTheOthersStillRun) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(100, 200);
  MotionDriver* first = Start(a, 1);
  MotionDriver* second = Start(b, 5);
  ASSERT_NE(second, nullptr);
  // The list is newest first: the second driver steps first, then the first finishes.
  ASSERT_TRUE(AnimationTick());
  EXPECT_EQ(StepLog, (std::vector<MotionDriver*>{second, first}));
  EXPECT_EQ(view.sketch()->tick.motion.driverList, second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 101);
  // A stop asked for while a loop runs is deferred to its end.
  EnterDriverLoop();
  StopMotionDriver(second);
  EXPECT_EQ(second->stopPending, 1);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, second);
  LeaveDriverLoop();
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
}

TEST_F(AnimationEngine, PausingKeepsTheTickAliveWithoutMovingAndResumingGoesOn) {
  ObjectRecord* a = view.Point(100, 100);
  ASSERT_NE(Start(a, 10), nullptr);
  TogglePauseMotion();
  EXPECT_NE(ActiveModes & kModeMotionPaused, 0);
  EXPECT_TRUE(AnimationTick());
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
  EndMode(kModeMotionPaused);
  EXPECT_EQ(ActiveModes & kModeMotionPaused, 0);
  EXPECT_TRUE(AnimationTick());
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 101);
}

TEST_F(AnimationEngine, ASecondDriverOnTheSameObjectReplacesTheFirst) {
  ObjectRecord* a = view.Point(100, 100);
  ASSERT_NE(Start(a, 10), nullptr);
  bool newlyAnimated = true;
  MotionDriver* second = Start(a, 10, &newlyAnimated);
  EXPECT_FALSE(newlyAnimated);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(RunningDriverCount, 1);
}

TEST_F(AnimationEngine, DraggingADrivenPointHoldsItsDriverAndTheReleaseLetsItGoOn) {
  ObjectRecord* a = view.Point(100, 100);
  MotionDriver* driver = Start(a, 100);
  view.Press({100, 100});
  view.Move({150, 140});
  ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
  EXPECT_EQ(driver->held, 1);
  view.Idle(2);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 150);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 140);
  view.Release({150, 140});
  EXPECT_EQ(driver->held, 0);
  EXPECT_EQ(driver->classData[1], 0x101u);  // held once, released once
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 151);
}

// Holding the mouse still during a drag recomputes and repaints nothing; a move, or an animation
// running meanwhile, applies the step again, and the animated point and the dragged one stay right.
TEST_F(AnimationEngine, ADragTickWithTheMouseStillRecomputesNothing) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ObjectRecord* other = view.Point(300, 300);
  view.Press({100, 100});
  view.Move({150, 140});
  ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(m).h, 225);
  const std::uint32_t steps = Drag.appliedSteps;
  const std::uint32_t frames = view.sketch()->tick.motion.frameCounter;
  EXPECT_GT(steps, 0u);
  view.Idle(5);
  EXPECT_EQ(Drag.appliedSteps, steps) << "the mouse did not move";
  EXPECT_EQ(view.sketch()->tick.motion.frameCounter, frames);
  EXPECT_NE(view.sketch()->tick.task.active, 0) << "the tick waits for the next move";
  view.Move({160, 140});
  view.Idle();
  EXPECT_EQ(Drag.appliedSteps, steps + 1);
  EXPECT_DOUBLE_EQ(view.PositionOf(m).h, 230);

  ASSERT_NE(Start(other, 100), nullptr);
  view.Idle(3);
  EXPECT_EQ(Drag.appliedSteps, steps + 4) << "an animation running meanwhile recomputes each tick";
  EXPECT_DOUBLE_EQ(view.PositionOf(other).h, 303);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 160) << "the mouse still has the point";
  view.Release({160, 140});
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 160);
}

// Each step of a drag recomputes the planned objects in plan order, from the plan's array or,
// when no memory could be had for one, through the plan list: both bring every dependent,
// including one that depends on another, to the same place.
TEST_F(AnimationEngine, ADragStepRecomputesThePlanWithOrWithoutItsArray) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ObjectRecord* am = view.Build(SegmentThroughTwoPointsConstruction, {a, m});
  ObjectRecord* q = view.Build(MidpointConstruction, {am});
  for (const bool arrayRefused : {false, true}) {
    SCOPED_TRACE(arrayRefused ? "plan list" : "plan array");
    const std::int16_t v = arrayRefused ? 180 : 140;
    const RealPoint from = view.PositionOf(a);
    view.Press(ToShortPoint(from));
    view.Move({150, v});
    ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
    if (arrayRefused) {
      // The plan made again with every request refused: the array is all the memory it asks for.
      FailingAllocator allocator;
      allocator.FailFromRequest(1);
      InvalidateAnimationPlan();
      EnsureAnimationPlan();
      allocator.Heal();
      EXPECT_GT(allocator.Failures(), 0);
    }
    for (const std::int16_t h : {150, 170, 110}) {
      view.Move({h, v});
      view.Idle();
      ASSERT_DOUBLE_EQ(view.PositionOf(a).h, h);
      ASSERT_DOUBLE_EQ(view.PositionOf(a).v, v);
      EXPECT_DOUBLE_EQ(view.PositionOf(m).h, (h + 300) / 2.0);
      EXPECT_DOUBLE_EQ(view.PositionOf(m).v, (v + 100) / 2.0);
      EXPECT_DOUBLE_EQ(view.PositionOf(q).h, (h + (h + 300) / 2.0) / 2);
      EXPECT_DOUBLE_EQ(view.PositionOf(q).v, (v + (v + 100) / 2.0) / 2);
    }
    view.Release({110, v});
  }
}

// The plan its undo step was recorded from serves a drag with no driver running beside it, so
// its first tick does not plan again; beside a running driver the tick plans with every driver.
// Either way the first tick brings the dragged point's dependents and the driven point along.
TEST_F(AnimationEngine, ADragKeepsThePlanItsUndoStepWasMadeFromUnlessADriverRunsBesideIt) {
  for (const bool driven : {false, true}) {
    SCOPED_TRACE(driven ? "a driver running" : "no driver");
    ObjectRecord* a = view.Point(100, 100 + (driven ? 100 : 0));
    ObjectRecord* b = view.Point(300, 100 + (driven ? 100 : 0));
    ObjectRecord* m = view.Build(MidpointConstruction, {view.Build(SegmentThroughTwoPointsConstruction, {a, b})});
    ObjectRecord* other = view.Point(400, 400 + (driven ? 20 : 0));
    if (driven) {
      ASSERT_NE(Start(other, 100), nullptr);
    }
    const ShortPoint from = ToShortPoint(view.PositionOf(a));
    view.Press(from);
    view.Move({static_cast<std::int16_t>(from.h + 50), static_cast<std::int16_t>(from.v + 40)});
    ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
    const SketchMotionState& motion = view.sketch()->tick.motion;
    if (driven) {
      EXPECT_NE(motion.planStale, 0) << "the plan is made again on the tick, with the driver";
    } else {
      EXPECT_EQ(motion.planStale, 0) << "the plan stands";
      EXPECT_EQ(a->animationState, kRoleMoved);
      EXPECT_NE(m->animationState, kRoleNotInvolved);
    }
    view.Idle();
    EXPECT_DOUBLE_EQ(view.PositionOf(a).h, from.h + 50);
    EXPECT_DOUBLE_EQ(view.PositionOf(m).h, (from.h + 50 + 300) / 2.0);
    EXPECT_DOUBLE_EQ(view.PositionOf(m).v, from.v + 20);
    if (driven) {
      EXPECT_DOUBLE_EQ(view.PositionOf(other).h, 401);
    }
    view.Release({static_cast<std::int16_t>(from.h + 50), static_cast<std::int16_t>(from.v + 40)});
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_DOUBLE_EQ(view.PositionOf(a).h, from.h);
    EXPECT_DOUBLE_EQ(view.PositionOf(m).h, (from.h + 300) / 2.0);
    StopAllMotion(0);
  }
}

// The plan holds what the drag moves and what hangs on it, in the order of the object list,
// whatever lies between them in the list or before the dragged point; with a driver running
// beside the drag, on a point later in the list, and then another on one earlier, it holds what
// hangs on any of them.
TEST_F(AnimationEngine, ThePlanHoldsWhatHangsOnTheMovedPointsInListOrderAndNothingElse) {
  ObjectRecord* before = view.Point(200, 400);
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* other = view.Point(400, 400);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* beforeB = view.Build(SegmentThroughTwoPointsConstruction, {before, b});
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* apart = view.Build(SegmentThroughTwoPointsConstruction, {other, b});
  ObjectRecord* m = view.Build(MidpointConstruction, {ab});
  ObjectRecord* c = view.Point(300, 300);
  ObjectRecord* late = view.Build(SegmentThroughTwoPointsConstruction, {m, c});
  ObjectRecord* q = view.Build(MidpointConstruction, {late});
  ObjectRecord* apartMiddle = view.Build(MidpointConstruction, {apart});
  auto planned = [this] {
    std::vector<ObjectRecord*> list;
    for (ObjectRecord* each = view.sketch()->tick.motion.plannedList; each != nullptr; each = each->motionPlanLink) {
      list.push_back(each);
    }
    return list;
  };
  auto involved = [this] {
    std::vector<ObjectRecord*> list;
    for (ObjectRecord* each = view.sketch()->firstObject; each != nullptr; each = each->next) {
      if (each->animationState != kRoleNotInvolved) list.push_back(each);
    }
    return list;
  };
  view.Press({100, 100});
  view.Move({150, 140});
  ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
  view.Idle();
  EXPECT_EQ(planned(), (std::vector<ObjectRecord*>{a, ab, m, late, q}));
  EXPECT_EQ(involved(), planned());
  ASSERT_NE(Start(other, 100), nullptr);
  view.Idle();
  EXPECT_EQ(planned(), (std::vector<ObjectRecord*>{a, other, ab, apart, m, late, q, apartMiddle}));
  EXPECT_EQ(involved(), planned());
  ASSERT_NE(Start(before, 100), nullptr);
  view.Idle();
  EXPECT_EQ(planned(), (std::vector<ObjectRecord*>{before, a, other, beforeB, ab, apart, m, late, q, apartMiddle}));
  EXPECT_EQ(involved(), planned());
  EXPECT_DOUBLE_EQ(view.PositionOf(q).h, ((150 + 300) / 2.0 + 300) / 2);
  EXPECT_DOUBLE_EQ(view.PositionOf(apartMiddle).h, (402 + 300) / 2.0);
  view.Release({150, 140});
  StopAllMotion(0);
}

// A plan of more objects than the plan array first has room for grows it as it is made; when
// memory to grow it is refused, the array goes and the steps walk the plan list. Either way every
// dragged point, and what hangs on them, comes to the same place.
TEST_F(AnimationEngine, APlanLargerThanTheArraysFirstRoomMovesEveryObjectWhetherItGrowsOrNot) {
  constexpr int kPoints = 1500;  // more than the array's first room, less than twice it
  std::vector<ObjectRecord*> points;
  for (int n = 0; n < kPoints; ++n) points.push_back(view.Point(20 + n % 50 * 10, 20 + n / 50 * 10));
  ObjectRecord* m = view.Build(MidpointConstruction, {view.Build(SegmentThroughTwoPointsConstruction, {points[0], points.back()})});
  for (ObjectRecord* point : points) (void)SelectObject(point);
  for (const bool growthRefused : {false, true}) {
    SCOPED_TRACE(growthRefused ? "growth refused" : "array grown");
    std::vector<RealPoint> before;
    for (ObjectRecord* point : points) before.push_back(view.PositionOf(point));
    const RealPoint middle = view.PositionOf(m);
    const ShortPoint from = ToShortPoint(before[0]);
    view.Press(from, kMouseShiftBits);
    view.Move({static_cast<std::int16_t>(from.h + 7), static_cast<std::int16_t>(from.v + 3)}, kMouseShiftBits);
    ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
    if (growthRefused) {
      // The array's first block is let through and every larger request refused.
      FailingAllocator allocator;
      allocator.FailRequestsOfAtLeast(2 * 1024 * sizeof(ObjectRecord*));
      InvalidateAnimationPlan();
      EnsureAnimationPlan();
      allocator.Heal();
      EXPECT_GT(allocator.Failures(), 0);
    }
    view.Move({static_cast<std::int16_t>(from.h + 9), static_cast<std::int16_t>(from.v + 4)}, kMouseShiftBits);
    view.Idle();
    for (int n = 0; n < kPoints; ++n) {
      ASSERT_DOUBLE_EQ(view.PositionOf(points[n]).h, before[n].h + 9) << n;
      ASSERT_DOUBLE_EQ(view.PositionOf(points[n]).v, before[n].v + 4) << n;
    }
    EXPECT_DOUBLE_EQ(view.PositionOf(m).h, middle.h + 9);
    EXPECT_DOUBLE_EQ(view.PositionOf(m).v, middle.v + 4);
    view.Release({static_cast<std::int16_t>(from.h + 9), static_cast<std::int16_t>(from.v + 4)}, kMouseShiftBits);
  }
}

// An animation started while the mouse drags its point waits for the release.
TEST_F(AnimationEngine, AnAnimationStartedDuringADragOfItsPointIsHeldUntilTheRelease) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* other = view.Point(300, 300);
  view.Press({100, 100});
  view.Move({150, 140});
  ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
  MotionDriver* dragged = Start(a, 100);
  MotionDriver* free = Start(other, 100);
  EXPECT_EQ(dragged->held, 1) << "the dragged point's motion waits";
  EXPECT_EQ(free->held, 0);
  view.Idle(2);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 150) << "the mouse has the point";
  EXPECT_DOUBLE_EQ(view.PositionOf(other).h, 302) << "the other one moves meanwhile";
  view.Release({150, 140});
  EXPECT_EQ(dragged->held, 0);
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 151) << "and goes on from where the mouse left it";
}

TEST_F(AnimationEngine, UndoingADragUnderARunningDriverStopsItAndPutsBackTheDrivenPointsPlace) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* on = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
  SetPointPosition(on, RealPoint{150, 100}, 1, nullptr);
  // The driven point rides on the dragged path: the record keeps its place along the path.
  ASSERT_NE(Start(on, 1000), nullptr);
  view.Drag({100, 100}, {100, 300}, 2);
  EXPECT_NE(view.PositionOf(on).v, 100);
  ASSERT_EQ(view.UndoSteps(), 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 100);
  EXPECT_DOUBLE_EQ(view.PositionOf(on).h, 150);
  EXPECT_DOUBLE_EQ(view.PositionOf(on).v, 100);
}

TEST_F(AnimationEngine, ModesEndToolFirstThenMotionAndEndingAModeThatIsOffDoesNothing) {
  std::vector<int> ended;
  static std::vector<int>* log = nullptr;
  log = &ended;
  SetModeEnder(kModeToolInUse, [] { log->push_back(kModeToolInUse); });
  SetModeEnder(kModeMotionRunning, [] { log->push_back(kModeMotionRunning); });
  SetModeEnder(kModeTextEditing, [] { log->push_back(kModeTextEditing); });
  ActiveModes = kModeMotionRunning | kModeToolInUse | kModeTextEditing;
  EndModesExcept(kModeTextEditing);
  EXPECT_EQ(ended, (std::vector<int>{kModeToolInUse, kModeMotionRunning}));
  EXPECT_EQ(ActiveModes, kModeTextEditing);
  ended.clear();
  EndMode(kModeToolInUse);
  EndMode(kModeMotionRunning);
  EXPECT_TRUE(ended.empty());
  EndModesExcept(0);
  EXPECT_EQ(ended, (std::vector<int>{kModeTextEditing}));
  EXPECT_EQ(ActiveModes, 0);
  SetModeEnder(kModeTextEditing, nullptr);
  InstallInteraction();
}

}  // namespace
