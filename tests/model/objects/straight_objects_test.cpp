/*
 * Checks straight objects and axes from their parents through to hits, sampling and random points.
 * Most tests build free points and a dependent object in HandBuiltObjects, then read the computed
 * class data or move a parent and read it again. A position along an object is a parameter t, with
 * 0 at the first defining point and 1 at the second, and the category decides how far t may run:
 * 12 is a line, 13 a ray and 14 a segment. Axis tests also depend on global preferences, display
 * metrics and the current sketch, which have to be set before the update runs.
 */
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/short_values.h"

namespace {

// The cast is chosen by the caller, not checked here, so pass only objects made with
// kStraightObjectClass.
const StraightData& Data(ObjectRecord* o) { return *ObjectClassData<StraightData>(o); }

// One row of the table below: the defining points a and b, then the screen ends and bounds
// expected from them.
struct StraightCase {
  const char* name;
  std::int32_t category;
  std::int32_t construction;
  RealPoint a, b;
  ShortPoint endA, endB;
  ShortRect bounds;
};

// An end without a limit runs on until its larger coordinate reaches 20000: the line through (0,
// 0) and (100, 50) ends at (20000, 10000) and (-20000, -10000). Limited ends are rounded to whole
// pixels, so 0.4 becomes 0 and 10.6 becomes 11. The bounds are the box of both ends grown by 2 on
// each side, which gives -2 to 13 for the segment.
TEST(StraightObjectsTest, EndsAndBoundsByKind) {
  const StraightCase cases[] = {
      {"line", 12, 67, {0, 0}, {100, 50}, ShortPointOf(20000, 10000), ShortPointOf(-20000, -10000), ShortRectOf(-20002, -10002, 20002, 10002)},
      {"vertical line", 12, 67, {5, 5}, {5, 50}, ShortPointOf(5, 20000), ShortPointOf(5, -20000), ShortRectOf(3, -20002, 7, 20002)},
      {"segment", 14, 2, {0.4, 0.4}, {10.6, 0.4}, ShortPointOf(0, 0), ShortPointOf(11, 0), ShortRectOf(-2, -2, 13, 2)},
      {"ray", 13, 68, {0, 0}, {10, 0}, ShortPointOf(0, 0), ShortPointOf(20000, 0), ShortRectOf(-2, -2, 20002, 2)},
  };
  for (const StraightCase& c : cases) {
    HandBuiltObjects objects;
    ObjectRecord* a = objects.FreePoint(c.a.h, c.a.v);
    ObjectRecord* b = objects.FreePoint(c.b.h, c.b.v);
    ObjectRecord* s = objects.Make(kStraightObjectClass, c.category, c.construction, {a, b}, StraightThroughTwoPoints);
    ASSERT_TRUE(s->defined) << c.name;
    EXPECT_EQ(Data(s).endA, c.endA) << c.name;
    EXPECT_EQ(Data(s).endB, c.endB) << c.name;
    EXPECT_EQ(s->bounds, c.bounds) << c.name;
    const StraightGeometry& g = Data(s).geometry;
    // Derived from the squared length, so it must be renewed whenever the geometry is. A
    // difference of 100 by 50 gives 16 * 12500 = 200000.
    EXPECT_DOUBLE_EQ(Data(s).nearTest, 16 * (g.dh * g.dh + g.dv * g.dv));
  }
}

// Two equal points give no direction, so the segment becomes undefined and its midpoint follows.
// Neither is lost: once b moves to (0, 30) both are defined again, with the midpoint at v = 15.
TEST(StraightObjectsTest, CoincidentPointsMakeItUndefinedUntilTheyPartAgain) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(10, 0);
  ObjectRecord* s = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* m = objects.Make(kPointClass, 11, 1, {s}, MidpointOfSegment);
  EXPECT_DOUBLE_EQ(PointPosition(m).h, 5);
  const ShortRect bounds = s->bounds;
  objects.MovePoint(b, 0, 0);
  EXPECT_FALSE(s->defined);
  EXPECT_FALSE(m->defined);
  EXPECT_EQ(s->bounds, bounds);  // the old fields stay
  objects.MovePoint(b, 0, 30);
  EXPECT_TRUE(s->defined);
  EXPECT_TRUE(m->defined);
  EXPECT_DOUBLE_EQ(PointPosition(m).v, 15);
}

