// Animating the selection: free points wander, points on paths loop round closed paths and go
// back and forth along open ones, objects built from free points move those points, parameters
// step; one undo step; the Motion Controller's buttons stop, pause, reverse and re-speed what
// runs, the selection's motions alone when there is one; a point jumps at random along its path.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <set>
#include <vector>

#include <cmath>
#include <cstring>

#include "core/model/graph/selection.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "core/tools/commands/command_actions.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/motion/animate_command.h"
#include "core/tools/commands/motion_controller.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/scripted_dialogs.h"

namespace {

class AnimateSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallButtonMotions(true);
    savedSpeed_ = Preferences.normalSpeed;
    Preferences.normalSpeed = 0.6;
  }
  void TearDown() override {
    Preferences.normalSpeed = savedSpeed_;
    InstallButtonMotions(false);
  }

  void Select(std::initializer_list<ObjectRecord*> objects) {
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);
  }
  ObjectRecord* OnPath(ObjectRecord* path) {
    return view.Build(PointOnObjectConstruction, {path}, PathRowOfObject(path)->parameterWords);
  }
  std::int32_t DriverCount() const {
    std::int32_t count = 0;
    for (MotionDriver* d = view.sketch()->tick.motion.driverList; d != nullptr; d = d->next) ++count;
    return count;
  }
  // The angle of the point about the circle's centre, unwrapped against the previous one.
  static double Turned(double previous, RealPoint p, RealPoint centre) {
    double angle = std::atan2(p.v - centre.v, p.h - centre.h);
    while (angle - previous > M_PI) angle -= 2 * M_PI;
    while (angle - previous < -M_PI) angle += 2 * M_PI;
    return angle;
  }

  SketchHarness view;
  double savedSpeed_ = 0;
};

TEST_F(AnimateSelection, EachKindOfPointGetsItsMotionAndTheWholeStartIsOneUndoStep) {
  ObjectRecord* centre = view.Point(200, 200);
  ObjectRecord* rim = view.Point(260, 200);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* onCircle = OnPath(circle);
  ObjectRecord* a = view.Point(100, 400);
  ObjectRecord* b = view.Point(300, 400);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* onSegment = OnPath(ab);
  ObjectRecord* c = view.Point(400, 100);
  ObjectRecord* d = view.Point(450, 150);
  ObjectRecord* cd = view.Build(SegmentThroughTwoPointsConstruction, {c, d});
  Select({onCircle, onSegment, cd});
  const std::int32_t steps = view.UndoSteps();
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  EXPECT_EQ(DriverCount(), 4) << "the two points on paths and both ends of the segment";
  ASSERT_NE(FindDriverOfObject(c), nullptr);
  EXPECT_EQ(FindDriverOfObject(c)->driverClass, kDriveRandomWander);
  EXPECT_EQ(FindDriverOfObject(d)->driverClass, kDriveRandomWander);
  EXPECT_EQ(FindDriverOfObject(onCircle)->driverClass, kDriveAlongPath);
  EXPECT_EQ(view.UndoSteps(), steps + 1);
  EXPECT_TRUE((ActiveModes & kModeMotionRunning) != 0);

  const RealPoint cStart = view.PositionOf(c);
  double leastH = 1e9;
  double mostH = -1e9;
  for (int tick = 0; tick < 500; ++tick) {
    view.Idle();
    const RealPoint s = view.PositionOf(onSegment);
    leastH = std::fmin(leastH, s.h);
    mostH = std::fmax(mostH, s.h);
    const RealPoint p = view.PositionOf(onCircle);
    ASSERT_NEAR(std::hypot(p.h - 200, p.v - 200), 60, 1e-6);
  }
  EXPECT_GE(leastH, 100);
  EXPECT_LE(mostH, 300);
  EXPECT_LT(leastH, 110) << "back and forth between both ends";
  EXPECT_GT(mostH, 290);
  EXPECT_NE(view.PositionOf(c).h, cStart.h);

  StopAllMotion(0);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(c).h, cStart.h);
}

