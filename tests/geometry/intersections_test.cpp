/*
 * Checks the functions that intersect straights and circles, and the test for a point inside an
 * arc's range, against points worked out by hand. Small helpers build the geometry records, and
 * most tests run a table of cases through one loop, where an expected h of kNone stands for a
 * miss. A kind limits where on a straight a hit may lie, an arc's range does the same on a circle,
 * and a choice of +1 or -1 picks one of two crossings. Each intersection function reports a hit by
 * its result and delivers the point through its last argument.
 */
#include "core/geometry/intersections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fills in the values derived from the two points as well: the h difference, the v difference and
// the slope. Straight(3, -4, 4, 3) gives 1, 7 and 7. For a vertical straight the slope is a
// division by zero, thus infinite: Straight(3, -10, 3, 10) gives 20 / 0.
StraightGeometry Straight(double h1, double v1, double h2, double v2) {
  return StraightGeometry{h1, v1, h2, v2, h2 - h1, v2 - v1, (v2 - v1) / (h2 - h1)};
}
// A full circle with orientation 1. Its range of 0 to 0 limits nothing because the arc flag is
// false.
RoundGeometry Circle(double h, double v, double r) { return RoundGeometry{{h, v}, r, 1, false, 0, 0}; }
// The range is given in pseudo-angles, eight to a full turn: 0 at +h, 2 at +v, 4 at -h. A range
// that passes +h has an end above 8 rather than an end below its start.
RoundGeometry Arc(double h, double v, double r, int orientation, double startPseudo, double endPseudo) {
  return RoundGeometry{{h, v}, r, orientation, true, startPseudo, endPseudo};
}
// Stands in the h of an expected point; the v beside it is then ignored. The tests compare it with
// == semantics, which is exact here because the same constant is copied and not computed.
constexpr double kNone = 1e300;  // expected: no intersection

// With t measured along A and s along B, 0 at the first point and 1 at the second, a segment
// accepts 0 to 1, a ray 0 and up, and a line or axis any value. A vertical B at h = 10.001 meets A
// at t = 1.0001, so A misses as a segment and hits as a line. The nearly parallel pair has D = 1 *
// 1.000000001 - 1 * 1 = 1e-9, below the limit of 1e-8, and counts as parallel.
TEST(IntersectStraightsTest, KindsLimitTheParametersInclusively) {
  struct Case {
    StraightGeometry a;
    StraightKind kindA;
    StraightGeometry b;
    StraightKind kindB;
    RealPoint point;
  };
  const Case cases[] = {
      {Straight(0, 0, 10, 0), kStraightSegment, Straight(5, -5, 5, 5), kStraightSegment, {5, 0}},
      {Straight(0, 0, 10, 10), kStraightLine, Straight(0, 10, 10, 0), kStraightLine, {5, 5}},
      {Straight(0, 0, 10, 0), kStraightSegment, Straight(10, -5, 10, 5), kStraightSegment, {10, 0}},  // t = 1
      {Straight(0, 0, 10, 0), kStraightSegment, Straight(10.001, -5, 10.001, 5), kStraightSegment, {kNone, 0}},
      {Straight(0, 0, 10, 0), kStraightLine, Straight(10.001, -5, 10.001, 5), kStraightSegment, {10.001, 0}},
      {Straight(0, 0, 10, 0), kStraightRay, Straight(-5, -5, -5, 5), kStraightLine, {kNone, 0}},   // behind A
      {Straight(0, 0, 10, 0), kStraightLine, Straight(-5, 1, -5, 5), kStraightRay, {kNone, 0}},    // behind B
      {Straight(0, 0, 10, 0), kStraightLine, Straight(-5, 5, -5, 1), kStraightRay, {-5, 0}},
      {Straight(0, 0, 10, 0), kStraightLine, Straight(-5, 5, -5, 1), kStraightSegment, {kNone, 0}},  // s = 1.25
      {Straight(0, 0, 10, 0), kStraightAxis, Straight(30, 5, 31, 4), kStraightAxis, {35, 0}},
      {Straight(0, 0, 10, 0), kStraightLine, Straight(0, 1, 10, 1), kStraightLine, {kNone, 0}},    // parallel
      {Straight(0, 0, 1, 1), kStraightLine, Straight(0, 1, 1, 2.000000001), kStraightLine, {kNone, 0}},  // |D| < 1e-8
  };
  for (const Case& c : cases) {
    RealPoint point{-1, -1};
    const bool found = IntersectStraights(&c.a, c.kindA, &c.b, c.kindB, &point);
    EXPECT_EQ(found, c.point.h != kNone);
    if (found) {
      EXPECT_NEAR(point.h, c.point.h, 1e-9);
      EXPECT_NEAR(point.v, c.point.v, 1e-9);
    }
  }
}

