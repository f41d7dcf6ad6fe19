#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/sketch/scaled_coordinates.h"

namespace {

class ScaledCoordinates : public ::testing::Test {
 protected:
  void TearDown() override { ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}}; }
};

struct CoordinateCase {
  double scale;
  std::int16_t origin;
  std::int16_t c;
  std::int16_t scaled;
};

TEST_F(ScaledCoordinates, AddTheOriginScaleRoundHalfUpAndClampInsteadOfWrapping) {
  const CoordinateCase cases[] = {
      {6.0, 0, 100, 600},
      {6.0, -100, 100, 0},          // the page's top-left corner maps to the device origin
      {9.25, 0, 3, 28},             // 27.75 rounds up
      {2.5, 0, 1, 3},               // 2.5 rounds half up
      {2.5, 0, -1, -2},             // -2.5 rounds half up too
      {6.0, 0, 5000, 30000},        // exactly the limit
      {6.0, 0, 5001, 30000},        // beyond: clamped, not wrapped
      {6.0, 0, -5000, -30000},
      {6.0, 0, -6000, -30000},
      {100.0, 20000, 20000, 30000}, // origin and coordinate add up beyond 16 bits
  };
  for (const CoordinateCase& c : cases) {
    ScaledDrawing.scale = c.scale;
    EXPECT_EQ(ScaleCoordinate(c.c, c.origin), c.scaled) << c.c << " at scale " << c.scale << " origin " << c.origin;
  }
}

TEST_F(ScaledCoordinates, ScaleEveryEdgeOfARectangleWithTheOriginOfItsAxis) {
  ScaledDrawing.scale = 3.0;
  ScaledDrawing.origin = ShortPoint{-10, -20};
  const ShortRect scaled = ScaleRect(ShortRect{10, 20, 110, 220});
  EXPECT_EQ(scaled, (ShortRect{0, 0, 300, 600}));
}

}  // namespace
