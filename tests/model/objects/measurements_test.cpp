// Measure functions over hand-built geometry: each measurement type against values worked out
// by hand, in the sketch's units, and the table columns that give each type its dimensions,
// caption template and default precision.
#include "core/model/objects/measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/documents/documents.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Puts a sketch of its own in place of the current one and fixes the screen at 100 pixels an inch,
// so that units and precisions do not depend on the machine or on other tests.
class MeasurementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPreferences_ = Preferences;
    Preferences.screenResolution = 100;
    // The derived fields are worked out from the resolution, so this has to come after it is set.
    DerivePreferenceFields(&Preferences);
    saved_ = CurrentSketch;
    CurrentSketch = &sketch_;
  }
  // Restores the pointer as well as the preferences, because sketch_ ends with the fixture and
  // CurrentSketch must not go on pointing to it.
  void TearDown() override {
    CurrentSketch = saved_;
    Preferences = savedPreferences_;
  }
  ObjectRecord* Point(double h, double v) { return objects_.FreePoint(h, v); }
  ObjectRecord* Segment(ObjectRecord* a, ObjectRecord* b) {
    return objects_.Make(kStraightObjectClass, 14, SegmentThroughTwoPointsConstruction, {a, b}, StraightThroughTwoPoints);
  }
  // Uses the same update routine as Segment. Only the category and the construction make it a
  // line.
  ObjectRecord* Line(ObjectRecord* a, ObjectRecord* b) {
    return objects_.Make(kStraightObjectClass, 12, LineThroughTwoPointsConstruction, {a, b}, StraightThroughTwoPoints);
  }
  ObjectRecord* Circle(ObjectRecord* centre, ObjectRecord* on) {
    return objects_.Make(kCircleClass, 22, CircleByCentreAndPointConstruction, {centre, on}, UpdateCircleByCentreAndPoint);
  }
  ObjectRecord* Polygon(std::initializer_list<ObjectRecord*> vertices) {
    return objects_.Make(kPolygonInteriorClass, 15, PolygonInteriorConstruction, vertices, PolygonFromPoints, 0,
                         InitPolygon, DestroyPolygon);
  }
  // A system with its origin and units set by hand.
  ObjectRecord* System(double h, double v, double unitH, double unitV) {
    // No update routine is given, so RecomputeAll has nothing that would overwrite the origin and
    // units set below.
    ObjectRecord* system = objects_.Make(kCoordinateSystemClass, 34, CoordinateSystemOfAxesConstruction, {}, nullptr,
                                         0, InitCoordinateSystem);
    system->defined = 1;
    auto* data = ObjectClassData<CoordinateSystemData>(system);
    data->origin = RealPoint{h, v};
    data->unitH = unitH;
    data->unitV = unitV;
    return system;
  }
  // The value is worked out as the object is made, in the units the sketch has at that moment. A
  // test that changes a unit afterwards must call RecomputeAll.
  ObjectRecord* Measure(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
    return objects_.Make(kMeasurementClass, 28, construction, parents, RecomputeMeasurement, 0, InitMeasurement,
                         DestroyMeasurement);
  }
  // The measured value, NaN when undefined.
  static double Value(const ObjectRecord* measurement) {
    double value = 0;
    // NaN equals nothing, so a check against a number fails when the measurement has no value, and
    // a test that expects no value asks for NaN.
    return GetObjectValue(measurement, &value) ? value : std::nan("");
  }

  HandBuiltObjects objects_;
  SketchRecord sketch_{};
  SketchRecord* saved_ = nullptr;
  ApplicationPreferences savedPreferences_{};
};

