/*
 * Checks circular arcs, their sectors and their segments, from construction through parameters,
 * nearest points, intersections, hit tests, storage and scaled drawing. The fixture's helpers
 * build records over free points, or straight from angles, and the tests then call the arc
 * routines on them directly or through an update routine. Most tests walk a table of cases, with a
 * trace naming the one that failed. Vertical coordinates grow downwards, so (0, 100) is the bottom
 * of a circle about the origin and positive angles turn clockwise on the screen. Much of the
 * arithmetic rests on two half circles of radius 100 that share their ends and differ only in the
 * point between them.
 */
#include "core/model/objects/arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/short_values.h"
#include "tests/support/transfer_sides.h"

namespace {

// Deliberately kept to these digits: one test compares a stored end angle with this value by exact
// equality, and a fuller pi is a different double, smaller by about 7e-15.
constexpr double kPi = 3.1415926535898;

// Gives a reference into the live record, so a later change to the arc shows through it. A test
// that needs the earlier values has to copy the result, as the scaled drawing test does.
const ArcData& Data(const ObjectRecord* arc) { return *ArcOf(arc); }

// Arcs of the program's constructions over free points of a hand-built sketch.
class ArcsTest : public ::testing::Test {
 protected:
  // The middle argument decides which way round the arc runs: it starts at a, passes b and ends at
  // d. Three new free points are made on each call, so two arcs built here share no parents and
  // moving one leaves the other alone.
  ObjectRecord* ThroughThreePoints(RealPoint a, RealPoint b, RealPoint d) {
    return objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction,
                        {objects.FreePoint(a.h, a.v), objects.FreePoint(b.h, b.v), objects.FreePoint(d.h, d.v)},
                        UpdateArcThroughThreePoints);
  }
  // Here p fixes both the radius and the place where the parameter starts, while q gives only a
  // direction: its distance from the centre has no effect on the arc.
  ObjectRecord* AboutCentre(RealPoint c, RealPoint p, RealPoint q) {
    return objects.Make(kArcClass, kArcCategory, ArcByCentreAndTwoPointsConstruction,
                        {objects.FreePoint(c.h, c.v), objects.FreePoint(p.h, p.v), objects.FreePoint(q.h, q.v)},
                        UpdateArcOnCircle);
  }
  // Sector and segment share one update routine, so the category and construction passed here are
  // what tells the two interiors apart.
  ObjectRecord* Sector(ObjectRecord* arc) {
    return objects.Make(kArcInteriorClass, kArcSectorCategory, ArcSectorConstruction, {arc}, UpdateArcInterior);
  }
  ObjectRecord* Segment(ObjectRecord* arc) {
    return objects.Make(kArcInteriorClass, kArcSegmentCategory, ArcSegmentConstruction, {arc}, UpdateArcInterior);
  }
  // The lower half of the circle of radius 100 about the origin, from (100, 0) to (-100, 0).
  ObjectRecord* LowerHalf() { return ThroughThreePoints({100, 0}, {0, 100}, {-100, 0}); }
  // The upper half, defined the other way round.
  ObjectRecord* UpperHalf() { return ThroughThreePoints({100, 0}, {0, -100}, {-100, 0}); }
  // An arc set up from its fields, of the given class and category.
  ObjectRecord* ArcFromAngles(std::int32_t objectClass, std::int32_t category, RealPoint centre, double radius,
                              double start, double end) {
    // With no parents and no update routine, nothing works the fields out, so the code below fills
    // in the inputs by hand and ArcComputeShape derives the rest, such as the bounds. The kind of
    // 1 means that the arc runs from start to end by increasing angle.
    ObjectRecord* arc = objects.Make(objectClass, category, ArcSectorConstruction, {}, nullptr);
    ArcData* a = ObjectClassData<ArcData>(arc);
    a->centre = centre;
    a->radius = radius;
    a->startAngle = start;
    a->endAngle = end;
    a->kind = 1;
    arc->defined = 1;
    ArcComputeShape(arc, true);
    return arc;
  }
  // Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function returning
  // void. An undefined point is therefore reported, but the caller still goes on with whatever was
  // written to the result.
  RealPoint At(ObjectRecord* arc, double t) {
    RealPoint point;
    std::int32_t defined = 0;
    ArcPointAtParameter(arc, t, &point, &defined);
    EXPECT_EQ(defined, 1);
    return point;
  }

  // GoogleTest builds a new fixture for each test, so records made by one test are not seen by the
  // next.
  HandBuiltObjects objects;
};

// The tolerance applies to each coordinate separately, not to the distance between the points. A
// miss is reported without ending the test.
void ExpectNear(RealPoint got, RealPoint want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.h, want.h, tolerance);
  EXPECT_NEAR(got.v, want.v, tolerance);
}

