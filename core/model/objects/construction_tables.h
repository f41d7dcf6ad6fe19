// The construction descriptors: one constant row per way of building an object from its parents
// (its class and category, how an equivalent object is found, which parents must differ, what
// each parent slot is, how the object is recomputed and stored, and how drags pass through it).
// Documents store a construction by its own code, mapped back through ConstructionStreamCode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct TransferBlock;

// Keep in step with ConstructionDescriptorTable (construction_tables.cpp).
enum ConstructionIndex : std::int32_t {
  IndependentObjectConstruction,                     // 0
  MidpointConstruction,                              // 1
  SegmentThroughTwoPointsConstruction,               // 2
  CircleByCentreAndPointConstruction,                // 3
  CircleByCentreAndRadiusConstruction,               // 4
  PerpendicularLineConstruction,                     // 5
  ParallelLineConstruction,                          // 6
  AngleBisectorConstruction,                         // 7
  PolygonInteriorConstruction,                       // 8
  StraightIntersectionConstruction,                  // 9
  CircleInteriorConstruction,                        // 10
  StraightCircleIntersectionFirstConstruction,       // 11
  StraightCircleIntersectionSecondConstruction,      // 12
  CircleCircleIntersectionFirstConstruction,         // 13
  CircleCircleIntersectionSecondConstruction,        // 14
  PointOnObjectConstruction,                         // 15
  IterationRuleConstruction,                         // 16
  IterationRuleToDepthConstruction,                  // 17
  IteratedImageConstruction,                         // 18
  IterationTerminalPointConstruction,                // 19
  TranslateByVectorConstruction,                     // 20
  TranslateFixedRectangularConstruction,             // 21
  TranslateFixedXMeasuredYConstruction,              // 22
  TranslateMeasuredXFixedYConstruction,              // 23
  TranslateMeasuredRectangularConstruction,          // 24
  TranslateFixedPolarConstruction,                   // 25
  TranslateFixedDistanceMarkedAngleConstruction,     // 26
  TranslateFixedDistanceMeasuredAngleConstruction,   // 27
  TranslateMeasuredDistanceFixedAngleConstruction,   // 28
  TranslateMeasuredDistanceMarkedAngleConstruction,  // 29
  TranslateMeasuredPolarConstruction,                // 30
  RotateByFixedAngleConstruction,                    // 31
  RotateByMarkedAngleConstruction,                   // 32
  RotateByMeasuredAngleConstruction,                 // 33
  DilateByFixedFactorConstruction,                   // 34
  DilateBySegmentRatioConstruction,                  // 35
  DilateByThreePointRatioConstruction,               // 36
  DilateByMeasuredFactorConstruction,                // 37
  ReflectInMirrorConstruction,                       // 38
  LocusConstruction,                                 // 39
  MeasureLengthConstruction,                         // 40
  MeasureDistanceConstruction,                       // 41
  MeasurePerpendicularDistanceConstruction,          // 42
  MeasurePerimeterConstruction,                      // 43
  MeasureCircumferenceConstruction,                  // 44
  MeasureAngleConstruction,                          // 45
  MeasureAreaConstruction,                           // 46
  MeasureArcAngleConstruction,                       // 47
  MeasureArcLengthConstruction,                      // 48
  MeasureSlopeConstruction,                          // 49
  MeasureRadiusConstruction,                         // 50
  MeasureRatioConstruction,                          // 51
  CalculationOfValuesConstruction,                   // 52
  MeasureCoordinatesConstruction,                    // 53
  LinearEquationConstruction,                        // 54
  QuadraticEquationConstruction,                     // 55
  HorizontalUnitPointConstruction,                   // 56
  VerticalUnitPointConstruction,                     // 57
  VerticalUnitPointFromPointsConstruction,           // 58
  VerticalUnitPointAlongPointsConstruction,          // 59
  VerticalUnitPointFromAxesConstruction,             // 60
  VerticalUnitPointAlongAxesConstruction,            // 61
  AxisThroughOriginConstruction,                     // 62
  AxisWithUnitObjectConstruction,                    // 63
  AxisOfUnitCircleConstruction,                      // 64
  CoordinateSystemOfAxesConstruction,                // 65
  ActionButtonConstruction,                          // 66
  LineThroughTwoPointsConstruction,                  // 67
  RayThroughTwoPointsConstruction,                   // 68
  MeasureAbscissaConstruction,                       // 69
  MeasureOrdinateConstruction,                       // 70
  PlotPointRectangularConstruction,                  // 71
  PlotPointPolarConstruction,                        // 72
  PlotPointFromMeasuresRectangularConstruction,      // 73
  PlotPointFromMeasuresPolarConstruction,            // 74
  FunctionDefinitionConstruction,                    // 75
  FunctionPlotConstruction,                          // 76
  MergedTextConstruction,                            // 77
  MeasurePolarCoordinatesConstruction,               // 78
  ParametricColourConstruction,                      // 79
  DerivativeConstruction,                            // 80
  ArcOnCircleConstruction,                           // 81
  ArcByCentreAndTwoPointsConstruction,               // 82
  ArcThroughThreePointsConstruction,                 // 83
  ArcSectorConstruction,                             // 84
  ArcSegmentConstruction,                            // 85
  PictureOnPointConstruction,                        // 86
  PictureBetweenPointsConstruction,                  // 87
  MeasureCoordinateDistanceConstruction,             // 88
  MeasureCoordinateSlopeConstruction,                // 89
  TextMergedToPointConstruction,                     // 90
  ValueTableConstruction,                            // 91
  IterationTableConstruction,                        // 92
  kConstructionCount
};

