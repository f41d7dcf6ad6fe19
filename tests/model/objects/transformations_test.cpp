/*
 * Checks geometric transformations at three levels, each resting on the one before. The point
 * functions are called directly with hand-made parameters; then whole objects are built over a
 * small sketch and recomputed, so that parameters come from parent objects, measured values or a
 * stored block; finally the stored blocks are written to and read from streams. Screen coordinates
 * run downward in v, so a positive sine turns clockwise on the screen, while displayed angles and
 * vertical distances count counter-clockwise and upward. Objects that store their parameters need
 * their block filled before they are recomputed, because the update reads it.
 */
#include "core/model/objects/transformations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/sketch/preferences.h"
#include "core/foundation/little_endian.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/sketch/units.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/measured_values.h"
#include "tests/support/transfer_sides.h"

namespace {

// Rounded to 13 decimals, which makes it a different double from the closest one to pi.
// RotationAngle is compared with it by exact equality below, so replacing it with a more precise
// constant would break that check.
constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 6.2831853071796;

void ExpectNear(RealPoint got, RealPoint want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.h, want.h, tolerance);
  EXPECT_NEAR(got.v, want.v, tolerance);
}

// A neutral starting point: each test overwrites just the fields that matter to it. The values are
// positional, so they depend on the member order of TransformParams.
TransformParams Params() { return TransformParams{0, 0, 0, 1, 1, {0, 0}, {0, 0}, {0, 0}}; }

// With sine 1 and cosine 0, the offset (1, 0) from the centre (0.1, 0.7) becomes (0, 1), giving
// (0.1, 1.7). Equality is exact on purpose: a residue such as the one left by computing the cosine
// of pi/2 would fail here.
TEST(PointTransformsTest, QuarterAndHalfTurnsAreExact) {
  TransformParams quarter = Params();
  quarter.sine = 1;
  quarter.cosine = 0;
  quarter.centre = {0.1, 0.7};
  const RealPoint p{1.1, 0.7};
  RealPoint q = p;
  RotatePoints(&p, &q, 1, &quarter);
  EXPECT_EQ(q.h, 0.1);
  EXPECT_EQ(q.v, 1.7);
  TransformParams half = quarter;
  half.sine = 0;
  half.cosine = -1;
  const RealPoint r{3.3, -2.9};
  RotatePoints(&r, &q, 1, &half);
  // A half turn is twice the centre minus the point. The expected value is written in that form
  // because another order of operations could round differently and miss exact equality.
  EXPECT_EQ(q.h, 2 * 0.1 - 3.3);
  EXPECT_EQ(q.v, 2 * 0.7 + 2.9);
  // Source and destination may be the same run of points.
  RealPoint run[2] = {{1.1, 0.7}, {0.1, 1.7}};
  // Each new coordinate depends on both old ones, so a rotation in place must read h and v before
  // it writes either. The second point has offset (0, 1), which turns into (-1, 0) and lands at h
  // = 0.1 - 1 = -0.9.
  RotatePoints(run, run, 2, &quarter);
  EXPECT_EQ(run[0].h, 0.1);
  EXPECT_EQ(run[1].h, -0.9);
}

