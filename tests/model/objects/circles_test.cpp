/*
 * Checks circle geometry on hand-built objects: screen form, radius sources, hit tests, and the
 * angle parameter that places a point on a circle. Parent objects are made first and passed to the
 * circle or interior built on them, and moving a point through the helper recomputes what depends
 * on it, so the tests read results straight after a move. The hit and rectangle tests mostly need
 * only plain numbers, while the path tests share a fixture circle of radius 10 about (100, 100).
 * Vertical coordinates grow downwards, so an increasing angle first carries a point towards
 * smaller v.
 */
#include "core/model/objects/object_classes.h"
#include "core/model/objects/circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/short_values.h"
#include "tests/support/hundred_dpi_sketch.h"

namespace {

// Serves circles and interiors alike, since an interior keeps a CircleData of its own. The object
// must be one of those two; the reference reads the object's current data, so call it again or
// reuse it after a move to see the new radius.
const CircleData& Data(ObjectRecord* o) { return *ObjectClassData<CircleData>(o); }

TEST(CirclesTest, ScreenCircleAndBounds) {
  HandBuiltObjects objects;
  ObjectRecord* centre = objects.FreePoint(100.5, 50.4);
  ObjectRecord* on = objects.FreePoint(102.9, 50.4);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {centre, on}, UpdateCircleByCentreAndPoint);
  ASSERT_TRUE(circle->defined);
  EXPECT_NEAR(Data(circle).radius, 2.4, 1e-12);
  EXPECT_EQ(Data(circle).screenH, 101);
  EXPECT_EQ(Data(circle).screenV, 50);
  EXPECT_EQ(Data(circle).screenRadius, 2);
  // The rectangle runs from centre minus radius to centre plus radius plus one, because right and
  // bottom are exclusive: 101 - 2 = 99 and 101 + 2 + 1 = 104 across, 50 - 2 = 48 and 50 + 2 + 1 =
  // 53 down.
  EXPECT_EQ(circle->bounds, ShortRectOf(99, 48, 104, 53));
  // The interior copies its circle, and follows it.
  ObjectRecord* disk = objects.Make(kCircleInteriorClass, 16, 10, {circle}, UpdateCircleInterior);
  EXPECT_EQ(disk->bounds, circle->bounds);
  objects.MovePoint(on, 100.5, 60.4);
  EXPECT_DOUBLE_EQ(Data(disk).radius, 10);
  // A centre on the point leaves both undefined, with their old data, until it moves off.
  objects.MovePoint(on, 100.5, 50.4);
  EXPECT_FALSE(circle->defined);
  EXPECT_FALSE(disk->defined);
  // The radius is still that of the last defined position, so callers must look at the defined
  // flag before trusting the data.
  EXPECT_DOUBLE_EQ(Data(circle).radius, 10);
  objects.MovePoint(on, 100.5, 55.4);
  EXPECT_TRUE(disk->defined);
  EXPECT_DOUBLE_EQ(Data(disk).radius, 5);
}

TEST(CirclesTest, ScreenBoundsOfHugeCirclesStayInRange) {
  HandBuiltObjects objects;
  ObjectRecord* centre = objects.FreePoint(29000, -29000);
  ObjectRecord* on = objects.FreePoint(29000, 10000);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {centre, on}, UpdateCircleByCentreAndPoint);
  // The real radius is 39000, but the bounds follow from a screen radius held at 30000: left is
  // 29000 - 30000 = -1000 and bottom is -29000 + 30000 + 1 = 1001. Top and right would be -59000
  // and 59001, which don't fit 16 bits, so they stop at the ends of the range instead of wrapping
  // round.
  EXPECT_EQ(circle->bounds, ShortRectOf(-1000, -32768, 32767, 1001));
}

class CircleByRadiusTest : public HundredDpiSketchTest {};