// A new Animate button animates what animating the selection moves: a segment's free endpoints,
// a point on a segment back and forth.
TEST_F(AnimateSelection, ANewAnimateButtonTakesTheObjectsTheSelectionsMotionMoves) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* cd = view.Build(SegmentThroughTwoPointsConstruction, {view.Point(100, 300), view.Point(300, 300)});
  ObjectRecord* onSegment = OnPath(cd);
  Select({ab, onSegment});
  ScriptedDialogs dialogs;
  dialogs.Answer(1);  // the new button's Properties, left as they are
  ASSERT_EQ(RunCommandAction(kActionActionButton, kButtonAnimate), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kPropertiesDialog.number);
  ObjectRecord* button = view.sketch()->selectionHead;
  ASSERT_TRUE(IsActionButton(button));
  const std::uint32_t count = PointerListLength(button->parents);
  ASSERT_EQ(count, 3u);
  std::set<ObjectRecord*> targets;
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* target = ObjectParent(button, i);
    targets.insert(target);
    const std::uint32_t direction = (AnimationSettingsOf(button, i)->flags & kAnimateDirectionMask) >> kAnimateDirectionShift;
    EXPECT_EQ(direction, target == onSegment ? kAnimateBidirectional : kAnimateForward);
  }
  EXPECT_EQ(targets, (std::set<ObjectRecord*>{a, b, onSegment}));
  EXPECT_EQ(DriverCount(), 0) << "making the button starts nothing";
}

TEST_F(AnimateSelection, APointOnACircleGoesRoundInTheTimeItsSpeedGives) {
  ObjectRecord* centre = view.Point(200, 200);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, view.Point(260, 200)});
  ObjectRecord* onCircle = OnPath(circle);
  Select({onCircle});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  // A speed of one moves 1.8 pixels a tick, so a full turn (120 pi pixels) needs some 209 ticks;
  // the point passes where its parameter wraps round without jumping.
  const RealPoint middle{200, 200};
  double angle = Turned(0, view.PositionOf(onCircle), middle);
  const double start = angle;
  for (int tick = 0; tick < 209; ++tick) {
    view.Idle();
    const double next = Turned(angle, view.PositionOf(onCircle), middle);
    ASSERT_LT(std::fabs(next - angle), 0.04) << "no jump at tick " << tick;
    angle = next;
  }
  EXPECT_NEAR(std::fabs(angle - start), 2 * M_PI, 0.05);
}

// The circle grows under the moving point; the point keeps its speed along it.
TEST_F(AnimateSelection, APointOnAPathThatChangesKeepsItsSpeedAlongIt) {
  ObjectRecord* centre = view.Point(300, 300);
  ObjectRecord* rim = view.Point(360, 300);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* point = OnPath(circle);
  Select({point});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  view.Idle(3);
  SetPointPosition(rim, RealPoint{420, 300}, 1, nullptr);
  UpdateObject(circle, nullptr, true);
  UpdateObject(point, nullptr, true);
  view.Idle();
  RealPoint before = view.PositionOf(point);
  for (int tick = 0; tick < 20; ++tick) {
    view.Idle();
    const RealPoint after = view.PositionOf(point);
    EXPECT_NEAR(std::hypot(after.h - 300, after.v - 300), 120, 1e-6);
    EXPECT_NEAR(std::hypot(after.h - before.h, after.v - before.v), MotionSpeedUnit(), 1e-3) << "tick " << tick;
    before = after;
  }
}

TEST_F(AnimateSelection, NothingThatCanMoveStartsNothingAndRecordsNothing) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* mid = view.Build(MidpointConstruction, {ab});
  DeselectAll();
  const std::int32_t steps = view.UndoSteps();
  EXPECT_EQ(::AnimateSelection(), kResultNothingToMove);
  EXPECT_EQ(DriverCount(), 0);
  EXPECT_EQ(view.UndoSteps(), steps);
  // A midpoint moves the free points it is built from, as dragging it would.
  Select({mid});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  EXPECT_NE(FindDriverOfObject(a), nullptr);
  EXPECT_NE(FindDriverOfObject(b), nullptr);
}

