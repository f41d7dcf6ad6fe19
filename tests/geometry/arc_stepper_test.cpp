/*
 * Checks that the arc stepper yields the points of an elliptical arc one by one, from a start
 * angle to an end angle. Steps sets up a stepper, begins it and collects its current points until
 * it reports done. The tests compare those points, with the step count and sweep left in the
 * stepper, against cosine and sine.
 */
#include "core/geometry/arc_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Point {
  double h;
  double v;
};

// Begin already stands on the first point, so each point is recorded before Next moves on. Done
// turns true only on the Next after the last point, hence steps + 1 points: 24 for 23 steps.
std::vector<Point> Steps(double start, double end, double radiusH, double radiusV, ArcStepper* stepper) {
  *stepper = ArcStepper{};
  stepper->centreH = 10;
  stepper->centreV = 20;
  stepper->startAngle = start;
  stepper->endAngle = end;
  stepper->radiusH = radiusH;
  stepper->radiusV = radiusV;
  ArcStepperBegin(stepper);
  std::vector<Point> points;
  do {
    points.push_back({stepper->currentH, stepper->currentV});
    ArcStepperNext(stepper);
  } while (!ArcStepperDone(stepper));
  return points;
}

TEST(ArcStepperTest, StepsFromTheStartAngleToTheEndAngle) {
  struct Case {
    const char* name;
    double start, end, radiusH, radiusV;
    std::int32_t steps;
  };
  const Case cases[] = {
      {"a quarter of an ellipse", 0, 1.5707963267949, 80, 40, 23},     // trunc(pi/2 * 120 / 8)
      {"the long way round", 1.5707963267949, 0, 80, 40, 70},          // three quarters
      {"a tiny arc takes the fewest steps", 0, 0.01, 10, 10, 4},
      {"equal angles: four steps of no length", 0.5, 0.5, 100, 100, 4},
      {"a huge arc takes the most steps", 0, 3, 30000, 30000, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcStepper stepper;
    const std::vector<Point> points = Steps(c.start, c.end, c.radiusH, c.radiusV, &stepper);
    EXPECT_EQ(stepper.steps, c.steps);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.steps) + 1);
    EXPECT_NEAR(points.front().h, 10 + c.radiusH * std::cos(c.start), 1e-9);
    EXPECT_NEAR(points.front().v, 20 + c.radiusV * std::sin(c.start), 1e-9);
    // The sweep is start minus end, less a turn where that is positive: from pi/2 to 0 it is
    // -3pi/2, so the angle reached is 2pi.
    const double end = c.start - stepper.sweep;  // the angle reached
    EXPECT_NEAR(points.back().h, 10 + c.radiusH * std::cos(end), 1e-6);
    EXPECT_NEAR(points.back().v, 20 + c.radiusV * std::sin(end), 1e-6);
    EXPECT_LE(stepper.sweep, 0);
    EXPECT_GT(stepper.sweep, -6.2831853071796);
    // Every point on the ellipse, each a step further round.
    for (const Point& p : points) {
      const double x = (p.h - 10) / c.radiusH;
      const double y = (p.v - 20) / c.radiusV;
      EXPECT_NEAR(x * x + y * y, 1, 1e-9);
    }
  }
  // The equal angles' steps have no length.
  ArcStepper stepper;
  const std::vector<Point> still = Steps(0.5, 0.5, 100, 100, &stepper);
  for (const Point& p : still) EXPECT_NEAR(p.h, still.front().h, 1e-12);
}

// Angles a whole turn apart give a closed curve, unlike equal angles, which stay on one point. The
// comparisons are exact: rounding must not leave a gap.
TEST(ArcStepperTest, AFullTurnClosesExactlyOnItsStart) {
  ArcStepper stepper;
  const std::vector<Point> points = Steps(0.3, 0.3 + 6.2831853071796, 50, 50, &stepper);
  ASSERT_EQ(std::fabs(stepper.sweep), 6.2831853071796);
  EXPECT_EQ(points.back().h, points.front().h);
  EXPECT_EQ(points.back().v, points.front().v);
}

}  // namespace