// The middle point is the vertex. Since v grows down the screen, the point with v = 0 lies above
// the vertex and the one with v = 200 below it.
TEST_F(MeasurementsTest, AnglesInEachAngleUnit) {
  ObjectRecord* a = Point(200, 100);
  ObjectRecord* b = Point(100, 100);
  ObjectRecord* above = Point(100, 0);
  ObjectRecord* below = Point(100, 200);
  ObjectRecord* up = Measure(MeasureAngleConstruction, {a, b, above});
  ObjectRecord* down = Measure(MeasureAngleConstruction, {a, b, below});
  struct Case {
    std::int32_t unit;
    double up;
    double down;
  };
  // Plain degrees drop the direction, while directed degrees and radians keep it. The radian
  // values are compared exactly, so they rest on the geometry's own pi and not on M_PI.
  const Case cases[] = {
      {kAngleDegrees, 90, 90},  // never negative
      {kAngleDirectedDegrees, 90, -90},
      {kAngleRadians, 1.5707963267949, -1.5707963267949},
  };
  for (const Case& c : cases) {
    sketch_.preferences.angleUnit = c.unit;
    // Changing the unit does not touch values already measured, so they have to be worked out
    // again.
    objects_.RecomputeAll();
    EXPECT_EQ(Value(up), c.up) << c.unit;
    EXPECT_EQ(Value(down), c.down) << c.unit;
  }
  // No angle at a vertex its first arm starts from.
  ObjectRecord* degenerate = Measure(MeasureAngleConstruction, {b, b, above});
  EXPECT_TRUE(std::isnan(Value(degenerate)));
  // The measurement stays defined although it has no value, so the flag alone does not tell
  // whether there is a number to read.
  EXPECT_TRUE(degenerate->defined);
}

TEST(MeasurementUnits, DegreeFactorsAreTheGeometrysOwn) {
  EXPECT_EQ(kRadiansPerDegree, kGeometryPi / 180);
  EXPECT_EQ(kDegreesPerRadian, 180 / kGeometryPi);
  // Guards against swapping in the library's pi: the two factors differ in their last digits, and
  // exact comparisons elsewhere would then fail.
  EXPECT_NE(kRadiansPerDegree, M_PI / 180);
}

TEST_F(MeasurementsTest, LengthsAndDistances) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(30, 40);
  ObjectRecord* c = Point(10, 0);
  ObjectRecord* d = Point(10, 90);
  ObjectRecord* length = Measure(MeasureLengthConstruction, {Segment(a, b)});
  ObjectRecord* between = Measure(MeasureDistanceConstruction, {a, b});
  // The line stands at h = 10 and the point at h = 30, so the distance is 20.
  ObjectRecord* toVertical = Measure(MeasurePerpendicularDistanceConstruction, {b, Line(c, d)});
  ObjectRecord* e = Point(0, 10);
  ObjectRecord* f = Point(100, 110);
  // The line is v = h + 10, so the origin lies 10 / sqrt(2), about 7.07, away from it.
  ObjectRecord* toSloped = Measure(MeasurePerpendicularDistanceConstruction, {a, Line(e, f)});
  EXPECT_DOUBLE_EQ(Value(length), 50);
  EXPECT_DOUBLE_EQ(Value(between), 50);
  EXPECT_DOUBLE_EQ(Value(toVertical), 20);  // the horizontal difference
  EXPECT_NEAR(Value(toSloped), 10 / std::sqrt(2.0), 1e-12);
  // In inches at 100 pixels an inch.
  sketch_.preferences.lengthUnit = kUnitInches;
  objects_.RecomputeAll();
  // 50 pixels at 100 an inch are 0.5 inches, and 20 pixels are 0.2.
  EXPECT_DOUBLE_EQ(Value(length), 0.5);
  EXPECT_DOUBLE_EQ(Value(toVertical), 0.2);
}