TEST_F(ArcsTest, ThroughThreePointsByOrientation) {
  // For a case with defined false the last two fields are placeholders, since the loop skips on
  // before it reads them.
  struct Case {
    const char* name;
    RealPoint a, b, d;
    bool defined;
    std::int32_t kind;
    RealPoint atHalf;  // the point at parameter 0.5
  };
  // The parameter goes by length, not by the middle point: the vertical case passes (0, 30), yet
  // parameter 0.5 lies at (0, 50). In the nearly flat case the middle rises 0.01 over a half chord
  // of 500, giving a radius of about 500 * 500 / 0.02 = 12,500,000. Such an arc is treated as
  // straight, so its half-way point is (500, 0), and the collinear rule then applies too: a middle
  // point beyond the ends leaves it undefined.
  const Case cases[] = {
      {"clockwise on the screen", {100, 0}, {0, 100}, {-100, 0}, true, 1, {0, 100}},
      {"counter-clockwise", {100, 0}, {0, -100}, {-100, 0}, true, -1, {0, -100}},
      {"collinear, middle between: a segment", {0, 0}, {50, 0}, {100, 0}, true, kStraightArc, {50, 0}},
      {"collinear vertical", {0, 0}, {0, 30}, {0, 100}, true, kStraightArc, {0, 50}},
      {"collinear, middle beyond the last", {0, 0}, {150, 0}, {100, 0}, false, 0, {0, 0}},
      {"middle on the first point", {0, 0}, {0, 0}, {100, 0}, false, 0, {0, 0}},
      {"first and last the same", {10, 10}, {50, 60}, {10, 10}, false, 0, {0, 0}},
      {"radius beyond the screen: straight", {0, 0}, {500, 0.01}, {1000, 0}, true, kStraightArc, {500, 0}},
      {"radius beyond the screen, middle outside", {0, 0}, {1500, 0.01}, {1000, 0.05}, false, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectRecord* arc = ThroughThreePoints(c.a, c.b, c.d);
    // A wrong defined state ends the whole test, because reading points from an arc in the wrong
    // state would only add misleading failures.
    ASSERT_EQ(arc->defined != 0, c.defined);
    if (!c.defined) continue;
    EXPECT_EQ(Data(arc).kind, c.kind);
    // Parameter 0 is always at the first point, 1 at the last.
    ExpectNear(At(arc, 0), c.a);
    ExpectNear(At(arc, 1), c.d);
    ExpectNear(At(arc, 0.5), c.atHalf);
  }
}

TEST_F(ArcsTest, ThreePointArcFieldsAndBounds) {
  ObjectRecord* lower = LowerHalf();
  const ArcData& a = Data(lower);
  ExpectNear(a.centre, {0, 0});
  EXPECT_DOUBLE_EQ(a.radius, 100);
  EXPECT_EQ(a.startAngle, 0);
  // Exact on purpose, unlike the sweep below, which may differ by rounding.
  EXPECT_EQ(a.endAngle, kPi);
  EXPECT_NEAR(a.sweep, kPi, 1e-12);
  EXPECT_EQ(a.screenCentre, ShortPointOf(0, 0));
  EXPECT_EQ(a.screenRadius, 100);
  EXPECT_DOUBLE_EQ(a.startPseudoAngle, 0);
  // Half a turn measures 4 on the pseudo-angle scale, not pi, so these two values must not be
  // mixed with the angles in radians.
  EXPECT_DOUBLE_EQ(a.endPseudoAngle, 4);
  // The lower half passes the bottom of the circle only.
  EXPECT_EQ(lower->bounds, ShortRectOf(-102, -2, 102, 103));
  // Its sector holds the centre, which this half's bounds already do.
  EXPECT_EQ(Sector(lower)->bounds, ShortRectOf(-102, -2, 102, 103));
  // An arc away from every extreme point of its circle: the box of its ends; its sector adds
  // the centre.
  ObjectRecord* small = ArcFromAngles(kArcClass, kArcCategory, {100, 100}, 100, 0.3, 1.2);
  // The ends are centre plus 100 times cosine and sine: about (195.5, 129.6) for 0.3 and (136.2,
  // 193.2) for 1.2. Rounded to (196, 130) and (136, 193) and widened by 2 pixels, they give 134,
  // 128, 198, 195.
  EXPECT_EQ(small->bounds, ShortRectOf(134, 128, 198, 195));
  ObjectRecord* smallSector = ArcFromAngles(kArcInteriorClass, kArcSectorCategory, {100, 100}, 100, 0.3, 1.2);
  // Only the left and top sides move: the centre at 100 less the 2 pixel margin gives 98, while
  // the right and bottom still come from the arc's ends.
  EXPECT_EQ(smallSector->bounds, ShortRectOf(98, 98, 198, 195));
  // An arc past the right-hand side reaches the circle's right edge, one pixel beyond.
  ObjectRecord* right = ArcFromAngles(kArcClass, kArcCategory, {0, 0}, 100, -1.2, 1.2);
  // The ends lie near h 36 and v -93 and 93, which gives 34, -95 and 95 with the margin of 2. The
  // right side comes from the extreme point at h 100 with a margin of 3, hence 103.
  EXPECT_EQ(right->bounds, ShortRectOf(34, -95, 103, 95));
}

// Covers both constructions that share UpdateArcOnCircle: one takes a centre and two points, the
// other an existing circle and two points.
TEST_F(ArcsTest, OnACircleOrAboutACentre) {
  // From the point on the circle against increasing screen angles to the ray through the second.
  ObjectRecord* arc = AboutCentre({0, 0}, {100, 0}, {0, 50});
  ASSERT_TRUE(arc->defined);
  EXPECT_EQ(Data(arc).kind, -1);
  // The start point belongs to the start angle, not to parameter 0. With kind -1 the parameter
  // runs from the end angle back to the start angle, so parameter 0 is at the end point (100, 0).
  ExpectNear(Data(arc).startPoint, {0, 100});
  ExpectNear(Data(arc).endPoint, {100, 0});
  ExpectNear(At(arc, 0), {100, 0});
  // The arc covers three quarters of the circle, from (100, 0) over the top and the left to (0,
  // 100). A third of that is a quarter turn, which ends at the top.
  ExpectNear(At(arc, 1.0 / 3), {0, -100});
  ExpectNear(At(arc, 1), {0, 100});

  ObjectRecord* centre = objects.FreePoint(0, 0);
  ObjectRecord* rim = objects.FreePoint(100, 0);
  ObjectRecord* circle = objects.Make(kCircleClass, kCircleCategory, 3, {centre, rim}, UpdateCircleByCentreAndPoint);
  // The parents' order matters: the circle stands where the centre stood, followed by the point
  // where the parameter starts and the point that gives the direction of the other end.
  ObjectRecord* onCircle = objects.Make(kArcClass, kArcCategory, ArcOnCircleConstruction,
                                        {circle, objects.FreePoint(100, 0), objects.FreePoint(0, 50)},
                                        UpdateArcOnCircle);
  ASSERT_TRUE(onCircle->defined);
  ExpectNear(At(onCircle, 1.0 / 3), {0, -100});

  struct Undefined {
    const char* name;
    RealPoint c, p, q;
  };
  // A point on the centre gives no direction for a ray. When both points lie on the same ray the
  // two ends would coincide, leaving no arc between them.
  const Undefined undefined[] = {
      {"second point at the centre", {0, 0}, {100, 0}, {0, 0}},
      {"first point at the centre", {0, 0}, {0, 0}, {10, 0}},
      {"second point on the ray through the first", {0, 0}, {100, 0}, {30, 0}},
  };
  for (const Undefined& u : undefined) {
    SCOPED_TRACE(u.name);
    EXPECT_FALSE(AboutCentre(u.c, u.p, u.q)->defined);
  }
}

TEST_F(ArcsTest, InteriorBoundaryParameters) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  ObjectRecord* segment = Segment(lower);
  // The boundary fields are read directly below, so the geometry is brought up to date first.
  ArcUpdateGeometry(sector);
  ArcUpdateGeometry(segment);
  // The sector's boundary runs along one radius, the arc and the other radius: 100 + 100 * pi +
  // 100. The first corner therefore lies at 100 / (200 + 100 * pi) = 1 / (2 + pi), about 0.194.
  const double sectorBreak = 1 / (2 + kPi);
  EXPECT_NEAR(Data(sector).firstBreak, sectorBreak, 1e-12);
  EXPECT_NEAR(Data(sector).boundaryLength, 200 + 100 * kPi, 1e-9);
  // This is half the chord of 200, because the segment's boundary starts at the chord's middle and
  // so meets the chord in two halves, one at each end of the parameter range.
  EXPECT_NEAR(Data(segment).straightLength, 100, 1e-9);
  // The sector's boundary starts and ends at its centre; the segment's at its chord's middle.
  ExpectNear(At(sector, 0), {0, 0});
  ExpectNear(At(sector, 1), {0, 0});
  ExpectNear(At(sector, sectorBreak), {100, 0});
  // Half the way to the first corner is 50 along the radius, which shows that the parameter is
  // even in length on the straight part.
  ExpectNear(At(sector, sectorBreak / 2), {50, 0});
  ExpectNear(At(segment, 0), {0, 0});
  ExpectNear(At(segment, 0.5), {0, 100});
  // Lifted out of a sector the interior is undefined for a straight parent.
  ObjectRecord* straight = ThroughThreePoints({0, 0}, {50, 0}, {100, 0});
  EXPECT_FALSE(Sector(straight)->defined);
  // An interior's outline comes back to its start, while a plain arc has two ends. Sampling and
  // spans treat the two kinds differently, as later tests show.
  EXPECT_EQ(ArcEndKind(sector), kPathClosed);
  EXPECT_EQ(ArcEndKind(lower), kPathTwoEnds);
}