// Coordinates so large that the parameters come out as NaN, or the point as no finite number:
// no limit lets such a parameter through, and no kind gives a point.
TEST(IntersectStraightsTest, AParameterOrPointThatIsNoNumberIsNoIntersection) {
  struct Case {
    StraightGeometry a;
    StraightGeometry b;
  };
  // The first two pairs overflow in the products, as 1e200 * 1e200 is infinite. In the third, h2 -
  // h1 = 2e308 is already infinite in the record itself.
  const Case cases[] = {
      {Straight(0, 0, 1e200, 1e200), Straight(0, 1e200, 1e200, 0)},        // t = inf / inf
      {Straight(0, 0, 1e200, 1e200), Straight(1e200, 0, 0, 1e200)},
      {Straight(-1e308, 0, 1e308, 1), Straight(0, -1e308, 1, 1e308)},     // the direction overflows
  };
  // Every pairing of kinds is tried because each comparison with NaN is false: a limit written as
  // "reject if t < 0 or t > 1" would let NaN pass, and the unlimited kinds have no limit that
  // could stop it.
  const StraightKind kinds[] = {kStraightSegment, kStraightRay, kStraightLine, kStraightAxis};
  for (const Case& c : cases) {
    for (const StraightKind kindA : kinds) {
      for (const StraightKind kindB : kinds) {
        RealPoint point{-1, -1};
        EXPECT_FALSE(IntersectStraights(&c.a, kindA, &c.b, kindB, &point)) << c.a.h2 << " " << kindA << " " << kindB;
        // A miss must leave the caller's point as it was.
        EXPECT_EQ(point.h, -1);
        EXPECT_EQ(point.v, -1);
      }
    }
  }
  // The counterpart that must still work: the products reach 1e300 and their sum 2e300, both
  // within a double, so t = 1e300 / 2e300 = 0.5 and the point is half of 1e150.
  const StraightGeometry a = Straight(0, 0, 1e150, 1e150);
  const StraightGeometry b = Straight(0, 1e150, 1e150, 0);
  RealPoint point{};
  ASSERT_TRUE(IntersectStraights(&a, kStraightSegment, &b, kStraightSegment, &point));  // large, but numbers
  EXPECT_DOUBLE_EQ(point.h, 5e149);
  EXPECT_DOUBLE_EQ(point.v, 5e149);
}

// Which crossing is first depends on the direction of the straight, not on its position: choice +1
// is the one met earlier when going from the first point to the second. Reversing the chord
// therefore swaps the two, and so does a round of orientation -1.
struct LineCircleCase {
  const char* name;
  StraightGeometry line;
  StraightKind kind;
  RoundGeometry round;
  RealPoint first;   // choice +1
  RealPoint second;  // choice -1
};