TEST_F(AnimateSelection, TheControllerPausesReversesAndRespeedsTheSelectionsMotionsOnly) {
  ObjectRecord* centre = view.Point(200, 200);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, view.Point(260, 200)});
  ObjectRecord* first = OnPath(circle);
  ObjectRecord* second = OnPath(view.Build(CircleByCentreAndPointConstruction, {view.Point(400, 300), view.Point(450, 300)}));
  Select({first, second});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  double lowest = 0;
  double highest = 0;
  MotionSpeedBounds(&lowest, &highest);
  EXPECT_DOUBLE_EQ(lowest, 1);
  EXPECT_DOUBLE_EQ(highest, 1);

  // Faster for the first point only: the readout of all motions shows the range.
  Select({first});
  RunMotionControllerButton(kControllerFaster);
  RunMotionControllerButton(kControllerFaster);
  RunMotionControllerButton(kControllerFaster);
  MotionSpeedBounds(&lowest, &highest);
  EXPECT_NEAR(lowest, 2, 1e-9) << "three steps double the speed";
  EXPECT_NEAR(highest, 2, 1e-9);
  DeselectAll();
  MotionSpeedBounds(&lowest, &highest);
  EXPECT_DOUBLE_EQ(lowest, 1);
  EXPECT_NEAR(highest, 2, 1e-9);
  ApplyTypedMotionSpeed(0.5);
  MotionSpeedBounds(&lowest, &highest);
  EXPECT_DOUBLE_EQ(lowest, 0.5);
  EXPECT_DOUBLE_EQ(highest, 0.5);

  // Pause: nothing moves, and the pause button shows pressed.
  RunMotionControllerButton(kControllerPause);
  EXPECT_EQ(MotionControllerControlState(kControllerPause), kControlPressed);
  EXPECT_EQ(MotionControllerControlState(kControllerReverse), kControlDisabled);
  const RealPoint held = view.PositionOf(first);
  view.Idle(5);
  EXPECT_DOUBLE_EQ(view.PositionOf(first).h, held.h);
  RunMotionControllerButton(kControllerPause);
  EXPECT_EQ(MotionControllerControlState(kControllerPause), kControlEnabled);

  // Reverse the first: its angle now runs the other way, the second's the same way.
  const RealPoint middle{200, 200};
  view.Idle();
  double before = Turned(0, view.PositionOf(first), middle);
  view.Idle();
  double after = Turned(before, view.PositionOf(first), middle);
  const double way = after - before;
  Select({first});
  RunMotionControllerButton(kControllerReverse);
  before = after;
  view.Idle();
  after = Turned(before, view.PositionOf(first), middle);
  EXPECT_LT((after - before) * way, 0);

  // Stop with a selection stops only its motions.
  RunMotionControllerButton(kControllerStop);
  EXPECT_EQ(FindDriverOfObject(first), nullptr);
  EXPECT_NE(FindDriverOfObject(second), nullptr);
  DeselectAll();
  RunMotionControllerButton(kControllerStop);
  EXPECT_EQ(DriverCount(), 0);
  EXPECT_EQ(MotionControllerControlState(kControllerStop), kControlDisabled);
  EXPECT_EQ(view.Selection().size(), 1u) << "stopping everything selects what moved";
}

// Reverse is offered only for motions that have a way to turn: a wandering point has none.
TEST_F(AnimateSelection, TheControllersReverseIsOfferedOnlyForMotionsThatCanTurnRound) {
  ObjectRecord* wanderer = view.Point(300, 300);
  ObjectRecord* onCircle = OnPath(view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(260, 200)}));
  Select({wanderer});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  EXPECT_EQ(MotionControllerControlState(kControllerReverse), kControlDisabled) << "a wander only";
  Select({onCircle});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  EXPECT_EQ(MotionControllerControlState(kControllerReverse), kControlEnabled) << "the point on the circle can";
  Select({wanderer});
  EXPECT_EQ(MotionControllerControlState(kControllerReverse), kControlDisabled) << "the selection's share cannot";
  DeselectAll();
  EXPECT_EQ(MotionControllerControlState(kControllerReverse), kControlEnabled) << "all motions: one of them can";
}

TEST_F(AnimateSelection, ARandomJumpOnAPathLandsOnItOnceASecondAndOnceOnlyJumpsOnce) {
  ObjectRecord* a = view.Point(100, 300);
  ObjectRecord* b = view.Point(300, 300);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* point = OnPath(ab);
  MotionDriver* driver = NewMotionDriver(point, ab, kDriveRandomOnPath, kTravelLoop, 1, MotionSpeedUnit());
  ASSERT_NE(driver, nullptr);
  ASSERT_EQ(StartMotionDriver(driver, nullptr, nullptr), kResultSuccess);
  int jumps = 0;
  RealPoint last = view.PositionOf(point);
  for (int tick = 0; tick < 200; ++tick) {  // a little over three seconds of 16 ms ticks
    view.Idle();
    const RealPoint p = view.PositionOf(point);
    ASSERT_DOUBLE_EQ(p.v, 300);
    ASSERT_GE(p.h, 100);
    ASSERT_LE(p.h, 300);
    if (p.h != last.h) ++jumps;
    last = p;
  }
  EXPECT_EQ(jumps, 4) << "at once, then once a second";
  StopAllMotion(0);

  MotionDriver* once = NewMotionDriver(point, ab, kDriveRandomOnPath, kTravelOnce, 1, MotionSpeedUnit());
  ASSERT_EQ(StartMotionDriver(once, nullptr, nullptr), kResultSuccess);
  view.Idle(2);
  EXPECT_EQ(DriverCount(), 0) << "one jump, then the driver stops";
}

