// Object classes: how an object behaves. One constant row per class gives its attributes and
// its routine slots (drawing, hit tests, life cycle, data transfer, labels, texts). A slot that
// holds no routine is empty (null), and its caller treats the behaviour as absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct DrawingPort;
struct ObjectRecord;
struct RealPoint;
struct TextObjectRoutines;
struct TextProviderTable;
struct TransferBlock;

// Keep in step with ObjectClassTable (object_classes.cpp).
enum ObjectClass : std::int32_t {
  kTextObjectClass,        //  0 TextObject
  kPointClass,             //  1 Point
  kStraightObjectClass,    //  2 StraightObject
  kCircleClass,            //  3 Circle
  kPolygonInteriorClass,   //  4 PolygonInterior
  kCircleInteriorClass,    //  5 CircleInterior
  kCurveClass,             //  6 Curve
  kMeasurementClass,       //  7 Measurement
  kCoordinateSystemClass,  //  8 CoordinateSystem
  kAxisClass,              //  9 Axis
  kActionButtonClass,      // 10 ActionButton
  kCalculationClass,       // 11 Calculation
  kArcClass,               // 12 Arc
  kArcInteriorClass,       // 13 ArcInterior
  kIterationRuleClass,     // 14 IterationRule
  kIteratedImageClass,     // 15 IteratedImage
  kPictureClass,           // 16 Picture
  kTableClass,             // 17 Table
  kObjectClassCount
};

// The answer for a stored class code this program does not know.
inline constexpr std::int32_t kUnknownObjectClass = 19;
// In the construction descriptors: the image class of parent 0's class.
inline constexpr std::int32_t kClassOfParentImage = 20;

// Sample kinds: rows of the sample record table used by iteration and curve sampling.
inline constexpr std::int32_t kSampleNone = 6;
// Draw layer meaning "decided per object".
inline constexpr std::int32_t kLayerPerObject = 13;
// Text kinds.
inline constexpr std::int32_t kTextKindLabel = 0;
inline constexpr std::int32_t kTextKindTextObject = 1;
inline constexpr std::int32_t kTextKindValueBox = 2;
inline constexpr std::int32_t kTextKindButtonFace = 3;
inline constexpr std::int32_t kTextKindTable = 4;
inline constexpr std::int32_t kTextKindNone = 7;
// Intersectable: 0 no, -1 yes.
inline constexpr std::int32_t kIntersectable = -1;

using DrawRoutine = void (*)(DrawingPort* port, ObjectRecord* object);
// Draws objects of one class in turn, as the class's draw (or highlight) routine would draw each
// of them: a class that paints many small shapes finds its device once for the whole run.
using DrawRunRoutine = void (*)(DrawingPort* port, ObjectRecord* const* objects, std::size_t count);
using TextRefreshRoutine = void (*)(ObjectRecord* object);
using HitTestRoutine = bool (*)(ShortPoint probe, ObjectRecord* object);
using RectangleTestRoutine = bool (*)(const ShortRect* rectangle, ObjectRecord* object);
// With a null object it only frees the attribute record, which nothing will use.
using ClassInitRoutine = bool (*)(ObjectRecord* object, void* attributes);
using ClassDestroyRoutine = void (*)(ObjectRecord* object);
using ClassTransferRoutine = ResultCode (*)(TransferBlock* block);
using CopyValuesRoutine = void (*)(const ObjectRecord* from, ObjectRecord* to);
// Maps count points: from[i] to to[i].
using PointMapping = void (*)(const RealPoint* from, RealPoint* to, std::int32_t count,
                              const void* context);
using MapPointsRoutine = void (*)(const ObjectRecord* source, ObjectRecord* target,
                                  PointMapping mapping, const void* context);
using LabelAllowedRoutine = bool (*)(ObjectRecord* object);
// Translates the object's texts from one platform's character set to another's.
using TextTranslationRoutine = void (*)(ObjectRecord* object, std::int32_t fromPlatform, std::int32_t toPlatform);

// The attribute words first, then the routine slots in their word order.
struct ObjectClassRow {
  std::int32_t classIndex;
  std::uint32_t objectSize;  // bytes of an ObjectRecord of the class, class data included
  std::int32_t sampleKind;
  std::int32_t drawLayer;  // a DrawLayer, or kLayerPerObject
  std::int32_t textKind;
  std::int32_t colourGroup;  // the sketch's preference colour for new objects
  std::int32_t imageClass;   // the class of a transformed image
  std::int32_t traceable;
  std::int32_t usesLineStyle;
  std::int32_t textLike;     // a drag moves such an object directly (animation state 4)
  std::int32_t drawnBeyondBounds;
  std::int32_t intersectable;
  std::int32_t captionRow;

  DrawRoutine draw;
  DrawRoutine highlight;
  DrawRoutine scaledDraw;          // printing and pictures
  TextRefreshRoutine textRefresh;  // after a change of drawing scale
  HitTestRoutine hitTest;
  RectangleTestRoutine rectangleTest;
  ClassInitRoutine init;
  ClassDestroyRoutine destroy;
  ClassTransferRoutine classDataTransfer;
  CopyValuesRoutine copyValues;  // used by iteration
  MapPointsRoutine mapPoints;    // used by transformations and drags
  ClassTransferRoutine streamTransfer;
  LabelAllowedRoutine labelAllowed;
  const TextProviderTable* valueTextProviders;
  const TextObjectRoutines* textRoutines;
  TextTranslationRoutine translateTexts;
};

extern const ObjectClassRow ObjectClassTable[kObjectClassCount];

inline constexpr std::size_t kStoredClassCodeCount = 18;
extern const std::uint8_t StoredClassMap[kStoredClassCodeCount];

bool IsObjectClass(std::int32_t objectClass);
std::int32_t StoredClassToObjectClass(std::uint32_t code);
// The stored code of a class; kUnknownObjectClass marks one that cannot be stored.
std::uint32_t ObjectClassStoredCode(std::int32_t objectClass);

// The shared trivial slots, one overload per slot kind they fill: always true, always false,
// nothing at all.
bool ClassSlotTrue(ObjectRecord* object);
bool ClassSlotTrue(ShortPoint probe, ObjectRecord* object);
bool ClassSlotTrue(const ShortRect* rectangle, ObjectRecord* object);
bool ClassSlotFalse(ObjectRecord* object);
bool ClassSlotFalse(ShortPoint probe, ObjectRecord* object);
void ClassSlotNoOp(DrawingPort* port, ObjectRecord* object);