// The answer for a stored construction code this program does not know.
inline constexpr std::int32_t kUnknownConstruction = 94;
inline constexpr std::size_t kStoredConstructionCodeCount = 93;

// Descriptor flags.
inline constexpr std::uint32_t kNeedsDefinedParents = 0x1;   // else the update runs regardless
inline constexpr std::uint32_t kLeftOutOfIterationCount = 0x2;
inline constexpr std::uint32_t kConstrainedPoint = 0x4;      // a parameter along a path or axis
inline constexpr std::uint32_t kDetachablePoint = 0x8;       // split can detach it from its parents
inline constexpr std::uint32_t kLineThroughTwoPoints = 0x10;
inline constexpr std::uint32_t kCoordinateMachinery = 0x20;
inline constexpr std::uint32_t kTakesMeasuredValue = 0x40;
inline constexpr std::uint32_t kShowsParentText = 0x80;
inline constexpr std::uint32_t kInheritsParentStyle = 0x100;
inline constexpr std::uint32_t kFunctionDefinition = 0x200;
inline constexpr std::uint32_t kPassesThroughParent0 = 0x400;
inline constexpr std::uint32_t kPassesThroughParent1 = 0x800;
inline constexpr std::uint32_t kPointOnParent0 = 0x1000;
inline constexpr std::uint32_t kParent0OutOfLabel = 0x2000;
inline constexpr std::uint32_t kLabelFromParentLabels = 0x4000;
inline constexpr std::uint32_t kIterationRule = 0x40000;
// Bits 15-17: what deleting the object deletes with it (DeletionCompanionRule).
inline constexpr int kCompanionRuleShift = 15;
inline constexpr std::uint32_t kCompanionRuleMask = 0x7;

enum DeletionCompanionRule : std::int32_t {
  kDeleteNoCompanion = 0,
  kDeleteAllParents = 1,
  kDeleteChildlessParent0 = 2,
  kDeleteChildlessParent1 = 3,
  kDeleteChildlessParent0AndParent1 = 4,
};

// Column values that mean "none".
inline constexpr std::uint16_t kNotATransformation = 21;
inline constexpr std::uint16_t kNoMeasureType = 18;
inline constexpr std::uint16_t kIndependentMeasureType = 19;
inline constexpr std::uint16_t kSignatureByRule = 108;  // ParentCategoryRule gives each slot
inline constexpr std::int16_t kNoReferenceSlot = -1;
inline constexpr std::int16_t kNoLiveReferences = -1;
inline constexpr std::int16_t kComputedLiveReferences = -2;
// Description templates from kFirstTemplateRule on are chosen by a rule.
inline constexpr std::uint16_t kFirstTemplateRule = 107;

// Updates the object's class data from the current state of its parents.
using UpdateHandler = void (*)(ObjectRecord* object, ObjectRecord** parents);
// Copies the construction's parameter record to or from a stream.
using ConstructionRecordHook = ResultCode (*)(TransferBlock* block);

// The drag propagation codes (kDragFollows to kDragNone) of a construction: for each drag mode
// (kDragTranslate, kDragRotate, kDragDilate) one code per parent slot; parents past the last
// slot share its code.
inline constexpr int kDragModeCount = 3;
inline constexpr int kDragSlotCount = 5;
struct DragPropagationCodes {
  std::uint32_t codes[kDragModeCount][kDragSlotCount];

  constexpr std::uint32_t At(int mode, int slot) const {
    return codes[mode][slot < kDragSlotCount ? slot : kDragSlotCount - 1];
  }
};

struct ConstructionDescriptor {
  std::uint32_t storedCode;
  std::int32_t objectClass;   // or kClassOfParentImage
  std::int32_t category;      // or kCategoryOfParentImage, kCategoryLocusRule
  std::int32_t duplicateRule; // 0-11
  std::uint16_t distinctRule;
  std::uint16_t signature;    // start in ParentSignatureTable, or kSignatureByRule
  std::uint32_t flags;
  std::uint16_t descriptionTemplate;
  std::uint16_t transformKind;
  std::uint16_t measureType;
  std::uint16_t coordinateSystemSlot;  // 1-based parent position, 0 none
  std::int16_t referenceSlot;
  std::int16_t liveReferences;
  std::int32_t existenceNote;
  DragPropagationCodes drag;
  UpdateHandler update;
  ConstructionRecordHook recordHook;
};

extern const ConstructionDescriptor ConstructionDescriptorTable[kConstructionCount];
// Stored construction code to ConstructionIndex, the inverse of the descriptors' stored codes.
extern const std::uint8_t ConstructionStreamCodeTable[kStoredConstructionCodeCount];

inline bool IsConstructionIndex(std::int32_t index) { return index >= 0 && index < kConstructionCount; }
// The ConstructionIndex of a stored code (only its low 16 bits count); kUnknownConstruction for
// a code of 93 or more.
std::int32_t ConstructionStreamCode(std::uint32_t code);