TEST_F(AnimateSelection, StopAllSketchesStopsTheMotionsOfEverySketchAndLeavesItsCurrentOne) {
  ObjectRecord* here = OnPath(view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(260, 200)}));
  Select({here});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  SketchRecord* other = CreateSketch(0, nullptr);
  ASSERT_NE(other, nullptr);
  other->visibleArea = view.sketch()->visibleArea;
  {
    CurrentSketchScope scope(other);
    ObjectRecord* there = view.Point(100, 100);
    ASSERT_EQ(StartMotionDriver(NewMotionDriver(there, nullptr, kDriveRandomWander, kTravelLoop, 1, 1.0), nullptr, nullptr),
              kResultSuccess);
    ASSERT_NE(other->tick.motion.driverList, nullptr);
  }
  EXPECT_EQ(RunningDriverCount, 2);
  EXPECT_EQ(RunCommandAction(kActionStopAllDocuments, 0), kResultSuccess);
  EXPECT_EQ(RunningDriverCount, 0);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
  EXPECT_EQ(other->tick.motion.driverList, nullptr);
  EXPECT_EQ(CurrentSketch, view.sketch());
  FreeSketch(other);
  // A freed sketch is no longer among those stopped.
  EXPECT_EQ(RunCommandAction(kActionStopAllDocuments, 0), kResultSuccess);
}

TEST_F(AnimateSelection, AnimatingAUnitPointSwingsTheUnitWithinItsBandAndASpeedChangeKeepsItsWay) {
  const ProgramGrid grid = ProgramSquareGrid(200, 200, 50);
  Select({grid.unitH});
  ASSERT_EQ(::AnimateSelection(), kResultSuccess);
  MotionDriver* driver = FindDriverOfObject(grid.unitH);
  ASSERT_NE(driver, nullptr);
  ASSERT_EQ(driver->driverClass, kDriveBounce);
  // The band runs from the least distance 1 (50 - 75 is below it) to 151.
  double least = 1e9;
  double most = -1e9;
  for (int tick = 0; tick < 200; ++tick) {
    view.Idle();
    const double unit = view.PositionOf(grid.unitH).h - 200;
    least = std::fmin(least, unit);
    most = std::fmax(most, unit);
    ASSERT_NEAR(view.PositionOf(grid.unitV).v, 200 - unit, 1e-6) << "the other axis follows";
  }
  EXPECT_GE(least, 1);
  EXPECT_LE(most, 151);
  EXPECT_GT(most, 145) << "it turned at the top of the band";
  // Caught on the way down, a faster speed keeps it going down.
  for (int tick = 0; tick < 400 && driver->speed > 0; ++tick) view.Idle();
  ASSERT_LT(driver->speed, 0);
  const double before = view.PositionOf(grid.unitH).h;
  RunMotionControllerButton(kControllerFaster);
  EXPECT_LT(driver->speed, 0);
  view.Idle();
  EXPECT_LT(view.PositionOf(grid.unitH).h, before);
}

TEST_F(AnimateSelection, RandomJumpsNeedADefinedPath) {
  ObjectRecord* a = view.Point(100, 300);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, view.Point(300, 300)});
  ObjectRecord* point = OnPath(ab);
  ab->defined = 0;
  MotionDriver* driver = NewMotionDriver(point, ab, kDriveRandomOnPath, kTravelLoop, 1, MotionSpeedUnit());
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(StartMotionDriver(driver, nullptr, nullptr), kResultDrivenObjectUndefined);
  EXPECT_EQ(DriverCount(), 0);
  ab->defined = 1;
}

}  // namespace

