// The view's arithmetic as tables: conversion with rounding half up and clamping, the scroll-bar
// actions, the wheel's steps, the modifier bits and the cursor kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/view/view_geometry.h"

namespace {

TEST(ViewGeometry, RoundsHalfUpAndClampsToTheSketchRange) {
  struct Case {
    double value;
    std::int16_t expected;
  };
  const Case cases[] = {
      {0.0, 0},          {0.5, 1},           {-0.5, 0},        {1.49, 1},         {-1.5, -1},
      {-1.51, -2},       {2.5, 3},           {-2.5, -2},       {29999.4, 29999},  {29999.5, 30000},
      {-29999.5, -29999}, {-29999.6, -30000}, {30000.0, 30000}, {-30000.0, -30000}, {1e9, 30000},
      {-1e9, -30000},    {std::numeric_limits<double>::infinity(), 30000},
      {-std::numeric_limits<double>::infinity(), -30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfUpClamped(c.value), c.expected);
  }
  // NaN fails every ordered comparison, so which bound it lands on depends on how the clamp is
  // written. The upper one is expected here, and reordering the clamp's comparisons could change
  // that.
  EXPECT_EQ(RoundHalfUpClamped(std::nan("")), 30000);
}

// The scroll origin is added before dividing by the scale, so the origin counts client pixels, not
// sketch units. With scale 0.5 and origin 10, client x 5 gives (5 + 10) / 0.5 = 30; dividing first
// would give 20.
TEST(ViewGeometry, ClientPointsBecomeSketchPointsThroughScaleAndScrollOrigin) {
  struct Case {
    ViewMapping mapping;
    std::int32_t x, y;
    ShortPoint expected;
  };
  const Case cases[] = {
      {{1.0, 1.0, 0, 0}, 10, 20, {10, 20}},
      {{1.0, 1.0, 100, 40}, 10, 20, {110, 60}},          // scrolled
      {{1.0, 1.0, -50, -8}, 10, 20, {-40, 12}},          // scrolled above the origin
      {{2.0, 2.0, 0, 0}, 5, 7, {3, 4}},                  // 2.5 -> 3, 3.5 -> 4
      {{2.0, 2.0, 0, 0}, -5, -7, {-2, -3}},              // -2.5 -> -2, -3.5 -> -3
      {{0.5, 4.0, 10, 0}, 5, 6, {30, 2}},                // zoomed in place, differently per axis
      {{1.0, 1.0, 29990, -29990}, 20, -20, {30000, -30000}},  // clamped, not wrapped
      {{0.0, 0.0, 0, 0}, 9, 9, {9, 9}},                  // scale not computed yet counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const ShortPoint p = ClientPointToSketch(c.mapping, c.x, c.y);
    EXPECT_EQ(p.h, c.expected.h);
    EXPECT_EQ(p.v, c.expected.v);
  }
}

TEST(ViewGeometry, RectanglesConvertEdgeByEdgeBothWays) {
  // The axes use different scales and origins, so a mix-up of x and y shows. Going in, left is (0
  // + 10) / 2 = 5 and top is (0 + 20) / 0.5 = 40.
  const ViewMapping mapping{2.0, 0.5, 10, 20};
  const ShortRect sketch = ClientRectToSketch(mapping, 0, 0, 101, 30);
  EXPECT_EQ(sketch.left, 5);
  EXPECT_EQ(sketch.top, 40);
  EXPECT_EQ(sketch.right, 56);  // 55.5 rounds up
  EXPECT_EQ(sketch.bottom, 100);
  // The way back multiplies by the scale and then subtracts the origin: right is 55 * 2 - 10 = 100
  // and bottom is 100 * 0.5 - 20 = 30.
  const ClientRect client = SketchRectToClient(mapping, ShortRect{5, 40, 55, 100});
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 30);
  // Client coordinates are clamped as well: -20000 * 4 would be -80000, and it stops at -30000.
  const ClientRect far = SketchRectToClient(ViewMapping{4.0, 4.0, 0, 0}, ShortRect{-20000, -1, 20000, 1});
  EXPECT_EQ(far.left, -30000);
  EXPECT_EQ(far.right, 30000);
}