// Takes a point at a known parameter and asks for the nearest place on the same path, which must
// return the same parameter. The list mixes both orientations, both kinds of interior and a
// straight arc, since each finds its parameter differently.
TEST_F(ArcsTest, NearestParameterInvertsThePointAtAParameter) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* upper = UpperHalf();
  ObjectRecord* straight = ThroughThreePoints({0, 0}, {50, 20}, {100, 40});
  const std::vector<ObjectRecord*> paths = {lower, upper, Sector(lower), Segment(lower), Sector(upper),
                                            Segment(upper), straight};
  for (ObjectRecord* path : paths) {
    // Parameters 0 and 1 are left out because on a closed boundary they are the same place, so
    // either would be a right answer there.
    for (const double t : {0.03, 0.1, 0.25, 0.5, 0.77, 0.9, 0.98}) {
      SCOPED_TRACE(testing::Message() << "category " << int{path->category} << " t " << t);
      const RealPoint point = At(path, t);
      RealPoint foot;
      // Starting from -1, outside the unit interval, makes an output that is not written show up
      // as a failure.
      double parameter = -1;
      double stored = -1;
      ArcNearestParameter(path, point, &foot, &parameter, &stored);
      EXPECT_NEAR(parameter, t, 1e-9);
      EXPECT_EQ(stored, parameter);
      ExpectNear(foot, point, 1e-9);
    }
  }
}