// The point functions also map single numbers: a count of 0 or -1 replaces the number of points,
// and the number travels in the h field of the first point.
TEST(PointTransformsTest, LengthsAndAngles) {
  TransformParams rotate = Params();
  rotate.sine = std::sin(1.0);
  rotate.cosine = std::cos(1.0);
  TransformParams dilate = Params();
  dilate.ratio = -2.5;
  TransformParams reflect = Params();
  reflect.mirrorA = {10, 10};
  reflect.mirrorB = {20, 20};  // the direction pi/4
  struct Case {
    const char* name;
    TransformFunction function;
    const TransformParams* params;
    std::int32_t count;  // 0 a length, -1 an angle
    double value;
    double mapped;
  };
  // Angles come back wrapped by a full turn when they pass pi: 3 + 1 = 4 becomes 4 - 2pi, about
  // -2.28. A reflection maps an angle to twice the mirror's direction minus the angle, so with the
  // mirror at pi/4, 0 gives pi/2, and -pi/2 - 0.25 gives pi + 0.25, which wraps to about -2.89.
  const Case cases[] = {
      {"rotated angle wraps", RotatePoints, &rotate, -1, 3, 4 - kTwoPi},
      {"rotated length", RotatePoints, &rotate, 0, 7, 7},
      {"dilated length keeps the ratio's sign", DilatePoints, &dilate, 0, 4, -10},
      {"dilated angle", DilatePoints, &dilate, -1, 1.25, 1.25},
      {"translated angle", TranslatePoints, &dilate, -1, 1.25, 1.25},
      {"reflected angle", ReflectPoints, &reflect, -1, 0, kPi / 2},
      {"reflected angle wraps", ReflectPoints, &reflect, -1, -kPi / 2 - 0.25, kPi + 0.25 - kTwoPi},
      {"copied length", CopyPoints, &reflect, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RealPoint from{c.value, 0};
    RealPoint to{0, 0};
    // The call goes through a function pointer, so all five kinds of function must share one
    // signature, and the ones that ignore a parameter still receive the block.
    c.function(&from, &to, c.count, c.params);
    EXPECT_NEAR(to.h, c.mapped, 1e-12);
  }
  TransformParams quarter = Params();
  quarter.sine = -1;
  quarter.cosine = 0;
  // The angle is taken back from its sine and cosine. Quarter and half turns must give exact
  // constants, and the half turn must give +pi rather than -pi.
  EXPECT_EQ(RotationAngle(quarter.sine, quarter.cosine), -1.5707963267949);
  EXPECT_EQ(RotationAngle(0, -1), kPi);
  EXPECT_EQ(RotationAngle(0, 1), 0);
}

// Transformed objects of the program's constructions over a hand-built sketch, with measured
// values given by the test.
class TransformationsTest : public ::testing::Test {
 protected:
  // Measured values are read in the sketch's units, so both are fixed here; a test that changes
  // one must recompute before it looks at an image.
  void SetUp() override {
    sketch_.preferences.angleUnit = kAngleDegrees;
    sketch_.preferences.lengthUnit = kUnitPixels;
  }
  ObjectRecord* Measured(double value, bool defined = true) { return measured_.Add(objects, value, defined); }
  // Recomputing at once lets dependent images follow the new value. A test that needs an image to
  // stay out of date for a moment calls measured_.Set directly instead.
  void SetMeasured(ObjectRecord* object, double value, bool defined = true) {
    measured_.Set(object, value, defined);
    objects.RecomputeAll();
  }
  // The image of parents[0] by a construction, with the class and category of its pre-image.
  ObjectRecord* Image(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
    // The pre-image must come first in the parent list, since its class and category decide those
    // of the image. The class goes through a table because an image may belong to a different
    // class from its pre-image.
    ObjectRecord* preImage = *parents.begin();
    const std::int32_t kind = TransformKindOf(construction);
    // The last argument sizes the data block from the kind's table row. Kinds with stored
    // parameters then need Store to fill that block before their position means anything.
    return objects.Make(ObjectClassTable[preImage->objectClass].imageClass, preImage->category, construction, parents,
                        UpdateTransformedObject, static_cast<std::uint32_t>(TransformKindTable[kind].liveWords));
  }
  // Writes the stored block of a transformed object and recomputes the sketch.
  void Store(ObjectRecord* image, const std::vector<std::uint8_t>& block) {
    // The copy does not check sizes: the block must be no longer than the one the image was made
    // with. The recompute is needed because the image was first updated before these bytes were
    // there.
    std::memcpy(objects.Data(image), block.data(), block.size());
    objects.RecomputeAll();
  }

  HandBuiltObjects objects;
  MeasuredValues measured_{96};
  // A reference into measured_, so it has to be declared after it: members are initialised in
  // declaration order.
  SketchRecord& sketch_ = measured_.Sketch();
};

// Stored fields in their live form.
struct BlockWriter {
  // Fields are appended in the machine's own byte order and the calls chain, so the order of calls
  // is the layout of the block.
  std::vector<std::uint8_t> bytes;
  BlockWriter& Double(double value) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 8);
    // Copying bytes avoids any alignment demand on the vector's storage, which a cast to double*
    // would make.
    std::memcpy(bytes.data() + at, &value, 8);
    return *this;
  }
  BlockWriter& Int(std::int32_t value) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
    return *this;
  }
  // Takes 32 bytes: sine at 0, cosine at 8, displayed value at 16, unit at 24 and a zero word at
  // 28. The sine follows the screen's direction and the value the displayed one, so their signs
  // are opposite: sine 1 goes with -90 degrees.
  BlockWriter& Angle(double sine, double cosine, double value, std::int32_t unit) {
    return Double(sine).Double(cosine).Double(value).Int(unit).Int(0);
  }
  // Takes 24 bytes: pixels at 0, the value in its unit at 8, the unit at 16 and a zero word at 20.
  // In a block of two distances the second therefore starts at byte 24.
  BlockWriter& Distance(double pixels, double value, std::int32_t unit) { return Double(pixels).Double(value).Int(unit).Int(0); }
};

TEST_F(TransformationsTest, RotationByAMeasuredAngle) {
  ObjectRecord* point = objects.FreePoint(150, 100);
  ObjectRecord* centre = objects.FreePoint(100, 100);
  ObjectRecord* angle = Measured(90);
  ObjectRecord* image = Image(RotateByMeasuredAngleConstruction, {point, centre, angle});
  ASSERT_TRUE(image->defined);
  // A displayed angle of 90 degrees turns counter-clockwise on the screen, exactly.
  EXPECT_EQ(PointPosition(image).h, 100.0);
  // Counter-clockwise on the screen means a smaller v, so the point 50 to the right of the centre
  // ends 50 above it, at v = 100 - 50.
  EXPECT_EQ(PointPosition(image).v, 50.0);
  SetMeasured(angle, 30);
  // At 30 degrees the offset (50, 0) becomes (50 cos 30, -50 sin 30), that is (43.30, -25) from
  // the centre.
  EXPECT_DOUBLE_EQ(PointPosition(image).h, 143.3012701892219);
  EXPECT_DOUBLE_EQ(PointPosition(image).v, 75.0);
  // The number alone does not say what it measures: after the change of unit, pi is a half turn
  // and not about 3 degrees. The unit is set first so that the recompute in SetMeasured already
  // sees it.
  sketch_.preferences.angleUnit = kAngleRadians;
  SetMeasured(angle, kPi);
  ExpectNear(PointPosition(image), {50, 100});
}