// Both constructions put the given point in the middle of their two defining points and take their
// length from the segment. With p at (10, 10) and a segment of (20, 0), the parallel runs from (0,
// 10) to (20, 10). The perpendicular turns that step into (0, 20) and runs from (10, 0) to (10,
// 20).
TEST(StraightObjectsTest, PerpendicularParallelAndBisectorFollowTheirParents) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(20, 0);
  ObjectRecord* p = objects.FreePoint(10, 10);
  ObjectRecord* s = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* perpendicular = objects.Make(kStraightObjectClass, 42, 5, {p, s}, PerpendicularThroughPoint);
  ObjectRecord* parallel = objects.Make(kStraightObjectClass, 41, 6, {p, s}, ParallelThroughPoint);
  const StraightGeometry& g = Data(perpendicular).geometry;
  EXPECT_DOUBLE_EQ(g.h1, 10);
  EXPECT_DOUBLE_EQ(g.v1, 0);
  EXPECT_DOUBLE_EQ(g.h2, 10);
  EXPECT_DOUBLE_EQ(g.v2, 20);
  const StraightGeometry& q = Data(parallel).geometry;
  EXPECT_DOUBLE_EQ(q.h1, 0);
  EXPECT_DOUBLE_EQ(q.v1, 10);
  EXPECT_DOUBLE_EQ(q.h2, 20);
  EXPECT_DOUBLE_EQ(q.v2, 10);
  // Turning the segment turns both.
  objects.MovePoint(b, 0, 20);
  EXPECT_DOUBLE_EQ(Data(perpendicular).geometry.dv, 0);
  EXPECT_DOUBLE_EQ(Data(parallel).geometry.dh, 0);

  ObjectRecord* c = objects.FreePoint(100, 0);
  ObjectRecord* d = objects.FreePoint(0, 100);
  // The vertex is the middle parent, here a at (0, 0). The arms point right and down the screen,
  // so the bisector leaves at equal h and v.
  ObjectRecord* bisector = objects.Make(kStraightObjectClass, 39, 7, {c, a, d}, UpdateAngleBisector);
  ASSERT_TRUE(bisector->defined);
  EXPECT_NEAR(Data(bisector).geometry.h2, 47.434, 1e-3);
  EXPECT_NEAR(Data(bisector).geometry.v2, 47.434, 1e-3);
  EXPECT_DOUBLE_EQ(Data(bisector).geometry.h1, 0);
  // Opposite arms and an arm of zero length both leave the bisector undefined. The last move shows
  // that it recovers, mirrored to negative v because d now lies above the vertex.
  objects.MovePoint(d, -50, 0);  // a straight angle
  EXPECT_FALSE(bisector->defined);
  objects.MovePoint(d, 0, 0);  // an arm of no length
  EXPECT_FALSE(bisector->defined);
  objects.MovePoint(d, 0, -100);
  EXPECT_TRUE(bisector->defined);
  EXPECT_NEAR(Data(bisector).geometry.v2, -47.434, 1e-3);
}

// AxisTickSpacing works from the display metrics, so they are set up before each test.
class AxisTickSpacingTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDisplayMetrics(); }
};

// The first argument goes in as pixels per unit and comes out as pixels per tick. For 40 the step
// is 0.2 units, 8 pixels. The periods count ticks: a horizontal label period of 25 puts a number
// every 25 * 8 = 200 pixels, or 5 units, and a vertical one of 10 every 80 pixels, or 2 units. For
// 3 the step is 2 units, 6 pixels.
TEST_F(AxisTickSpacingTest, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double unit;
    bool horizontal;
    double step;
    std::int32_t tickMarkPeriod, labelPeriod;
  };
  const Case cases[] = {
      {40, true, 8, 5, 25},  {40, false, 8, 5, 10}, {3, true, 6, 5, 25},  {100, true, 5, 2, 20},
      {1, true, 5, 2, 20},   {7, true, 7, 5, 20},   {1000, false, 5, 2, 10},
  };
  for (const Case& c : cases) {
    double step = c.unit;
    std::int32_t tickMarkPeriod = 0, labelPeriod = 0;
    AxisTickSpacing(&step, &tickMarkPeriod, &labelPeriod, c.horizontal);
    EXPECT_DOUBLE_EQ(step, c.step) << c.unit;
    EXPECT_EQ(tickMarkPeriod, c.tickMarkPeriod) << c.unit;
    EXPECT_EQ(labelPeriod, c.labelPeriod) << c.unit;
  }
}

