// Animate and Move buttons run through the animation engine on the sketch tick: a move carries
// its objects to their destinations together and ends the button's run, at once in one jump on
// the second tick, or not at all when nothing would move; an animate button moves its points
// along their paths or over the window until it is pressed again; either is one undo step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

// Parameters are calculations, a class of its own: installed before the sketch is made and
// removed after it is freed, so that its objects are freed by their own class.
using CalculationClass = InstalledCalculationClass;

class ButtonMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallButtonMotions(true);
    savedSpeed_ = Preferences.normalSpeed;
    Preferences.normalSpeed = 0.6;  // the preferences' default
  }
  void TearDown() override {
    Preferences.normalSpeed = savedSpeed_;
    InstallButtonMotions(false);
  }

  // A Move button's second parameter: 1 takes the destinations where they stand, 0 follows them.
  static constexpr std::uint16_t kTakeDestination = 1;
  static constexpr std::uint16_t kFollowDestination = 0;
  static ObjectRecord* Button(std::int32_t action, std::uint16_t parameter, std::initializer_list<ObjectRecord*> targets,
                              std::uint16_t second = kTakeDestination) {
    ButtonAttributes attributes{};
    attributes.action = action;
    attributes.parameter = parameter;
    attributes.secondParameter = second;
    return ConstructButton(attributes, targets);
  }

  CalculationClass calculations_;
  SketchHarness view;
  double savedSpeed_ = 0;
};

TEST_F(ButtonMotion, AMoveCarriesEveryObjectToItsDestinationTogetherAndEndsTheRun) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* to = view.Point(190, 100);
  ObjectRecord* b = view.Point(100, 200);
  ObjectRecord* toB = view.Point(145, 200);
  ObjectRecord* move = Button(kButtonMove, 1, {a, to, b, toB});
  const std::int32_t steps = view.UndoSteps();
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  EXPECT_TRUE(IsButtonRunning(move));
  view.Idle(10);
  const double aMoved = view.PositionOf(a).h - 100;
  const double bMoved = view.PositionOf(b).h - 100;
  EXPECT_GT(aMoved, 0);
  EXPECT_NEAR(bMoved, aMoved / 2, 1e-9) << "half the way: both arrive together";
  view.Idle(200);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 190);
  EXPECT_DOUBLE_EQ(view.PositionOf(b).h, 145);
  EXPECT_FALSE(IsButtonRunning(move)) << "the run ends with its last driver";
  EXPECT_EQ(view.UndoSteps(), steps + 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
}

TEST_F(ButtonMotion, AMoveAtOnceJumpsOnTheSecondTick) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* to = view.Point(400, 300);
  ObjectRecord* move = Button(kButtonMove, kMoveInstant, {a, to});
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
  view.Idle();
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 400);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 300);
  view.Idle();
  EXPECT_FALSE(IsButtonRunning(move));
}

// Performed by an all-at-once presentation, a move at once ends before the press returns: its
// point stands at its destination, the sketch ran the two ticks the move takes, each at once, and
// the move is one undo step.
TEST_F(ButtonMotion, AMoveAtOnceInAPresentationEndsBeforeThePressReturns) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* to = view.Point(400, 300);
  ObjectRecord* move = Button(kButtonMove, kMoveInstant, {a, to});
  ObjectRecord* present = Button(kButtonPresent, 0, {move}, 0);
  const std::int32_t steps = view.UndoSteps();
  const std::uint32_t ticks = view.sketch()->tick.tickCount;
  ASSERT_EQ(RunActionButton(present), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 400);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 300);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_FALSE(IsButtonRunning(present));
  EXPECT_EQ(view.sketch()->tick.tickCount - ticks, 2u);
  EXPECT_EQ(view.UndoSteps(), steps + 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 100);
}

// A presentation the queue runs runs inside a tick of the sketch: its move at once nests no tick
// and ends on the ticks that follow, where it would have gone.
TEST_F(ButtonMotion, AMoveAtOnceInAPresentationTheQueueRunsEndsOnTheFollowingTicks) {
  const auto saved = ActivityHooks.serviceButtonQueue;
  ActivityHooks.serviceButtonQueue = ServiceButtonQueue;  // as the program's start installs it
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* to = view.Point(400, 300);
  ObjectRecord* present = Button(kButtonPresent, 0, {Button(kButtonMove, kMoveInstant, {a, to})}, 0);
  ObjectRecord* sequence = Button(kButtonPresent, kPresentSequence, {Button(kButtonHide, 0, {view.Point(10, 10)}, 0), present}, 1);
  ASSERT_EQ(RunActionButton(sequence), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 100);
  view.Idle(20);  // the pause, 100 ms, and the ticks of the move
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 400);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 300);
  EXPECT_FALSE(IsButtonRunning(sequence));
  ActivityHooks.serviceButtonQueue = saved;
}

