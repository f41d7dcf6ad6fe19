// Geometry built through the construction graph with the program's own tables: objects made by
// ConstructObject, recomputed by UpdateObject, and their descendants recomputed when a free
// point is dragged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/page_test.h"
#include "tests/support/point_checks.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

class GeometryConstructions : public PageTest {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    PageTest::SetUp();
  }

  static ObjectRecord* Free(double h, double v) { return ProgramFreePoint(h, v); }
  // The parameter dataWords asks for room for values the object keeps itself, such as a place on a
  // path, and attributes passes a setting of the construction. The result can be null, so tests
  // check it before use.
  static ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                            std::uint32_t dataWords = 0, void* attributes = nullptr) {
    return ProgramConstruct(construction, parents, dataWords, attributes);
  }
  static void Drag(ObjectRecord* point, double h, double v) { DragPoint(point, h, v); }

  // Returns a reference into the object's live data, so calling it again after a drag shows the
  // recomputed values. The object must be a straight one.
  static const StraightGeometry& Geometry(ObjectRecord* straight) {
    return ObjectClassData<StraightData>(straight)->geometry;
  }
};

TEST_F(GeometryConstructions, StraightObjectsAndMidpointsFollowADraggedPoint) {
  ObjectRecord* a = Free(0, 0);
  ObjectRecord* b = Free(20, 0);
  ObjectRecord* p = Free(10, 10);
  ObjectRecord* segment = Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* line = Make(LineThroughTwoPointsConstruction, {a, p});
  ObjectRecord* ray = Make(RayThroughTwoPointsConstruction, {p, b});
  ObjectRecord* midpoint = Make(MidpointConstruction, {segment});
  ObjectRecord* perpendicular = Make(PerpendicularLineConstruction, {p, segment});
  ObjectRecord* parallel = Make(ParallelLineConstruction, {p, segment});
  // The vertex is the middle parent: the angle at a between b and p.
  ObjectRecord* bisector = Make(AngleBisectorConstruction, {b, a, p});
  for (ObjectRecord* o : {segment, line, ray, midpoint, perpendicular, parallel, bisector}) ASSERT_NE(o, nullptr);
  EXPECT_EQ(segment->category, kSegmentCategory);
  EXPECT_EQ(StraightKindOf(ray), kStraightRay);
  EXPECT_EQ(StraightKindOf(bisector), kStraightRay);
  EXPECT_EQ(StraightKindOf(perpendicular), kStraightLine);
  ExpectAt(midpoint, 10, 0, "midpoint");
  // The perpendicular's first point is its foot on the segment, straight across from p at (10,
  // 10).
  EXPECT_DOUBLE_EQ(Geometry(perpendicular).h1, 10);
  EXPECT_DOUBLE_EQ(Geometry(perpendicular).v1, 0);
  EXPECT_DOUBLE_EQ(Geometry(parallel).v2, 10);

  Drag(b, 0, 40);  // the segment now runs straight down
  ExpectAt(midpoint, 0, 20, "midpoint after the drag");
  // The segment is vertical now, so its perpendicular has no vertical part and its parallel no
  // horizontal one.
  EXPECT_DOUBLE_EQ(Geometry(perpendicular).dv, 0);
  EXPECT_DOUBLE_EQ(Geometry(parallel).dh, 0);
  EXPECT_DOUBLE_EQ(Geometry(ray).h2, 0);
  EXPECT_DOUBLE_EQ(Geometry(ray).v2, 40);
  // The bisector of the angle b, a, p between straight down and the diagonal.
  const double bisectorAngle = std::atan2(Geometry(bisector).dv, Geometry(bisector).dh);
  // The vertical axis points down, so the directions are 90 and 45 degrees and the bisector lies
  // at 67.5.
  EXPECT_NEAR(bisectorAngle, (std::atan2(40.0, 0.0) + std::atan2(10.0, 10.0)) / 2, 1e-12);

  // Coincident defining points: the segment and its midpoint go, and come back.
  Drag(b, 0, 0);
  // With b on a the segment has no direction. The midpoint and the perpendicular go too, because
  // they depend on the segment being defined and not just on its end points.
  EXPECT_FALSE(segment->defined);
  EXPECT_FALSE(midpoint->defined);
  EXPECT_FALSE(perpendicular->defined);
  Drag(b, 30, 0);
  ExpectAt(midpoint, 15, 0, "midpoint back");
  EXPECT_TRUE(perpendicular->defined);
}