// The second parent may be a segment, whose length is the radius (3, 4 gives 5), or a measured
// value, which is first converted from the length unit in the preferences to pixels.
TEST_F(CircleByRadiusTest, RadiusFromASegmentOrADistanceValue) {
  HandBuiltObjects objects;
  ObjectRecord* centre = objects.FreePoint(0, 0);
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(3, 4);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* bySegment = objects.Make(kCircleClass, 22, 4, {centre, segment}, UpdateCircleByCentreAndRadius);
  EXPECT_DOUBLE_EQ(Data(bySegment).radius, 5);

  ObjectRecord* value = objects.MeasuredValue(0);
  struct Case {
    // At 100 pixels to the inch, unit 1 reads the value as centimetres (1.0 becomes 100 / 2.54 =
    // 39.37), unit 2 as inches (0.5 becomes 50), and unit 0 leaves it in pixels.
    std::int32_t lengthUnit;
    double value;
    bool valueDefined;
    bool defined;
    // Compared only when the circle is expected to be defined; the zeros in the other rows are
    // fillers.
    double radius;
  };
  const Case cases[] = {
      {1, 1.0, true, true, 39.370078740157477},
      {2, 0.5, true, true, 50},
      {0, 12, true, true, 12},
      {0, 0, true, false, 0},   // a radius of 0
      {0, -1, true, false, 0},
      {0, 5, false, false, 0},  // an undefined value
      {0, std::numeric_limits<double>::infinity(), true, false, 0},
      {2, 1e307, true, false, 0},  // finite in inches, infinite in pixels
  };
  for (const Case& c : cases) {
    // Unit and value are set before the circle is made, as its radius is worked out from both at
    // that point. A new circle per case also keeps a radius from an earlier row out of the result.
    sketch_.preferences.lengthUnit = c.lengthUnit;
    HandBuiltObjects::SetMeasuredValue(value, c.value, c.valueDefined);
    ObjectRecord* circle = objects.Make(kCircleClass, 22, 4, {centre, value}, UpdateCircleByCentreAndRadius);
    EXPECT_EQ(circle->defined != 0, c.defined) << c.value;
    if (c.defined) {
      EXPECT_NEAR(Data(circle).radius, c.radius, 1e-12);
    }
  }
}

TEST(CircleHitTest, OutlineWithinFourPixels) {
  struct Case {
    ShortPoint probe;
    int radius;
    bool hit;
  };
  // For a radius of 10 the band includes both its edges: 6 and 14 hit, 5 and 15 miss. The point
  // (9, 9) is about 12.7 from the centre, so it hits on the diagonal too. A centre probe misses at
  // radius 3 and hits at radius 4. The last two rows use squares near 1.8e9, close to the 32-bit
  // signed limit.
  const Case cases[] = {
      {ShortPointOf(0, 0), 3, false},  {ShortPointOf(0, 0), 4, true},   {ShortPointOf(5, 0), 10, false}, {ShortPointOf(15, 0), 10, false},
      {ShortPointOf(13, 0), 10, true}, {ShortPointOf(6, 0), 10, true},  {ShortPointOf(14, 0), 10, true}, {ShortPointOf(9, 9), 10, true},
      {ShortPointOf(30000, 0), 30000, true}, {ShortPointOf(-30000, -30000), 30000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearCircleOutline(c.probe, ShortPointOf(0, 0), static_cast<std::int16_t>(c.radius)), c.hit)
        << c.probe.h << "," << c.probe.v << " r " << c.radius;
}

TEST(CircleHitTest, DiskIsStrictlyInside) {
  HandBuiltObjects objects;
  ObjectRecord* centre = objects.FreePoint(0, 0);
  ObjectRecord* on = objects.FreePoint(10, 0);
  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {centre, on}, UpdateCircleByCentreAndPoint);
  ObjectRecord* disk = objects.Make(kCircleInteriorClass, 16, 10, {circle}, UpdateCircleInterior);
  EXPECT_TRUE(DiskHit(ShortPointOf(0, 0), disk));
  // 36 + 49 = 85 is below the squared radius of 100, while (6, 8) gives exactly 100 and so lies on
  // the circle, outside the disk.
  EXPECT_TRUE(DiskHit(ShortPointOf(6, 7), disk));
  EXPECT_FALSE(DiskHit(ShortPointOf(10, 0), disk));
  EXPECT_FALSE(DiskHit(ShortPointOf(6, 8), disk));
  EXPECT_TRUE(CircleOutlineHit(ShortPointOf(10, 0), circle));
  EXPECT_FALSE(CircleOutlineHit(ShortPointOf(0, 0), circle));
}

