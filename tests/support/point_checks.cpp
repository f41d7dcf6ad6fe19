/*
 * Compares a point's stored position with the expected one, and returns before reading that
 * position if the point is undefined.
 */
#include "tests/support/point_checks.h"

#include <gtest/gtest.h>

#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"

void ExpectAt(const ObjectRecord* point, double h, double v, const std::string& what) {
  ASSERT_TRUE(point->defined) << what;
  EXPECT_NEAR(PointPosition(point).h, h, 1e-9) << what;
  EXPECT_NEAR(PointPosition(point).v, v, 1e-9) << what;
}