// Within its angles an arc answers with the place on the ray from its centre through the probe;
// outside them the nearer end wins. For the probe (10, -50) the ends are about 103 and 121 away,
// so the answer is (100, 0). Interiors also weigh their straight sides against the arc.
TEST_F(ArcsTest, NearestPointOfProbesOffThePath) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  ObjectRecord* segment = Segment(lower);
  struct Case {
    const char* name;
    ObjectRecord* path;
    RealPoint probe;
    RealPoint foot;
  };
  const Case cases[] = {
      {"outside, within the range", lower, {0, 200}, {0, 100}},
      {"inside, within the range", lower, {60, 80}, {60, 80}},
      {"beyond the start, nearer it", lower, {50, -10}, {100, 0}},
      {"beyond the end, nearer it", lower, {-50, -10}, {-100, 0}},
      {"above the centre, nearer the start", lower, {10, -50}, {100, 0}},
      {"sector: near a straight side", sector, {40, -3}, {40, 0}},
      {"sector: near the centre", sector, {0, -5}, {0, 0}},
      {"segment: near the chord", segment, {-30, 5}, {-30, 0}},
      {"segment: near the arc", segment, {0, 95}, {0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealPoint foot;
    // The caller here wants only the foot, so the two parameter outputs are passed as null.
    ArcNearestParameter(c.path, c.probe, &foot, nullptr, nullptr);
    ExpectNear(foot, c.foot, 1e-9);
  }
}

TEST_F(ArcsTest, ParametersOutsideTheUnitIntervalStayOnTheArc) {
  ObjectRecord* lower = LowerHalf();
  ExpectNear(At(lower, 1.5), {-100, 0});
  ExpectNear(At(lower, -0.5), {100, 0});
  // NaN compares false with any number, so limiting by comparisons alone can let it through. The
  // test asks only for a finite point, not for a particular place.
  const RealPoint nan = At(lower, std::nan(""));
  EXPECT_TRUE(std::isfinite(nan.h) && std::isfinite(nan.v));
}

// Intersections of arcs with lines, circles and arcs through the point constructions.
TEST_F(ArcsTest, IntersectionsWithArcs) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* upper = UpperHalf();
  const auto line = [&](RealPoint a, RealPoint b) {
    return objects.Make(kStraightObjectClass, kLineCategory, LineThroughTwoPointsConstruction,
                        {objects.FreePoint(a.h, a.v), objects.FreePoint(b.h, b.v)}, StraightThroughTwoPoints);
  };
  // A line at v 50 meets the full circle at h plus and minus the square root of 100 * 100 - 50 *
  // 50 = 7500, about 86.6. Both places are on the lower half, and the line at v -50 meets only the
  // upper half.
  ObjectRecord* horizontalBelow = line({-200, 50}, {200, 50});
  ObjectRecord* horizontalAbove = line({-200, -50}, {200, -50});
  ObjectRecord* vertical = line({50, -200}, {50, 200});
  // This circle of radius 100 about (0, 100) crosses the one about the origin at v 50, again at h
  // plus and minus 86.6, so the same root serves the line and the circle cases.
  ObjectRecord* circle = objects.Make(kCircleClass, kCircleCategory, CircleByCentreAndPointConstruction,
                                      {objects.FreePoint(0, 100), objects.FreePoint(0, 0)},
                                      UpdateCircleByCentreAndPoint);
  ObjectRecord* otherUpper = ThroughThreePoints({100, 100}, {0, 0}, {-100, 100});
  ObjectRecord* straight = ThroughThreePoints({-200, 0}, {0, 0}, {200, 0});
  ObjectRecord* crossing = line({30, -10}, {30, 10});
  const double root = std::sqrt(7500.0);
  // Marks an undefined result. It is only copied and compared, not computed with, so the exact
  // comparison in the loop is reliable.
  constexpr double kNone = 1e300;
  struct Case {
    const char* name;
    std::int32_t construction;
    ObjectRecord* first;
    ObjectRecord* second;
    RealPoint point;  // h kNone: undefined
  };
  // With a single crossing in the arc's range, the first and the second construction both give it:
  // the line at h 50 yields (50, 86.6) either way. Where two remain, the order depends on the
  // arc's direction and on the parents' order: the straight arc and the lower half give (-100, 0)
  // first, but (100, 0) when the parents are swapped.
  const Case cases[] = {
      {"line and arc, first", StraightCircleIntersectionFirstConstruction, horizontalBelow, lower, {-root, 50}},
      {"line and arc, second", StraightCircleIntersectionSecondConstruction, horizontalBelow, lower, {root, 50}},
      {"line missing the arc's range, first", StraightCircleIntersectionFirstConstruction, horizontalAbove, lower,
       {kNone, 0}},
      {"line missing the arc's range, second", StraightCircleIntersectionSecondConstruction, horizontalAbove, lower,
       {kNone, 0}},
      {"only one in range, first", StraightCircleIntersectionFirstConstruction, vertical, lower, {50, root}},
      {"only one in range, second", StraightCircleIntersectionSecondConstruction, vertical, lower, {50, root}},
      {"a reversed arc turns the choice", StraightCircleIntersectionFirstConstruction, horizontalAbove, upper,
       {root, -50}},
      {"circle and arc, first", CircleCircleIntersectionFirstConstruction, circle, lower, {-root, 50}},
      {"circle and arc, second", CircleCircleIntersectionSecondConstruction, circle, lower, {root, 50}},
      {"circle and arc off its range", CircleCircleIntersectionFirstConstruction, circle, upper, {kNone, 0}},
      {"arc and arc, first", CircleCircleIntersectionFirstConstruction, lower, otherUpper, {root, 50}},
      {"arc and arc, second", CircleCircleIntersectionSecondConstruction, lower, otherUpper, {-root, 50}},
      {"line and straight arc", StraightCircleIntersectionFirstConstruction, crossing, straight, {30, 0}},
      {"straight arc touching a circle", CircleCircleIntersectionFirstConstruction, straight, circle, {0, 0}},
      {"straight arc and arc, first", CircleCircleIntersectionFirstConstruction, straight, lower, {-100, 0}},
      {"straight arc and arc, second", CircleCircleIntersectionSecondConstruction, straight, lower, {100, 0}},
      {"arc and straight arc, first", CircleCircleIntersectionFirstConstruction, lower, straight, {100, 0}},
      {"straight arcs", CircleCircleIntersectionFirstConstruction, straight,
       ThroughThreePoints({30, -50}, {30, 0}, {30, 50}), {30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The construction number alone does not choose the routine here, since the update is passed
    // to Make separately. An arc that happens to be straight still counts as a curve when paired
    // with a circle or another arc.
    const bool straightFirst = c.construction == StraightCircleIntersectionFirstConstruction ||
                               c.construction == StraightCircleIntersectionSecondConstruction;
    ObjectRecord* point = objects.Make(kPointClass, kIntersectionCategory, c.construction, {c.first, c.second},
                                       straightFirst ? IntersectionOfStraightAndCurve : IntersectionOfCurves);
    ASSERT_EQ(point->defined != 0, c.point.h != kNone);
    // Looser than the default, since a crossing comes from a square root, which magnifies rounding
    // where two curves barely touch.
    if (point->defined) ExpectNear(PointPosition(point), c.point, 1e-7);
  }
}

TEST_F(ArcsTest, SamplesAlongPlainArcsAndClosedBoundaries) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  struct Case {
    ObjectRecord* path;
    std::int32_t count;
    std::vector<double> parameters;
  };
  // An open arc puts samples on both ends, so 3 samples take 2 steps of 0.5. A closed boundary
  // leaves out the last place, which would repeat the first, so 4 samples take 4 steps of 0.25.
  // Zero or a negative count gives no samples at all.
  const Case cases[] = {
      {lower, 3, {0, 0.5, 1}},
      {lower, 1, {0}},  // one sample: no step to divide by
      {lower, 0, {}},
      {lower, -2, {}},
      {sector, 4, {0, 0.25, 0.5, 0.75}},
      {sector, 1, {0}},
  };
  struct Seen {
    std::vector<double> parameters;
    std::vector<RealPoint> points;
  };
  for (const Case& c : cases) {
    Seen seen;
    const PathInterval interval{0, 1};
    ArcSamplePoints(c.path, c.count, &interval,
                    [](void* datum, double t, RealPoint p, std::int32_t defined) {
                      auto* s = static_cast<Seen*>(datum);
                      EXPECT_EQ(defined, 1);
                      s->parameters.push_back(t);
                      s->points.push_back(p);
                    },
                    &seen);
    // Exact equality is fine here, because 0.25, 0.5 and 0.75 have exact binary values.
    EXPECT_EQ(seen.parameters, c.parameters) << c.count;
    for (std::size_t i = 0; i < seen.points.size(); ++i) ExpectNear(seen.points[i], At(c.path, seen.parameters[i]));
  }
}

TEST_F(ArcsTest, SpansOnArcsAndClosedBoundaries) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  struct Case {
    ObjectRecord* path;
    double first, second;
    std::int32_t forward;
    double fraction;  // of the boundary length
  };
  // A plain arc can only be followed between its ends, so 0.9 to 0.1 runs backwards over 0.8 of
  // it. A closed boundary takes the shorter way, across the seam if need be: on the sector 0.9 to
  // 0.1 goes forward over 0.1 + 0.1 = 0.2, and the opposite order goes backward over the same
  // stretch.
  const Case cases[] = {
      {lower, 0.2, 0.7, 1, 0.5},
      {lower, 0.9, 0.1, 0, 0.8},
      {sector, 0.9, 0.1, 1, 0.2},
      {sector, 0.1, 0.9, 0, 0.2},
      {sector, 0.2, 0.6, 1, 0.4},
  };
  for (const Case& c : cases) {
    PathInterval interval{-1, -1};
    double length = 0;
    std::int32_t forward = -1;
    EXPECT_EQ(ArcSpanBetween(c.path, c.first, c.second, &interval, &length, &forward), 1);
    EXPECT_EQ(forward, c.forward) << c.first << " " << c.second;
    EXPECT_NEAR(length, c.fraction * Data(c.path).boundaryLength, 1e-9);
    // The interval comes back as the path's whole parameter range in each case, not as the stretch
    // between the two parameters.
    EXPECT_EQ(interval.low, 0);
    EXPECT_EQ(interval.high, 1);
  }
  double length = 0;
  const PathInterval half{0, 0.5};
  ArcSpanLength(lower, &half, &length);
  EXPECT_NEAR(length, 50 * kPi, 1e-9);
}