// Drivers started while a DriverIndexScope lives are found through an index of the objects they list: the same
// starts and stops leave the same list, and every look-up within the scope answers what a search
// of the list answers, as when the drivers start one at a time.
TEST_F(AnimateSelection, DriversStartedInABatchLeaveTheListThatStartingThemOneAtATimeLeaves) {
  std::vector<ObjectRecord*> points;
  for (int i = 0; i < 6; ++i) points.push_back(view.Point(100 + 40 * i, 300));
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {points[0], points[1]});
  ObjectRecord* onCircle = OnPath(circle);
  points.push_back(onCircle);
  const auto wander = [](ObjectRecord* point) {
    return NewMotionDriver(point, nullptr, kDriveRandomWander, kTravelLoop, 1, MotionSpeedUnit());
  };
  const auto searched = [this](ObjectRecord* object) -> MotionDriver* {
    for (MotionDriver* d = view.sketch()->tick.motion.driverList; d != nullptr; d = d->next) {
      if (d->stopPending == 0 && d->movedObject == object) return d;
    }
    return nullptr;
  };
  // Starts the second set while some of the first run, stopping one at once and one deferred;
  // gives the moved objects of the list, newest first, and the starts' "newly animated" answers.
  const auto run = [&](bool batched) {
    std::vector<bool> newly;
    for (const int i : {0, 1, 2}) {
      bool fresh = false;
      EXPECT_EQ(StartMotionDriver(wander(points[i]), nullptr, &fresh), kResultSuccess);
    }
    {
      std::optional<DriverIndexScope> batch;
      if (batched) batch.emplace();
      for (const int i : {1, 3, 6, 4, 3}) {
        bool fresh = false;
        MotionDriver* driver = i == 6 ? NewMotionDriver(onCircle, circle, kDriveAlongPath, kTravelLoop, 1,
                                                        MotionSpeedUnit())
                                      : wander(points[i]);
        EXPECT_EQ(StartMotionDriver(driver, nullptr, &fresh), kResultSuccess);
        newly.push_back(fresh);
        for (ObjectRecord* object : points) EXPECT_EQ(FindDriverOfObject(object), searched(object));
      }
      StopMotionDriver(FindDriverOfObject(points[4]));
      EnterDriverLoop();
      StopMotionDriver(FindDriverOfObject(points[0]));
      for (ObjectRecord* object : points) EXPECT_EQ(FindDriverOfObject(object), searched(object));
      LeaveDriverLoop();
      bool fresh = false;
      EXPECT_EQ(StartMotionDriver(wander(points[0]), nullptr, &fresh), kResultSuccess);
      newly.push_back(fresh);
      for (ObjectRecord* object : points) EXPECT_EQ(FindDriverOfObject(object), searched(object));
    }
    std::vector<ObjectRecord*> moved;
    for (MotionDriver* d = view.sketch()->tick.motion.driverList; d != nullptr; d = d->next) {
      moved.push_back(d->movedObject);
    }
    StopAllMotion(0);
    return std::make_pair(moved, newly);
  };
  const auto alone = run(false);
  const auto batched = run(true);
  EXPECT_EQ(batched.first, alone.first);
  EXPECT_EQ(batched.second, alone.second);
  EXPECT_EQ(alone.first, (std::vector<ObjectRecord*>{points[0], points[3], onCircle, points[1], points[2]}));
  EXPECT_EQ(alone.second, (std::vector<bool>{false, true, true, true, false, true}));
}

namespace {

std::vector<ObjectRecord*> EndedButtons;
void NoteButtonEnded(ObjectRecord* button) { EndedButtons.push_back(button); }

}  // namespace