// One row per way of giving the parameters, each applied to the same point (150, 100), so that a
// wrong parent order or sign shows up as a wrong image. Parents after the pre-image must be listed
// in the order the kind expects.
TEST_F(TransformationsTest, ImagesOfAPointByEveryKind) {
  ObjectRecord* p = objects.FreePoint(150, 100);
  ObjectRecord* c = objects.FreePoint(100, 100);
  ObjectRecord* origin = objects.FreePoint(0, 0);
  ObjectRecord* vectorEnd = objects.FreePoint(10, -20);
  ObjectRecord* right = objects.FreePoint(1, 0);
  ObjectRecord* down = objects.FreePoint(0, 1);
  ObjectRecord* five = Measured(5);
  ObjectRecord* ninety = Measured(90);
  ObjectRecord* ratio = Measured(-0.5);
  ObjectRecord* ten = objects.FreePoint(10, 0);
  ObjectRecord* twenty = objects.FreePoint(20, 0);
  // The two segments are 20 and 10 long; their ratio in this order is 2, and swapping them would
  // give 0.5.
  ObjectRecord* long1 = objects.Make(kStraightObjectClass, kSegmentCategory, SegmentThroughTwoPointsConstruction,
                                     {origin, twenty}, StraightThroughTwoPoints);
  ObjectRecord* short1 = objects.Make(kStraightObjectClass, kSegmentCategory, SegmentThroughTwoPointsConstruction,
                                      {origin, ten}, StraightThroughTwoPoints);
  ObjectRecord* mirrorTop = objects.FreePoint(120, 0);
  ObjectRecord* mirrorBottom = objects.FreePoint(120, 50);
  ObjectRecord* mirror = objects.Make(kStraightObjectClass, kLineCategory, LineThroughTwoPointsConstruction,
                                      {mirrorTop, mirrorBottom}, StraightThroughTwoPoints);
  struct Case {
    const char* name;
    std::int32_t construction;
    std::vector<ObjectRecord*> others;  // after the pre-image
    std::vector<std::uint8_t> stored;
    RealPoint image;
  };
  // Vertical values count upward: a fixed 40 takes v from 100 to 60, and -40 takes it to 140. An
  // angle marked by points follows the screen instead: from right through origin to down is a turn
  // toward larger v, so a distance of 10 along it gives (150, 110), while a measured 90 degrees
  // gives (150, 90). The three-point ratio is the distance from the first point to the third over
  // that to the second, 20 / 10 = 2.
  const Case cases[] = {
      {"by vector", TranslateByVectorConstruction, {origin, vectorEnd}, {}, {160, 80}},
      {"by fixed rectangular values: up is positive", TranslateFixedRectangularConstruction, {},
       BlockWriter().Distance(30, 30, 0).Distance(40, 40, 0).bytes, {180, 60}},
      {"fixed horizontal, measured vertical", TranslateFixedXMeasuredYConstruction, {five},
       BlockWriter().Distance(-30, -30, 0).bytes, {120, 95}},
      {"measured horizontal, fixed vertical", TranslateMeasuredXFixedYConstruction, {five},
       BlockWriter().Distance(-40, -40, 0).bytes, {155, 140}},
      {"by measured rectangular values", TranslateMeasuredRectangularConstruction, {five, five}, {}, {155, 95}},
      {"by a fixed polar vector", TranslateFixedPolarConstruction, {},
       BlockWriter().Angle(-1, 0, 90, 1).Distance(10, 10, 0).bytes, {150, 90}},
      {"fixed distance along a marked angle", TranslateFixedDistanceMarkedAngleConstruction, {right, origin, down},
       BlockWriter().Distance(10, 10, 0).bytes, {150, 110}},
      {"fixed distance along a measured angle", TranslateFixedDistanceMeasuredAngleConstruction, {ninety},
       BlockWriter().Distance(10, 10, 0).bytes, {150, 90}},
      {"measured distance along a fixed angle", TranslateMeasuredDistanceFixedAngleConstruction, {five},
       BlockWriter().Angle(0, -1, 180, 1).bytes, {145, 100}},
      {"measured distance along a marked angle", TranslateMeasuredDistanceMarkedAngleConstruction,
       {right, origin, down, five}, {}, {150, 105}},
      {"measured polar", TranslateMeasuredPolarConstruction, {ninety, five}, {}, {150, 95}},
      {"rotation by a fixed angle", RotateByFixedAngleConstruction, {c}, BlockWriter().Angle(1, 0, -90, 1).bytes,
       {100, 150}},
      {"rotation by a marked angle", RotateByMarkedAngleConstruction, {c, right, origin, down}, {}, {100, 150}},
      {"dilation by a fixed factor", DilateByFixedFactorConstruction, {c}, BlockWriter().Double(2).bytes, {200, 100}},
      {"dilation by two segments", DilateBySegmentRatioConstruction, {c, long1, short1}, {}, {200, 100}},
      {"dilation by three points", DilateByThreePointRatioConstruction, {c, origin, ten, twenty}, {}, {200, 100}},
      {"dilation by a negative measured factor", DilateByMeasuredFactorConstruction, {c, ratio}, {}, {75, 100}},
      {"reflection in a mirror", ReflectInMirrorConstruction, {mirror}, {}, {90, 100}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // Made without an update function and with the pre-image alone, because the other parents and
    // the stored bytes are only added below. The update is then called by hand once both are in
    // place.
    ObjectRecord* image = objects.Make(kPointClass, kPointCategory, each.construction, {p}, nullptr,
                                       static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(each.construction)].liveWords));
    for (ObjectRecord* other : each.others) PointerListAppend(&image->parents, other);
    // The table's parent count includes the pre-image, so this catches a row of the test that
    // lists too few or too many objects before the update indexes into them.
    ASSERT_EQ(static_cast<std::int32_t>(PointerListLength(image->parents)),
              TransformKindTable[TransformKindOf(each.construction)].parents);
    if (!each.stored.empty()) std::memcpy(objects.Data(image), each.stored.data(), each.stored.size());
    image->defined = 1;
    std::uint32_t count = 0;
    // The items are fetched after the last append, so the array handed over holds the complete
    // parent list.
    UpdateTransformedObject(image, reinterpret_cast<ObjectRecord**>(PointerListItems(image->parents, &count)));
    ASSERT_TRUE(image->defined);
    ExpectNear(PointPosition(image), each.image);
  }
}