TEST(ViewGeometry, ScrollBarActions) {
  // A bar from -100 to 900 with a page of 200, at 300; thumb at 850 where it matters.
  const ScrollBarState bar{-100, 900, 200, 300};
  struct Case {
    ScrollAction action;
    std::int32_t thumb;
    std::int32_t expected;
  };
  // A line is 8 units and a page is the bar's own page of 200. Releasing the thumb and ending the
  // scroll both give the current position of 300, whatever the thumb says, as only tracking
  // follows it. The bottom action aims at the maximum itself, 900, and not at maximum - page as
  // tracking does.
  const Case cases[] = {
      {ScrollAction::kLineUp, 0, 292},        {ScrollAction::kLineDown, 0, 308},
      {ScrollAction::kPageUp, 0, 100},        {ScrollAction::kPageDown, 0, 500},
      {ScrollAction::kThumbTrack, 850, 700},  // clamped to maximum - page
      {ScrollAction::kThumbTrack, -500, -100}, {ScrollAction::kThumbTrack, 420, 420},
      {ScrollAction::kThumbPosition, 850, 300}, {ScrollAction::kEndScroll, 850, 300},
      {ScrollAction::kTop, 0, -100},          {ScrollAction::kBottom, 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    EXPECT_EQ(ScrollActionTarget(bar, c.action, c.thumb), c.expected);
  }
  // Page moves stop at the ends.
  EXPECT_EQ(ScrollActionTarget(ScrollBarState{0, 1000, 200, 50}, ScrollAction::kPageUp, 0), 0);
  // 750 + 200 would be 950, but the last full page starts at 1000 - 200 = 800.
  EXPECT_EQ(ScrollActionTarget(ScrollBarState{0, 1000, 200, 750}, ScrollAction::kPageDown, 0), 800);
}

TEST(ViewGeometry, ScrollingToTheBottomGrowsTheRangeByOnePage) {
  ScrollBarState bar{0, 1000, 200, 100};
  // Setting the position returns the signed distance moved, here 1000 - 100 = 900, not the new
  // position. The maximum then grows to position + page = 1200, so the page at the new position
  // still fits in the range.
  EXPECT_EQ(SetScrollBarPosition(&bar, ScrollActionTarget(bar, ScrollAction::kBottom, 0)), 900);
  EXPECT_EQ(bar.position, 1000);
  EXPECT_EQ(bar.maximum, 1200);
  // A position below the minimum is accepted and pulls the minimum down with it. The distance is
  // -40 - 1000 = -1040, and setting the same position again gives 0.
  EXPECT_EQ(SetScrollBarPosition(&bar, -40), -1040);
  EXPECT_EQ(bar.minimum, -40);
  EXPECT_EQ(SetScrollBarPosition(&bar, -40), 0);
}

TEST(ViewGeometry, ScrollRangeHoldsTheExtentAndTheVisiblePage) {
  ScrollBarState bar{0, 0, 0, 50};
  // The visible page ends at 50 + 300 = 350, inside the extent, so the range is simply the extent
  // given.
  SetScrollBarRange(&bar, -20, 600, 300);
  EXPECT_EQ(bar.minimum, -20);
  EXPECT_EQ(bar.maximum, 600);
  EXPECT_EQ(bar.page, 300);
  // From here the visible page ends at 500 + 300 = 800, past the extent's 600, so the maximum must
  // take the larger of the two.
  bar.position = 500;
  SetScrollBarRange(&bar, 0, 600, 300);
  EXPECT_EQ(bar.maximum, 800);  // what is on the screen stays reachable
}

// Steps round away from zero in both directions: 121 gives 2 and -241 gives -3. Plain integer
// division would lose the small movements, turning 60 and -1 into 0.
TEST(ViewGeometry, WheelStepsPerStartedStepOf120) {
  const std::int32_t cases[][2] = {{0, 0}, {60, 1}, {120, 1}, {121, 2}, {240, 2}, {-1, -1}, {-240, -2}, {-241, -3}};
  for (const auto& c : cases) EXPECT_EQ(WheelSteps(c[0]), c[1]) << c[0];
}

// Each flag adds its own bits: the first 3, the second 0x10 and the third 4. They do not overlap,
// so combinations are plain sums, as in 3 + 4 = 7.
TEST(ViewGeometry, ModifierBitsOfTheMouseEntries) {
  EXPECT_EQ(MouseModifiers(false, false, false), 0u);
  EXPECT_EQ(MouseModifiers(true, false, false), 3u);
  EXPECT_EQ(MouseModifiers(false, true, false), 0x10u);
  EXPECT_EQ(MouseModifiers(false, false, true), 4u);
  EXPECT_EQ(MouseModifiers(true, false, true), 7u);  // a right click with Shift
  EXPECT_EQ(MouseModifiers(true, true, false), 0x13u);
}

TEST(ViewGeometry, TheWindowMappingFollowsTheZoomScale) {
  struct Case {
    std::int32_t numerator;
    std::int32_t denominator;
    double scale;
    WindowMapping mapping;
  };
  // The viewport is the scale times 1000, rounded and clamped like a coordinate: 3/2 gives 1500,
  // while 40 would give 40000 and stops at 30000. A zero on either side of the fraction makes the
  // scale 1, which also avoids a division by zero.
  const Case cases[] = {
      {1, 1, 1.0, {true, 1000, 1000}},      // not zoomed: one to one
      {3, 2, 1.5, {false, 1500, 1500}},
      {1, 3, 1.0 / 3, {false, 333, 333}},   // 333.33 rounds down
      {2, 3, 2.0 / 3, {false, 667, 667}},   // 666.67 rounds up
      {40, 1, 40.0, {false, 30000, 30000}}, // clamped to the coordinate range
      {1, 0, 1.0, {true, 1000, 1000}},      // no zoom factor: one to one
      {0, 5, 1.0, {true, 1000, 1000}},
  };
  for (const Case& c : cases) {
    const double scale = ZoomScale(c.numerator, c.denominator);
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.numerator << "/" << c.denominator;
    const WindowMapping mapping = WindowMappingFor(scale, scale);
    EXPECT_EQ(mapping.textMode, c.mapping.textMode) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(mapping.viewportX, c.mapping.viewportX) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(mapping.viewportY, c.mapping.viewportY) << c.numerator << "/" << c.denominator;
  }
  // Only both scales at one give text mode; 0.9995 rounds to 1000 and counts as one.
  EXPECT_FALSE(WindowMappingFor(1.0, 2.0).textMode);
  EXPECT_EQ(WindowMappingFor(1.0, 2.0).viewportY, 2000);
  EXPECT_TRUE(WindowMappingFor(0.9995, 1.0).textMode);
}

// Several kinds share a cursor, such as 0 and 4 or 6 and 9. Shapes other than kResource carry
// resource 0, and kinds outside the known range, here 18 and -1, fall back to the arrow.
TEST(ViewGeometry, CursorKinds) {
  struct Case {
    std::int32_t kind;
    ViewCursorShape shape;
    std::int32_t resource;
  };
  const Case cases[] = {
      {0, ViewCursorShape::kResource, 162},  {4, ViewCursorShape::kResource, 162},
      {1, ViewCursorShape::kResource, 161},  {5, ViewCursorShape::kResource, 161},
      {2, ViewCursorShape::kResource, 163},  {3, ViewCursorShape::kResource, 149},
      {6, ViewCursorShape::kResource, 188},  {9, ViewCursorShape::kResource, 188},
      {10, ViewCursorShape::kResource, 164}, {11, ViewCursorShape::kResource, 165},
      {12, ViewCursorShape::kResource, 166}, {13, ViewCursorShape::kIBeam, 0},
      {14, ViewCursorShape::kResource, 189}, {15, ViewCursorShape::kResource, 186},
      {16, ViewCursorShape::kSizeWestEast, 0}, {17, ViewCursorShape::kSizeNorthSouth, 0},
      {18, ViewCursorShape::kArrow, 0},      {-1, ViewCursorShape::kArrow, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(CursorForKind(c.kind).shape, c.shape);
    EXPECT_EQ(CursorForKind(c.kind).resource, c.resource);
  }
}

}  // namespace
