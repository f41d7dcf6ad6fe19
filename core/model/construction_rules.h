// What the construction graph reads of the construction, object class and category tables.
// The graph reads them through one reader, so that the tables stay their single source and a
// test can run the graph on constructions of its own.
#pragma once

#include <cstdint>

struct ObjectRecord;

using UpdateHandler = void (*)(ObjectRecord* object, ObjectRecord** parents);
// Called with no object to release an attribute record that will not be used.
using ClassInitRoutine = bool (*)(ObjectRecord* object, void* attributes);
using ClassDestroyRoutine = void (*)(ObjectRecord* object);
using LabelAllowedRoutine = bool (*)(ObjectRecord* object);

// Descriptor flags the graph reads.
inline constexpr std::uint32_t kNeedsDefinedParents = 0x1;
inline constexpr std::uint32_t kConstrainedPoint = 0x4;
inline constexpr std::uint32_t kShowsParentText = 0x80;
inline constexpr std::uint32_t kInheritsParentStyle = 0x100;
inline constexpr std::uint32_t kPassesThroughParent0 = 0x400;
inline constexpr std::uint32_t kPassesThroughParent1 = 0x800;
inline constexpr std::uint32_t kPointOnParent0 = 0x1000;
inline constexpr int kCompanionRuleShift = 15;
inline constexpr std::uint32_t kCompanionRuleMask = 0x7;

// Special values of the class and category columns.
inline constexpr std::int32_t kClassOfParentImage = 20;
inline constexpr std::int32_t kCategoryOfParent = 76;
inline constexpr std::int32_t kCategoryLocusRule = 77;
inline constexpr std::int32_t kLayerPerObject = 13;
inline constexpr std::int32_t kTextKindNone = 7;

// Construction indexes the graph treats specially.
inline constexpr std::int32_t kIndependentConstruction = 0;
inline constexpr std::int32_t kFixedAngleRotation = 31;
inline constexpr std::int32_t kReflection = 38;
inline constexpr std::int32_t kFunctionDefinitionConstruction = 80;

// Object classes the graph treats specially.
inline constexpr std::int32_t kPointClass = 1;
inline constexpr std::int32_t kStraightClass = 2;
inline constexpr std::int32_t kCurveClass = 6;
inline constexpr std::int32_t kCoordinateSystemClass = 8;
inline constexpr std::int32_t kIteratedImageClass = 15;

// Categories the graph treats specially.
inline constexpr std::int32_t kPointCategory = 4;
inline constexpr std::int32_t kRayCategory = 13;
inline constexpr std::int32_t kSegmentCategory = 14;
inline constexpr std::int32_t kPointLocusCategory = 37;
inline constexpr std::int32_t kCurveLocusCategory = 38;
inline constexpr std::int32_t kFunctionDefinitionCategory = 59;

struct ConstructionRow {
  std::int32_t objectClass;
  std::int32_t category;
  std::int32_t duplicateRule;
  std::uint32_t flags;
  UpdateHandler update;
};

struct ClassRow {
  std::uint32_t objectSize;  // header and class data
  std::int32_t layer;        // DrawLayer, or kLayerPerObject
  std::int32_t textKind;
  std::int32_t colourGroup;
  std::int32_t imageClass;
  std::int32_t usesLineStyle;
  std::int32_t hasHighlight;
  ClassInitRoutine init;
  ClassDestroyRoutine destroy;
  LabelAllowedRoutine labelAllowed;
};

struct ConstructionRules {
  ConstructionRow (*construction)(std::int32_t index);
  ClassRow (*objectClass)(std::int32_t objectClass);
  bool (*categoryIsA)(std::int32_t category, std::int32_t ancestor);
  std::int32_t (*commonCategory)(std::int32_t a, std::int32_t b);
  // The category an image of an object of this category takes: the category itself, or its
  // parent category, climbing while the category's image flag is set.
  std::int32_t (*imageCategory)(std::int32_t category);
  // Rule 11: whether the object carries the same calculation definition as the attributes.
  bool (*sameCalculation)(ObjectRecord* object, void* attributes);
  // The layer a curve keeps in its class data.
  std::int32_t (*curveLayer)(ObjectRecord* curve);
};

// The rules in force: the program's tables, or a test's.
extern const ConstructionRules* ActiveRules;
const ConstructionRules* SetConstructionRules(const ConstructionRules* rules);
