/*
 * Pins the fixed table of object classes and the codes that stand for classes in stored documents.
 * The tests walk the table by class number, first comparing plain attribute values, then calling
 * the label, hit and rectangle routines through the rows' function pointers. Those calls pass a
 * zeroed record, so the expected answers must not need any geometry in the object. The last test
 * checks the translation between class numbers and stored codes in both directions.
 */
#include "core/model/objects/object_classes.h"

#include <gtest/gtest.h>

#include "core/model/sketch/object_record.h"

namespace {

// A row's position here is its class number, so a class inserted in the middle shifts the
// expectations of those after it.
TEST(ObjectClassesTest, AttributeWordsOfEveryClass) {
  struct Case {
    std::int32_t sampleKind, layer, textKind, colourGroup, imageClass, traceable, lineStyle,
        textLike, beyondBounds, intersectable, captionRow;
  };
  // Rows in class order; intersectable -1 is yes.
  const Case cases[kObjectClassCount] = {
      /*  0 TextObject       */ {6, 8, 1, 9, 0, 0, 0, 1, 0, 0, 0},
      /*  1 Point            */ {0, 11, 0, 0, 1, 1, 0, 0, 0, 0, 3},
      /*  2 StraightObject   */ {1, 6, 0, 1, 2, 1, 1, 0, 1, -1, 3},
      /*  3 Circle           */ {2, 6, 0, 2, 3, 1, 1, 0, 0, -1, 3},
      /*  4 PolygonInterior  */ {3, 2, 0, 3, 4, 1, 0, 0, 0, 0, 3},
      /*  5 CircleInterior   */ {2, 2, 0, 3, 5, 1, 0, 0, 0, 0, 3},
      /*  6 Curve            */ {6, 13, 0, 5, 6, 1, 1, 0, 1, 0, 3},
      /*  7 Measurement      */ {6, 8, 2, 9, 7, 0, 0, 1, 0, 0, 0},
      /*  8 CoordinateSystem */ {6, 4, 0, 8, 8, 0, 1, 0, 1, 0, 3},
      /*  9 Axis             */ {6, 5, 0, 1, 2, 1, 1, 0, 1, -1, 3},
      /* 10 ActionButton     */ {6, 9, 3, 10, 10, 0, 0, 1, 0, 0, 1},
      /* 11 Calculation      */ {6, 8, 2, 9, 11, 0, 0, 1, 0, 0, 0},
      /* 12 Arc              */ {4, 6, 0, 2, 12, 1, 1, 0, 0, -1, 3},
      /* 13 ArcInterior      */ {4, 2, 0, 3, 13, 1, 0, 0, 0, 0, 3},
      /* 14 IterationRule    */ {6, 0, 7, 9, 14, 0, 0, 0, 0, 0, 3},
      /* 15 IteratedImage    */ {6, 13, 7, 9, 15, 1, 1, 0, 1, 0, 3},
      /* 16 Picture          */ {6, 1, 7, 9, 16, 0, 0, 0, 0, 0, 1},
      /* 17 Table            */ {6, 7, 4, 9, 17, 0, 0, 1, 0, 0, 0},
  };
  for (std::int32_t objectClass = 0; objectClass < kObjectClassCount; ++objectClass) {
    const ObjectClassRow& row = ObjectClassTable[objectClass];
    const Case& c = cases[objectClass];
    SCOPED_TRACE(objectClass);
    EXPECT_EQ(row.classIndex, objectClass);
    // A record of any class starts out at least as large as the common record, which code that
    // handles objects of every class relies on.
    EXPECT_GE(row.objectSize, sizeof(ObjectRecord));
    EXPECT_EQ(row.sampleKind, c.sampleKind);
    EXPECT_EQ(row.drawLayer, c.layer);
    EXPECT_EQ(row.textKind, c.textKind);
    EXPECT_EQ(row.colourGroup, c.colourGroup);
    // Each class names itself as the class of its image except the axis: class 9 expects 2, so the
    // image of an axis is a plain straight object.
    EXPECT_EQ(row.imageClass, c.imageClass);
    EXPECT_EQ(row.traceable, c.traceable);
    EXPECT_EQ(row.usesLineStyle, c.lineStyle);
    EXPECT_EQ(row.textLike, c.textLike);
    EXPECT_EQ(row.drawnBeyondBounds, c.beyondBounds);
    EXPECT_EQ(row.intersectable, c.intersectable);
    EXPECT_EQ(row.captionRow, c.captionRow);
  }
}

TEST(ObjectClassesTest, LabelsAreAllowedForGeometryOnly) {
  ObjectRecord object{};
  for (std::int32_t objectClass = 0; objectClass < kObjectClassCount; ++objectClass) {
    const LabelAllowedRoutine labelAllowed = ObjectClassTable[objectClass].labelAllowed;
    // The record is all zeros and describes no curve, so there is no fixed answer to expect here.
    if (objectClass == kCurveClass) continue;  // decided by the curve itself
    ASSERT_NE(labelAllowed, nullptr) << objectClass;
    // Numbers 1 to 5 run from the point to the circle interior; axis, arc and arc interior lie
    // outside that run and are named singly.
    const bool geometric = (objectClass >= 1 && objectClass <= 5) || objectClass == kAxisClass ||
                           objectClass == kArcClass || objectClass == kArcInteriorClass;
    EXPECT_EQ(labelAllowed(&object), geometric) << objectClass;
  }
}

TEST(ObjectClassesTest, ObjectsInsideTheirBoundsAlwaysHit) {
  ObjectRecord object{};
  const ShortRect rectangle{0, 0, 10, 10};
  for (std::int32_t objectClass : {kTextObjectClass, kPointClass, kMeasurementClass,
                                   kActionButtonClass, kCalculationClass, kPictureClass,
                                   kTableClass}) {
    ASSERT_NE(ObjectClassTable[objectClass].hitTest, nullptr) << objectClass;
    ASSERT_NE(ObjectClassTable[objectClass].rectangleTest, nullptr) << objectClass;
    EXPECT_TRUE(ObjectClassTable[objectClass].hitTest(ShortPoint{1, 1}, &object)) << objectClass;
    EXPECT_TRUE(ObjectClassTable[objectClass].rectangleTest(&rectangle, &object)) << objectClass;
  }
  // An iteration rule has a routine to draw it, yet a click must never select it.
  ASSERT_NE(ObjectClassTable[kIterationRuleClass].hitTest, nullptr);
  EXPECT_FALSE(ObjectClassTable[kIterationRuleClass].hitTest(ShortPoint{1, 1}, &object));
  ASSERT_NE(ObjectClassTable[kIterationRuleClass].draw, nullptr);
}

// Codes 0 to 17 equal the class numbers, so both directions are the identity there.
TEST(ObjectClassesTest, StoredClassCodes) {
  for (std::uint32_t code = 0; code < 18; ++code) {
    EXPECT_EQ(StoredClassToObjectClass(code), static_cast<std::int32_t>(code));
    EXPECT_EQ(ObjectClassStoredCode(static_cast<std::int32_t>(code)), code);
  }
  for (std::uint32_t code : {18u, 19u, 20u, 0xFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(StoredClassToObjectClass(code), kUnknownObjectClass) << code;
  }
  // Class numbers without a code of their own are written as 19, which the loop above shows to
  // read back as the unknown class.
  EXPECT_EQ(ObjectClassStoredCode(-1), 19u);
  EXPECT_EQ(ObjectClassStoredCode(kClassOfParentImage), 19u);
}

}  // namespace