TEST_F(ButtonMotion, AMoveWithNothingToMoveStartsNothing) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* there = view.Point(100, 100);
  ObjectRecord* move = Button(kButtonMove, 1, {a, there});
  EXPECT_EQ(RunActionButton(move), kResultNothingToMove);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
}

TEST_F(ButtonMotion, AnAnimateButtonRunsUntilPressedAgain) {
  ObjectRecord* centre = view.Point(200, 200);
  ObjectRecord* rim = view.Point(260, 200);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* onCircle = view.Build(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
  ObjectRecord* a = view.Point(100, 400);
  ObjectRecord* b = view.Point(300, 400);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* onSegment = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
  ObjectRecord* wanderer = view.Point(300, 300);
  ObjectRecord* animate = Button(kButtonAnimate, 0, {onCircle, onSegment, wanderer});
  // The point on the segment goes back and forth.
  AnimationSettingsOf(animate, 1)->flags = kAnimateBidirectional << kAnimateDirectionShift;
  const RealPoint wandererStart = view.PositionOf(wanderer);
  const std::int32_t steps = view.UndoSteps();
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  EXPECT_TRUE(IsButtonRunning(animate));
  const RealPoint circleStart = view.PositionOf(onCircle);
  double leastH = 1e9;
  double mostH = -1e9;
  for (int tick = 0; tick < 400; ++tick) {
    view.Idle();
    const RealPoint p = view.PositionOf(onCircle);
    EXPECT_NEAR(std::hypot(p.h - 200, p.v - 200), 60, 1e-6) << "stays on its circle";
    const RealPoint s = view.PositionOf(onSegment);
    EXPECT_DOUBLE_EQ(s.v, 400);
    leastH = std::fmin(leastH, s.h);
    mostH = std::fmax(mostH, s.h);
  }
  EXPECT_GE(leastH, 100);
  EXPECT_LE(mostH, 300);
  EXPECT_LT(leastH, 110) << "it reached both ends";
  EXPECT_GT(mostH, 290);
  EXPECT_NE(view.PositionOf(onCircle).h, circleStart.h);
  const RealPoint wandered = view.PositionOf(wanderer);
  EXPECT_NE(wandered.h, wandererStart.h);
  EXPECT_EQ(view.UndoSteps(), steps + 1);
  // Pressed again it stops instead of starting a second run.
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  EXPECT_FALSE(IsButtonRunning(animate));
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
  const RealPoint stopped = view.PositionOf(onCircle);
  view.Idle(5);
  EXPECT_DOUBLE_EQ(view.PositionOf(onCircle).h, stopped.h);
}

TEST_F(ButtonMotion, AnAnimateButtonAtRandomOnceJumpsItsPointAlongItsPathOnceAndEnds) {
  ObjectRecord* a = view.Point(100, 400);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, view.Point(300, 400)});
  ObjectRecord* onSegment = view.Build(PointOnObjectConstruction, {ab}, PathRowOfObject(ab)->parameterWords);
  ObjectRecord* animate = Button(kButtonAnimate, 0, {onSegment});
  AnimationSettingsOf(animate, 0)->flags = kAnimateOnceOnly | kAnimateRandom << kAnimateDirectionShift;
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  ASSERT_NE(view.sketch()->tick.motion.driverList, nullptr);
  EXPECT_EQ(view.sketch()->tick.motion.driverList->driverClass, kDriveRandomOnPath);
  view.Idle(2);
  EXPECT_DOUBLE_EQ(view.PositionOf(onSegment).v, 400) << "it lands on its path";
  EXPECT_FALSE(IsButtonRunning(animate)) << "one jump, then the run ends";
}

