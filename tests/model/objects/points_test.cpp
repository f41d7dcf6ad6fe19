/*
 * Checks where dependent points land and when they become undefined: intersections, points held on
 * a path, unit points on an axis and points plotted in a coordinate system. The tests build small
 * constructions from free points, then move those points and look at what the recomputation made
 * of the dependents. Points with data of their own keep a parameter, distance or coordinate pair
 * there, and the position is worked out again from it and the parents. A test that writes such
 * data directly has to call RecomputeAll before it looks at positions. Vertical coordinates grow
 * downwards, so upward distances and counter-clockwise angles reduce them.
 */
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/objects/circles.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/point_checks.h"
#include "tests/support/short_values.h"

namespace {

TEST(PointsTest, BoundsAroundTheRoundedPosition) {
  HandBuiltObjects objects;
  ObjectRecord* p = objects.FreePoint(10.5, -0.5);
  // Halves round upwards: 10.5 becomes 11 and -0.5 becomes 0. The box then reaches 3 to the left
  // and above and 4 to the right and below, giving 8 to 15 and -3 to 4.
  EXPECT_EQ(p->bounds, ShortRectOf(8, -3, 15, 4));
}

// Two circles and a line through them, all hanging off free points.
class IntersectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c1_ = objects_.FreePoint(0, 0);
    r1_ = objects_.FreePoint(5, 0);
    c2_ = objects_.FreePoint(8, 0);
    r2_ = objects_.FreePoint(13, 0);
    // Each circle is a centre and a point on its rim, so both start with radius 5. Moving only one
    // of the two points changes the radius as well as the place.
    circle1_ = objects_.Make(kCircleClass, 22, 3, {c1_, r1_}, UpdateCircleByCentreAndPoint);
    circle2_ = objects_.Make(kCircleClass, 22, 3, {c2_, r2_}, UpdateCircleByCentreAndPoint);
    a_ = objects_.FreePoint(-10, 3);
    b_ = objects_.FreePoint(10, 3);
  }
  HandBuiltObjects objects_;
  ObjectRecord *c1_, *r1_, *c2_, *r2_, *circle1_, *circle2_, *a_, *b_;
};

TEST_F(IntersectionsTest, CircleCircleBothChoicesComeAndGo) {
  ObjectRecord* first = objects_.Make(kPointClass, 40, 13, {circle1_, circle2_}, IntersectionOfCurves);
  ObjectRecord* second = objects_.Make(kPointClass, 40, 14, {circle1_, circle2_}, IntersectionOfCurves);
  // The centres are 8 apart with both radii 5, so the crossings lie at h = 4 and 3 above or below
  // the axis. Construction 13 takes the upper one, 14 the lower.
  ExpectAt(first, 4, -3, "first");
  ExpectAt(second, 4, 3, "second");
  objects_.MovePoint(c2_, 10, 0);  // touching: both on the one point
  // Between these two moves the second circle has radius |13 - 10| = 3 and does not reach the
  // first; only this move brings the radius back to 5 and makes them touch.
  objects_.MovePoint(r2_, 15, 0);
  ExpectAt(first, 5, 0, "tangent first");
  ExpectAt(second, 5, 0, "tangent second");
  objects_.MovePoint(c2_, 20, 0);  // apart
  EXPECT_FALSE(first->defined);
  EXPECT_FALSE(second->defined);
  EXPECT_DOUBLE_EQ(PointPosition(first).h, 5);  // the old position stays
  objects_.MovePoint(c2_, 8, 0);
  // The rim point stayed at 15, so the radius is now 7. The crossing is at h = (64 + 25 - 49) / 16
  // = 2.5, and v follows from the first circle's radius of 5.
  ExpectAt(first, 2.5, -std::sqrt(25 - 6.25), "back with the larger radius");
}