TEST_F(MeasurementsTest, ALineAlmostVerticalUsesItsSlope) {
  ObjectRecord* p = Point(50, 0);
  ObjectRecord* line = objects_.Make(kStraightObjectClass, 12, LineThroughTwoPointsConstruction, {}, nullptr);
  line->defined = 1;
  StraightGeometry& g = ObjectClassData<StraightData>(line)->geometry;
  // The geometry is written by hand to get a slope of 1e300 that is still finite, so the case for
  // an exactly vertical line does not apply. The slope squared would be 1e600, beyond the range of
  // a double, and dividing by that infinity would give 0 instead of about 50.
  g = StraightGeometry{0, 0, 1e-300, 1, 1e-300, 1, 1e300};
  ObjectRecord* distance = Measure(MeasurePerpendicularDistanceConstruction, {p, line});
  // The slope's square overflows; the distance must not collapse to 0.
  EXPECT_NEAR(Value(distance), 50, 1e-9);
}

TEST_F(MeasurementsTest, CirclesAndPolygons) {
  ObjectRecord* centre = Point(0, 0);
  ObjectRecord* circle = Circle(centre, Point(0, 10));
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(40, 0);
  ObjectRecord* c = Point(40, 30);
  ObjectRecord* triangle = Polygon({a, b, c});
  // These corners turn the opposite way from the triangle's, so the two areas together show that
  // the sign of the turning is dropped.
  ObjectRecord* square = Polygon({Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)});
  struct Case {
    std::int32_t construction;
    ObjectRecord* shape;
    double pixels;
  };
  // The circle has radius 10, so its values are 20 pi and 100 pi. The triangle has sides 40, 30
  // and 50, which gives a perimeter of 120 and an area of 40 * 30 / 2 = 600.
  const Case cases[] = {
      {MeasureCircumferenceConstruction, circle, 62.831853071796},
      {MeasureRadiusConstruction, circle, 10},
      {MeasureAreaConstruction, circle, 314.15926535898},
      {MeasurePerimeterConstruction, triangle, 120},
      {MeasureAreaConstruction, triangle, 600},  // the shoelace rule, either turning
      {MeasureAreaConstruction, square, 100},
      {MeasurePerimeterConstruction, square, 40},
  };
  for (const Case& c : cases) {
    ObjectRecord* measurement = Measure(c.construction, {c.shape});
    EXPECT_NEAR(Value(measurement), c.pixels, 1e-9) << c.construction;
  }
  // Areas take the unit squared.
  sketch_.preferences.lengthUnit = kUnitInches;
  // Made after the unit has changed, so it needs no RecomputeAll. The 600 square pixels are
  // divided by 100 twice, which gives 0.06.
  ObjectRecord* area = Measure(MeasureAreaConstruction, {triangle});
  EXPECT_NEAR(Value(area), 0.06, 1e-15);
  // A point has no area, and the result is no value instead of 0.
  ObjectRecord* notAShape = Measure(MeasureAreaConstruction, {a});
  EXPECT_TRUE(std::isnan(Value(notAShape)));
}