// Covers zero, infinite and undefined measurements as well as degenerate points. Undefinedness
// must pass to the image, and must not stick once the parameters are usable again.
TEST_F(TransformationsTest, UndefinedParametersMakeTheImageUndefined) {
  ObjectRecord* p = objects.FreePoint(150, 100);
  ObjectRecord* c = objects.FreePoint(100, 100);
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(50, 0);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, kSegmentCategory, SegmentThroughTwoPointsConstruction,
                                       {a, b}, StraightThroughTwoPoints);
  ObjectRecord* factor = Measured(0);
  ObjectRecord* angle = Measured(std::numeric_limits<double>::infinity());
  ObjectRecord* missing = Measured(5, false);
  // A point may be dilated by 0, onto the centre; a segment may not.
  ObjectRecord* pointImage = Image(DilateByMeasuredFactorConstruction, {p, c, factor});
  ASSERT_TRUE(pointImage->defined);
  ExpectNear(PointPosition(pointImage), {100, 100});
  // A factor of 0 would shrink both ends of the segment onto the centre, leaving a straight object
  // with no direction.
  EXPECT_FALSE(Image(DilateByMeasuredFactorConstruction, {segment, c, factor})->defined);
  EXPECT_FALSE(Image(RotateByMeasuredAngleConstruction, {p, c, angle})->defined);
  EXPECT_FALSE(Image(DilateByMeasuredFactorConstruction, {p, c, missing})->defined);
  // The first two marked points coincide, so one arm of the angle has no length. The same triple
  // in the next check makes the divisor of the ratio 0.
  EXPECT_FALSE(Image(RotateByMarkedAngleConstruction, {p, c, a, a, b})->defined);  // no angle at a point
  EXPECT_FALSE(Image(DilateByThreePointRatioConstruction, {p, c, a, a, b})->defined);
  // Once its parameters are defined, so is it.
  SetMeasured(factor, 2);
  EXPECT_TRUE(pointImage->defined);
  ExpectNear(PointPosition(pointImage), {200, 100});
  // A stored block that is missing leaves the image undefined, never reads beyond it.
  ObjectRecord* noBlock = objects.Make(kPointClass, kPointCategory, DilateByFixedFactorConstruction, {p, c},
                                       UpdateTransformedObject);
  EXPECT_FALSE(noBlock->defined);
}

// One factor of -2 about (100, 100) is applied to three classes of object, then an image is
// transformed again to check that recomputing runs through the whole chain.
TEST_F(TransformationsTest, ImagesOfEveryClassAndImagesOfImages) {
  ObjectRecord* a = objects.FreePoint(110, 100);
  ObjectRecord* b = objects.FreePoint(150, 100);
  ObjectRecord* d = objects.FreePoint(150, 140);
  ObjectRecord* c = objects.FreePoint(100, 100);
  ObjectRecord* factor = Measured(-2);
  ObjectRecord* segment = objects.Make(kStraightObjectClass, kSegmentCategory, SegmentThroughTwoPointsConstruction,
                                       {a, b}, StraightThroughTwoPoints);
  ObjectRecord* circle = objects.Make(kCircleClass, kCircleCategory, CircleByCentreAndPointConstruction, {a, b},
                                      UpdateCircleByCentreAndPoint);
  ObjectRecord* triangle = objects.Make(kPolygonInteriorClass, kTriangleCategory, PolygonInteriorConstruction,
                                        {a, b, d}, PolygonFromPoints, 0, InitPolygon, DestroyPolygon);
  ObjectRecord* segmentImage = Image(DilateByMeasuredFactorConstruction, {segment, c, factor});
  ObjectRecord* circleImage = Image(DilateByMeasuredFactorConstruction, {circle, c, factor});
  // Polygons need their own set-up and tear-down functions, which Image does not pass, so this
  // image is made directly.
  ObjectRecord* triangleImage = objects.Make(kPolygonInteriorClass, kTriangleCategory, DilateByMeasuredFactorConstruction,
                                             {triangle, c, factor}, UpdateTransformedObject, 0, InitPolygon, DestroyPolygon);
  ASSERT_TRUE(segmentImage->defined);
  const StraightGeometry& g = ObjectClassData<StraightData>(segmentImage)->geometry;
  // The end at 110 lies 10 right of the centre and goes 20 to the left, to 80; the end at 150 goes
  // to 100 - 2 * 50 = 0.
  ExpectNear({g.h1, g.v1}, {80, 100});
  ExpectNear({g.h2, g.v2}, {0, 100});
  ASSERT_TRUE(circleImage->defined);
  // The radius is 40 and the factor -2, yet the image's radius is 80: a radius takes the size of
  // the factor without its sign, unlike a bare length passed to DilatePoints.
  EXPECT_DOUBLE_EQ(ObjectClassData<CircleData>(circleImage)->radius, 80);
  ExpectNear(ObjectClassData<CircleData>(circleImage)->centre, {80, 100});
  ASSERT_TRUE(triangleImage->defined);
  ExpectNear(ObjectClassData<PolygonData>(triangleImage)->vertices[2], {0, 20});
  // The image of an image, and both following their pre-image.
  ObjectRecord* quarter = Image(RotateByFixedAngleConstruction, {segmentImage, c});
  Store(quarter, BlockWriter().Angle(1, 0, -90, 1).bytes);
  // This reference is read again after the move below without being fetched anew, so it relies on
  // the class data staying in place while the object is recomputed.
  const StraightGeometry& q = ObjectClassData<StraightData>(quarter)->geometry;
  ExpectNear({q.h1, q.v1}, {100, 80});
  objects.MovePoint(a, 120, 100);
  // Moving the end to 120 puts the first image's end at 60, an offset of (-40, 0); the quarter
  // turn makes that (0, -40), so v is 60.
  ExpectNear({q.h1, q.v1}, {100, 60});
  ExpectNear(ObjectClassData<PolygonData>(triangleImage)->vertices[0], {60, 100});
}

