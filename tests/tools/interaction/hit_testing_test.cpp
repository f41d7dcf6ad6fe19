// Hit testing by drawing layer: points before straight objects before interiors, the first
// selected object under the point, and crossings near the point.
#include <gtest/gtest.h>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/hit_testing.h"
#include "tests/support/sketch_harness.h"

namespace {

TEST(HitTesting, PointsComeBeforeStraightObjectsWhichComeBeforeInteriors) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* c = view.Point(200, 250);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* triangle = view.Build(PolygonInteriorConstruction, {a, b, c});
  ASSERT_NE(triangle, nullptr);
  struct Case {
    const char* name;
    ShortPoint point;
    ObjectRecord* expected;
    std::uint8_t part;
  };
  const Case cases[] = {
      {"the vertex", {100, 100}, a, 0},
      {"the edge", {200, 101}, ab, kHitOutline},
      {"inside", {200, 180}, triangle, 0},
      {"outside", {500, 500}, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::uint8_t part = 0xFF;
    EXPECT_EQ(HitTestObjects(k.point, nullptr, false, &part), k.expected);
    EXPECT_EQ(part, k.part);
  }
  // The first selected object under the point, which may lie below the one hit.
  SelectObject(triangle);
  ObjectRecord* under = nullptr;
  EXPECT_EQ(HitTestObjects({200, 101}, &under, false, nullptr), ab);
  EXPECT_EQ(under, nullptr);  // walks only the layer of the hit
  SelectObject(ab);
  EXPECT_EQ(HitTestObjects({200, 101}, &under, false, nullptr), ab);
  EXPECT_EQ(under, ab);
  // Unselectable objects are hit only when asked for.
  a->selectable = 0;
  EXPECT_EQ(HitTestObjects({100, 100}, nullptr, false, nullptr), ab);
  EXPECT_EQ(HitTestObjects({100, 100}, nullptr, true, nullptr), a);
}

TEST(HitTesting, ACrossingWithinThreePixelsIsReportedWithItsConstruction) {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* centre = view.Point(200, 100);
  ObjectRecord* rim = view.Point(250, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* circle = view.Build(CircleByCentreAndPointConstruction, {centre, rim});
  std::uint8_t part = 0;
  // The circle crosses the segment at (150, 100) and (250, 100); near the first, not at a point.
  ASSERT_NE(HitTestObjects({151, 102}, nullptr, false, &part), nullptr);
  EXPECT_EQ(part, kHitOutline | kHitCrossing);
  IntersectionHit hit{};
  ASSERT_TRUE(GetLastIntersectionHit(&hit));
  EXPECT_EQ(hit.path1, ab);
  EXPECT_EQ(hit.path2, circle);
  EXPECT_TRUE(hit.construction == StraightCircleIntersectionFirstConstruction ||
              hit.construction == StraightCircleIntersectionSecondConstruction);
  EXPECT_DOUBLE_EQ(hit.point.h, 150);
  EXPECT_DOUBLE_EQ(hit.point.v, 100);
  // Four pixels away there is no crossing.
  HitTestObjects({146, 100}, nullptr, false, &part);
  EXPECT_EQ(part, kHitOutline);
  EXPECT_FALSE(GetLastIntersectionHit(&hit));
}

}  // namespace