TEST_F(GeometryConstructions, IntersectionsWithBothChoicesComeAndGo) {
  ObjectRecord* c1 = Free(0, 0);
  ObjectRecord* r1 = Free(5, 0);
  ObjectRecord* c2 = Free(8, 0);
  ObjectRecord* r2 = Free(13, 0);
  ObjectRecord* circle1 = Make(CircleByCentreAndPointConstruction, {c1, r1});
  ObjectRecord* circle2 = Make(CircleByCentreAndPointConstruction, {c2, r2});
  // Each choice is an object of its own on the same two parents. Both circles have radius 5 and
  // their centres are 8 apart, so the crossings lie at h = 4 and v = -3 or 3.
  ObjectRecord* first = Make(CircleCircleIntersectionFirstConstruction, {circle1, circle2});
  ObjectRecord* second = Make(CircleCircleIntersectionSecondConstruction, {circle1, circle2});
  ObjectRecord* a = Free(-10, 3);
  ObjectRecord* b = Free(10, 3);
  ObjectRecord* line = Make(LineThroughTwoPointsConstruction, {a, b});
  ObjectRecord* lineFirst = Make(StraightCircleIntersectionFirstConstruction, {line, circle1});
  ObjectRecord* lineSecond = Make(StraightCircleIntersectionSecondConstruction, {line, circle1});
  ObjectRecord* p = Free(-10, -3);
  ObjectRecord* q = Free(10, -3);
  ObjectRecord* other = Make(LineThroughTwoPointsConstruction, {p, q});
  ObjectRecord* crossing = Make(StraightIntersectionConstruction, {line, other});
  EXPECT_EQ(first->category, kIntersectionCategory);
  ExpectAt(first, 4, -3, "circles, first");
  ExpectAt(second, 4, 3, "circles, second");
  ExpectAt(lineFirst, -4, 3, "line and circle, first");
  ExpectAt(lineSecond, 4, 3, "line and circle, second");
  EXPECT_FALSE(crossing->defined);  // parallel lines

  // The second line now rises 16 over 20, a slope of 0.8, and reaches v = 3 at h = -10 + 6 / 0.8 =
  // -2.5.
  Drag(q, 10, 13);
  ExpectAt(crossing, -2.5, 3, "lines crossing");
  Drag(c2, 30, 0);  // the circles apart: both intersections go; the circle moved its point along
  EXPECT_FALSE(first->defined);
  EXPECT_FALSE(second->defined);
  Drag(c2, 10, 0);  // touching at one point: both choices on it
  // Only after both drags is the radius 5 again, with the centres 10 apart, the sum of the radii.
  // The circles then touch at (5, 0), and the two choices fall together without becoming
  // undefined.
  Drag(r2, 15, 0);
  ExpectAt(first, 5, 0, "tangent, first");
  ExpectAt(second, 5, 0, "tangent, second");
  // Both points have to move before the check, so that the line is level at v = 8, outside the
  // radius of 5.
  Drag(a, -10, 8);  // the line leaves the circle
  Drag(b, 10, 8);
  EXPECT_FALSE(lineFirst->defined);
  EXPECT_FALSE(lineSecond->defined);
  Drag(a, -10, 0);
  Drag(b, 10, 0);
  // The line passes through the centre, so the crossings are one radius to each side; the first
  // choice is again the one nearer to a.
  ExpectAt(lineFirst, -5, 0, "line back, first");
  ExpectAt(lineSecond, 5, 0, "line back, second");
}

