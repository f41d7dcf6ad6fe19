// The map-points slots through which transformations carry a pre-image onto its image.
#include <gtest/gtest.h>

#include <cstring>

#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "tests/support/hand_built_objects.h"

namespace {

// A dilation by 2 about the origin: points are scaled, and so are lengths (count 0).
void DoubleEverything(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  ++*static_cast<int*>(const_cast<void*>(context));
  const std::int32_t n = count == 0 ? 1 : count;
  for (std::int32_t i = 0; i < n; ++i) to[i] = RealPoint{2 * from[i].h, 2 * from[i].v};
}

TEST(PointMappingTest, EveryGeometryClassMapsItsPointsAndRecomputes) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(1, 2);
  ObjectRecord* b = objects.FreePoint(10, 2);
  ObjectRecord* c = objects.FreePoint(10, 12);
  int calls = 0;

  ObjectRecord* image = objects.FreePoint(0, 0);
  MapPointPositions(a, image, DoubleEverything, &calls);
  EXPECT_DOUBLE_EQ(PointPosition(image).h, 2);
  EXPECT_EQ(image->bounds.left, 2 - 3);

  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {a, b}, StraightThroughTwoPoints);
  ObjectRecord* segmentImage = objects.Make(kStraightObjectClass, 14, 21, {}, nullptr);
  segmentImage->defined = 1;
  MapStraightPoints(segment, segmentImage, DoubleEverything, &calls);
  EXPECT_DOUBLE_EQ(ObjectClassData<StraightData>(segmentImage)->geometry.dh, 18);
  EXPECT_EQ(ObjectClassData<StraightData>(segmentImage)->endB, (ShortPoint{20, 4}));

  ObjectRecord* circle = objects.Make(kCircleClass, 22, 3, {a, b}, UpdateCircleByCentreAndPoint);
  ObjectRecord* circleImage = objects.Make(kCircleClass, 22, 21, {}, nullptr);
  MapCirclePoints(circle, circleImage, DoubleEverything, &calls);
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(circleImage)->radius, 18);
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(circleImage)->centre.v, 4);
  EXPECT_EQ(ObjectClassData<CircleData>(circleImage)->screenRadius, 18);

  ObjectRecord* triangle =
      objects.Make(kPolygonInteriorClass, 15, 8, {a, b, c}, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  // An image made for fewer vertices than its pre-image receives only as many as it holds.
  ObjectRecord* small = objects.Make(kPolygonInteriorClass, 15, 8, {a, b}, nullptr, 0, InitPolygon, DestroyPolygon);
  MapPolygonPoints(triangle, small, DoubleEverything, &calls);
  EXPECT_DOUBLE_EQ(ObjectClassData<PolygonData>(small)->vertices[1].h, 20);
  EXPECT_TRUE(small->defined);
  EXPECT_EQ(calls, 5);
}

// A translation by (5, -3).
void Translate(const RealPoint* from, RealPoint* to, std::int32_t count, const void*) {
  for (std::int32_t i = 0; i < (count == 0 ? 1 : count); ++i) to[i] = RealPoint{from[i].h + 5, from[i].v - 3};
}

// A free point moved from a saved position in one step stands where putting the position back
// and mapping it puts it, bounds and all; a point held on a path, an undefined one and saved data
// of another size are refused and left as they were.
TEST(PointMappingTest, AFreePointMovesFromItsSavedPositionInOneStep) {
  HandBuiltObjects objects;
  const RealPoint saved{40.25, 17.5};
  std::uint8_t bytes[sizeof(RealPoint)];
  std::memcpy(bytes, &saved, sizeof saved);

  ObjectRecord* twoSteps = objects.FreePoint(100, 100);
  SetPointPosition(twoSteps, saved, 1, nullptr);
  MapPointPositions(twoSteps, twoSteps, Translate, nullptr);
  ObjectRecord* oneStep = objects.FreePoint(100, 100);
  ASSERT_TRUE(MapPointFromSaved(oneStep, bytes, sizeof bytes, Translate, nullptr));
  EXPECT_DOUBLE_EQ(PointPosition(oneStep).h, PointPosition(twoSteps).h);
  EXPECT_DOUBLE_EQ(PointPosition(oneStep).v, PointPosition(twoSteps).v);
  EXPECT_EQ(oneStep->bounds, twoSteps->bounds);
  EXPECT_EQ(oneStep->bounds.left, 45 - 3);

  struct Refused {
    const char* what;
    ObjectRecord* object;
    std::size_t size;
  };
  ObjectRecord* undefined = objects.FreePoint(7, 8);
  undefined->defined = 0;
  ObjectRecord* segment = objects.Make(kStraightObjectClass, 14, 2, {objects.FreePoint(1, 2), objects.FreePoint(30, 2)},
                                       StraightThroughTwoPoints);
  ObjectRecord* onPath = objects.Make(kPointClass, 0, PointOnObjectConstruction, {segment}, nullptr);
  onPath->defined = 1;
  const Refused refused[] = {
      {"undefined", undefined, sizeof bytes},
      {"held on a path", onPath, sizeof bytes},
      {"another size", objects.FreePoint(7, 8), sizeof bytes + 8},
      {"not a point", segment, sizeof bytes},
  };
  for (const Refused& r : refused) {
    const ShortRect bounds = r.object->bounds;
    std::uint8_t data[64];
    std::memcpy(data, reinterpret_cast<const std::uint8_t*>(r.object + 1), sizeof data);
    EXPECT_FALSE(MapPointFromSaved(r.object, bytes, r.size, Translate, nullptr)) << r.what;
    EXPECT_EQ(r.object->bounds, bounds) << r.what;
    EXPECT_EQ(std::memcmp(data, reinterpret_cast<const std::uint8_t*>(r.object + 1), sizeof data), 0) << r.what;
  }
}

}  // namespace