// Points on a pre-image arc are mapped onto the image arc, each at its own parameter.
TEST_F(TransformationsTest, ArcImagesPassThroughTheImagesOfTheirPoints) {
  ObjectRecord* first = objects.FreePoint(130, 80);
  ObjectRecord* through = objects.FreePoint(150, 120);
  ObjectRecord* last = objects.FreePoint(90, 150);
  ObjectRecord* c = objects.FreePoint(100, 100);
  ObjectRecord* arc = objects.Make(kArcClass, kArcCategory, ArcThroughThreePointsConstruction, {first, through, last},
                                   UpdateArcThroughThreePoints);
  ObjectRecord* sector = objects.Make(kArcInteriorClass, kArcSectorCategory, ArcSectorConstruction, {arc},
                                      UpdateArcInterior);
  ObjectRecord* mirrorA = objects.FreePoint(0, 0);
  ObjectRecord* mirrorB = objects.FreePoint(40, 90);
  ObjectRecord* mirror = objects.Make(kStraightObjectClass, kLineCategory, LineThroughTwoPointsConstruction,
                                      {mirrorA, mirrorB}, StraightThroughTwoPoints);
  // A negative ratio adds a half turn to the scaling, so the arc's image lies on the far side of
  // the centre. It needs its own row besides the positive one.
  ObjectRecord* negative = Measured(-0.75);
  ObjectRecord* positive = Measured(1.5);
  ObjectRecord* angle = Measured(-130);
  struct Case {
    const char* name;
    std::int32_t construction;
    std::vector<ObjectRecord*> others;
  };
  const Case cases[] = {
      {"dilation by a negative ratio", DilateByMeasuredFactorConstruction, {c, negative}},
      {"dilation by a positive ratio", DilateByMeasuredFactorConstruction, {c, positive}},
      {"rotation", RotateByMeasuredAngleConstruction, {c, angle}},
      {"reflection", ReflectInMirrorConstruction, {mirror}},
  };
  for (ObjectRecord* preImage : {arc, sector}) {
    for (const Case& each : cases) {
      SCOPED_TRACE(testing::Message() << each.name << ", category " << int{preImage->category});
      ObjectRecord* image = objects.Make(preImage->objectClass, preImage->category, each.construction, {preImage},
                                         nullptr);
      for (ObjectRecord* other : each.others) PointerListAppend(&image->parents, other);
      image->defined = 1;
      ++image->changeStamp;
      std::uint32_t count = 0;
      auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(image->parents, &count));
      UpdateTransformedObject(image, parents);
      ASSERT_TRUE(image->defined);
      TransformParams params;
      // The parameters are computed a second time for the test's own use, so that single points
      // can be mapped without going through the image object. A result of 1 means they are
      // defined.
      ASSERT_EQ(ComputeTransformParameters(image, parents, &params), 1);
      // Two lookups: the construction gives its kind, and the kind's row gives the index of the
      // point function.
      const TransformFunction function = TransformFunctionTable[TransformKindTable[TransformKindOf(each.construction)].function];
      for (const double t : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0}) {
        RealPoint onPreImage;
        std::int32_t defined;
        ArcPointAtParameter(preImage, t, &onPreImage, &defined);
        RealPoint mapped = onPreImage;
        function(&onPreImage, &mapped, 1, &params);
        RealPoint onImage;
        ArcPointAtParameter(image, t, &onImage, &defined);
        // Comparing at equal parameters is stricter than checking that the points lie on the same
        // circle: an image arc with its ends exchanged would still cover the same points but fail
        // at t = 0, 0.1 and the rest except the middle.
        ExpectNear(onImage, mapped, 1e-9);
      }
      if (each.construction == ReflectInMirrorConstruction) {
        // A reflection reverses the direction in which the arc is traversed, and the sign of kind
        // records that direction.
        EXPECT_EQ(ArcOf(image)->kind, -ArcOf(preImage)->kind);
      }
    }
  }
}