TEST_F(GeometryConstructions, CirclesByCentreAndPointOrRadiusAndTheirInteriors) {
  ObjectRecord* centre = Free(100, 100);
  ObjectRecord* on = Free(110, 100);
  ObjectRecord* a = Free(0, 0);
  ObjectRecord* b = Free(3, 4);
  ObjectRecord* segment = Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* byPoint = Make(CircleByCentreAndPointConstruction, {centre, on});
  // The radius is the segment's length, hypot(3, 4) = 5, and does not depend on where the segment
  // lies. Stretching it to (6, 8) makes the radius 10.
  ObjectRecord* byRadius = Make(CircleByCentreAndRadiusConstruction, {centre, segment});
  ObjectRecord* interior = Make(CircleInteriorConstruction, {byPoint});
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(byPoint)->radius, 10);
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(byRadius)->radius, 5);
  EXPECT_EQ(interior->bounds, byPoint->bounds);
  Drag(b, 6, 8);
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(byRadius)->radius, 10);
  Drag(centre, 50, 50);
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(byRadius)->centre.h, 50);
  // The point on the circle stayed at (110, 100) while the centre went to (50, 50), and the
  // interior must carry the new radius of its circle.
  EXPECT_NEAR(ObjectClassData<CircleData>(interior)->radius, std::hypot(60.0, 50.0), 1e-12);
  // A radius of zero leaves the circle undefined, and the interior follows its parent. Moving the
  // centre away brings both back without building anything anew.
  Drag(centre, 110, 100);  // onto the point: the circle and its interior go
  EXPECT_FALSE(byPoint->defined);
  EXPECT_FALSE(interior->defined);
  Drag(centre, 100, 100);
  EXPECT_TRUE(interior->defined);
  EXPECT_TRUE(DiskHit(ShortPoint{105, 100}, interior));
}

TEST_F(GeometryConstructions, PointsOnEveryPathKindKeepTheirPlaceAsThePathMoves) {
  ObjectRecord* a = Free(0, 0);
  ObjectRecord* b = Free(10, 0);
  ObjectRecord* c = Free(10, 10);
  ObjectRecord* d = Free(0, 10);
  struct Case {
    const char* name;
    ObjectRecord* path;
    // The position asked for, the place on the path where the point must land, and its place once
    // b has moved.
    RealPoint drag, foot, after;
  };
  ObjectRecord* segment = Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* ray = Make(RayThroughTwoPointsConstruction, {a, b});
  ObjectRecord* line = Make(LineThroughTwoPointsConstruction, {a, b});
  ObjectRecord* circle = Make(CircleByCentreAndPointConstruction, {a, b});
  ObjectRecord* disk = Make(CircleInteriorConstruction, {circle});
  ObjectRecord* square = Make(PolygonInteriorConstruction, {a, b, c, d});
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->category, kQuadrilateralCategory);
  // After the drag, b sits at (20, 0).
  const Case cases[] = {
      {"segment", segment, {2.5, 5}, {2.5, 0}, {5, 0}},
      {"ray", ray, {30, -3}, {30, 0}, {60, 0}},
      {"line", line, {-5, 3}, {-5, 0}, {-10, 0}},
      {"circle", circle, {0, -30}, {0, -10}, {0, -20}},
      {"circle interior, on its circle", disk, {30, 0}, {10, 0}, {20, 0}},
      {"polygon boundary", square, {5, -3}, {5, 0}, {10, 0}},
  };
  ObjectRecord* points[std::size(cases)];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    // Path kinds differ in how many words they need to store a place, so the size comes from the
    // path's own row.
    const PathInterfaceRow* row = PathRowOfObject(k.path);
    ASSERT_NE(row, nullptr) << k.name;
    points[i] = Make(PointOnObjectConstruction, {k.path}, row->parameterWords);
    ASSERT_NE(points[i], nullptr) << k.name;
    // The dragged position may be off the path; the point is put on the path, and that place is
    // what later updates start from.
    SetPointPosition(points[i], k.drag, 1, nullptr);
    ExpectAt(points[i], k.foot.h, k.foot.v, k.name);
  }
  Drag(b, 20, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) ExpectAt(points[i], cases[i].after.h, cases[i].after.v, cases[i].name);
  // The path undefined: its points go with it, and come back where they were.
  Drag(b, 0, 0);
  // Stops before the polygon, which must therefore stay last in the table: with b on a it still
  // has three distinct corners, so nothing is claimed about it here.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(points[i]->defined) << cases[i].name;
  Drag(b, 20, 0);
  // The stored place survives the time without a path, so the points return to the same positions
  // with no new call of SetPointPosition.
  for (std::size_t i = 0; i < std::size(cases); ++i) ExpectAt(points[i], cases[i].after.h, cases[i].after.v, cases[i].name);
}