// For infinity, not-a-number and a negative unit the test asks only that the call returns. Any
// finite positive unit, however extreme, must still reach a usable step.
TEST_F(AxisTickSpacingTest, HugeAndInfiniteUnitsEnd) {
  const double units[] = {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          1e-300, -5};
  for (double unit : units) {
    double step = unit;
    std::int32_t tickMarkPeriod = 0, labelPeriod = 0;
    AxisTickSpacing(&step, &tickMarkPeriod, &labelPeriod, true);
    if (std::isfinite(unit) && unit > 0) {
      // The limits are a factor of 2.5 apart, the widest gap in the series 1, 2, 5, 10, so a step
      // of that series can be found between them for any scale.
      EXPECT_GE(step, 3.5);
      EXPECT_LE(step, 8.75);
    }
  }
}

// Fixes the resolution at 100 pixels per inch, so lengths in inches and centimetres give round
// pixel counts. The derived fields are recomputed after the change, and the whole record is put
// back at the end.
class AxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPreferences_ = Preferences;
    Preferences.screenResolution = 100;
    DerivePreferenceFields(&Preferences);
  }
  void TearDown() override {
    Preferences = savedPreferences_;
  }
  ObjectRecord* MakeAxis(HandBuiltObjects& objects, std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                         HandBuiltUpdate update, bool horizontal) {
    // No update is passed here, because the direction flag has to be in the class data before the
    // first update reads it. The object is then marked defined and the update called by hand with
    // the parent list, so an undefined result can come only from the update itself.
    ObjectRecord* axis = objects.Make(kAxisClass, 33, construction, parents, nullptr);
    ObjectClassData<AxisData>(axis)->horizontal = horizontal ? 1 : 0;
    axis->defined = 1;
    update(axis, reinterpret_cast<ObjectRecord**>(PointerListData(axis->parents)));
    return axis;
  }
  ApplicationPreferences savedPreferences_{};
};

// The unit is the distance from origin to unit point along the axis, 140 - 100 = 40 pixels. With 8
// pixels per tick and a number every 25 ticks, the first number stands 200 pixels from the origin,
// at h = 300, and its value is 200 / 40 = 5.
TEST_F(AxisTest, ThroughOriginAndUnitPoint) {
  HandBuiltObjects objects;
  ObjectRecord* origin = objects.FreePoint(100, 100);
  ObjectRecord* unit = objects.FreePoint(140, 100);
  ObjectRecord* axis = MakeAxis(objects, 62, {origin, unit}, UpdateAxisThroughOrigin, true);
  const AxisData& data = *ObjectClassData<AxisData>(axis);
  ASSERT_TRUE(axis->defined);
  EXPECT_DOUBLE_EQ(data.unit, 40);
  EXPECT_DOUBLE_EQ(data.straight.geometry.h1, 0);
  EXPECT_DOUBLE_EQ(data.straight.geometry.h2, 200);
  EXPECT_DOUBLE_EQ(data.tickStep, 8);
  EXPECT_EQ(data.labelPeriod, 25);
  EXPECT_EQ(StraightKindOf(axis), kStraightAxis);
  // A probe at the origin never hits a number; one at the first number (5 units) does.
  double value = 0, offset = 0;
  EXPECT_FALSE(HitAxisTickLabel(axis, ShortPointOf(100, 110), &value, &offset));
  EXPECT_TRUE(HitAxisTickLabel(axis, ShortPointOf(300, 110), &value, &offset));
  EXPECT_DOUBLE_EQ(value, 5);
  EXPECT_DOUBLE_EQ(offset, 200);
  // A unit point on the wrong side of the origin leaves no positive unit.
  ObjectClassData<PointData>(unit)->position = RealPoint{60, 100};
  axis->defined = 1;
  UpdateAxisThroughOrigin(axis, reinterpret_cast<ObjectRecord**>(PointerListData(axis->parents)));
  EXPECT_FALSE(axis->defined);
}

