/*
 * Checks the 16-bit rectangle helpers on rectangles given as left, top, right, bottom. Union and
 * intersection leave their result in the second argument, and inset changes its rectangle in
 * place.
 */
#include "core/foundation/short_geometry.h"
#include "tests/support/short_values.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortRectTest, EmptyRectangleIsTheNeutralElementOfUnion) {
  ShortRect accumulated;
  ShortRectSetEmpty(&accumulated);
  // Left and top hold the largest 16-bit value and right and bottom the smallest, so the minima
  // and maxima taken with a first rectangle are that rectangle's own edges.
  EXPECT_EQ(accumulated, ShortRectOf(0x7FFF, 0x7FFF, -0x8000, -0x8000));
  EXPECT_TRUE(ShortRectIsEmpty(&accumulated));
  const ShortRect r = ShortRectOf(10, 20, 30, 40);
  ShortRectUnion(&r, &accumulated);
  EXPECT_EQ(accumulated, r);
  const ShortRect s = ShortRectOf(-5, 25, 12, 60);
  ShortRectUnion(&s, &accumulated);
  EXPECT_EQ(accumulated, ShortRectOf(-5, 20, 30, 60));
}

TEST(ShortRectTest, IsEmptyNeedsPositiveWidthAndHeight) {
  struct Case {
    ShortRect rect;
    bool empty;
  };
  // The last case is inverted: its right edge 2 lies left of its left edge 3.
  const Case cases[] = {{ShortRectOf(0, 0, 1, 1), false}, {ShortRectOf(0, 0, 0, 5), true}, {ShortRectOf(0, 0, 5, 0), true}, {ShortRectOf(3, 3, 2, 9), true}};
  for (const Case& c : cases) EXPECT_EQ(ShortRectIsEmpty(&c.rect), c.empty);
}

TEST(ShortRectTest, TouchingRectanglesNeitherIntersectNorOverlapButShareTheirEdgePoint) {
  const ShortRect a = ShortRectOf(0, 0, 10, 10);
  ShortRect b = ShortRectOf(10, 0, 20, 10);
  EXPECT_FALSE(ShortRectsOverlap(&a, &b));
  EXPECT_TRUE(ShortRectContainsPoint(ShortPoint{10, 5}, &a));
  EXPECT_TRUE(ShortRectContainsPoint(ShortPoint{10, 5}, &b));
  // The common part would run from x = 10 to x = 10 and has no width, so b is overwritten with the
  // empty rectangle.
  EXPECT_FALSE(ShortRectIntersect(&a, &b));
  EXPECT_EQ(b, kEmptyShortRect);
}

TEST(ShortRectTest, IntersectKeepsTheCommonPart) {
  const ShortRect a = ShortRectOf(0, 0, 10, 10);
  ShortRect b = ShortRectOf(5, -3, 20, 7);
  EXPECT_TRUE(ShortRectsOverlap(&a, &b));
  EXPECT_TRUE(ShortRectIntersect(&a, &b));
  EXPECT_EQ(b, ShortRectOf(5, 0, 10, 7));
}

TEST(ShortRectTest, InsetAndInside) {
  ShortRect r = ShortRectOf(0, 0, 100, 50);
  ShortRectInset(&r, 10, 5);
  EXPECT_EQ(r, ShortRectOf(10, 5, 90, 45));
  // Negative amounts grow the rectangle: left 10 - 20 = -10, right 90 + 20 = 110.
  ShortRectInset(&r, -20, -7);
  EXPECT_EQ(r, ShortRectOf(-10, -2, 110, 52));
  const ShortRect inner = ShortRectOf(0, 0, 110, 52);
  EXPECT_TRUE(ShortRectInside(&inner, &r));
  EXPECT_TRUE(ShortRectInside(&r, &r));
  EXPECT_FALSE(ShortRectInside(&r, &inner));
}

}  // namespace
