/*
 * Pins down the plane geometry helpers: rounding to short coordinates, rays leaving a rectangle, a
 * point's relation to a line, projection, hit tests and an ordering by direction. Each test feeds
 * literal cases, mostly from a table, to one function and compares the results. Many cases sit on
 * a boundary, such as a touching end, a point exactly at the tolerance or coordinates at the end
 * of their range. Coordinates are h to the right and v down the screen.
 */
#include "core/geometry/geometry_math.h"
#include "tests/support/short_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Halves go towards plus infinity, so -2.5 gives -2 and -0.5 gives 0, where std::round gives -3
// and -1. Results stop at 30000 either way, infinities included, and a NaN becomes 0.
TEST(ToShortCoordinateTest, RoundsHalfUpAndClampsNeverLikeTheLibraryRound) {
  struct Case {
    double value;
    int expected;
  };
  const Case cases[] = {
      {0.0, 0},         {0.4, 0},          {0.5, 1},           {-0.5, 0},       {-2.5, -2},      {2.5, 3},
      {-0.51, -1},      {29999.4, 29999},  {29999.6, 30000},   {30000.2, 30000}, {1e300, 30000}, {-29999.5, -29999},
      {-31000, -30000}, {-30000, -30000},  {-1e300, -30000},   {std::numeric_limits<double>::infinity(), 30000},
      {-std::numeric_limits<double>::infinity(), -30000},      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ToShortCoordinate(c.value), c.expected) << c.value;
}

// The exit is found on the side edge and moved to the top or bottom when it falls outside. With
// slope 10 from the origin, the right edge would be met at v = 200000, so the ray leaves at v =
// 20000, where h = 2000. For a flat ray on a row beyond the rectangle the result is false, yet the
// point is still written.
TEST(RayExitPointTest, LeavesTheFarRectangleWhereTheRayCrossesItsEdge) {
  struct Case {
    RealPoint from, through;
    ShortPoint exit;
    bool onRect;
  };
  const Case cases[] = {
      {{0, 0}, {100, 50}, ShortPointOf(20000, 10000), true},     // leaves through the right edge
      {{100, 50}, {0, 0}, ShortPointOf(-20000, -10000), true},   // and back through the left
      {{5, 5}, {5, 50}, ShortPointOf(5, 20000), true},           // vertical, downward
      {{5, 50}, {5, 5}, ShortPointOf(5, -20000), true},          // vertical, upward
      {{3.6, 7.4}, {-10, 7.4}, ShortPointOf(-20000, 7), true},   // horizontal keeps its rounded row
      {{0, 0}, {1, 10}, ShortPointOf(2000, 20000), true},        // steep: through the bottom instead
      {{0, 0}, {-1, -10}, ShortPointOf(-2000, -20000), true},    // steep: through the top
      {{0, 25000}, {1, 25000}, ShortPointOf(20000, 25000), false},  // a row outside the rectangle
  };
  for (const Case& c : cases) {
    ShortPoint exit{};
    // The caller supplies the slope. For the vertical rays this divides by zero and passes an
    // infinity, which the function must accept.
    const double slope = (c.through.v - c.from.v) / (c.through.h - c.from.h);
    EXPECT_EQ(RayExitPoint(c.from, c.through, slope, &kFarRect, &exit), c.onRect);
    EXPECT_EQ(exit, c.exit) << c.from.h << "," << c.from.v;
  }
}

// Two equal points give no direction, so nothing is written, unlike the row outside the rectangle
// above, which also returns false.
TEST(RayExitPointTest, CoincidentPointsFailAndLeaveTheOutputAlone) {
  ShortPoint exit = ShortPointOf(123, 456);
  EXPECT_FALSE(RayExitPoint({7, 7}, {7, 7}, 0.0, &kFarRect, &exit));
  EXPECT_EQ(exit, ShortPointOf(123, 456));
}