// A drag acts on the image, but only the pre-image can be moved, so the drag's parameters must be
// carried back through the image's own transformation.
TEST_F(TransformationsTest, DraggingAnImageMovesItsPreImageThroughTheInverse) {
  ObjectRecord* p = objects.FreePoint(150, 100);
  ObjectRecord* c = objects.FreePoint(100, 100);
  ObjectRecord* vectorStart = objects.FreePoint(0, 0);
  ObjectRecord* vectorEnd = objects.FreePoint(10, -20);
  ObjectRecord* mirrorTop = objects.FreePoint(120, 0);
  ObjectRecord* mirrorBottom = objects.FreePoint(120, 50);
  ObjectRecord* mirror = objects.Make(kStraightObjectClass, kLineCategory, LineThroughTwoPointsConstruction,
                                      {mirrorTop, mirrorBottom}, StraightThroughTwoPoints);
  ObjectRecord* factor = Measured(2);
  ObjectRecord* angle = Measured(-90);
  ObjectRecord* zero = Measured(0);
  struct Case {
    const char* name;
    ObjectRecord* image;
    RealPoint vector;         // a translating drag of (10, 0), taken back
    RealPoint centre;         // a rotating drag about (150, 100), its centre taken back
    double sine;              // the rotating drag's sine, 0.5 before
  };
  // The rotation by a displayed -90 degrees sends (h, v) to (-v, h), so the drag (10, 0) comes
  // from (0, -10), and the centre's offset (50, 0) from (0, -50). The factor 2 halves both the
  // vector and the centre's offset. A factor of 0 has no inverse and is replaced by 1, which
  // leaves the drag as it was. The mirror at h = 120 turns h into 240 - h and reverses the
  // direction of turning, hence the negative sine.
  const Case cases[] = {
      {"translation", Image(TranslateByVectorConstruction, {p, vectorStart, vectorEnd}), {10, 0}, {140, 120}, 0.5},
      {"rotation", Image(RotateByMeasuredAngleConstruction, {p, c, angle}), {0, -10}, {100, 50}, 0.5},
      {"dilation", Image(DilateByMeasuredFactorConstruction, {p, c, factor}), {5, 0}, {125, 100}, 0.5},
      {"dilation by 0, taken as 1", Image(DilateByMeasuredFactorConstruction, {p, c, zero}), {10, 0}, {150, 100}, 0.5},
      {"reflection", Image(ReflectInMirrorConstruction, {p, mirror}), {-10, 0}, {90, 100}, -0.5},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::uint32_t count = 0;
    auto** parents = reinterpret_cast<ObjectRecord**>(PointerListItems(each.image->parents, &count));
    TransformParams translate = Params();
    translate.dx = 10;
    // The first argument is the mode of the drag, not the kind of the image; the image's own
    // transformation is found from its parents.
    ApplyInverseTransformation(kTranslateFunction, each.image, parents, &translate);
    ExpectNear({translate.dx, translate.dy}, each.vector);
    TransformParams rotate = Params();
    rotate.centre = {150, 100};
    rotate.sine = 0.5;
    ApplyInverseTransformation(kRotateFunction, each.image, parents, &rotate);
    // Turning angles survive translation, rotation and dilation, so just the centre moves in those
    // cases; the sine changes in the reflection alone.
    ExpectNear(rotate.centre, each.centre);
    EXPECT_EQ(rotate.sine, each.sine);
    // Other modes change nothing.
    TransformParams other = Params();
    other.dx = 3;
    ApplyInverseTransformation(kReflectFunction, each.image, parents, &other);
    EXPECT_EQ(other.dx, 3);
  }
  // Moving the pre-image by the vector taken back moves the image by the drag.
  ObjectRecord* rotated = cases[1].image;
  const RealPoint before = PointPosition(rotated);
  objects.MovePoint(p, 150 + cases[1].vector.h, 100 + cases[1].vector.v);
  ExpectNear(PointPosition(rotated), {before.h + 10, before.v});
  // An image whose parameters are undefined becomes undefined and the drag is left alone.
  measured_.Set(angle, -90, false);
  std::uint32_t count = 0;
  TransformParams translate = Params();
  translate.dx = 10;
  ApplyInverseTransformation(kTranslateFunction, rotated,
                             reinterpret_cast<ObjectRecord**>(PointerListItems(rotated->parents, &count)), &translate);
  EXPECT_FALSE(rotated->defined);
  EXPECT_EQ(translate.dx, 10);
}

class TransformRecordsTest : public TransformationsTest {
 protected:
  // Supplies a pre-image and, where the kind has a second parent, a centre. It therefore fits
  // kinds whose parameters are wholly stored, with one or two parents.
  ObjectRecord* Fixed(std::int32_t construction, const std::vector<std::uint8_t>& block) {
    ObjectRecord* p = objects.FreePoint(150, 100);
    ObjectRecord* c = objects.FreePoint(100, 100);
    ObjectRecord* image = TransformKindTable[TransformKindOf(construction)].parents == 1 ? Image(construction, {p})
                                                                                          : Image(construction, {p, c});
    Store(image, block);
    return image;
  }
  static std::vector<std::uint8_t> Live(ObjectRecord* image) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PointerListData(image->data));
    return std::vector<std::uint8_t>(bytes, bytes + PointerListLength(image->data) * sizeof(PoolWord));
  }
  // Writes the image's block to a stream of the format version and reads it into a new block.
  std::vector<std::uint8_t> Write(ObjectRecord* image, std::int32_t version, ResultCode* result = nullptr) {
    const ConstructionRecordHook hook = ConstructionDescriptorTable[image->constructionIndex].recordHook;
    // The first call has no destination buffer and asks for the size only; the hook reports it in
    // the destination's length, which sizes the buffer for the real copy.
    TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(image), BufferTransferSide(kTransferSideStream, nullptr, -1, version)};
    EXPECT_EQ(hook(&query), 0);
    // Filled with a value other than zero, so bytes the hook fails to write do not pass for zero
    // fields when streams are compared.
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(query.destination.length), 0xEE);
    TransferBlock write{kTransferCopy, 0, ObjectTransferSide(image),
                        BufferTransferSide(kTransferSideStream, stream.data(), -1, version)};
    const ResultCode code = hook(&write);
    if (result != nullptr) *result = code;
    return stream;
  }
  // The stream is taken by value because the transfer side needs a pointer that can be written
  // through. An empty result means that the hook made no block, which the tests of damaged input
  // rely on.
  std::vector<std::uint8_t> Read(std::int32_t construction, std::vector<std::uint8_t> stream, std::int32_t version,
                                 ResultCode* result) {
    ObjectRecord target{};
    TransferBlock read{kTransferCopy, 0,
                       BufferTransferSide(kTransferSideStream, stream.data(), static_cast<std::int32_t>(stream.size()), version),
                       ObjectTransferSide(&target)};
    *result = ConstructionDescriptorTable[construction].recordHook(&read);
    std::vector<std::uint8_t> live;
    // The hook leaves the new block's handle in the transfer's destination side, and the caller
    // then owns it. The bytes are copied out before the list is freed.
    PointerList block = read.destination.dataHandle;
    if (block != 0) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(PointerListData(block));
      live.assign(bytes, bytes + PointerListLength(block) * sizeof(PoolWord));
      PointerListFree(&block);
    }
    return live;
  }
  // The position is a byte offset into the layouts of BlockWriter, for instance 16 for an angle's
  // displayed value or 32 for the distance that follows an angle.
  double LiveDouble(const std::vector<std::uint8_t>& live, std::size_t at) {
    double value;
    std::memcpy(&value, live.data() + at, 8);
    return value;
  }
  double StreamDouble(const std::vector<std::uint8_t>& stream, std::size_t at) {
    double value;
    std::memcpy(&value, stream.data() + at, 8);
    return value;
  }
};