TEST_F(AxisTest, VerticalAxisNumbersHitBesideTheAxis) {
  HandBuiltObjects objects;
  ObjectRecord* origin = objects.FreePoint(100, 100);
  ObjectRecord* unit = objects.FreePoint(100, 60);
  ObjectRecord* axis = MakeAxis(objects, 62, {origin, unit}, UpdateAxisThroughOrigin, false);
  ASSERT_TRUE(axis->defined);
  const AxisData& data = *ObjectClassData<AxisData>(axis);
  EXPECT_EQ(data.labelPeriod, 10);  // a number every 2 units: every 80 pixels
  // The numbers stand left of the axis; the bounds made room for their width.
  EXPECT_EQ(axis->bounds.left, 100 - 5 - (DisplayMetrics.valueTextWidth + DisplayMetrics.tickLabelGap));
  double value = 0, offset = 0;
  // A probe a little over a third of the text width in from the left edge hits the number, while
  // one on the edge itself does not.
  const std::int16_t beside = static_cast<std::int16_t>(axis->bounds.left + DisplayMetrics.valueTextWidth / 3 + 1);
  EXPECT_TRUE(HitAxisTickLabel(axis, ShortPoint{beside, 180}, &value, &offset));
  EXPECT_DOUBLE_EQ(value, 2);  // offsets grow down the screen
  EXPECT_DOUBLE_EQ(offset, 80);
  EXPECT_FALSE(HitAxisTickLabel(axis, ShortPoint{axis->bounds.left, 180}, &value, &offset));
  // Half a number's height and gap away from its middle at v = 180 is already too far, which fixes
  // the vertical reach of a hit.
  const std::int16_t far = static_cast<std::int16_t>(180 + (DisplayMetrics.valueTextHeight + DisplayMetrics.tickLabelGap) / 2);
  EXPECT_FALSE(HitAxisTickLabel(axis, ShortPoint{beside, far}, &value, &offset));
}

// The value is read in the sketch's length unit and turned into pixels: 2.54 cm is one inch, so
// 100 pixels, and 1.5 inches is 150. The check has to be made on the pixel result, because 1e307
// inches is finite but times 100 exceeds the range of a double. Zero and negative units are
// refused too.
TEST_F(AxisTest, UnitFromADistanceValueInItsUnitAndFiniteInPixelsOnly) {
  HandBuiltObjects objects;
  ObjectRecord* origin = objects.FreePoint(0, 0);
  ObjectRecord* value = objects.MeasuredValue(0);
  struct Case {
    std::int32_t lengthUnit;
    double value;
    bool defined;
    double unit;
  };
  const Case cases[] = {
      {1, 2.54, true, 100.0},                      // 2.54 cm at 100 pixels per inch
      {2, 1.5, true, 150.0},                       // inches
      {0, 37, true, 37},                           // pixels
      {2, 1e307, false, 0},                        // finite in inches, infinite in pixels
      {0, std::numeric_limits<double>::infinity(), false, 0},
      {0, 0, false, 0},
      {0, -3, false, 0},
  };
  for (const Case& c : cases) {
    SketchRecord sketch{};
    sketch.preferences.lengthUnit = c.lengthUnit;
    SketchRecord* saved = CurrentSketch;
    // The update takes the length unit from the current sketch, so a local one is put in its
    // place. The pointer is restored straight after the update, before the local record goes out
    // of scope.
    CurrentSketch = &sketch;
    HandBuiltObjects::SetMeasuredValue(value, c.value);
    ObjectRecord* axis = MakeAxis(objects, 63, {origin, value}, UpdateAxisWithUnitObject, false);
    CurrentSketch = saved;
    EXPECT_EQ(axis->defined != 0, c.defined) << c.value;
    if (c.defined) {
      EXPECT_NEAR(ObjectClassData<AxisData>(axis)->unit, c.unit, 1e-9);
    }
  }
}