// A free point wanders at its speed, turning a little on every tick; in the outer fifth of the
// window it is pushed back in, at full speed once it is a tenth of the window beyond its edge.
TEST_F(ButtonMotion, AWanderingPointKeepsItsSpeedAndComesBackIntoTheWindow) {
  const ShortRect window = view.sketch()->visibleArea;
  const double width = window.right - window.left;
  const double height = window.bottom - window.top;
  ObjectRecord* wanderer = view.Point(window.right + 0.5 * width, window.bottom + 0.5 * height);
  ObjectRecord* animate = Button(kButtonAnimate, 0, {wanderer});
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  const double speed = 3 * Preferences.normalSpeed;  // the settings' normal speed
  const auto fraction = [](double at, double low, double extent) { return (at - low) / extent; };
  bool cameIn = false;
  RealPoint before = view.PositionOf(wanderer);
  for (int tick = 0; tick < 3000; ++tick) {
    view.Idle();
    const RealPoint after = view.PositionOf(wanderer);
    const double fh = fraction(before.h, window.left, width);
    const double fv = fraction(before.v, window.top, height);
    if (fh > 1.1) {
      EXPECT_LE(after.h, before.h) << "pushed back at full speed, tick " << tick;
    }
    if (fv > 1.1) {
      EXPECT_LE(after.v, before.v) << "pushed back at full speed, tick " << tick;
    }
    EXPECT_LE(std::fabs(after.h - before.h), 2 * speed + 1e-9);
    EXPECT_LE(std::fabs(after.v - before.v), 2 * speed + 1e-9);
    if (fh >= 0.2 && fh <= 0.8 && fv >= 0.2 && fv <= 0.8) {
      EXPECT_NEAR(std::hypot(after.h - before.h, after.v - before.v), speed, 1e-9) << "unsteered, it keeps its speed";
    }
    const bool inside = after.h >= window.left && after.h <= window.right && after.v >= window.top && after.v <= window.bottom;
    if (cameIn) {
      EXPECT_GE(after.h, window.left - 0.1 * width - speed) << "it stays near the window, tick " << tick;
      EXPECT_LE(after.h, window.right + 0.1 * width + speed);
      EXPECT_GE(after.v, window.top - 0.1 * height - speed);
      EXPECT_LE(after.v, window.bottom + 0.1 * height + speed);
    }
    cameIn = cameIn || inside;
    before = after;
  }
  EXPECT_TRUE(cameIn) << "it came back into the window";
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
}

TEST_F(ButtonMotion, AOnceOnlyWanderMakesASingleMove) {
  ObjectRecord* wanderer = view.Point(400, 300);
  ObjectRecord* animate = Button(kButtonAnimate, 0, {wanderer});
  AnimationSettingsOf(animate, 0)->flags = kAnimateOnceOnly | kAnimateRandomOnPlane << kAnimateDirectionShift;
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  view.Idle(3);
  const RealPoint moved = view.PositionOf(wanderer);
  EXPECT_NEAR(std::hypot(moved.h - 400, moved.v - 300), 3 * Preferences.normalSpeed, 1e-9) << "one step at its speed";
  EXPECT_FALSE(IsButtonRunning(animate));
  view.Idle(3);
  EXPECT_DOUBLE_EQ(view.PositionOf(wanderer).h, moved.h);
}

TEST_F(ButtonMotion, AnAnimateButtonWithNothingToAnimateSaysSo) {
  // A button is nothing a motion moves.
  ObjectRecord* hide = Button(kButtonHide, 0, {view.Point(100, 100)});
  ObjectRecord* animate = Button(kButtonAnimate, 0, {hide});
  EXPECT_EQ(RunActionButton(animate), kResultNothingToMove);
  EXPECT_FALSE(IsButtonRunning(animate));
}

TEST_F(ButtonMotion, AnAnimateButtonOfAConstructedPointAnimatesThePointsItIsBuiltFrom) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* midpoint = view.Build(MidpointConstruction, {view.Build(SegmentThroughTwoPointsConstruction, {a, b})});
  ObjectRecord* animate = Button(kButtonAnimate, 0, {midpoint});
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  EXPECT_TRUE(IsButtonRunning(animate));
  view.Idle(20);
  const RealPoint pa = view.PositionOf(a);
  const RealPoint pb = view.PositionOf(b);
  EXPECT_FALSE(pa.h == 100 && pa.v == 100) << "its parents wander";
  EXPECT_FALSE(pb.h == 200 && pb.v == 100);
  const RealPoint m = view.PositionOf(midpoint);
  EXPECT_NEAR(m.h, (pa.h + pb.h) / 2, 1e-9) << "and it stays their midpoint";
  EXPECT_NEAR(m.v, (pa.v + pb.v) / 2, 1e-9);
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
}