TEST_F(MeasurementsTest, ArcsOnACircle) {
  ObjectRecord* centre = Point(0, 0);
  ObjectRecord* circle = Circle(centre, Point(10, 0));
  ObjectRecord* east = Point(10, 0);
  ObjectRecord* north = Point(0, -10);  // up the screen
  ObjectRecord* west = Point(-10, 0);
  ObjectRecord* south = Point(0, 10);
  sketch_.preferences.angleUnit = kAngleDirectedDegrees;
  struct Case {
    std::initializer_list<ObjectRecord*> points;
    double degrees;
  };
  // The middle point decides which way round the arc runs. From east through west to north it must
  // pass south first, which is 270 degrees clockwise, although north is only 90 degrees from east
  // the other way.
  const Case cases[] = {
      {{east, north}, 90},              // counter-clockwise on the screen is positive
      {{east, south}, -90},
      {{east, north, west}, 180},       // from east through north to west
      {{east, south, west}, -180},
      {{east, west, north}, -270},      // through west the long way round to north
      {{east, north, south}, 270},
  };
  for (const Case& c : cases) {
    std::vector<ObjectRecord*> parents{circle};
    parents.insert(parents.end(), c.points);
    // Measure takes an initializer list, which cannot be built from a vector. The measurements are
    // therefore made empty, and their parents are added afterwards.
    ObjectRecord* angle = objects_.Make(kMeasurementClass, 28, MeasureArcAngleConstruction, {}, nullptr, 0,
                                        InitMeasurement, DestroyMeasurement);
    ObjectRecord* length = objects_.Make(kMeasurementClass, 28, MeasureArcLengthConstruction, {}, nullptr, 0,
                                         InitMeasurement, DestroyMeasurement);
    for (ObjectRecord* parent : parents) {
      // The circle was put first in the vector and the points follow in order. The measurement
      // depends on that order, since the same points in another order give another arc.
      PointerListAppend(&angle->parents, parent);
      PointerListAppend(&length->parents, parent);
    }
    angle->defined = length->defined = 1;
    // With no update routine attached, the measurement is run directly. The parent array is
    // fetched only now, after the last append, so it covers the full list.
    RecomputeMeasurement(angle, reinterpret_cast<ObjectRecord**>(PointerListData(angle->parents)));
    RecomputeMeasurement(length, reinterpret_cast<ObjectRecord**>(PointerListData(length->parents)));
    EXPECT_NEAR(Value(angle), c.degrees, 1e-9) << parents.size();
    // The length ignores the direction: for -270 degrees it is 270 * pi / 180 * 10, about 47.1.
    EXPECT_NEAR(Value(length), std::fabs(c.degrees) * kRadiansPerDegree * 10, 1e-9) << parents.size();
  }
}

TEST_F(MeasurementsTest, SlopesAreNegatedForTheUpwardAxis) {
  ObjectRecord* a = Point(0, 0);
  // The line goes 10 right and 20 up the screen. Its slope in screen coordinates is -20 / 10 = -2,
  // which is reported as 2.
  ObjectRecord* rising = Measure(MeasureSlopeConstruction, {Line(a, Point(10, -20))});
  ObjectRecord* vertical = Measure(MeasureSlopeConstruction, {Line(a, Point(0, 20))});
  EXPECT_DOUBLE_EQ(Value(rising), 2);
  EXPECT_TRUE(std::isnan(Value(vertical)));
}

TEST_F(MeasurementsTest, Ratios) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(30, 40);
  ObjectRecord* c = Point(0, 10);
  ObjectRecord* zero1 = Point(7, 7);
  // Lies exactly on the point before it, so that the segment between them has length zero.
  ObjectRecord* zero2 = Point(7, 7);
  ObjectRecord* long1 = Segment(a, b);
  ObjectRecord* short1 = Segment(a, c);
  ObjectRecord* empty = Segment(zero1, zero2);
  empty->defined = 1;  // measured as the zero-length segment it is
  EXPECT_DOUBLE_EQ(Value(Measure(MeasureRatioConstruction, {long1, short1})), 5);
  // A length over zero counts as a value, infinity, while zero over zero has none. A caller can
  // therefore get an infinite result from a measurement that succeeds.
  EXPECT_EQ(Value(Measure(MeasureRatioConstruction, {long1, empty})), kInfinity);
  EXPECT_TRUE(std::isnan(Value(Measure(MeasureRatioConstruction, {empty, empty}))));
  // Three points: where the third projects on the line from the first through the second.
  ObjectRecord* d = Point(60, 80);
  // The same construction takes three points as well as two segments. The projection is (60 * 30 +
  // 80 * 40) / (30^2 + 40^2) = 5000 / 2500 = 2.
  EXPECT_DOUBLE_EQ(Value(Measure(MeasureRatioConstruction, {a, b, d})), 2);
  EXPECT_EQ(Value(Measure(MeasureRatioConstruction, {zero1, zero2, a})), kInfinity);
  EXPECT_TRUE(std::isnan(Value(Measure(MeasureRatioConstruction, {zero1, zero2, zero2}))));
  ObjectRecord* near = Point(7.01, 7);
  // The first two points are 0.01 apart, close but not equal. The plain projection would give
  // -700, yet the result is no value, unlike the infinity for points that coincide.
  EXPECT_TRUE(std::isnan(Value(Measure(MeasureRatioConstruction, {zero1, near, a}))));
}