TEST(CircleRectTestTest, DiskAndOutlineAgainstRectangles) {
  struct Case {
    ShortRect rect;
    // Expected answers for the last argument false (disk) and true (outline). They differ only
    // when the rectangle lies wholly inside the circle. Diagonal rows turn on the nearest corner:
    // (8, 8) gives 128, beyond 100, and (-7, -7) gives 98, within it.
    bool disk, outline;
  };
  // Circle of radius 10 about the origin.
  const Case cases[] = {
      {ShortRectOf(-2, -2, 2, 2), true, false},     // wholly inside: the outline passes outside it
      {ShortRectOf(-20, -20, 20, 20), true, true},  // around the circle
      {ShortRectOf(5, 5, 20, 20), true, true},      // over part of the outline
      {ShortRectOf(8, 8, 20, 20), false, false},    // beyond the outline at the diagonal
      {ShortRectOf(-20, -2, -11, 2), false, false}, // left, not reaching
      {ShortRectOf(-20, -2, -9, 2), true, true},    // left, reaching
      {ShortRectOf(-2, 9, 2, 20), true, true},      // below, reaching
      {ShortRectOf(-2, 10, 2, 20), false, false},   // touching is not meeting
      {ShortRectOf(-20, -20, -7, -7), true, true},  // corner to the upper left
      {ShortRectOf(11, -2, 20, 2), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CircleRectTest(&c.rect, 10, 0, 0, false), c.disk) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(CircleRectTest(&c.rect, 10, 0, 0, true), c.outline) << c.rect.left << "," << c.rect.top;
  }
}

struct Sample {
  double theta;
  RealPoint point;
};
// Callback for CircleSamplePoints. The datum comes back untyped, so it must be the address of a
// std::vector<Sample>; samples are kept in the order they arrive.
void Collect(void* datum, double theta, RealPoint point, std::int32_t) {
  static_cast<std::vector<Sample>*>(datum)->push_back(Sample{theta, point});
}

class CirclePathTest : public ::testing::Test {
 protected:
  // Radius 10 with the defining point due right of the centre, which is where angle 0 falls.
  void SetUp() override {
    centre_ = objects_.FreePoint(100, 100);
    on_ = objects_.FreePoint(110, 100);
    circle_ = objects_.Make(kCircleClass, 22, 3, {centre_, on_}, UpdateCircleByCentreAndPoint);
  }
  HandBuiltObjects objects_;
  ObjectRecord* centre_ = nullptr;
  ObjectRecord* on_ = nullptr;
  ObjectRecord* circle_ = nullptr;
};

TEST_F(CirclePathTest, ParameterTurnsCounterClockwiseOnTheScreen) {
  struct Case {
    double theta;
    RealPoint point;
  };
  // The point is (100 + 10 cos, 100 - 10 sin); the minus turns a quarter turn into (100, 90).
  const Case cases[] = {{0, {110, 100}},
                        {kGeometryHalfPi, {100, 90}},  // up the screen
                        {kGeometryPi, {90, 100}},
                        {3 * kGeometryHalfPi, {100, 110}}};
  for (const Case& c : cases) {
    RealPoint point{};
    // Starts at 0 so that the check for 1 shows the call set it.
    std::int32_t defined = 0;
    CirclePointAtParameter(circle_, c.theta, &point, &defined);
    EXPECT_NEAR(point.h, c.point.h, 1e-9);
    EXPECT_NEAR(point.v, c.point.v, 1e-9);
    EXPECT_EQ(defined, 1);
    // The nearest parameter of a probe outside along that direction gives the angle back.
    const RealPoint probe{100 + 3 * (point.h - 100), 100 + 3 * (point.v - 100)};
    // The probe is 30 pixels from the centre, so the foot must be pulled back to the circle. The
    // angle returns in the range from 0 up to a full turn: straight down is 3/2 pi, not -1/2 pi.
    RealPoint foot{};
    double theta = -1;
    CircleStoredParameter stored{};
    CircleNearestParameter(circle_, probe, &foot, &theta, &stored);
    EXPECT_NEAR(theta, c.theta, 1e-12);
    EXPECT_NEAR(foot.h, c.point.h, 1e-9);
    EXPECT_NEAR(foot.v, c.point.v, 1e-9);
    EXPECT_NEAR(stored.cosine, std::cos(c.theta), 1e-12);
    EXPECT_NEAR(stored.sine, std::sin(c.theta), 1e-12);
    // Storing a bare angle must give the same cosine and sine as storing the nearest point, since
    // both forms place the same point later.
    CircleStoredParameter fromValue{};
    CircleStoreParameter(circle_, c.theta, &fromValue);
    EXPECT_NEAR(fromValue.cosine, stored.cosine, 1e-12);
    EXPECT_NEAR(fromValue.sine, stored.sine, 1e-12);
  }
}

TEST_F(CirclePathTest, ProbeOnTheCentreTakesAngleZero) {
  RealPoint foot{};
  double theta = -1;
  CircleStoredParameter stored{};
  CircleNearestParameter(circle_, {100, 100}, &foot, &theta, &stored);
  EXPECT_DOUBLE_EQ(theta, 0);
  EXPECT_DOUBLE_EQ(foot.h, 110);
  EXPECT_DOUBLE_EQ(stored.cosine, 1);
  EXPECT_DOUBLE_EQ(stored.sine, 0);
}