// Stopping the motion of many objects in one batch leaves what stopping each in turn leaves: the
// same drivers run with the same buttons, the same buttons are told their motion ended, in the
// same order, and the plan is as fresh; a path stops the point that runs along it, and a button listed before the
// object that stops its driver loses that driver without being told. Within an outer loop the
// stopped drivers wait, and a later place of their button takes it from them too.
TEST_F(AnimateSelection, StoppingTheMotionOfManyObjectsAtOnceLeavesWhatStoppingEachInTurnLeaves) {
  std::vector<ObjectRecord*> p;
  for (int i = 0; i < 6; ++i) p.push_back(view.Point(100 + 40 * i, 300));
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {p[0], p[1]});
  ObjectRecord* onCircle = OnPath(circle);
  SetButtonMotionEnded(NoteButtonEnded);
  struct Outcome {
    std::vector<std::pair<ObjectRecord*, ObjectRecord*>> running;  // moved object, button
    std::vector<ObjectRecord*> ended;
    std::int32_t planStale;
    bool operator==(const Outcome&) const = default;
  };
  const auto run = [&](const std::vector<ObjectRecord*>& objects, bool batched, bool outerLoop) {
    const auto start = [&](MotionDriver* driver, ObjectRecord* button) {
      EXPECT_EQ(StartMotionDriver(driver, button, nullptr), kResultSuccess);
    };
    const auto wander = [](ObjectRecord* point) {
      return NewMotionDriver(point, nullptr, kDriveRandomWander, kTravelLoop, 1, MotionSpeedUnit());
    };
    start(wander(p[2]), p[5]);
    start(wander(p[3]), p[4]);
    start(NewMotionDriver(onCircle, circle, kDriveAlongPath, kTravelLoop, 1, MotionSpeedUnit()), p[5]);
    start(wander(p[4]), nullptr);
    start(wander(p[0]), p[3]);
    EndedButtons.clear();
    if (outerLoop) EnterDriverLoop();
    if (batched) {
      EXPECT_TRUE(StopMotionOfObjects(objects));
    } else {
      for (ObjectRecord* object : objects) StopMotionOfObject(object, true, true);
    }
    Outcome outcome;
    outcome.planStale = view.sketch()->tick.motion.planStale;
    if (outerLoop) LeaveDriverLoop();
    for (MotionDriver* d = view.sketch()->tick.motion.driverList; d != nullptr; d = d->next) {
      outcome.running.emplace_back(d->movedObject, d->button);
    }
    outcome.ended = EndedButtons;
    SetButtonMotionEnded(nullptr);
    StopAllMotion(0);
    SetButtonMotionEnded(NoteButtonEnded);
    return outcome;
  };
  const std::vector<std::vector<ObjectRecord*>> cases = {
      {p[3], circle, p[5], p[3]}, {p[4], p[3]}, {p[5], p[2]}, {p[1], circle}, {p[2], p[0], p[5]}, {p[3], p[0], p[3]},
      {p[1]}, {p[2], circle, p[0]}, {p[0], p[2], circle}, {p[2], circle, p[3]},
  };
  for (const bool outerLoop : {false, true}) {
    for (const auto& objects : cases) {
      const Outcome alone = run(objects, false, outerLoop);
      const Outcome batched = run(objects, true, outerLoop);
      EXPECT_EQ(batched.running, alone.running) << objects.size() << " objects, outer loop " << outerLoop;
      EXPECT_EQ(batched.ended, alone.ended) << objects.size() << " objects, outer loop " << outerLoop;
      EXPECT_EQ(batched.planStale, alone.planStale) << objects.size() << " objects, outer loop " << outerLoop;
    }
  }
  const Outcome pathLast = run({p[2], circle}, true, false);
  EXPECT_EQ(pathLast.ended, (std::vector<ObjectRecord*>{p[5]})) << "the path stops the button's last driver";
  EXPECT_EQ(pathLast.running.size(), 3U);
  const Outcome buttonFirst = run({p[5], p[2], circle}, true, false);
  EXPECT_TRUE(buttonFirst.ended.empty());
  EXPECT_EQ(buttonFirst.running.size(), 3U);
}

namespace {

// What a button's end does in the table below: starts a driver for a button, or stops the
// drivers of one. Each fires once.
struct EndedAction {
  int ended = -1;  // the button whose end runs it
  int point = -1;  // the point a start drives, -1 for a stop
  int button = -1;
};
struct EndedActions {
  std::vector<EndedAction> actions;
  std::vector<ObjectRecord*> points, buttons;
  std::vector<std::string> told;
  const std::map<const ObjectRecord*, std::string>* names = nullptr;
};
EndedActions* Reacting = nullptr;

void RunEndedActions(ObjectRecord* button) {
  EndedActions& r = *Reacting;
  r.told.push_back(r.names->at(button));
  for (EndedAction& action : r.actions) {
    if (action.ended < 0 || r.buttons[static_cast<std::size_t>(action.ended)] != button) continue;
    action.ended = -1;
    ObjectRecord* other = r.buttons[static_cast<std::size_t>(action.button)];
    if (action.point < 0) {
      StopDriversOfButton(other);
    } else {
      EXPECT_EQ(StartMotionDriver(NewMotionDriver(r.points[static_cast<std::size_t>(action.point)], nullptr,
                                                  kDriveRandomWander, kTravelLoop, 1, MotionSpeedUnit()),
                                  other, nullptr),
                kResultSuccess);
    }
  }
}

}  // namespace

