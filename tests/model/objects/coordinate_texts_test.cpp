// The numbers of coordinate and equation texts and the form that shows them, in a system with
// units of 10 pixels (and 10 by 20 for the circle with unequal units).
#include "core/model/objects/coordinate_texts.h"

#include <gtest/gtest.h>

#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "tests/support/hand_built_objects.h"

namespace {

// CurrentSketch points at a sketch of the fixture's own while a test runs, because
// ComputeCoordinateText is handed no sketch, yet its precisions and angle unit depend on one.
class CoordinateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentSketch;
    CurrentSketch = &sketch_;
    // The two precisions differ on purpose: a text that took its angle precision from the wrong
    // slot would show 2 where 1 is expected.
    sketch_.preferences.precisions[1] = 1;
    sketch_.preferences.precisions[2] = 2;
    square_ = System(10, 10);
    tall_ = System(10, 20);
  }
  void TearDown() override { CurrentSketch = saved_; }
  // Built without parents and with nullptr where Line and Circle pass their update function, so
  // the defined mark, the origin and both units have to be written here by hand.
  ObjectRecord* System(double unitH, double unitV) {
    ObjectRecord* system = objects_.Make(kCoordinateSystemClass, 34, CoordinateSystemOfAxesConstruction, {}, nullptr);
    system->defined = 1;
    auto* data = ObjectClassData<CoordinateSystemData>(system);
    data->origin = RealPoint{100, 100};
    data->unitH = unitH;
    data->unitV = unitV;
    return system;
  }
  // A point of the given coordinates in the square system.
  ObjectRecord* At(double x, double y) { return objects_.FreePoint(100 + 10 * x, 100 - 10 * y); }
  // The end points are always placed by At, so the coordinates are those of the square system,
  // whichever system is measured in later.
  ObjectRecord* Line(double x1, double y1, double x2, double y2) {
    return objects_.Make(kStraightObjectClass, 12, LineThroughTwoPointsConstruction, {At(x1, y1), At(x2, y2)},
                         StraightThroughTwoPoints);
  }
  // The centre is in coordinates of the square system but the radius in pixels: 30 pixels are 3
  // units there. The second parent lies that far to the right of the centre.
  ObjectRecord* Circle(double x, double y, double radiusPixels) {
    ObjectRecord* centre = At(x, y);
    ObjectRecord* on = objects_.FreePoint(PointPosition(centre).h + radiusPixels, PointPosition(centre).v);
    return objects_.Make(kCircleClass, 22, CircleByCentreAndPointConstruction, {centre, on}, UpdateCircleByCentreAndPoint);
  }

  HandBuiltObjects objects_;
  SketchRecord sketch_{};
  SketchRecord* saved_ = nullptr;
  ObjectRecord* square_ = nullptr;
  ObjectRecord* tall_ = nullptr;
};

TEST_F(CoordinateTexts, FormsAndValues) {
  struct Case {
    std::int32_t construction;
    ObjectRecord* measured;
    ObjectRecord* system;
    std::int32_t form;
    // The slots depend on the form. Lines use slope and intercept, and a vertical line puts its x
    // in the first slot. Circles hold the negated centre, then the radius in horizontal and in
    // vertical units.
    double values[4];
  };
  // The line through (1, 1) and (3, 5) has slope 4 / 2 = 2 and intercept 1 - 2 = -1. The circle of
  // 20 pixels gives 20 / 10 = 2 and 20 / 10 = 2 in the square system, but 2 and 20 / 20 = 1 in the
  // tall one, which selects the form for unequal units.
  const Case cases[] = {
      {MeasureCoordinatesConstruction, At(3, -2), square_, kRectangularCoordinatesForm, {3, -2, 0, 0}},
      {MeasurePolarCoordinatesConstruction, At(0, 0), square_, kPolarCoordinatesForm, {0, 0, 0, 0}},
      {LinearEquationConstruction, Line(1, 1, 3, 5), square_, kSlopeInterceptForm, {2, -1, 0, 0}},
      {LinearEquationConstruction, Line(2, 0, 2, 7), square_, kVerticalLineForm, {2, 0, 0, 0}},
      {LinearEquationConstruction, Line(0, 3, 4, 3), square_, kHorizontalLineForm, {0, 3, 0, 0}},
      {QuadraticEquationConstruction, Circle(0, 0, 20), square_, kCircleAtOriginForm, {0, 0, 2, 2}},
      {QuadraticEquationConstruction, Circle(0, 0, 20), tall_, kCircleUnequalUnitsForm, {0, 0, 2, 1}},
      {QuadraticEquationConstruction, Circle(1, 2, 30), square_, kCircleForm, {-1, -2, 3, 3}},
      {QuadraticEquationConstruction, Circle(0, 2, 30), square_, kCircleOnYAxisForm, {0, -2, 3, 3}},
      {QuadraticEquationConstruction, Circle(1, 0, 30), square_, kCircleOnXAxisForm, {-1, 0, 3, 3}},
  };
  for (const Case& c : cases) {
    CoordinateTextValues record{};
    ASSERT_TRUE(ComputeCoordinateText(c.construction, c.measured, c.system, &record)) << c.construction;
    EXPECT_EQ(record.form, c.form) << c.construction;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(record.values[i], c.values[i], 1e-12) << c.form << " value " << i;
    EXPECT_EQ(record.precisions[0], 2);
  }
  CoordinateTextValues record{};
  // A point has no linear equation, and in the next check a point stands where the coordinate
  // system belongs. Both are refused through the return value.
  EXPECT_FALSE(ComputeCoordinateText(LinearEquationConstruction, At(1, 1), square_, &record));
  EXPECT_FALSE(ComputeCoordinateText(MeasureCoordinatesConstruction, At(1, 1), At(2, 2), &record));
}

TEST_F(CoordinateTexts, PolarAnglesInTheSketchsUnit) {
  ObjectRecord* p = At(0, 2);
  struct Case {
    std::int32_t unit;
    double theta;
  };
  // The point is straight above the origin, a quarter turn. Radians are given as a multiple of pi,
  // so pi / 2 reads 0.5.
  const Case cases[] = {{kAngleDegrees, 90}, {kAngleDirectedDegrees, 90}, {kAngleRadians, 0.5}};
  for (const Case& c : cases) {
    sketch_.preferences.angleUnit = c.unit;
    CoordinateTextValues record{};
    ASSERT_TRUE(ComputeCoordinateText(MeasurePolarCoordinatesConstruction, p, square_, &record));
    EXPECT_DOUBLE_EQ(record.values[0], 2);
    EXPECT_NEAR(record.values[1], c.theta, 1e-12) << c.unit;
    EXPECT_EQ(record.precisions[1], 1);  // the angle precision
  }
  sketch_.preferences.angleUnit = kAngleDirectedDegrees;
  CoordinateTextValues below{};
  ASSERT_TRUE(ComputeCoordinateText(MeasurePolarCoordinatesConstruction, At(0, -2), square_, &below));
  EXPECT_NEAR(below.values[1], -90, 1e-12);  // directed, below the x axis
}

}  // namespace