TEST_F(ArcsTest, PointsOnArcsFollowTheirArcThroughThePathRow) {
  ObjectRecord* first = objects.FreePoint(100, 0);
  ObjectRecord* arc = objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction,
                                   {first, objects.FreePoint(0, 100), objects.FreePoint(-100, 0)},
                                   UpdateArcThroughThreePoints);
  ObjectRecord* sector = Sector(arc);
  // The trailing 2 agrees with the parameterWords checked below: the point's own data holds one
  // double, its parameter on the path.
  ObjectRecord* onArc = objects.Make(kPointClass, kPointOnPathCategory, PointOnObjectConstruction, {arc}, PointOnPath, 2);
  ObjectRecord* onSector =
      objects.Make(kPointClass, kPointOnPathCategory, PointOnObjectConstruction, {sector}, PointOnPath, 2);
  ASSERT_NE(PathRowOfObject(arc), nullptr);
  EXPECT_EQ(PathRowOfObject(arc)->parameterWords, 2u);
  *static_cast<double*>(objects.Data(onArc)) = 0.5;
  *static_cast<double*>(objects.Data(onSector)) = 0;
  // Writing the parameters above only changes stored data; this recomputation is what turns them
  // into positions.
  objects.RecomputeAll();
  ASSERT_TRUE(onArc->defined);
  ExpectNear(PointPosition(onArc), {0, 100});
  ExpectNear(PointPosition(onSector), {0, 0});
  // Dragged off the arc, the point goes back to its nearest place there.
  SetPointPosition(onArc, RealPoint{10, -130}, 1, nullptr);
  // The target lies outside the arc's angles, so the nearer end is taken: (100, 0) is about 158
  // away and (-100, 0) about 170. The stored parameter has to change with the position, or the
  // next recomputation would move the point back to 0.5.
  ExpectNear(PointPosition(onArc), {100, 0});
  EXPECT_NEAR(*static_cast<double*>(objects.Data(onArc)), 0, 1e-12);
  // The points follow when the arc changes.
  objects.MovePoint(first, 0, -100);
  EXPECT_TRUE(onArc->defined);
  // The parameter is still 0, so the point stays on the arc's first point, which has just moved
  // here. The arc now runs through different points, but no explicit recomputation is needed after
  // MovePoint.
  ExpectNear(PointPosition(onArc), {0, -100});
}