TEST_F(GeometryConstructions, PolygonCategoriesFollowTheirDistinctVerticesAfterAMerge) {
  ObjectRecord* a = Free(0, 0);
  ObjectRecord* b = Free(10, 0);
  ObjectRecord* c = Free(10, 10);
  ObjectRecord* d = Free(0, 10);
  ObjectRecord* square = Make(PolygonInteriorConstruction, {a, b, c, d});
  // The image has the square as its parent and not the four points, so its category can change
  // only by way of the square.
  ObjectRecord* image = Make(TranslateFixedRectangularConstruction, {square}, 4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->objectClass, kPolygonInteriorClass);
  EXPECT_EQ(ObjectClassData<PolygonData>(image)->vertexCount, 4);
  EXPECT_EQ(square->category, kQuadrilateralCategory);
  EXPECT_EQ(image->category, kQuadrilateralCategory);
  // A merge puts a in d's place: the square has three distinct vertices, and so has its image.
  PointerListData(square->parents)[3] = a;
  // Called after the parent list has changed, with the point that took the place. The list still
  // has four entries, but a, b and c are the only distinct ones, which makes a triangle.
  RefreshPolygonCategories(a);
  EXPECT_EQ(square->category, kTriangleCategory);
  EXPECT_EQ(image->category, kTriangleCategory);
}

TEST_F(GeometryConstructions, AxesUnitPointsAndTheirMinimumDistance) {
  ObjectRecord* origin = Free(100, 100);
  ObjectRecord* unitPoint = Make(HorizontalUnitPointConstruction, {origin}, 2);
  ASSERT_NE(unitPoint, nullptr);
  // The position asked for is off the axis: the horizontal part is taken, and the vertical part
  // stays that of the origin, 100.
  SetPointPosition(unitPoint, RealPoint{140, 120}, 1, nullptr);
  ExpectAt(unitPoint, 140, 100, "unit point on its axis");
  std::int32_t horizontal = 1;
  ObjectRecord* axis = Make(AxisThroughOriginConstruction, {origin, unitPoint}, 0, &horizontal);
  ASSERT_NE(axis, nullptr);
  // The unit is the distance from the origin to the unit point, 140 - 100 = 40 pixels.
  EXPECT_DOUBLE_EQ(ObjectClassData<AxisData>(axis)->unit, 40);
  // Takes its distance from the existing axis, so it lies 40 pixels above the origin, at v = 100 -
  // 40 = 60.
  ObjectRecord* other = Make(VerticalUnitPointFromAxesConstruction, {axis});
  ExpectAt(other, 100, 60, "the other axis's unit point");
  Drag(origin, 0, 0);
  // The unit point stores its offset from the origin, so the drag moves it along and the unit
  // stays 40.
  ExpectAt(unitPoint, 40, 0, "moved with its origin");
  ExpectAt(other, 0, -40, "and the other one");
  // A drag across the origin neither flips the axis nor makes the unit zero: the point stops 0.1
  // pixels away on the side it came from.
  SetPointPosition(unitPoint, RealPoint{-20, 0}, 1, nullptr);
  ExpectAt(unitPoint, 0.1, 0, "kept off its origin");
}

}  // namespace