// A hit has to lie inside the bounds, here -2 to 102 across and -2 to 2 down, as well as near the
// line. The second rectangle spans the same columns as the first but starts at v = 5, below the
// segment at v = 0.
TEST(StraightHitTest, NearTheLineAndInsideTheBounds) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(100, 0);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  EXPECT_TRUE(StraightHit(ShortPointOf(50, 2), segment));
  EXPECT_TRUE(StraightHit(ShortPointOf(102, 0), segment));   // bounds grown by 2
  EXPECT_FALSE(StraightHit(ShortPointOf(103, 0), segment));
  EXPECT_FALSE(StraightHit(ShortPointOf(50, 3), segment));   // outside the bounds
  const ShortRect across = ShortRectOf(40, -10, 60, 10);
  const ShortRect below = ShortRectOf(40, 5, 60, 10);
  EXPECT_TRUE(StraightInRect(&across, segment));
  EXPECT_FALSE(StraightInRect(&below, segment));
}

struct Sample {
  double t;
  RealPoint point;
};
// Callback for StraightSamplePoints. The datum must be a vector of Sample, to which each point is
// added in the order it arrives.
void Collect(void* datum, double t, RealPoint point, std::int32_t defined) {
  EXPECT_EQ(defined, 1);
  static_cast<std::vector<Sample>*>(datum)->push_back(Sample{t, point});
}

// The parameter is the foot of the probe on the line divided by the length: h = 25 on a length of
// 100 gives 0.25. A segment clamps it to 0 and 1, a ray only at 0, a line not at all, so -50 gives
// -0.5 there.
TEST(StraightPathTest, NearestParameterClampsByKind) {
  struct Case {
    std::int32_t category;
    RealPoint probe;
    double t;
    RealPoint foot;
  };
  const Case cases[] = {
      {14, {25, 7}, 0.25, {25, 0}}, {14, {150, 7}, 1.0, {100, 0}}, {14, {-50, 7}, 0.0, {0, 0}},
      {13, {150, 7}, 1.5, {150, 0}}, {13, {-50, 7}, 0.0, {0, 0}},  {12, {-50, 7}, -0.5, {-50, 0}},
  };
  for (const Case& c : cases) {
    HandBuiltObjects objects;
    ObjectRecord* a = objects.FreePoint(0, 0);
    ObjectRecord* b = objects.FreePoint(100, 0);
    ObjectRecord* s = objects.Make(kStraightObjectClass, c.category, 2, {a, b}, StraightThroughTwoPoints);
    RealPoint foot{};
    // No row expects -9, so an output that was never written shows up as a failure.
    double t = -9, stored = -9;
    StraightNearestParameter(s, c.probe, &foot, &t, &stored);
    EXPECT_DOUBLE_EQ(t, c.t);
    EXPECT_DOUBLE_EQ(stored, c.t);
    EXPECT_DOUBLE_EQ(foot.h, c.foot.h);
    EXPECT_DOUBLE_EQ(foot.v, c.foot.v);
    // The parameter gives the foot back.
    RealPoint back{};
    std::int32_t defined = 0;
    StraightPointAtParameter(s, t, &back, &defined);
    EXPECT_DOUBLE_EQ(back.h, foot.h);
    EXPECT_EQ(defined, 1);
  }
}

// Five samples over 0 to 2 include both ends, so they are 0.5 apart and the third is t = 1 at h =
// 20. A single sample is taken at the high end.
TEST(StraightPathTest, SamplesRangesAndSpans) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(10, 10);
  ObjectRecord* b = objects.FreePoint(20, 10);
  ObjectRecord* line = objects.Make(kStraightObjectClass, 12, 67, {a, b}, StraightThroughTwoPoints);
  std::vector<Sample> samples;
  const PathInterval interval{0, 2};
  StraightSamplePoints(line, 5, &interval, Collect, &samples);
  ASSERT_EQ(samples.size(), 5u);
  EXPECT_DOUBLE_EQ(samples[2].t, 1.0);
  EXPECT_DOUBLE_EQ(samples[2].point.h, 20);
  EXPECT_DOUBLE_EQ(samples[4].t, 2.0);
  EXPECT_DOUBLE_EQ(samples[4].point.h, 30);
  samples.clear();
  StraightSamplePoints(line, 1, &interval, Collect, &samples);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_DOUBLE_EQ(samples[0].t, 2.0);

  double length = 0;
  const PathInterval span{1, 3.5};
  // The defining points are 10 apart, so the span is (3.5 - 1) * 10 = 25.
  StraightSpanLength(line, &span, &length);
  EXPECT_DOUBLE_EQ(length, 25);

  const ShortRect view = ShortRectOf(0, 0, 100, 50);
  PathInterval range{};
  // The range is where the line enters and leaves the view: (0 - 10) / 10 = -1 and (100 - 10) / 10
  // = 9. Without a view, or with one the line misses, it falls back to -1 and 2.
  LineParameterRange(line, &view, &range);
  EXPECT_DOUBLE_EQ(range.low, -1);
  EXPECT_DOUBLE_EQ(range.high, 9);
  LineParameterRange(line, nullptr, &range);
  EXPECT_DOUBLE_EQ(range.low, -1);
  EXPECT_DOUBLE_EQ(range.high, 2);
  const ShortRect away = ShortRectOf(0, 20, 100, 50);
  LineParameterRange(line, &away, &range);
  EXPECT_DOUBLE_EQ(range.high, 2);
  // Changing the category turns the same geometry into a ray. Its range starts at 0 even though
  // the view reaches further back, and a view wholly behind its start gives the fallback 0 to 2.
  line->category = 13;
  RayParameterRange(line, &view, &range);
  EXPECT_DOUBLE_EQ(range.low, 0);
  EXPECT_DOUBLE_EQ(range.high, 9);
  const ShortRect behind = ShortRectOf(-50, 0, 5, 50);
  RayParameterRange(line, &behind, &range);
  EXPECT_DOUBLE_EQ(range.low, 0);
  EXPECT_DOUBLE_EQ(range.high, 2);
}