// The chord at v = 3 in a circle of radius 5 has a half length of sqrt(25 - 9) = 4, hence h = -4
// and 4. Two tolerances apply. A straight passing up to 0.0002 outside still touches, and the
// point then stays on the straight, as {0, 5.00015} shows. A segment's end may fall short of the
// circle by 0.00004 but not by 0.00006, and there the point lies on the circle. A crossing cut off
// by the kind or the arc does not hand its choice to the other one.
TEST(IntersectStraightCircleTest, ChoicesToleranceAndKinds) {
  const LineCircleCase cases[] = {
      {"horizontal chord", Straight(-10, 3, 10, 3), kStraightLine, Circle(0, 0, 5), {-4, 3}, {4, 3}},
      {"the same chord reversed", Straight(10, 3, -10, 3), kStraightLine, Circle(0, 0, 5), {4, 3}, {-4, 3}},
      {"vertical chord", Straight(3, -10, 3, 10), kStraightLine, Circle(0, 0, 5), {3, -4}, {3, 4}},
      {"steep line solved along v", Straight(3, -4, 4, 3), kStraightSegment, Circle(0, 0, 5), {3, -4}, {4, 3}},
      {"tangent", Straight(-10, 5, 10, 5), kStraightLine, Circle(0, 0, 5), {0, 5}, {0, 5}},
      {"tangent within 0.0002 outside", Straight(-10, 5.00015, 10, 5.00015), kStraightLine, Circle(0, 0, 5),
       {0, 5.00015}, {0, 5.00015}},
      {"tangent within 0.0002 inside", Straight(-10, 4.99985, 10, 4.99985), kStraightLine, Circle(0, 0, 5),
       {0, 4.99985}, {0, 4.99985}},
      {"vertical tangent within tolerance", Straight(5.00015, -10, 5.00015, 10), kStraightLine, Circle(0, 0, 5),
       {5.00015, 0}, {5.00015, 0}},
      {"0.0003 outside misses", Straight(-10, 5.0003, 10, 5.0003), kStraightLine, Circle(0, 0, 5), {kNone, 0},
       {kNone, 0}},
      {"vertical 0.0003 outside misses", Straight(5.0003, -10, 5.0003, 10), kStraightLine, Circle(0, 0, 5),
       {kNone, 0}, {kNone, 0}},
      {"ray from the centre has only its second", Straight(0, 0, 1, 0), kStraightRay, Circle(0, 0, 5), {kNone, 0},
       {5, 0}},
      {"segment crossing once", Straight(0, 0, 10, 0), kStraightSegment, Circle(0, 0, 5), {kNone, 0}, {5, 0}},
      {"segment short by 0.00004 still reaches", Straight(-10, 0, -5.00004, 0), kStraightSegment, Circle(0, 0, 5),
       {-5, 0}, {kNone, 0}},
      {"segment short by 0.00006 misses", Straight(-10, 0, -5.00006, 0), kStraightSegment, Circle(0, 0, 5),
       {kNone, 0}, {kNone, 0}},
      {"arc orientation -1 swaps the choice", Straight(-10, 3, 10, 3), kStraightLine, Arc(0, 0, 5, -1, 0, 8),
       {4, 3}, {-4, 3}},
      // An arc over the lower half (pseudo-angles 0 to 4 run from +h down through +v to -h).
      {"arc holds only the lower point", Straight(3, -10, 3, 10), kStraightLine, Arc(0, 0, 5, 1, 0, 4), {kNone, 0},
       {3, 4}},
  };
  for (const LineCircleCase& c : cases) {
    for (int choice : {1, -1}) {
      const RealPoint expected = choice == 1 ? c.first : c.second;
      RealPoint point{-1, -1};
      const bool found = IntersectStraightCircle(&c.line, c.kind, &c.round, choice, &point);
      EXPECT_EQ(found, expected.h != kNone) << c.name << " choice " << choice;
      // An unexpected hit is reported by the check above; comparing it with the kNone marker would
      // only add noise.
      if (found && expected.h != kNone) {
        EXPECT_NEAR(point.h, expected.h, 1e-9) << c.name << " choice " << choice;
        EXPECT_NEAR(point.v, expected.v, 1e-9) << c.name << " choice " << choice;
      }
    }
  }
}