TEST_F(ArcsTest, HitTests) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  // A three-quarter arc, from (100, 0) by the bottom and the left to the top. Its segment is
  // larger than half the disc and holds the centre, which tests the side of the chord in the less
  // obvious case.
  ObjectRecord* segment = Segment(ThroughThreePoints({100, 0}, {0, 100}, {0, -100}));
  ObjectRecord* straight = ThroughThreePoints({0, 0}, {50, 0}, {100, 0});
  struct Case {
    const char* name;
    bool (*hit)(ShortPoint, ObjectRecord*);
    ObjectRecord* object;
    ShortPoint probe;
    bool hits;
  };
  // Outlines have some slack: 2 pixels off the arc or 3 off a straight one still hit, while 10 and
  // 5 do not. An interior is stricter at its rim, as one pixel beyond the radius already misses.
  // The probe (60, -60) is inside the circle but across the chord, and (52, -48) is exactly on the
  // chord's line.
  const Case cases[] = {
      {"arc on its outline", HitArc, lower, ShortPointOf(0, 102), true},
      {"arc, outline out of range", HitArc, lower, ShortPointOf(0, -100), false},
      {"arc, away from the outline", HitArc, lower, ShortPointOf(0, 110), false},
      {"straight arc near its line", HitArc, straight, ShortPointOf(30, 3), true},
      {"straight arc away from its line", HitArc, straight, ShortPointOf(30, 5), false},
      {"sector inside", HitArcInterior, sector, ShortPointOf(10, 50), true},
      {"sector, the other half", HitArcInterior, sector, ShortPointOf(10, -50), false},
      {"sector, outside the circle", HitArcInterior, sector, ShortPointOf(0, 101), false},
      {"segment on the arc's side of its chord", HitArcInterior, segment, ShortPointOf(-10, 30), true},
      {"segment, other side of its chord", HitArcInterior, segment, ShortPointOf(60, -60), false},
      {"segment, bulging past the centre", HitArcInterior, segment, ShortPointOf(-60, 0), true},
      {"sector edge: its straight side", ArcInteriorEdgeHit, sector, ShortPointOf(50, 2), true},
      {"sector edge: its arc", ArcInteriorEdgeHit, sector, ShortPointOf(0, 99), true},
      {"sector edge: inside, away from the edges", ArcInteriorEdgeHit, sector, ShortPointOf(10, 50), false},
      {"segment edge: its chord", ArcInteriorEdgeHit, segment, ShortPointOf(52, -48), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.hit(c.probe, c.object), c.hits);
  }
}