TEST_F(MeasurementsTest, CoordinatesInASystemsUnits) {
  ObjectRecord* square = System(200, 300, 10, 10);
  ObjectRecord* rectangular = System(200, 300, 10, 20);
  ObjectRecord* p = Point(230, 260);
  // This point lies on the systems' origin, so distances measured to it come straight from the
  // other point's coordinates.
  ObjectRecord* q = Point(200, 300);
  ObjectRecord* line = Line(q, Point(210, 280));
  struct Case {
    std::int32_t construction;
    std::initializer_list<ObjectRecord*> parents;
    double value;
  };
  // In the square system p is at (30 / 10, 40 / 10) = (3, 4), at distance 5. In the rectangular
  // one it is at (3, 2), at distance sqrt(13). The line rises 20 over 10 pixels, which is slope 2
  // with equal units and 1 when the vertical unit is twice as long.
  const Case cases[] = {
      {MeasureAbscissaConstruction, {p, square}, 3},
      {MeasureOrdinateConstruction, {p, square}, 4},  // up the screen is positive
      {MeasureOrdinateConstruction, {p, rectangular}, 2},
      {MeasureCoordinateDistanceConstruction, {p, q, square}, 5},
      {MeasureCoordinateDistanceConstruction, {p, q, rectangular}, std::sqrt(13.0)},
      {MeasureCoordinateSlopeConstruction, {line, square}, 2},
      {MeasureCoordinateSlopeConstruction, {line, rectangular}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Value(Measure(c.construction, c.parents)), c.value) << c.construction;
  }
  // The second parent is a point where a coordinate system is needed, so there is no value.
  EXPECT_TRUE(std::isnan(Value(Measure(MeasureAbscissaConstruction, {p, q}))));
}

TEST_F(MeasurementsTest, DimensionsTemplatesAndPrecisions) {
  // The three precisions differ, so a measurement that took its digits from the wrong entry would
  // show. They are set before any measurement is made.
  sketch_.preferences.precisions[0] = 1;  // distances
  sketch_.preferences.precisions[1] = 3;  // angles
  sketch_.preferences.precisions[2] = 4;  // other values
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(10, 0);
  ObjectRecord* c = Point(0, 10);
  ObjectRecord* circle = Circle(a, b);
  struct Case {
    ObjectRecord* measurement;
    std::int32_t length;
    std::int32_t angle;
    std::int16_t captionTemplate;
    std::int32_t precision;
  };
  // The length column is a power: an area has 2 and still uses the precision for distances. Ratios
  // and slopes have neither dimension and use the one for other values. The arc rows give a circle
  // with two and with three points.
  const Case cases[] = {
      {Measure(MeasureLengthConstruction, {Segment(a, b)}), 1, 0, 0, 1},
      {Measure(MeasureAngleConstruction, {b, a, c}), 0, 1, 5, 3},
      {Measure(MeasureAreaConstruction, {circle}), 2, 0, 6, 1},
      {Measure(MeasureArcAngleConstruction, {circle, b, c}), 0, 1, 8, 3},
      {Measure(MeasureArcLengthConstruction, {circle, b, c, a}), 1, 0, 12, 1},
      {Measure(MeasureRatioConstruction, {a, b, c}), 0, 0, 16, 4},
      {Measure(MeasureSlopeConstruction, {Line(a, b)}), 0, 0, 13, 4},
  };
  for (const Case& c : cases) {
    // These starting values match no case, so each output has to be written by the call for the
    // checks to pass.
    std::int32_t length = -1;
    std::int32_t angle = -1;
    bool inconsistent = true;
    GetMeasureDimensions(c.measurement, &length, &angle, &inconsistent);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(angle, c.angle);
    EXPECT_FALSE(inconsistent);
    EXPECT_EQ(Measurement(c.measurement)->captionTemplate, c.captionTemplate);
    EXPECT_EQ(Measurement(c.measurement)->precision, c.precision);
  }
  // A value with both a length and an angle dimension, or with inconsistent ones, falls back to
  // the precision for other values. A negative length power such as -2 still counts as a distance.
  EXPECT_EQ(DefaultPrecisionFor(1, 1, false), 4);
  EXPECT_EQ(DefaultPrecisionFor(1, 0, true), 4);
  EXPECT_EQ(DefaultPrecisionFor(-2, 0, false), 1);
  // The arc of an arc object (one parent) and an unknown parent count.
  EXPECT_EQ(ChooseCaptionTemplate(MeasureArcAngleConstruction, 7, 1), 7);
  // One parent keeps the template passed in, 7. With two parents no template fits, and the marker
  // kTemplateByParents comes back instead of a template number.
  EXPECT_EQ(ChooseCaptionTemplate(MeasureArcAngleConstruction, 7, 2), kTemplateByParents);
}