TEST_F(IntersectionsTest, LineCircleChoicesAndTheFallbackToTheOther) {
  ObjectRecord* line = objects_.Make(kStraightObjectClass, 12, 67, {a_, b_}, StraightThroughTwoPoints);
  ObjectRecord* first = objects_.Make(kPointClass, 40, 11, {line, circle1_}, IntersectionOfStraightAndCurve);
  ObjectRecord* second = objects_.Make(kPointClass, 40, 12, {line, circle1_}, IntersectionOfStraightAndCurve);
  // The line at v = 3 cuts the circle of radius 5 at h = -4 and 4, and the first choice is the
  // crossing met first on the way from a_ to b_.
  ExpectAt(first, -4, 3, "first");
  ExpectAt(second, 4, 3, "second");
  // A segment from inside the circle crosses it once: both constructions sit on that point.
  ObjectRecord* inside = objects_.FreePoint(0, 3);
  ObjectRecord* segment = objects_.Make(kStraightObjectClass, 14, 2, {inside, b_}, StraightThroughTwoPoints);
  ObjectRecord* once1 = objects_.Make(kPointClass, 40, 11, {segment, circle1_}, IntersectionOfStraightAndCurve);
  ObjectRecord* once2 = objects_.Make(kPointClass, 40, 12, {segment, circle1_}, IntersectionOfStraightAndCurve);
  ExpectAt(once1, 4, 3, "once, first");
  ExpectAt(once2, 4, 3, "once, second");
  // The line leaves the circle: all undefined; it comes back.
  objects_.MovePoint(a_, -10, 8);
  objects_.MovePoint(b_, 10, 8);
  EXPECT_FALSE(first->defined);
  EXPECT_FALSE(second->defined);
  // The segment still starts inside the circle and still crosses it once.
  ASSERT_TRUE(once2->defined);
  // The slanted segment has no round crossing to compare with, so the test asks only that the
  // point lies on the circle and that both constructions agree on it.
  EXPECT_NEAR(std::hypot(PointPosition(once2).h, PointPosition(once2).v), 5, 1e-9);
  EXPECT_DOUBLE_EQ(PointPosition(once1).h, PointPosition(once2).h);
  objects_.MovePoint(a_, -10, 0);
  objects_.MovePoint(b_, 10, 0);
  ExpectAt(first, -5, 0, "back, first");
  ExpectAt(second, 5, 0, "back, second");
}

TEST_F(IntersectionsTest, StraightStraightParallelIsUndefinedAndComesBack) {
  ObjectRecord* p = objects_.FreePoint(-10, -3);
  ObjectRecord* q = objects_.FreePoint(10, -3);
  ObjectRecord* l1 = objects_.Make(kStraightObjectClass, 12, 67, {a_, b_}, StraightThroughTwoPoints);
  ObjectRecord* l2 = objects_.Make(kStraightObjectClass, 12, 67, {p, q}, StraightThroughTwoPoints);
  ObjectRecord* x = objects_.Make(kPointClass, 40, 9, {l1, l2}, IntersectionOfStraights);
  // Both lines run level, at v = 3 and v = -3, and so never meet.
  EXPECT_FALSE(x->defined);
  objects_.MovePoint(q, 10, 13);
  // The second line now climbs 16 over a width of 20, a slope of 0.8. From v = -3 it reaches 3
  // after 6 / 0.8 = 7.5, at h = -10 + 7.5 = -2.5.
  ExpectAt(x, -2.5, 3, "crossing");
}