TEST_F(ButtonMotion, AMoveCarriesAConstructedPointByThePointsItIsBuiltFrom) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* midpoint = view.Build(MidpointConstruction, {view.Build(SegmentThroughTwoPointsConstruction, {a, b})});
  ObjectRecord* to = view.Point(150, 300);
  ObjectRecord* move = Button(kButtonMove, 1, {midpoint, to});
  const std::int32_t steps = view.UndoSteps();
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  view.Idle(10);
  EXPECT_GT(view.PositionOf(midpoint).v, 100) << "on its way";
  EXPECT_LT(view.PositionOf(midpoint).v, 300);
  view.Idle(300);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_NEAR(view.PositionOf(midpoint).h, 150, 1e-6);
  EXPECT_NEAR(view.PositionOf(midpoint).v, 300, 1e-6);
  EXPECT_NEAR(view.PositionOf(a).v, 300, 1e-6) << "the segment went along, unchanged";
  EXPECT_NEAR(view.PositionOf(b).h - view.PositionOf(a).h, 100, 1e-6);
  EXPECT_EQ(view.UndoSteps(), steps + 1);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, 100);
  EXPECT_DOUBLE_EQ(view.PositionOf(b).v, 100);
  EXPECT_DOUBLE_EQ(view.PositionOf(midpoint).v, 100);
}

// A point on a path slides along it, the shorter way round a closed one, and stops where the
// path comes nearest to its destination.
TEST_F(ButtonMotion, AMoveSlidesAPointOnAPathAlongItToTheNearestPlace) {
  struct Case {
    const char* what;
    bool circle;
    RealPoint destination;
    RealPoint arrival;
  };
  const double angle = 0.5;
  const RealPoint onRim{200 + 60 * std::cos(angle), 200 - 60 * std::sin(angle)};
  const Case cases[] = {
      {"across the seam of the circle's parameters", true, onRim, onRim},
      {"the other way across it", true, RealPoint{onRim.h, 200 + 60 * std::sin(angle)},
       RealPoint{onRim.h, 200 + 60 * std::sin(angle)}},
      {"to the foot of a destination off the segment", false, RealPoint{250, 300}, RealPoint{250, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectRecord* path = c.circle ? view.Build(CircleByCentreAndPointConstruction, {view.Point(200, 200), view.Point(260, 200)})
                                  : view.Build(SegmentThroughTwoPointsConstruction, {view.Point(100, 400), view.Point(300, 400)});
    ObjectRecord* point = view.Build(PointOnObjectConstruction, {path}, PathRowOfObject(path)->parameterWords);
    const RealPoint start = view.PositionOf(point);
    ObjectRecord* move = Button(kButtonMove, 1, {point, view.Point(c.destination.h, c.destination.v)});
    ASSERT_EQ(RunActionButton(move), kResultSuccess);
    const double way = std::hypot(c.arrival.h - start.h, c.arrival.v - start.v);
    for (int tick = 0; tick < 300 && IsButtonRunning(move); ++tick) {
      view.Idle();
      const RealPoint p = view.PositionOf(point);
      if (c.circle) {
        EXPECT_NEAR(std::hypot(p.h - 200, p.v - 200), 60, 1e-6) << "it keeps to its circle";
      } else {
        EXPECT_DOUBLE_EQ(p.v, 400) << "it keeps to its segment";
      }
      EXPECT_LE(std::hypot(p.h - start.h, p.v - start.v), way + 1e-6) << "it takes the shorter way";
    }
    EXPECT_FALSE(IsButtonRunning(move)) << "it stops when there";
    EXPECT_NEAR(view.PositionOf(point).h, c.arrival.h, 1e-6);
    EXPECT_NEAR(view.PositionOf(point).v, c.arrival.v, 1e-6);
  }
}

TEST_F(ButtonMotion, AMoveOfPointsBuiltFromEachOtherSaysSoOnceAndMovesTheRest) {
  RecordingAlerts alerts;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(200, 100);
  ObjectRecord* midpoint = view.Build(MidpointConstruction, {view.Build(SegmentThroughTwoPointsConstruction, {a, b})});
  // The midpoint's motion moves a, so a's own motion takes a over from it.
  ObjectRecord* move = Button(kButtonMove, 2, {midpoint, view.Point(150, 300), a, view.Point(100, 200)});
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].caption, "Motion");
  EXPECT_NE(alerts.Calls()[0].text.find("geometrically defined in terms of each other"), std::string::npos);
  EXPECT_EQ(view.sketch()->tick.motion.paused, 0) << "the motion goes on after the notice";
  view.Idle(300);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_NEAR(view.PositionOf(a).h, 100, 1e-6);
  EXPECT_NEAR(view.PositionOf(a).v, 200, 1e-6);
  EXPECT_EQ(alerts.Calls().size(), 1u);
}

