/*
 * Checks length and angle conversions against the current sketch's resolution of 100 pixels per
 * inch and its unit preferences. A unit that is not known gives 0 instead of the unconverted
 * value.
 */
#include "core/model/sketch/units.h"

#include <gtest/gtest.h>

#include "core/geometry/geometry_math.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/hundred_dpi_sketch.h"

namespace {

class UnitsTest : public HundredDpiSketchTest {};

TEST_F(UnitsTest, LengthsAtOneHundredPixelsPerInch) {
  struct Case {
    std::int32_t unit;
    double pixels, length;
  };
  const Case cases[] = {{kUnitPixels, 37.5, 37.5},
                        {kUnitCentimetres, 39.370078740157477, 1.0},
                        {kUnitCentimetres, 100, 2.54},
                        {kUnitInches, 100, 1.0},
                        {kUnitInches, 250, 2.5}};
  for (const Case& c : cases) {
    EXPECT_NEAR(PixelsToLength(c.pixels, c.unit), c.length, 1e-12) << c.unit;
    EXPECT_NEAR(LengthToPixels(c.length, c.unit), c.pixels, 1e-12) << c.unit;
    // The sketch variant takes its unit from the preferences, so it must agree with the call that
    // names the unit.
    sketch_.preferences.lengthUnit = c.unit;
    EXPECT_NEAR(PixelsToSketchLength(c.pixels), c.length, 1e-12) << c.unit;
  }
  EXPECT_EQ(PixelsToLength(10, 3), 0);
  EXPECT_EQ(LengthToPixels(10, -1), 0);
}

TEST_F(UnitsTest, AnglesInTheThreeUnits) {
  EXPECT_DOUBLE_EQ(AngleToRadians(2.5, kAngleRadians), 2.5);
  // This factor lies slightly above pi/180, by more than the four units in the last place that the
  // comparison allows, so using pi/180 instead would fail here.
  EXPECT_DOUBLE_EQ(AngleToRadians(90, kAngleDegrees), 90 * 0.017453292519943334);
  EXPECT_DOUBLE_EQ(AngleToRadians(-90, kAngleDirectedDegrees), -90 * 0.017453292519943334);
  EXPECT_EQ(AngleToRadians(90, 7), 0);
  struct Case {
    std::int32_t unit;
    bool directed;
    double expected;
  };
  // The angle is -pi/2 throughout. Plain degrees drop the sign unless a directed angle is asked
  // for; directed degrees keep it either way.
  const Case cases[] = {{kAngleDegrees, false, 90},          {kAngleDegrees, true, -90},
                        {kAngleDirectedDegrees, false, -90}, {kAngleRadians, true, -kGeometryHalfPi},
                        {5, false, 0}};
  for (const Case& c : cases) {
    sketch_.preferences.angleUnit = c.unit;
    EXPECT_NEAR(RadiansToSketchAngle(-kGeometryHalfPi, c.directed), c.expected, 1e-9) << c.unit << c.directed;
  }
}

}  // namespace