TEST_F(ArcsTest, RectangleTests) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* sector = Sector(lower);
  ObjectRecord* segment = Segment(lower);
  ObjectRecord* straight = ThroughThreePoints({0, 0}, {50, 0}, {100, 0});
  // A thin sector pointing left and a little up.
  ObjectRecord* thin = ArcFromAngles(kArcInteriorClass, kArcSectorCategory, {0, 0}, 50, -kPi + 0.05, -kPi + 0.15);
  struct Case {
    const char* name;
    ObjectRecord* object;
    ShortRect rect;
    bool touches;
  };
  // The same small rectangle within the circle tells the kinds apart: a plain arc has no inside
  // and is not touched, while the sector and the segment around it are.
  const Case cases[] = {
      {"arc through the rectangle", lower, ShortRectOf(-10, 90, 10, 110), true},
      {"arc outside its range", lower, ShortRectOf(-10, -110, 10, -90), false},
      {"rectangle far away", lower, ShortRectOf(300, 300, 310, 310), false},
      {"rectangle holding an end", lower, ShortRectOf(95, -5, 105, 5), true},
      {"plain arc around a rectangle inside its circle", lower, ShortRectOf(-10, 10, 10, 20), false},
      {"sector around the rectangle", sector, ShortRectOf(-10, 10, 10, 20), true},
      {"sector, rectangle in the other half", sector, ShortRectOf(-10, -20, 10, -10), false},
      {"sector's side through the rectangle", sector, ShortRectOf(40, -5, 50, 5), true},
      {"segment around the rectangle", segment, ShortRectOf(-10, 10, 10, 20), true},
      {"segment, other side of the chord", segment, ShortRectOf(-10, -20, 10, -10), false},
      {"straight arc through the rectangle", straight, ShortRectOf(40, -5, 60, 5), true},
      {"straight arc beside the rectangle", straight, ShortRectOf(40, 5, 60, 10), false},
      {"thin sector, rectangle inside it", thin, ShortRectOf(-45, -5, -44, -4), true},
      // The rectangle meets the circle only outside the sector, and its top-left corner lies in
      // the sector's directions beyond the circle.
      {"thin sector, corner beyond the circle", thin, ShortRectOf(-100, -10, -48, -8), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArcTouchesRect(&c.rect, c.object), c.touches);
  }
}

TEST_F(ArcsTest, StoredRecordRoundTrip) {
  ScopedPointerListPool pool;
  ObjectRecord* upper = UpperHalf();
  std::uint8_t stored[42];
  // Filling the buffer with a pattern keeps bytes that were not written from passing as valid
  // zeros.
  std::memset(stored, 0xEE, sizeof stored);
  // A size query needs no buffer: the pointer is null, and the length needed comes back in the
  // destination. The 42 bytes are five doubles of 8 bytes and a kind of 2.
  TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(upper), BufferTransferSide(kTransferSideStream, nullptr, -1)};
  ASSERT_EQ(TransferArcData(&query), 0);
  EXPECT_EQ(query.destination.length, 42);
  TransferBlock write{kTransferCopy, 0, ObjectTransferSide(upper), BufferTransferSide(kTransferSideStream, stored, -1)};
  ASSERT_EQ(TransferArcData(&write), 0);
  const ArcData& a = Data(upper);
  // This order is the stored layout, with each double at 8 times its index and the kind at offset
  // 40. Changing it would make records already written unreadable.
  const double fields[5] = {a.centre.h, a.centre.v, a.radius, a.startAngle, a.endAngle};
  for (int i = 0; i < 5; ++i) {
    double value;
    // Copied bytewise, because a byte array need not be aligned for a double.
    std::memcpy(&value, stored + 8 * i, 8);
    EXPECT_EQ(value, fields[i]) << i;
  }
  EXPECT_EQ(GetLittleU16(stored + 40), 0xFFFF);  // kind -1

  ObjectRecord* target = objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction, {}, nullptr);
  // Set by hand, since this record has neither parents nor an update routine that could define it.
  target->defined = 1;
  TransferBlock read{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, stored, 42), ObjectTransferSide(target)};
  ASSERT_EQ(TransferArcData(&read), 0);
  EXPECT_EQ(Data(target).kind, -1);
  EXPECT_EQ(Data(target).startAngle, a.startAngle);
  // The end points and the bounds follow from what was read.
  ExpectNear(Data(target).startPoint, a.startPoint);
  ExpectNear(Data(target).endPoint, a.endPoint);
  EXPECT_EQ(target->bounds, upper->bounds);
  ExpectNear(At(target, 0.5), {0, -100});

  // Wrong lengths: short is refused and changes nothing, long reads the record's first 42 bytes.
  ObjectRecord* other = objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction, {}, nullptr);
  other->defined = 1;
  TransferBlock shortRead{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, stored, 41), ObjectTransferSide(other)};
  EXPECT_EQ(TransferArcData(&shortRead), kStoredRecordDamaged);
  // The radius still has its initial zero, so the length is checked before any field is taken
  // over.
  EXPECT_EQ(Data(other).radius, 0);
  std::uint8_t longer[50] = {};
  std::memcpy(longer, stored, 42);
  longer[40] = 7;  // a damaged kind: only its sign counts
  longer[41] = 0;
  TransferBlock longRead{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, longer, 50), ObjectTransferSide(other)};
  // Unlike the short record, this one is reported but still used: the fields are read, and the
  // kind of 7 is reduced to 1.
  EXPECT_EQ(TransferArcData(&longRead), kStoredRecordLonger);
  EXPECT_EQ(Data(other).radius, a.radius);
  EXPECT_EQ(Data(other).kind, 1);
}

