// What the construction graph reads of the construction, object class and category tables.
// The graph reads them through one reader, so that the tables stay their single source and a
// test can run the graph on constructions of its own.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"

struct ObjectRecord;

// Constructions the graph treats specially.
inline constexpr std::int32_t kIndependentConstruction = IndependentObjectConstruction;
inline constexpr std::int32_t kFixedAngleRotation = RotateByFixedAngleConstruction;
inline constexpr std::int32_t kReflection = ReflectInMirrorConstruction;
inline constexpr std::int32_t kFunctionDefinitionConstruction = DerivativeConstruction;
inline constexpr std::int32_t kFunctionDefinitionCategory = 59;

struct ConstructionRow {
  std::int32_t objectClass;
  std::int32_t category;
  std::int32_t duplicateRule;
  std::uint32_t flags;
  UpdateHandler update;
  const DragPropagationCodes* drag = nullptr;  // read by the motion analysis; none: no dependency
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
  // Read by the drawing passes, the extents and print scaling.
  DrawRoutine draw = nullptr;
  DrawRoutine highlight = nullptr;
  DrawRoutine scaledDraw = nullptr;
  TextRefreshRoutine textRefresh = nullptr;
  std::int32_t drawnBeyondBounds = 0;
  // The highlight covers the bounds and a pixel round them opaquely (class_draw_routines.h).
  std::int32_t highlightCoversBounds = 0;
  // The draw and highlight routines for a run of objects, where the class has them.
  DrawRunRoutine drawRun = nullptr;
  DrawRunRoutine highlightRun = nullptr;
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
  // Whether parents fit a construction, before anything is built, and for constructions whose
  // slots a rule gives, once the object is built; none: every list fits.
  ResultCode (*checkParents)(std::int32_t constructionIndex, PointerList parents) = nullptr;
  ResultCode (*checkParentsByRule)(const ObjectRecord* object) = nullptr;
};

// The rules in force: the program's tables, or a test's.
extern const ConstructionRules* ActiveRules;
const ConstructionRules* SetConstructionRules(const ConstructionRules* rules);
