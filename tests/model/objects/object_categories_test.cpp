#include "core/model/objects/object_categories.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/objects/construction_tables.h"

namespace {

// The stored code of a category by the document format's arithmetic rule, stated apart from the
// table so that a mistyped code in either is caught.
std::uint32_t StoredCodeByRule(std::int32_t category) {
  struct Exception {
    std::int32_t category;
    std::uint32_t code;
  };
  const Exception exceptions[] = {{20, 23}, {21, 27}, {22, 28}, {23, 66}, {24, 67}, {25, 71},
                                  {26, 68}, {27, 69}, {51, 64}, {52, 65}, {57, 70}};
  for (const Exception& e : exceptions) {
    if (e.category == category) return e.code;
  }
  if (category <= 19) return static_cast<std::uint32_t>(category);
  if (category >= 28 && category <= 50) return static_cast<std::uint32_t>(category + 5);
  if (category >= 53 && category <= 56) return static_cast<std::uint32_t>(category + 3);
  if (category >= 58 && category <= 67) return static_cast<std::uint32_t>(category + 17);
  if (category >= 68 && category <= 71) return static_cast<std::uint32_t>(category - 8);
  return static_cast<std::uint32_t>(category);  // 72-74
}

TEST(ObjectCategoriesTest, StoredCodesFollowTheFormatRuleAndReadBack) {
  for (std::int32_t category = 0; category < kObjectCategoryCount; ++category) {
    const std::uint32_t code = CategoryStoredCode(category);
    EXPECT_EQ(code, StoredCodeByRule(category)) << category;
    const bool readable = category < 65 || category > 67;  // tables take their construction's
    EXPECT_EQ(StoredCategoryToCategory(code), readable ? category : kUnknownCategory) << category;
  }
  EXPECT_EQ(CategoryStoredCode(-1), 86u);
  EXPECT_EQ(CategoryStoredCode(75), 86u);
}

TEST(ObjectCategoriesTest, CodesThatNameNoCategoryReadAsUnknown) {
  const std::uint32_t unknown[] = {20, 21, 22, 24, 25, 26, 29, 30, 31, 32, 82, 83, 84, 85, 86, 1000,
                                   0xFFFFFFFFu};
  for (std::uint32_t code : unknown) EXPECT_EQ(StoredCategoryToCategory(code), kUnknownCategory) << code;
  int known = 0;
  for (std::uint32_t code = 0; code < kStoredCategoryCodeCount; ++code) {
    if (StoredCategoryToCategory(code) != kUnknownCategory) ++known;
  }
  EXPECT_EQ(known, 72);
  EXPECT_EQ(StoredCategoryToCategory(81), kAngleParameterCategory);  // what angle parameters write
}

TEST(ObjectCategoriesTest, CategoriesBelowTheUnionsFormATree) {
  for (std::int32_t category = 1; category < kFirstUnionCategory; ++category) {
    EXPECT_LT(ObjectCategoryTable[category].parent, category) << category;
    EXPECT_NE(ObjectCategoryTable[category].storedCode, 0u) << category;
  }
  struct Union {
    std::int32_t category;
    std::int32_t first;
    std::int32_t second;
  };
  const Union unions[] = {{68, 14, 43}, {69, 22, 16}, {70, 22, 9}, {71, 6, 3},
                          {72, 69, 23}, {73, 70, 25}, {74, 15, 25}};
  for (const Union& u : unions) {
    EXPECT_EQ(ObjectCategoryTable[u.category].parent, u.first) << u.category;
    EXPECT_EQ(ObjectCategoryTable[u.category].canonical, u.second) << u.category;
  }
}

TEST(ObjectCategoriesTest, RowsOfEachColumn) {
  struct Case {
    std::int32_t category;
    ObjectCategoryRow row;
  };
  const Case cases[] = {
      {kPointCategory, {4, 3, 4, kNotAPath, 5, 0}},
      {kPointOnPathCategory, {10, 4, 10, kNotAPath, 5, 1}},
      {kMidpointCategory, {11, 4, 4, kNotAPath, 5, 1}},
      {kLineCategory, {12, 7, 12, 2, 2, 0}},
      {kRayCategory, {13, 7, 13, 1, 1, 0}},
      {kSegmentCategory, {14, 7, 14, 0, 0, 0}},
      {kCircleCategory, {28, 8, 22, 4, 3, 0}},
      {kArcSectorCategory, {68, 25, 26, 6, 5, 0}},
      {kAxisCategory, {38, 12, 33, 2, 5, 1}},
      {kPointLocusCategory, {42, 5, 37, 5, 5, 0}},
      {kCurveLocusCategory, {43, 2, 38, kNotAPath, 5, 0}},
      {kBisectorCategory, {44, 13, 13, 1, 5, 1}},
      {kTriangleCategory, {52, 15, 15, 3, 5, 0}},
      {kApproximateDerivativeCategory, {76, 57, 54, kNotAPath, 5, 0}},
      {kIterationTableCategory, {84, 65, 67, kNotAPath, 5, 1}},
      {kDistanceUnionCategory, {60, 14, 43, kNotAPath, 0, 0}},
      {kCurveUnionCategory, {72, 69, 23, kNotAPath, 3, 0}},
      {kPerimeteredInteriorCategory, {74, 15, 25, kNotAPath, 5, 0}},
  };
  for (const Case& c : cases) {
    const ObjectCategoryRow& got = ObjectCategoryTable[c.category];
    SCOPED_TRACE(c.category);
    EXPECT_EQ(got.storedCode, c.row.storedCode);
    EXPECT_EQ(got.parent, c.row.parent);
    EXPECT_EQ(got.canonical, c.row.canonical);
    EXPECT_EQ(got.pathRow, c.row.pathRow);
    EXPECT_EQ(got.toolMatchKind, c.row.toolMatchKind);
    EXPECT_EQ(got.imageFlag, c.row.imageFlag);
  }
  std::vector<int> withImageFlag;
  for (int category = 0; category < kObjectCategoryCount; ++category) {
    if (ObjectCategoryTable[category].imageFlag != 0) withImageFlag.push_back(category);
  }
  EXPECT_EQ(withImageFlag, (std::vector<int>{10, 11, 33, 35, 36, 39, 40, 41, 42, 53, 65, 66, 67}));
}

TEST(ObjectCategoriesTest, CategoryIsA) {
  struct Case {
    std::int32_t category;
    std::int32_t ancestor;
    bool expected;
  };
  const Case cases[] = {
      {11, 4, true},    // a midpoint is a point
      {4, 11, false},
      {22, 69, true},   // union 69 takes circles and their interiors alike
      {16, 69, true},
      {69, 22, false},  // a union is-a nothing but a union
      {69, 69, false},  // not even of itself: unions only ever stand as the ancestor
      {24, 72, true},   // union 72 holds union 69 and the arcs
      {16, 72, true},
      {14, 72, false},
      {47, 74, true},   // a triangle is a polygon interior
      {26, 74, true},   // an arc sector is an arc interior
      {14, 7, true},
      {14, 5, true},
      {12, 14, false},
      {63, 43, true},   // a distance parameter is a distance measurement
      {63, 28, true},
      {63, 17, true},
      {17, 28, false},
      {4, 4, true},
      {4, 0, true},
      {0, 1, false},
      {76, 1, false},   // the unknown category is-a nothing
      {4, 76, false},
      {-1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CategoryIsA(c.category, c.ancestor), c.expected) << c.category << " is-a " << c.ancestor;
  }
}

TEST(ObjectCategoriesTest, CommonCategoryNamesMixedSelections) {
  struct Case {
    std::int32_t a;
    std::int32_t b;
    std::int32_t expected;
  };
  const Case cases[] = {
      {12, 14, 7},   // line and segment: straight objects
      {14, 12, 7},
      {4, 22, 2},    // point and circle meet at the geometric objects
      {11, 40, 4},   // midpoint and intersection: points
      {43, 44, 28},  // distance and angle measurements: measurements
      {47, 48, 15},  // triangle and quadrilateral: polygon interiors
      {22, 24, 8},   // circle and arc: curves
      {19, 4, 1},    // caption and point: objects
      {68, 68, 68},  // a union with itself
      {68, 14, 1},   // a union with anything else
      {14, 68, 1},
      {33, 0, 33},   // nothing else chosen yet
      {0, 33, 0},
      {5, 5, 5},
      {76, 4, 1},    // no category at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonCategory(c.a, c.b), c.expected) << c.a << ", " << c.b;
  }
}

TEST(ObjectCategoriesTest, ImageCategoryClimbsPastImageFlags) {
  struct Case {
    std::int32_t category;
    std::int32_t image;
  };
  const Case cases[] = {
      {kMidpointCategory, kPointCategory},       // the image of a midpoint is a plain point
      {kPointOnPathCategory, kPointCategory},    // and so is the image of a point on a path
      {kIntersectionCategory, kPointCategory},
      {kSegmentCategory, kSegmentCategory},      // the image of a segment is a segment
      {kAxisCategory, kLineCategory},
      {kBisectorCategory, kRayCategory},
      {kPerpendicularLineCategory, kLineCategory},
      {kCircleCategory, kCircleCategory},
      {kTriangleCategory, kTriangleCategory},
      {kIterationTableCategory, kObjectCategory},
      {kCategoryOfParentImage, kCategoryOfParentImage},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageCategory(c.category), c.image) << c.category;
}

}  // namespace