TEST_F(CirclePathTest, AskedWithoutAParameterTheFootAndStoredFormStayTheSame) {
  struct Case {
    RealPoint probe;
    double theta;
    RealPoint foot;
    double cosine;
    double sine;
  };
  const Case cases[] = {
      {{100, 100}, 0, {110, 100}, 1, 0},                                   // on the centre
      {{100.01, 100}, 0, {110, 100}, 1, 0},                                // too near the centre
      {{90, 100}, kGeometryPi, {90, 100}, -1, 0},                          // behind the centre on the axis
      {{100, 50}, kGeometryHalfPi, {100, 90}, 0, 1},                       // straight up: no arc tangent
      {{100, 150}, kGeometryTwoPi - kGeometryHalfPi, {100, 110}, 0, -1},  // straight down
  };
  for (const Case& c : cases) {
    RealPoint foot{};
    double theta = -1;
    CircleStoredParameter stored{};
    CircleNearestParameter(circle_, c.probe, &foot, &theta, &stored);
    EXPECT_DOUBLE_EQ(theta, c.theta) << c.probe.h << "," << c.probe.v;
    EXPECT_DOUBLE_EQ(foot.h, c.foot.h);
    EXPECT_DOUBLE_EQ(foot.v, c.foot.v);
    EXPECT_DOUBLE_EQ(stored.cosine, c.cosine);
    EXPECT_DOUBLE_EQ(stored.sine, c.sine);
    RealPoint footAlone{};
    CircleStoredParameter storedAlone{};
    // A null theta asks for no angle. The comparisons below are exact, so leaving the angle out
    // must not change even the last bit of the other results.
    CircleNearestParameter(circle_, c.probe, &footAlone, nullptr, &storedAlone);
    EXPECT_EQ(footAlone.h, foot.h);
    EXPECT_EQ(footAlone.v, foot.v);
    EXPECT_EQ(storedAlone.cosine, stored.cosine);
    EXPECT_EQ(storedAlone.sine, stored.sine);
  }
}

TEST_F(CirclePathTest, SpansSamplesAndRandomPoints) {
  PathInterval interval{};
  double length = 0;
  std::int32_t forward = -1;
  // The angles are 5.9 apart, more than half a turn, so the span goes the short way across angle
  // 0: (2 pi - 5.9) * 10, about 3.83. That crossing is reported by forward 0 and a high end at the
  // full turn; 1.0 to 2.0 needs no crossing and gives forward 1.
  EXPECT_EQ(CircleSpanBetween(circle_, 0.1, 6.0, &interval, &length, &forward), 1);
  EXPECT_NEAR(length, (kGeometryTwoPi - 5.9) * 10, 1e-12);
  EXPECT_EQ(forward, 0);
  EXPECT_DOUBLE_EQ(interval.high, kFullTurn);
  CircleSpanBetween(circle_, 1.0, 2.0, &interval, &length, &forward);
  EXPECT_NEAR(length, 10, 1e-12);
  EXPECT_EQ(forward, 1);
  const PathInterval span{1, 2.5};
  CircleSpanLength(circle_, &span, &length);
  EXPECT_DOUBLE_EQ(length, 15);

  std::vector<Sample> samples;
  CircleSamplePoints(circle_, 4, nullptr, Collect, &samples);
  ASSERT_EQ(samples.size(), 4u);
  // Samples start at angle 0 and step by a full turn divided by the count, so the second of four
  // is at the top.
  EXPECT_NEAR(samples[1].theta, kGeometryTwoPi / 4, 1e-15);
  EXPECT_NEAR(samples[1].point.h, 100, 1e-9);
  EXPECT_NEAR(samples[1].point.v, 90, 1e-9);
  EXPECT_NEAR(samples[2].point.h, 90, 1e-9);
  samples.clear();
  // A count of zero must return without calling back or dividing by it.
  CircleSamplePoints(circle_, 0, nullptr, Collect, &samples);
  EXPECT_TRUE(samples.empty());

  const ShortRect corner = ShortRectOf(105, 85, 120, 100);  // the upper right quarter
  // The place is random, so it is drawn repeatedly; each draw must lie on the circle and agree
  // with the cosine stored for it.
  for (int i = 0; i < 20; ++i) {
    CircleStoredParameter stored{};
    RealPoint point{};
    CircleRandomPoint(circle_, true, &corner, &stored, &point);
    EXPECT_NEAR(std::hypot(point.h - 100, point.v - 100), 10, 1e-9);
    EXPECT_NEAR(point.h, 100 + 10 * stored.cosine, 1e-9);
  }
}

}  // namespace
