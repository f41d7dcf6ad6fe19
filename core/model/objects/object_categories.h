// Object categories: the kind of thing an object is, used to name it and to check the givens of
// tools and commands. Up to kIterationTableCategory the categories make a tree, each pointing at
// a parent of lower number; from kFirstUnionCategory on, each joins two others. Files keep a
// stored code of their own, which StoredCategoryToCategory turns back into a category.
#pragma once

#include <cstddef>
#include <cstdint>

// Keep in step with ObjectCategoryTable (object_categories.cpp).
enum ObjectCategory : std::int32_t {
  kNoCategory,  // 0
  kObjectCategory,  // 1
  kGeometricObjectCategory,  // 2
  kPointlikeObjectCategory,  // 3
  kPointCategory,  // 4
  kPathObjectCategory,  // 5
  kGeometricPathCategory,  // 6
  kStraightObjectCategory,  // 7
  kCurveCategory,  // 8
  kInteriorCategory,  // 9
  kPointOnPathCategory,  // 10
  kMidpointCategory,  // 11
  kLineCategory,  // 12
  kRayCategory,  // 13
  kSegmentCategory,  // 14
  kPolygonInteriorCategory,  // 15
  kCircleInteriorCategory,  // 16
  kTextCategory,  // 17
  kMeasurementTextCategory,  // 18
  kCaptionCategory,  // 19
  kActionButtonCategory,  // 20
  kAnalyticMeasureCategory,  // 21
  kCircleCategory,  // 22
  kArcFamilyCategory,  // 23
  kArcCategory,  // 24
  kArcInteriorCategory,  // 25
  kArcSectorCategory,  // 26
  kArcSegmentCategory,  // 27
  kMeasurementCategory,  // 28
  kCoordinatesCategory,  // 29
  kEquationCategory,  // 30
  kLinearEquationCategory,  // 31
  kQuadraticEquationCategory,  // 32
  kAxisCategory,  // 33
  kCoordinateSystemCategory,  // 34
  kUnitPointCategory,  // 35
  kOriginPointCategory,  // 36
  kPointLocusCategory,  // 37
  kCurveLocusCategory,  // 38
  kBisectorCategory,  // 39
  kIntersectionCategory,  // 40
  kParallelLineCategory,  // 41
  kPerpendicularLineCategory,  // 42
  kDistanceMeasurementCategory,  // 43
  kAngleMeasurementCategory,  // 44
  kAreaMeasurementCategory,  // 45
  kPlainMeasurementCategory,  // 46
  kTriangleCategory,  // 47
  kQuadrilateralCategory,  // 48
  kPentagonCategory,  // 49
  kHexagonCategory,  // 50
  kIterationRuleCategory,  // 51
  kIteratedImageCategory,  // 52
  kPlottedPointCategory,  // 53
  kFunctionCategory,  // 54
  kFunctionPlotCategory,  // 55
  kMergedTextCategory,  // 56
  kDerivativeFamilyCategory,  // 57
  kDerivativeCategory,  // 58
  kApproximateDerivativeCategory,  // 59
  kImportedObjectCategory,  // 60
  kPictureCategory,  // 61
  kParameterCategory,  // 62
  kDistanceParameterCategory,  // 63
  kAngleParameterCategory,  // 64
  kTableFamilyCategory,  // 65
  kValueTableCategory,  // 66
  kIterationTableCategory,  // 67
  kDistanceUnionCategory,  // 68
  kCircularUnionCategory,  // 69
  kAreaUnionCategory,  // 70
  kPreImageCategory,  // 71
  kCurveUnionCategory,  // 72
  kAreaOrArcInteriorCategory,  // 73
  kPerimeteredInteriorCategory,  // 74
  kObjectCategoryCount
};

inline constexpr std::int32_t kFirstUnionCategory = kDistanceUnionCategory;
// Not categories: the descriptor's rules "image category of parent 0" and "Locus", and the
// answer for a stored code this program does not know.
inline constexpr std::int32_t kCategoryOfParentImage = 76;
inline constexpr std::int32_t kCategoryLocusRule = 77;
inline constexpr std::int32_t kUnknownCategory = 76;

// Path rows of the path interface; kNotAPath for categories that are no path.
inline constexpr std::int32_t kNotAPath = 8;

// How the tool engine matches an object of the category.
enum ToolMatchKind : std::int32_t {
  kToolMatchSegmentLike = 0,
  kToolMatchRay = 1,
  kToolMatchLine = 2,
  kToolMatchRound = 3,
  kToolMatchOther = 5,
};

struct ObjectCategoryRow {
  std::uint32_t storedCode;
  std::int32_t parent;     // unions: first member
  std::int32_t canonical;  // the plain category this one specialises; unions: second member
  std::int32_t pathRow;
  std::int32_t toolMatchKind;
  std::uint32_t imageFlag;  // bit 0: an image of such an object takes the parent category
};

extern const ObjectCategoryRow ObjectCategoryTable[kObjectCategoryCount];

// Stored category code to category; kUnknownCategory where no category has the code.
inline constexpr std::size_t kStoredCategoryCodeCount = 85;
extern const std::uint8_t StoredCategoryMap[kStoredCategoryCodeCount];

inline bool IsCategory(std::int32_t category) { return category >= 0 && category < kObjectCategoryCount; }
// True when category equals ancestor or lies below it; a union accepts members of both its
// sides. Numbers outside the category table belong to nothing.
bool CategoryIsA(std::int32_t category, std::int32_t ancestor);
// The nearest common ancestor of two categories, which names a mixed selection.
std::int32_t CommonCategory(std::int32_t a, std::int32_t b);
// The category that a transformation of this category's objects yields: follows parents upward
// for as long as the image flag is set (the image of a midpoint is a plain point).
std::int32_t ImageCategory(std::int32_t category);

std::uint32_t CategoryStoredCode(std::int32_t category);
std::int32_t StoredCategoryToCategory(std::uint32_t code);