// Starts and stops of the drivers of several buttons leave the drivers in their order, and tell
// each button its motion ended once its last driver in the list goes, in the order of the stops,
// also when a button's end starts or stops other drivers during the walk that stops the list.
TEST_F(AnimateSelection, StopsThroughButtonsTellEachButtonWhenItsLastDriverGoes) {
  std::vector<ObjectRecord*> p, b;
  std::map<const ObjectRecord*, std::string> names;
  for (int i = 0; i < 6; ++i) {
    p.push_back(view.Point(100 + 40 * i, 300));
    names[p.back()] = "p" + std::to_string(i);
  }
  for (int i = 0; i < 3; ++i) {
    b.push_back(view.Point(100 + 40 * i, 100));
    names[b.back()] = "b" + std::to_string(i);
  }
  names[nullptr] = "-";
  enum Op { kStart, kStopButton, kStopPoint, kStopPointsInLoop, kTakeButton, kStopAll };
  struct Step {
    Op op;
    std::vector<int> points;  // the point started or stopped
    int button = -1;          // the button started with, stopped or taken (in a loop, after its stops)
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<EndedAction> actions;
    std::vector<std::string> told;
    std::string running;  // newest first, point/button
  };
  const std::vector<Case> cases = {
      {"a button's drivers behind another's", {{kStart, {0}, 0}, {kStart, {1}, 0}, {kStart, {2}, 1}, {kStart, {3}, 1},
                                                {kStopButton, {}, 0}}, {}, {"b0"}, "p3/b1 p2/b1"},
      {"interleaved buttons", {{kStart, {0}, 0}, {kStart, {1}, 1}, {kStart, {2}, 0}, {kStart, {3}, 1},
                               {kStopButton, {}, 1}, {kStopPoint, {2}}, {kStopPoint, {0}}}, {}, {"b1", "b0"}, ""},
      {"a driver without a button", {{kStart, {0}, 0}, {kStart, {1}, -1}, {kStopPoint, {0}}}, {}, {"b0"}, "p1/-"},
      {"an end starts a driver of another button",
       {{kStart, {0}, 0}, {kStart, {1}, 1}, {kStopPoint, {0}}, {kStopButton, {}, 1}}, {{0, 4, 1}}, {"b0", "b1"}, ""},
      {"an end during the walk starts one", {{kStart, {0}, 1}, {kStart, {1}, 0}, {kStart, {2}, 0},
                                             {kStopPointsInLoop, {2, 1, 0}}}, {{0, 5, 2}}, {"b0", "b1"}, "p5/b2"},
      {"an end stops the driver the walk goes to next", {{kStart, {0}, 2}, {kStart, {1}, 1}, {kStart, {2}, 0},
                                                        {kStopPointsInLoop, {2, 0}}}, {{0, -1, 1}}, {"b0", "b1", "b2"}, ""},
      {"an end stops drivers of its own button's walk", {{kStart, {0}, 0}, {kStart, {1}, 1}, {kStart, {2}, 0},
                                                         {kStart, {3}, 1}, {kStopPoint, {3}}, {kStopButton, {}, 0}},
       {{0, -1, 1}}, {"b0", "b1"}, ""},
      {"a taken button is not told", {{kStart, {0}, 0}, {kStart, {1}, 0}, {kStart, {2}, 1}, {kTakeButton, {}, 0},
                                      {kStopPoint, {0}}, {kStopPoint, {1}}, {kStopButton, {}, 1}, {kStart, {3}, 0},
                                      {kStopPoint, {3}}}, {}, {"b1", "b0"}, ""},
      {"a waiting stop loses a taken button", {{kStart, {0}, 0}, {kStart, {1}, 1}, {kStopPointsInLoop, {0}, 0},
                                               {kStopButton, {}, 1}}, {}, {"b1"}, ""},
      {"a start takes over a driver of its own button", {{kStart, {0}, 0}, {kStart, {0}, 0}}, {}, {"b0"}, "p0/b0"},
      {"stopping everything", {{kStart, {0}, 0}, {kStart, {1}, 1}, {kStart, {2}, 0}, {kStopAll, {}}}, {}, {"b1", "b0"}, ""},
  };
  for (const Case& c : cases) {
    EndedActions reacting{c.actions, p, b, {}, &names};
    Reacting = &reacting;
    SetButtonMotionEnded(RunEndedActions);
    const auto stop = [&](int point) { StopMotionDriver(FindDriverOfObject(p[static_cast<std::size_t>(point)])); };
    for (const Step& step : c.steps) {
      ObjectRecord* button = step.button >= 0 ? b[static_cast<std::size_t>(step.button)] : nullptr;
      switch (step.op) {
        case kStart:
          EXPECT_EQ(StartMotionDriver(NewMotionDriver(p[static_cast<std::size_t>(step.points[0])], nullptr,
                                                      kDriveRandomWander, kTravelLoop, 1, MotionSpeedUnit()),
                                      button, nullptr),
                    kResultSuccess)
              << c.what;
          break;
        case kStopButton: StopDriversOfButton(button); break;
        case kStopPoint: stop(step.points[0]); break;
        case kStopPointsInLoop:
          EnterDriverLoop();
          for (const int point : step.points) stop(point);
          if (button != nullptr) StopMotionOfObject(button, true, true);  // taken from the waiting stops too
          LeaveDriverLoop();
          break;
        case kTakeButton: StopMotionOfObject(button, true, true); break;
        case kStopAll: StopAllMotion(0); break;
      }
    }
    std::string running;
    for (MotionDriver* d = view.sketch()->tick.motion.driverList; d != nullptr; d = d->next) {
      if (d->next != nullptr) {
        EXPECT_EQ(d->next->previous, d) << c.what;
      }
      running += (running.empty() ? "" : " ") + names.at(d->movedObject) + "/" + names.at(d->button);
    }
    EXPECT_EQ(running, c.running) << c.what;
    if (view.sketch()->tick.motion.driverList != nullptr) {
      EXPECT_EQ(view.sketch()->tick.motion.driverList->previous, nullptr) << c.what;
    }
    SetButtonMotionEnded(nullptr);
    StopAllMotion(0);
    EXPECT_EQ(reacting.told, c.told) << c.what;
    Reacting = nullptr;
  }
}