// A followed destination that stops existing is waited for; once back, the move goes on to it.
TEST_F(ButtonMotion, AMoveFollowingADestinationThatGoesAwayWaitsForItsReturn) {
  ObjectRecord* line = view.Build(SegmentThroughTwoPointsConstruction, {view.Point(100, 100), view.Point(500, 100)});
  ObjectRecord* centre = view.Point(300, 100);
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, view.Point(300, 150)});
  ObjectRecord* meeting = view.Build(StraightCircleIntersectionFirstConstruction, {line, circle});
  ASSERT_NE(meeting->defined, 0);
  ObjectRecord* a = view.Point(100, 300);
  ObjectRecord* move = Button(kButtonMove, 1, {a, meeting}, kFollowDestination);
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  view.Idle(10);
  const auto moveCentre = [&](RealPoint to) {
    SetPointPosition(centre, to, 1, nullptr);
    UpdateObject(circle, nullptr, true);
    UpdateObject(meeting, nullptr, true);
  };
  moveCentre(RealPoint{300, -500});
  ASSERT_EQ(meeting->defined, 0);
  const RealPoint waiting = view.PositionOf(a);
  view.Idle(30);
  EXPECT_TRUE(IsButtonRunning(move)) << "it waits";
  EXPECT_DOUBLE_EQ(view.PositionOf(a).h, waiting.h);
  EXPECT_DOUBLE_EQ(view.PositionOf(a).v, waiting.v);
  moveCentre(RealPoint{300, 100});
  ASSERT_NE(meeting->defined, 0);
  view.Idle(400);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_NEAR(view.PositionOf(a).h, view.PositionOf(meeting).h, 1e-6) << "and goes on to it once it is back";
  EXPECT_NEAR(view.PositionOf(a).v, view.PositionOf(meeting).v, 1e-6);
}

// With a followed destination the move goes where the destination is now, wherever it went.
TEST_F(ButtonMotion, AMoveFollowingItsDestinationGoesWhereTheDestinationWent) {
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* to = view.Point(300, 100);
  ObjectRecord* move = Button(kButtonMove, 1, {a, to}, kFollowDestination);
  ASSERT_EQ(RunActionButton(move), kResultSuccess);
  view.Idle(10);
  view.Drag({300, 100}, {300, 250});
  view.Idle(400);
  EXPECT_FALSE(IsButtonRunning(move));
  EXPECT_NEAR(view.PositionOf(a).h, view.PositionOf(to).h, 1e-6);
  EXPECT_NEAR(view.PositionOf(a).v, view.PositionOf(to).v, 1e-6);
  EXPECT_GT(view.PositionOf(a).v, 200) << "it went where the destination was dragged";
}


// A parameter target changes its value on the tick: continuously by rate / period every 16 ms, or
// in jumps of the rate once a period, back and forth between the ends of its range.
struct ParameterRun {
  const char* name;
  std::uint32_t flags;  // direction and discrete bits of the button's settings
  double rate;
  double period;
  double start;
  int ticks;           // each one 16 ms on the settable clock
  double expected;
};

using ParameterMotion = ButtonMotion;

TEST_F(ParameterMotion, AnAnimateButtonStepsItsParameterTargetOnTheClock) {
  const ParameterRun runs[] = {
      {"continuous, increasing", 0, 1, 1, 0, 10, 10 * 0.016},
      {"continuous, decreasing", kAnimateBackward << kAnimateDirectionShift, 1, 1, 5, 10, 5 - 10 * 0.016},
      {"continuous, wraps round the range", 0, 10, 1, 9.9, 1, 0.06},
      {"back and forth, reflects at the top", kAnimateBidirectional << kAnimateDirectionShift, 10, 1, 9.9, 1, 9.94},
      // Jumps: the first at once, the next after the period of 500 ms (31 ticks is 496 ms).
      {"discrete, first jump at once", kAnimateDiscrete, 2, 0.5, 0, 1, 2},
      {"discrete, waits out its period", kAnimateDiscrete, 2, 0.5, 0, 31, 2},
      {"discrete, second jump", kAnimateDiscrete, 2, 0.5, 0, 33, 4},
  };
  for (const ParameterRun& run : runs) {
    SCOPED_TRACE(run.name);
    ObjectRecord* parameter = CreateParameter(0, kParameterCategory, run.start);
    ASSERT_NE(parameter, nullptr);
    ObjectRecord* animate = Button(kButtonAnimate, 0, {parameter});
    UpdateObject(parameter, nullptr, true);  // as the sketch's update computes a new object
    AnimationSettingsRecord* settings = AnimationSettingsOf(animate, 0);
    ASSERT_NE(settings, nullptr);
    settings->flags = run.flags;
    settings->rangeLow = EncodePackedReal(0);
    settings->rangeHigh = EncodePackedReal(10);
    settings->speed = EncodePackedReal(run.rate);
    settings->step = EncodePackedReal(run.period);
    ASSERT_EQ(RunActionButton(animate), kResultSuccess);
    EXPECT_TRUE(IsButtonRunning(animate));
    view.Idle(run.ticks);
    EXPECT_NEAR(GetParameterValue(parameter), run.expected, 1e-6);
    ASSERT_EQ(RunActionButton(animate), kResultSuccess);
    EXPECT_FALSE(IsButtonRunning(animate));
  }
}