// The line's end is passed before its start. The parameter t is the foot of the perpendicular as a
// fraction of the line, so (20, 0) gives 2 and points behind the start go negative. The side has
// the sign of the sine, and 0 means on the line. A point straight behind the start gets plus pi,
// not minus pi.
TEST(LinePointRelationTest, AnglesTParametersAndSides) {
  // The directed line runs from (0, 0) to (10, 0); angles are positive for a clockwise turn
  // on the screen (towards +v).
  struct Case {
    RealPoint point;
    double angle, t, cosine, sine;
    int side;
  };
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      {{0, 5}, kGeometryHalfPi, 0.0, 0.0, 1.0, 1},
      {{0, -5}, -kGeometryHalfPi, 0.0, 0.0, -1.0, -1},
      {{5, -5}, std::atan(-1.0), 0.5, r, -r, -1},
      {{5, 5}, std::atan(1.0), 0.5, r, r, 1},
      {{-5, -5}, std::atan(1.0) - kGeometryPi, -0.5, -r, -r, -1},
      {{-5, 5}, std::atan(-1.0) + kGeometryPi, -0.5, -r, r, 1},
      {{-5, 0}, kGeometryPi, -0.5, -1.0, 0.0, 0},
      {{20, 0}, 0.0, 2.0, 1.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    // No case expects 99, so an output left unwritten shows up as a failure.
    double angle = 99, t = 99, cosine = 99, sine = 99;
    int side = 99;
    EXPECT_TRUE(LinePointRelation({10, 0}, {0, 0}, c.point, &angle, &t, &cosine, &sine, &side));
    EXPECT_DOUBLE_EQ(angle, c.angle) << c.point.h << "," << c.point.v;
    EXPECT_DOUBLE_EQ(t, c.t);
    EXPECT_NEAR(cosine, c.cosine, 1e-15);
    EXPECT_NEAR(sine, c.sine, 1e-15);
    EXPECT_EQ(side, c.side);
  }
}