// Guards the tables through which other code reaches the arc routines. Arcs and interiors share
// most entries and differ in the hit test.
TEST_F(ArcsTest, ClassRowsCarryTheArcRoutines) {
  for (const std::int32_t objectClass : {kArcClass, kArcInteriorClass}) {
    const ObjectClassRow& row = ObjectClassTable[objectClass];
    // The arc's data counts as part of the object's size, so a field added to ArcData changes this
    // size as well.
    EXPECT_EQ(row.objectSize, sizeof(ObjectRecord) + sizeof(ArcData));
    EXPECT_EQ(row.rectangleTest, ArcTouchesRect);
    EXPECT_EQ(row.classDataTransfer, TransferArcData);
    EXPECT_EQ(row.mapPoints, MapArcPoints);
  }
  EXPECT_EQ(ObjectClassTable[kArcClass].hitTest, HitArc);
  EXPECT_EQ(ObjectClassTable[kArcInteriorClass].hitTest, HitArcInterior);
  EXPECT_EQ(ConstructionDescriptorTable[ArcOnCircleConstruction].update, UpdateArcOnCircle);
  EXPECT_EQ(ConstructionDescriptorTable[ArcByCentreAndTwoPointsConstruction].update, UpdateArcOnCircle);
  EXPECT_EQ(ConstructionDescriptorTable[ArcThroughThreePointsConstruction].update, UpdateArcThroughThreePoints);
  EXPECT_EQ(ConstructionDescriptorTable[ArcSectorConstruction].update, UpdateArcInterior);
  EXPECT_EQ(ConstructionDescriptorTable[ArcSegmentConstruction].update, UpdateArcInterior);
}

TEST_F(ArcsTest, RandomPointsPreferTheVisibleRectangle) {
  ObjectRecord* lower = LowerHalf();
  // The right half of the arc: a draw misses it with odds one in two, all 25 tested draws one in
  // 2^25.
  const ShortRect rect = ShortRectOf(0, -10, 110, 110);
  // With 20 rounds, a chance failure has odds of about 20 in 2^25, or one in 1.7 million.
  for (int draw = 0; draw < 20; ++draw) {
    double t = -1;
    RealPoint point;
    ArcRandomPoint(lower, true, &rect, &t, &point);
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    const ShortPoint rounded = ToShortPoint(At(lower, t));
    // The point handed back is already rounded to whole pixels, so it is compared with the rounded
    // place of the parameter and not with the exact one.
    EXPECT_EQ(point.h, rounded.h);
    EXPECT_EQ(point.v, rounded.v);
    EXPECT_TRUE(ShortRectContainsPoint(rounded, &rect));
  }
  // Without a rectangle any place on the arc will do.
  double t = -1;
  RealPoint point;
  ArcRandomPoint(lower, true, nullptr, &t, &point);
  EXPECT_GE(t, 0);
  EXPECT_LE(t, 1);
}

TEST_F(ArcsTest, ScaledDrawingDrawsTheScaledArcAndPutsItBack) {
  ObjectRecord* lower = LowerHalf();
  ObjectRecord* straight = ThroughThreePoints({0, 0}, {50, 0}, {100, 0});
  // Static, so that the callback can reach these without capturing anything. They outlive a single
  // run of the test, which is why the count is set back to zero below.
  static ArcData seen;
  static ShortRect seenBounds;
  static int draws;
  draws = 0;
  const auto record = [](DrawingPort*, ObjectRecord* arc) {
    seen = *ArcOf(arc);
    seenBounds = arc->bounds;
    ++draws;
  };
  // The scaling state is global and put back by hand at the end. The checks in between are
  // non-fatal; an ASSERT that left early would leave the scale set for later tests.
  const ScaledDrawState savedState = ScaledDrawing;
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, ShortPointOf(10, 20)};
  const ArcData before = Data(lower);
  const ShortRect beforeBounds = lower->bounds;
  DrawArcScaled(nullptr, lower, record);
  EXPECT_EQ(draws, 1);
  // The offset is added before scaling: (0 + 10) * 2 = 20 and (0 + 20) * 2 = 40. The start point
  // (100, 0) likewise becomes (220, 40).
  ExpectNear(seen.centre, {20, 40});
  EXPECT_DOUBLE_EQ(seen.radius, 200);
  ExpectNear(seen.startPoint, {220, 40});
  // Worked out from the scaled arc, with margins that are not scaled: the ends at h -180 and 220
  // widen by 2, and the bottom at v 240 by 3.
  EXPECT_EQ(seenBounds, ShortRectOf(-182, 38, 222, 243));
  EXPECT_EQ(std::memcmp(&Data(lower), &before, sizeof before), 0);
  EXPECT_EQ(lower->bounds, beforeBounds);
  DrawArcScaled(nullptr, straight, record);
  ExpectNear(seen.startPoint, {20, 40});
  ExpectNear(seen.endPoint, {220, 40});
  ExpectNear(At(straight, 1), {100, 0});
  // Scaled beyond the screen's coordinates the arc is not drawn, and stays defined.
  ScaledDrawing.scale = 1000;
  DrawArcScaled(nullptr, lower, record);
  // The count stays at the two earlier draws. At scale 1000 the radius would be 100,000, so the
  // callback is not reached.
  EXPECT_EQ(draws, 2);
  EXPECT_TRUE(lower->defined);
  ScaledDrawing = savedState;
  EXPECT_EQ(ObjectClassTable[kArcClass].scaledDraw, ScaledDrawArc);
}

}  // namespace