// Checks that the two tables point at each other: a kind's construction must name the same kind in
// its descriptor. A record hook must exist exactly for the kinds whose flags ask for stored data,
// since a missing one would lose the parameters when saving.
TEST_F(TransformRecordsTest, HooksSitOnTheKindsWithStoredParameters) {
  for (std::int32_t kind = 0; kind < 19; ++kind) {
    const TransformKindRow& row = TransformKindTable[kind];
    EXPECT_EQ(ConstructionDescriptorTable[row.construction].transformKind, kind);
    EXPECT_EQ(ConstructionDescriptorTable[row.construction].update, UpdateTransformedObject);
    EXPECT_EQ(ConstructionDescriptorTable[row.construction].recordHook != nullptr, (row.flags & kStoredBits) != 0)
        << kind;
  }
}

TEST_F(TransformRecordsTest, CurrentStreamsRoundTrip) {
  // Set to inches while one block below keeps a distance in unit 0, and another an angle in unit 0
  // while the sketch uses degrees. The block's own units must come back unchanged instead of being
  // replaced by the sketch's.
  sketch_.preferences.lengthUnit = kUnitInches;
  struct Case {
    const char* name;
    std::int32_t construction;
    std::vector<std::uint8_t> block;
    std::uint16_t storedCode;
  };
  const Case cases[] = {
      {"fixed rectangular", TranslateFixedRectangularConstruction,
       BlockWriter().Distance(48, 0.5, 2).Distance(96, 1, 2).bytes, 17},
      {"fixed polar", TranslateFixedPolarConstruction, BlockWriter().Angle(-0.5, 0.8660254037844386, 30, 1).Distance(10, 10, 0).bytes, 21},
      {"fixed angle", RotateByFixedAngleConstruction, BlockWriter().Angle(1, 0, -1.5707963267949, 0).bytes, 27},
      {"fixed factor", DilateByFixedFactorConstruction, BlockWriter().Double(-0.25).bytes, 30},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ObjectRecord* image = Fixed(each.construction, each.block);
    const std::vector<std::uint8_t> stream = Write(image, kCurrentTransferFormat);
    // The current format is the live block behind a header of 4 bytes: a two-byte code for the
    // construction, then two zero bytes. Two distances thus make 48 + 4 = 52 bytes.
    ASSERT_EQ(stream.size(), each.block.size() + 4);
    EXPECT_EQ(GetLittleU16(stream.data()), each.storedCode);
    EXPECT_EQ(GetLittleU16(stream.data() + 2), 0);
    ResultCode result = -1;
    EXPECT_EQ(Read(each.construction, stream, kCurrentTransferFormat, &result), each.block);
    EXPECT_EQ(result, 0);
  }
}