// Arcs come from the construction graph, which brings their lengths up to date.
TEST(ArcMeasurements, AnglesLengthsAreasAndPerimeters) {
  // These arcs are made in a real document with a page, not from hand-built objects, so the
  // display metrics are set up first.
  InitDisplayMetrics();
  auto [document, sketch] = NewDocumentWithPage();
  // The units are fixed before anything is constructed, so the expected values can be given in
  // pixels and radians.
  sketch->preferences.lengthUnit = kUnitPixels;
  sketch->preferences.angleUnit = kAngleRadians;
  ObjectRecord* east = ProgramFreePoint(10, 0);
  ObjectRecord* north = ProgramFreePoint(0, -10);
  ObjectRecord* west = ProgramFreePoint(-10, 0);
  // The arc runs from east over the top to west, a half circle of radius 10 in the positive
  // direction.
  ObjectRecord* arc = ProgramConstruct(ArcThroughThreePointsConstruction, {east, north, west});
  ASSERT_NE(arc, nullptr);
  ASSERT_TRUE(arc->defined);
  ObjectRecord* sector = ProgramConstruct(ArcSectorConstruction, {arc});
  ObjectRecord* segment = ProgramConstruct(ArcSegmentConstruction, {arc});
  ASSERT_NE(sector, nullptr);
  ASSERT_NE(segment, nullptr);
  struct Case {
    std::int32_t construction;
    ObjectRecord* parent;
    double value;
  };
  // The half circle has an arc of 10 pi and half the disc's area, 50 pi. The sector adds two radii
  // to the arc and the segment adds the chord, and both come to 20, so the two perimeters agree.
  const Case cases[] = {
      {MeasureArcAngleConstruction, arc, kGeometryPi},
      {MeasureArcLengthConstruction, arc, 10 * kGeometryPi},
      {MeasureRadiusConstruction, arc, 10},
      {MeasureAreaConstruction, sector, 50 * kGeometryPi},
      {MeasureAreaConstruction, segment, 50 * kGeometryPi},  // a half disc: the chord is a diameter
      {MeasurePerimeterConstruction, sector, 10 * kGeometryPi + 20},
      {MeasurePerimeterConstruction, segment, 10 * kGeometryPi + 20},
  };
  for (const Case& c : cases) {
    ObjectRecord* measurement = ProgramConstruct(c.construction, {c.parent});
    ASSERT_NE(measurement, nullptr) << c.construction;
    double value = 0;
    // Stops the test if there is no value, because the 0 set above would otherwise be compared as
    // though it had been measured.
    ASSERT_TRUE(GetObjectValue(measurement, &value)) << c.construction;
    EXPECT_NEAR(value, c.value, 1e-6) << c.construction;
  }
  // The current sketch belongs to the document, so it is let go before the document is freed. In
  // the other order the program would be left pointing to freed memory.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}

}  // namespace