// Each output may be null, and which ones are asked for decides what counts as degenerate. Asking
// for the side makes the line's end point fail with side 0; asking only for t lets the same point
// succeed with t = 1.
TEST(LinePointRelationTest, DegenerateCasesFailButTheSideIsAlwaysWritten) {
  int side = 99;
  // The point on the line's start or end, asked for its side.
  EXPECT_FALSE(LinePointRelation({10, 0}, {0, 0}, {0, 0}, nullptr, nullptr, nullptr, nullptr, &side));
  EXPECT_EQ(side, 0);
  side = 99;
  EXPECT_FALSE(LinePointRelation({10, 0}, {0, 0}, {10, 0}, nullptr, nullptr, nullptr, nullptr, &side));
  EXPECT_EQ(side, 0);
  // Without the side the end point is an ordinary point of the line.
  double t = 0;
  EXPECT_TRUE(LinePointRelation({10, 0}, {0, 0}, {10, 0}, nullptr, &t, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(t, 1.0);
  // A line without direction.
  side = 99;
  EXPECT_FALSE(LinePointRelation({3, 3}, {3, 3}, {5, 9}, nullptr, nullptr, nullptr, nullptr, &side));
  EXPECT_EQ(side, 0);
  // The point on the line's start has no direction for an angle or a cosine.
  double angle = 0, cosine = 0;
  EXPECT_FALSE(LinePointRelation({10, 0}, {0, 0}, {0, 0}, &angle, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(LinePointRelation({10, 0}, {0, 0}, {0, 0}, nullptr, nullptr, &cosine, nullptr, nullptr));
}

// The line is given as a start and a direction, and t counts in lengths of that direction. The two
// clamps work separately: (-5, 3) keeps t = -0.5 when only the end is clamped. For (7, 3) from (1,
// 1) along (4, -2), t is (6 * 4 - 2 * 2) / 20 = 1, so the foot is (5, -1).
TEST(ProjectPointOnLineTest, FootAndParameterWithAndWithoutClamping) {
  struct Case {
    RealPoint point, start;
    double dh, dv;
    bool clampStart, clampEnd;
    RealPoint foot;
    double t;
  };
  const Case cases[] = {
      {{5, 7}, {0, 0}, 10, 0, false, false, {5, 0}, 0.5},
      {{15, 3}, {0, 0}, 10, 0, false, false, {15, 0}, 1.5},
      {{15, 3}, {0, 0}, 10, 0, true, true, {10, 0}, 1.0},
      {{-5, 3}, {0, 0}, 10, 0, true, false, {0, 0}, 0.0},
      {{-5, 3}, {0, 0}, 10, 0, false, true, {-5, 0}, -0.5},
      {{7, 4}, {2, 0}, 0, 10, false, false, {2, 4}, 0.4},         // vertical
      {{10, 0}, {0, 0}, 10, 10, false, false, {5, 5}, 0.5},       // |dh| <= |dv|: t from v
      {{4, 1}, {0, 0}, 1, 4, false, false, {8.0 / 17, 32.0 / 17}, 8.0 / 17},  // steep
      {{7, 3}, {1, 1}, 4, -2, false, false, {5, -1}, 1.0},
  };
  for (const Case& c : cases) {
    RealPoint foot{};
    // The slope is infinite for the vertical case, so the foot there cannot come from multiplying
    // by it.
    const double t = ProjectPointOnLine(c.point, &foot, c.start, c.dh, c.dv, c.dv / c.dh, c.clampStart, c.clampEnd);
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_NEAR(foot.h, c.foot.h, 1e-12);
    EXPECT_NEAR(foot.v, c.foot.v, 1e-12);
  }
}

// A shared end point counts as crossing, but parallel segments never do, even when they overlap.
// In the full-range cases 60000 * 60000 is 3600000000, past the signed 32-bit limit of 2147483647.
// The last pair misses by a single unit near (30000, 30000).
TEST(ShortSegmentsCrossTest, CrossingTouchingParallelAndFullRange) {
  struct Case {
    ShortPoint a1, a2, b1, b2;
    bool cross;
  };
  const Case cases[] = {
      {ShortPointOf(0, 0), ShortPointOf(10, 10), ShortPointOf(0, 10), ShortPointOf(10, 0), true},
      {ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(10, 0), ShortPointOf(10, 10), true},    // touching at an end
      {ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(5, 0), ShortPointOf(20, 0), false},     // collinear overlap is parallel
      {ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(0, 1), ShortPointOf(10, 1), false},     // parallel
      {ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(11, -5), ShortPointOf(11, 5), false},   // beyond the end
      {ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(5, 1), ShortPointOf(5, 10), false},     // short of the line
      {ShortPointOf(10, 10), ShortPointOf(0, 0), ShortPointOf(10, 0), ShortPointOf(0, 10), true},    // den < 0
      // Differences of 60000: the products need more than 32 bits.
      {ShortPointOf(-30000, -30000), ShortPointOf(30000, 30000), ShortPointOf(-30000, 30000), ShortPointOf(30000, -30000), true},
      {ShortPointOf(-30000, -30000), ShortPointOf(30000, 30000), ShortPointOf(-30000, -29000), ShortPointOf(29999, 30000), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortSegmentsCross(c.a1, c.a2, c.b1, c.b2), c.cross);
}

// The edges and corners belong to the rectangle. The segment with h + v = 0 meets the corner (0,
// 0) and hits; the one with h + v = -1 passes outside it.
TEST(ShortSegmentHitsRectTest, EndsInsideOrCrossingAnEdge) {
  const ShortRect rect = ShortRectOf(0, 0, 10, 10);
  struct Case {
    ShortPoint s1, s2;
    bool hits;
  };
  const Case cases[] = {
      {ShortPointOf(2, 2), ShortPointOf(30, 30), true},      // one end inside
      {ShortPointOf(10, 10), ShortPointOf(30, 30), true},    // an end on the corner
      {ShortPointOf(-5, 5), ShortPointOf(15, 5), true},      // through, both ends outside
      {ShortPointOf(5, -5), ShortPointOf(5, 15), true},
      {ShortPointOf(-5, 5), ShortPointOf(5, -5), true},      // through the top-left corner
      {ShortPointOf(-5, 4), ShortPointOf(4, -5), false},     // just past it
      {ShortPointOf(11, -5), ShortPointOf(11, 15), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortSegmentHitsRect(&rect, c.s1, c.s2), c.hits);
}

// The two points only give the direction: (2, 40) is near a line drawn through points half a pixel
// apart, since its distance is 2.
TEST(PointNearLineTest, WithinFourPixelsOfTheInfiniteLine) {
  EXPECT_TRUE(PointNearLine(ShortPointOf(50, 3), {0, 0}, {100, 0}));
  EXPECT_FALSE(PointNearLine(ShortPointOf(50, 4), {0, 0}, {100, 0}));  // exactly 4 pixels is not near
  EXPECT_TRUE(PointNearLine(ShortPointOf(5000, -3), {0, 0}, {100, 0}));
  EXPECT_TRUE(PointNearLine(ShortPointOf(2, 40), {0, 0}, {0, 0.5}));
  EXPECT_FALSE(PointNearLine(ShortPointOf(0, 0), {7, 7}, {7, 7}));  // coincident points
}

// Both conditions must hold: inside the segment's box grown by 2, edge included, and near the
// line. For the slanted segment, (50, 28) lies 3 below the line vertically, which is 3 * 100 /
// 111.8 = 2.7 across it. The extreme corners differ by 65535, whose square does not fit 32 bits. A
// segment of no length is near nothing, not even its own point.
TEST(PointNearSegmentTest, BoxGrownByTwoThenFourPixelsFromTheLine) {
  struct Case {
    ShortPoint a, b, p;
    bool near;
  };
  const Case cases[] = {
      {ShortPointOf(0, 0), ShortPointOf(100, 0), ShortPointOf(50, 2), true},
      {ShortPointOf(0, 0), ShortPointOf(100, 0), ShortPointOf(50, -2), true},
      {ShortPointOf(0, 0), ShortPointOf(100, 0), ShortPointOf(50, 3), false},   // outside the grown box though within 4 pixels
      {ShortPointOf(0, 0), ShortPointOf(100, 0), ShortPointOf(102, 2), true},   // the box edge counts
      {ShortPointOf(0, 0), ShortPointOf(100, 0), ShortPointOf(103, 0), false},
      {ShortPointOf(0, 0), ShortPointOf(100, 50), ShortPointOf(50, 28), true},  // 2.7 pixels from a slanted segment
      {ShortPointOf(0, 0), ShortPointOf(100, 50), ShortPointOf(50, 30), false}, // 4.5 pixels
      {ShortPointOf(0, 0), ShortPointOf(0, 100), ShortPointOf(-2, 50), true},
      {ShortPointOf(0, 0), ShortPointOf(0, 100), ShortPointOf(-4, 50), false},
      {ShortPointOf(-30000, -30000), ShortPointOf(30000, 30000), ShortPointOf(0, 1), true},
      {ShortPointOf(-30000, -30000), ShortPointOf(30000, 30000), ShortPointOf(0, 10), false},
      {ShortPointOf(-32768, 32767), ShortPointOf(32767, -32768), ShortPointOf(32767, 32767), false},
      {ShortPointOf(5, 5), ShortPointOf(5, 5), ShortPointOf(5, 5), false},  // a segment of no length
  };
  for (const Case& c : cases) EXPECT_EQ(PointNearSegment(c.a, c.b, c.p), c.near) << c.p.h << "," << c.p.v;
}

// The value orders directions without trigonometry: each eighth of a turn adds 1, so a full turn
// is 8. Within an eighth it follows the ratio of the sides, not the angle: (2, 1) gives 1/2 and
// (2, -1) gives 8 - 1/2 = 7.5. Use it to compare directions, not to measure them.
TEST(PseudoAngleTest, GrowsFromPlusHThroughDownTheScreen) {
  struct Case {
    RealPoint point;
    double value;
  };
  const Case cases[] = {{{1, 0}, 0}, {{1, 1}, 1}, {{0, 1}, 2}, {{-1, 1}, 3}, {{-1, 0}, 4},
                        {{-1, -1}, 5}, {{0, -1}, 6}, {{1, -1}, 7}, {{2, -1}, 7.5}, {{2, 1}, 0.5}};
  const RealPoint origin{10, 20};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(PseudoAngle(origin, {origin.h + c.point.h, origin.v + c.point.v}), c.value);
}

}  // namespace