TEST(PointOnPathTest, SegmentRayLineAndCircleKeepTheirParameterWhileThePathMoves) {
  struct Case {
    const char* name;
    std::int32_t objectClass, category, construction;
    HandBuiltUpdate update;
    // Size of the point's own data in 4-byte words: 2 hold the one double of a straight path, 4
    // the cosine and sine of a circle.
    std::uint32_t words;
    RealPoint drag;   // the point is dragged here
    RealPoint foot;   // and lands here
    RealPoint after;  // where it is once the path's second point moved to (0, 20)
  };
  // A straight path stores the place as a multiple of the way from its first to its second point.
  // A drag to h = 30 on the ray is 3 times 10, which becomes 3 times 20 after the move. Segments
  // clamp the multiple to 0 to 1, rays only at 0, and lines not at all. The circle keeps the
  // direction from its centre and takes up the new radius.
  const Case cases[] = {
      {"segment", kStraightObjectClass, 14, 2, StraightThroughTwoPoints, 2, {2.5, 5}, {2.5, 0}, {0, 5}},
      {"segment beyond its end", kStraightObjectClass, 14, 2, StraightThroughTwoPoints, 2, {25, -5}, {10, 0}, {0, 20}},
      {"ray behind its start", kStraightObjectClass, 13, 68, StraightThroughTwoPoints, 2, {-5, 3}, {0, 0}, {0, 0}},
      {"ray", kStraightObjectClass, 13, 68, StraightThroughTwoPoints, 2, {30, 3}, {30, 0}, {0, 60}},
      {"line", kStraightObjectClass, 12, 67, StraightThroughTwoPoints, 2, {-5, 3}, {-5, 0}, {0, -10}},
      {"circle", kCircleClass, 22, 3, UpdateCircleByCentreAndPoint, 4, {0, -30}, {0, -10}, {0, -20}},
  };
  for (const Case& c : cases) {
    HandBuiltObjects objects;
    ObjectRecord* a = objects.FreePoint(0, 0);
    ObjectRecord* b = objects.FreePoint(10, 0);
    ObjectRecord* path = objects.Make(c.objectClass, c.category, c.construction, {a, b}, c.update);
    ObjectRecord* point = objects.Make(kPointClass, 10, 15, {path}, PointOnPath, c.words);
    SetPointPosition(point, c.drag, 1, nullptr);
    ExpectAt(point, c.foot.h, c.foot.v, c.name);
    objects.MovePoint(b, 0, 20);
    ExpectAt(point, c.after.h, c.after.v, c.name);
  }
}

TEST(PointOnPathTest, AValueFromOutsideIsStoredInThePathsForm) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(10, 0);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {a, b}, UpdateCircleByCentreAndPoint);
  ObjectRecord* point = objects.Make(kPointClass, 10, 15, {circle}, PointOnPath, 4);
  const double theta = kGeometryHalfPi;
  // The angle is passed in by the caller, and the point has to turn it into the cosine and sine
  // that a circle's points store.
  SetPointPosition(point, {0, -10}, 1, &theta);
  const auto* stored = static_cast<const CircleStoredParameter*>(objects.Data(point));
  EXPECT_NEAR(stored->cosine, 0, 1e-12);
  EXPECT_NEAR(stored->sine, 1, 1e-12);
  objects.MovePoint(b, 20, 0);
  ExpectAt(point, 0, -20, "circle grown");
  // An undefined path takes its points with it.
  objects.MovePoint(b, 0, 0);
  // The rim point now sits on the centre, so the circle has radius 0 and is undefined. The stored
  // direction survives, which is why the point returns straight above the centre once there is a
  // radius again.
  EXPECT_FALSE(point->defined);
  objects.MovePoint(b, 0, 5);
  ExpectAt(point, 0, -5, "circle back");
}

TEST(UnitPointsTest, KeepTheirDistanceAndStayOnThePositiveSide) {
  HandBuiltObjects objects;
  ObjectRecord* origin = objects.FreePoint(100, 100);
  ObjectRecord* horizontal = objects.Make(kPointClass, 35, 56, {origin}, UnitPointOnAxis, 2);
  ObjectRecord* vertical = objects.Make(kPointClass, 35, 57, {origin}, UnitPointOnAxis, 2);
  *static_cast<double*>(objects.Data(horizontal)) = 40;
  *static_cast<double*>(objects.Data(vertical)) = 30;
  ObjectRecord* fromPoints = objects.Make(kPointClass, 35, 58, {horizontal}, UnitPointOnOtherAxis);
  // The distances above were written straight into the points' data, and nothing moves until this
  // call.
  objects.RecomputeAll();
  ExpectAt(horizontal, 140, 100, "horizontal");
  ExpectAt(vertical, 100, 70, "vertical lies above");
  // This point has no distance of its own: it takes the 40 of its horizontal parent and lays it
  // off upwards from the same origin, 100 - 40 = 60.
  ExpectAt(fromPoints, 100, 60, "the other axis with the parent's distance");
  objects.MovePoint(origin, 0, 0);
  ExpectAt(horizontal, 40, 0, "moved with its origin");
  // Dragged onto and past the origin it stays 0.1 pixel away.
  SetPointPosition(horizontal, {-25, 7}, 1, nullptr);
  ExpectAt(horizontal, 0.1, 0, "at the minimum");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(objects.Data(horizontal)), 0.1);
  SetPointPosition(vertical, {3, 50}, 1, nullptr);
  // A drag to v = 50 is below the origin, on the negative side of the upward axis, so the distance
  // stops at its minimum of 0.1.
  ExpectAt(vertical, 0, -0.1, "vertical minimum");
  SetPointPosition(vertical, {3, -50}, 1, nullptr);
  ExpectAt(vertical, 0, -50, "vertical dragged up");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(objects.Data(vertical)), 50);
}

class PlottedPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentSketch;
    // The plotted points take the angle unit from the current sketch, so the test puts in one of
    // its own; TearDown must put the old one back, since sketch_ goes away with the fixture.
    CurrentSketch = &sketch_;
    system_ = objects_.Make(kCoordinateSystemClass, 34, 65, {}, nullptr);
    system_->defined = 1;
    auto* frame = ObjectClassData<CoordinateSystemData>(system_);
    // The system has no update routine, so this hand-made frame lasts through each RecomputeAll.
    // The units differ on purpose: a mix-up of the axes would show in the positions.
    frame->origin = RealPoint{200, 300};
    frame->unitH = 10;
    frame->unitV = 20;
    x = objects_.MeasuredValue(0);
    y = objects_.MeasuredValue(0);
  }
  void TearDown() override {
    CurrentSketch = saved_;
  }
  HandBuiltObjects objects_;
  ObjectRecord* x = nullptr;
  ObjectRecord* y = nullptr;
  ObjectRecord* system_ = nullptr;
  SketchRecord sketch_{};
  SketchRecord* saved_ = nullptr;
};

TEST_F(PlottedPointsTest, StoredAndMeasuredCoordinates) {
  ObjectRecord* rectangular = objects_.Make(kPointClass, 53, 71, {system_}, PlotPoint, 4);
  ObjectRecord* polar = objects_.Make(kPointClass, 53, 72, {system_}, PlotPoint, 4);
  double* numbers = static_cast<double*>(objects_.Data(rectangular));
  numbers[0] = 3;
  numbers[1] = -2;
  numbers = static_cast<double*>(objects_.Data(polar));
  numbers[0] = 2;
  numbers[1] = kGeometryHalfPi;
  objects_.RecomputeAll();
  // Three units of 10 to the right of 200 give 230, and -2 units of 20 give 300 + 40 = 340,
  // because positive coordinates point up.
  ExpectAt(rectangular, 230, 340, "rectangular");
  // A quarter turn points straight up, so the distance 2 is scaled by the vertical unit: 300 - 2 *
  // 20 = 260. The stored angle is in radians.
  ExpectAt(polar, 200, 260, "polar turns counter-clockwise");

  ObjectRecord* measured = objects_.Make(kPointClass, 53, 74, {x, y, system_},
                                         PlotPoint);
  sketch_.preferences.angleUnit = kAngleDegrees;
  HandBuiltObjects::SetMeasuredValue(x, 1);
  HandBuiltObjects::SetMeasuredValue(y, 180);
  objects_.RecomputeAll();
  // Here 180 counts as half a turn because of the preference set above, which puts distance 1 at
  // 200 - 10 = 190.
  ExpectAt(measured, 190, 300, "polar from values in degrees");
  HandBuiltObjects::SetMeasuredValue(x, std::numeric_limits<double>::infinity());
  objects_.RecomputeAll();
  EXPECT_FALSE(measured->defined);
  HandBuiltObjects::SetMeasuredValue(x, 2);
  objects_.RecomputeAll();
  ExpectAt(measured, 180, 300, "defined again");
}

}  // namespace