// Choice +1 lies on a fixed side of the direction from the first centre to the second, so swapping
// the circles swaps the points. With centres 8 apart and both radii 5, the points lie 4 along that
// direction and sqrt(25 - 16) = 3 to either side. Touching circles give the same point for both
// choices. A gap of 0.0001 is a miss here, although a straight may pass farther outside and still
// touch.
TEST(IntersectCirclesTest, TwoOneOrNoPoints) {
  struct Case {
    const char* name;
    RoundGeometry c1, c2;
    RealPoint first, second;
  };
  const Case cases[] = {
      {"two points", Circle(0, 0, 5), Circle(8, 0, 5), {4, -3}, {4, 3}},
      {"centres swapped swap the sides", Circle(8, 0, 5), Circle(0, 0, 5), {4, 3}, {4, -3}},
      {"vertical line of centres", Circle(0, 0, 5), Circle(0, 8, 5), {3, 4}, {-3, 4}},
      {"touching externally", Circle(0, 0, 5), Circle(10, 0, 5), {5, 0}, {5, 0}},
      {"touching internally", Circle(0, 0, 5), Circle(2, 0, 3), {5, 0}, {5, 0}},
      {"apart", Circle(0, 0, 5), Circle(10.0001, 0, 5), {kNone, 0}, {kNone, 0}},
      {"one inside the other", Circle(0, 0, 5), Circle(1, 0, 3), {kNone, 0}, {kNone, 0}},
      {"concentric", Circle(3, 3, 5), Circle(3, 3, 5), {kNone, 0}, {kNone, 0}},
      {"overflowing sizes", Circle(0, 0, 1e200), Circle(1e200, 0, 1e200), {kNone, 0}, {kNone, 0}},
      {"arc keeps only its side", Arc(0, 0, 5, 1, 0, 4), Circle(8, 0, 5), {kNone, 0}, {4, 3}},
      {"second arc filters too", Circle(0, 0, 5), Arc(8, 0, 5, 1, 4, 8), {4, -3}, {kNone, 0}},
  };
  for (const Case& c : cases) {
    for (int choice : {1, -1}) {
      const RealPoint expected = choice == 1 ? c.first : c.second;
      RealPoint point{-1, -1};
      const bool found = IntersectCircles(&c.c1, &c.c2, choice, &point);
      EXPECT_EQ(found, expected.h != kNone) << c.name << " choice " << choice;
      if (found && expected.h != kNone) {
        EXPECT_NEAR(point.h, expected.h, 1e-9) << c.name;
        EXPECT_NEAR(point.v, expected.v, 1e-9) << c.name;
      }
    }
  }
}

TEST(IntersectCirclesTest, IrrationalRootsAreNoFailure) {
  // Almost every square root is inexact; that must not count as a failed computation.
  const RoundGeometry c1 = Circle(0.3, 0.7, 7.1);
  const RoundGeometry c2 = Circle(5.9, 2.2, 4.3);
  for (int choice : {1, -1}) {
    RealPoint point{};
    ASSERT_TRUE(IntersectCircles(&c1, &c2, choice, &point));
    // The roots have no short decimal form, so the point is checked by its distance from both
    // centres instead of by its coordinates.
    EXPECT_NEAR(std::hypot(point.h - 0.3, point.v - 0.7), 7.1, 1e-9);
    EXPECT_NEAR(std::hypot(point.h - 5.9, point.v - 2.2), 4.3, 1e-9);
  }
}

TEST(ArcRangeContainsTest, RangeMayWrapPastEight) {
  // A point's pseudo-angle below the start is raised by 8 before it is compared with the end. Only
  // the direction from the centre counts: {5, 5} is accepted although it lies outside the radius
  // of 5.
  const RoundGeometry arc = Arc(0, 0, 5, 1, 7, 9);  // from just above +h round to just below it
  EXPECT_TRUE(ArcRangeContains({5, 0}, &arc));     // pseudo-angle 0 becomes 8
  EXPECT_TRUE(ArcRangeContains({5, -5}, &arc));    // 7, the start itself
  EXPECT_TRUE(ArcRangeContains({5, 5}, &arc));     // 1 + 8 = 9, the end itself
  EXPECT_FALSE(ArcRangeContains({0, 5}, &arc));    // 2 + 8 = 10
  // Pseudo-angle 4 lies below 7, and 4 + 8 = 12 lies past 9.
  EXPECT_FALSE(ArcRangeContains({-5, 0}, &arc));
}

}  // namespace