// Undoing Animate while the motion runs stops it and puts back what stopping it first and then
// undoing puts back, every point in its place, and the redo makes the same motion's end again.
TEST_F(AnimateSelection, UndoingAnimateWhileItRunsPutsBackWhatUndoingAfterAStopPutsBack) {
  const auto run = [this](bool stopFirst) {
    std::vector<ObjectRecord*> points;
    for (int i = 0; i < 5; ++i) points.push_back(view.Point(100 + 40 * i, 300));
    ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {points[0], points[1]});
    ObjectRecord* onCircle = OnPath(circle);
    ObjectRecord* segment = view.Build(SegmentThroughTwoPointsConstruction, {points[2], points[3]});
    ObjectRecord* onSegment = OnPath(segment);
    ObjectRecord* kept = view.Point(500, 100);
    Select({kept});
    EXPECT_EQ(::AnimateSelection(), kResultSuccess);
    Select({onCircle, onSegment});
    EXPECT_EQ(::AnimateSelection(), kResultSuccess);
    for (int tick = 0; tick < 40; ++tick) view.Idle();
    if (stopFirst) StopAllMotion(kStopSelectionOnly);
    EXPECT_EQ(UndoCommand(0), kResultSuccess);
    std::vector<RealPoint> at;
    points.push_back(onCircle);
    points.push_back(onSegment);
    for (ObjectRecord* point : points) at.push_back(view.PositionOf(point));
    const bool keptRuns = FindDriverOfObject(kept) != nullptr;
    const std::int32_t drivers = DriverCount();
    StopAllMotion(0);
    EXPECT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
    for (ObjectRecord* point : points) at.push_back(view.PositionOf(point));
    return std::make_tuple(at, keptRuns, drivers);
  };
  const auto stopped = run(true);
  const auto running = run(false);
  EXPECT_TRUE(std::get<1>(running)) << "a motion the undo does not concern runs on";
  EXPECT_EQ(std::get<2>(running), 1);
  ASSERT_EQ(std::get<0>(running).size(), std::get<0>(stopped).size());
  for (std::size_t i = 0; i < std::get<0>(running).size(); ++i) {
    EXPECT_EQ(std::get<0>(running)[i].h, std::get<0>(stopped)[i].h) << i;
    EXPECT_EQ(std::get<0>(running)[i].v, std::get<0>(stopped)[i].v) << i;
  }
}