// The points (0, 0) and (6, 8) are 10 apart, so the length is ten times the difference of the
// parameters, whatever their order: 3 and 1 give 20. The forward flag tells whether the second
// parameter is the larger, and the interval handed back depends on the kind.
TEST(StraightPathTest, SpanBetweenByEndKind) {
  struct Case {
    std::int32_t category;
    double first, second;
    double length;
    std::int32_t forward;
    PathInterval interval;
  };
  const Case cases[] = {
      {13, 3, 1, 20, 0, {0, 3}},    // a ray keeps its far end
      {14, 0.2, 0.7, 5, 1, {0, 1}},  // a segment hands back the whole segment
      {12, -1, 2, 30, 1, {-1, 2}},   // a line keeps the interval
  };
  for (const Case& c : cases) {
    HandBuiltObjects objects;
    ObjectRecord* a = objects.FreePoint(0, 0);
    ObjectRecord* b = objects.FreePoint(6, 8);
    ObjectRecord* s = objects.Make(kStraightObjectClass, c.category, 2, {a, b}, StraightThroughTwoPoints);
    PathInterval interval{};
    double length = 0;
    std::int32_t forward = -1;
    EXPECT_EQ(PathSpanBetween(s, c.first, c.second, &interval, &length, &forward), 1);
    EXPECT_DOUBLE_EQ(length, c.length) << c.category;
    EXPECT_EQ(forward, c.forward) << c.category;
    EXPECT_DOUBLE_EQ(interval.low, c.interval.low) << c.category;
    EXPECT_DOUBLE_EQ(interval.high, c.interval.high) << c.category;
  }
}

TEST(StraightPathTest, RandomPointsStayOnTheObjectAndAwayFromItsEnds) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(100, 0);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  const ShortRect view = ShortRectOf(-10, -10, 200, 200);
  // The point is random, so the limits are tried many times. A segment keeps it a tenth away from
  // either end and also out of the middle fifth, between 0.4 and 0.6.
  for (int i = 0; i < 50; ++i) {
    double t = -1;
    RealPoint point{};
    SegmentRandomPoint(segment, true, &view, &t, &point);
    EXPECT_GE(t, 0.1);
    EXPECT_LE(t, 0.9);
    EXPECT_FALSE(t > 0.4 && t < 0.6);
    EXPECT_DOUBLE_EQ(point.h, 100 * t);
  }
  // As a line the object is limited by the view instead: h from -10 to 200 gives t from -0.1 to 2.
  // The small allowance on the lower limit is for rounding.
  segment->category = 12;
  for (int i = 0; i < 50; ++i) {
    double t = -1;
    RealPoint point{};
    RayOrLineRandomPoint(segment, false, &view, &t, &point);
    EXPECT_GE(t, -0.1 - 1e-12);
    EXPECT_LE(t, 2.0);
    EXPECT_NEAR(point.h, 100 * t, 1e-9);
  }
}

}  // namespace