TEST_F(ParameterMotion, AParameterThatStopsBeingOneEndsItsDriver) {
  ObjectRecord* parameter = CreateParameter(0, kParameterCategory, 1);
  ObjectRecord* animate = Button(kButtonAnimate, 0, {parameter});
  UpdateObject(parameter, nullptr, true);
  ASSERT_EQ(RunActionButton(animate), kResultSuccess);
  view.Idle(2);
  Calculation(parameter)->measurement.valueDefined = 0;  // its calculation no longer gives a number
  view.Idle(2);
  EXPECT_FALSE(IsButtonRunning(animate));
}

}  // namespace

namespace {

// A sequence runs its next target from the engine's stop of the driver that ended its last one.
// That target may stop other drivers at once, the one next in the driver list among them; the
// engine's walk over its stopped drivers goes on over what is left. The rows: the next target
// animates or moves the point an older driver moves, or stops every motion.
struct ChainedStop {
  const char* what;
  std::int32_t action;  // of the sequence's second target
  bool onOtherPoint;    // it acts on the point the older driver moves
};

}  // namespace

TEST_F(ButtonMotion, ASequenceRunOnFromAMotionsEndMayStopTheDriversAfterIt) {
  const ChainedStop rows[] = {
      {"animates the other point", kButtonAnimate, true},
      {"moves the other point", kButtonMove, true},
      {"stops every motion", kButtonPresent, false},
  };
  for (const ChainedStop& row : rows) {
    SCOPED_TRACE(row.what);
    ObjectRecord* a = view.Point(100, 100);
    ObjectRecord* b = view.Point(300, 300);
    ObjectRecord* older = Button(kButtonAnimate, 0, {b});
    ASSERT_EQ(RunActionButton(older), kResultSuccess);
    ObjectRecord* next = nullptr;
    if (row.action == kButtonAnimate) {
      next = Button(kButtonAnimate, 0, {b});
    } else if (row.action == kButtonMove) {
      next = Button(kButtonMove, 2, {b, view.Point(350, 300)});
    } else {
      // An empty presentation that stops every motion first.
      next = Button(kButtonPresent, kPresentStopMotions, {}, 0);
    }
    ObjectRecord* move = Button(kButtonMove, 2, {a, view.Point(130, 100)});
    ObjectRecord* sequence = Button(kButtonPresent, kPresentSequence, {move, next}, 0);
    ASSERT_EQ(RunActionButton(sequence), kResultSuccess);
    ASSERT_NE(view.sketch()->tick.motion.driverList, nullptr);
    EXPECT_EQ(view.sketch()->tick.motion.driverList->movedObject, a) << "the move's driver is newer";
    view.Idle(100);
    EXPECT_DOUBLE_EQ(view.PositionOf(a).h, 130);
    EXPECT_FALSE(IsButtonRunning(move));
    EXPECT_FALSE(IsButtonRunning(older)) << "its driver was stopped by the next target";
    if (row.action == kButtonMove) {
      EXPECT_DOUBLE_EQ(view.PositionOf(b).h, 350) << "the next target took the point over";
    }
    if (row.action == kButtonAnimate) {
      EXPECT_TRUE(IsButtonRunning(next));
      ASSERT_EQ(RunActionButton(next), kResultSuccess);
    }
    EXPECT_EQ(view.sketch()->tick.motion.driverList, nullptr);
  }
}