// This older format stores only sines, cosines and pixel distances, so displayed values and units
// have to be rebuilt from the sketch's preferences. In the headers here, the second byte is the
// number of bytes that follow, 16 for two doubles.
TEST_F(TransformRecordsTest, VersionOneBlocksConvert) {
  // Kind 1 with its second distance 48 at 96 pixels per inch: -48 pixels, applied upward, so the
  // image moves down 48 pixels.
  std::vector<std::uint8_t> stream = {17, 16, 0, 0};
  // Captures the stream by reference, so after the swaps further down it appends to the new header
  // without being redefined.
  const auto put = [&stream](double value) {
    const std::size_t at = stream.size();
    stream.resize(at + 8);
    std::memcpy(stream.data() + at, &value, 8);
  };
  put(0);
  put(48);
  ResultCode result = -1;
  std::vector<std::uint8_t> live = Read(TranslateFixedRectangularConstruction, stream, kHandheldTransferFormat, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(live.size(), 48u);
  // Byte 24 is where the second distance starts, the vertical one. The old format counts it
  // downward and the live form upward, so the sign changes on reading and changes back on writing.
  EXPECT_EQ(LiveDouble(live, 24), -48);
  EXPECT_EQ(LiveDouble(live, 32), -48);  // in the sketch's unit, pixels
  ObjectRecord* image = Fixed(TranslateFixedRectangularConstruction, live);
  ExpectNear(PointPosition(image), {150, 148});
  // Written back in the same form.
  const std::vector<std::uint8_t> again = Write(image, kHandheldTransferFormat);
  EXPECT_EQ(again, stream);

  // Kind 3 keeps only its vertical distance, held the same way.
  const std::vector<std::uint8_t> vertical = {19, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0x40};  // 48.0
  live = Read(TranslateMeasuredXFixedYConstruction, vertical, kHandheldTransferFormat, &result);
  ASSERT_EQ(live.size(), 24u);
  EXPECT_EQ(LiveDouble(live, 0), -48);

  // An angle as its sine and cosine: the value follows in the sketch's angle unit, displayed
  // counter-clockwise.
  std::vector<std::uint8_t> angle = {27, 16, 0, 0};
  // Puts the new header into the stream that the lambda fills; the bytes of the previous case end
  // up in the other vector and are no longer used.
  stream.swap(angle);
  put(-0.5);
  put(0.8660254037844387);
  live = Read(RotateByFixedAngleConstruction, stream, kHandheldTransferFormat, &result);
  ASSERT_EQ(live.size(), 32u);
  EXPECT_EQ(LiveDouble(live, 0), -0.5);
  // A sine of -0.5 is a turn of -30 degrees in screen direction, shown as +30 counter-clockwise.
  EXPECT_NEAR(LiveDouble(live, 16), 30, 1e-9);
  std::int32_t unit = -1;
  std::memcpy(&unit, live.data() + 24, 4);
  EXPECT_EQ(unit, kAngleDegrees);
  // A distance in inches of the sketch.
  sketch_.preferences.lengthUnit = kUnitInches;
  std::vector<std::uint8_t> polar = {21, 24, 0, 0};
  stream.swap(polar);
  put(0);
  put(1);
  put(192);
  live = Read(TranslateFixedPolarConstruction, stream, kHandheldTransferFormat, &result);
  // A polar distance runs along its angle and has no vertical direction of its own, so it keeps
  // its sign. Its displayed value is 192 / 96 = 2 inches.
  EXPECT_EQ(LiveDouble(live, 32), 192);
  EXPECT_EQ(LiveDouble(live, 40), 2);
}

// Separates input that yields no block, because the code is unknown or the header incomplete, from
// input of the wrong length, which still yields a usable block along with a result that tells what
// happened.
TEST_F(TransformRecordsTest, DamagedStoredBlocks) {
  ResultCode result = -1;
  // A stream code of no construction.
  EXPECT_TRUE(Read(TranslateFixedRectangularConstruction, {200, 16, 0, 0}, kHandheldTransferFormat, &result).empty());
  EXPECT_EQ(result, 9);
  EXPECT_TRUE(Read(DilateByFixedFactorConstruction, {0xFF, 0xFF, 0, 0, 1, 2}, kCurrentTransferFormat, &result).empty());
  EXPECT_EQ(result, 9);
  // No header.
  EXPECT_TRUE(Read(DilateByFixedFactorConstruction, {30, 0}, kCurrentTransferFormat, &result).empty());
  EXPECT_EQ(result, kStoredRecordDamaged);
  // A short record is read as far as it goes.
  std::vector<std::uint8_t> live =
      Read(TranslateFixedRectangularConstruction, {17, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0x40}, kHandheldTransferFormat,
           &result);
  EXPECT_EQ(result, kStoredRecordShorter);
  // The header announces 16 bytes but 8 follow. The block still has its full size: the first
  // distance is read as 48 and the second stays 0.
  ASSERT_EQ(live.size(), 48u);
  EXPECT_EQ(LiveDouble(live, 0), 48);
  EXPECT_EQ(LiveDouble(live, 24), 0);
  // A longer one is cut to the block.
  live = Read(DilateByFixedFactorConstruction, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 9, 9}, kCurrentTransferFormat,
              &result);
  // Two bytes follow the 8 that the factor needs. They are dropped, and the factor is read as 1.
  EXPECT_EQ(result, kStoredRecordLonger);
  EXPECT_EQ(LiveDouble(live, 0), 1);
}

TEST_F(TransformRecordsTest, NoMemoryForTheBlockGives100AndNoBlock) {
  // A pool too small for the new block must grow, and cannot.
  PointerListPool* small = nullptr;
  ASSERT_TRUE(NewPointerListPool(&small, 4));
  // The small pool is made current so that the conversion allocates from it; the previous one is
  // kept to be put back at the end.
  PointerListPool* saved = SetCurrentPointerListPool(small);
  std::vector<std::uint8_t> stream(4 + 48, 0);
  stream[0] = 17;
  ObjectRecord target{};
  TransferBlock read{kTransferCopy, 0,
                     BufferTransferSide(kTransferSideStream, stream.data(), static_cast<std::int32_t>(stream.size())),
                     ObjectTransferSide(&target)};
  {
    FailingAllocator allocator;
    // Failure is switched on only after the pool and the stream exist, and ends with this scope,
    // so the conversion's first request for memory is the one that fails.
    allocator.FailFromRequest(1);
    EXPECT_EQ(ConvertTransformParameters(&read, 1), kResultOutOfMemory);
  }
  // A zero handle tells the caller that there is nothing to free or attach after the failure.
  EXPECT_EQ(read.destination.dataHandle, 0u);
  // Frees whichever pool is current, so it must run before the saved pool is restored; in the
  // opposite order it would destroy the pool that the fixture goes on using.
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(saved);
}

}  // namespace
