// Transformed objects: the image of a pre-image under a translation, rotation, dilation or
// reflection. The image has its pre-image's class and is mapped by that class's map-points
// routine with one of the point functions and the parameters gathered from the image's other
// parents and from the values it keeps in its data handle. The same parameters take a drag of
// the image back to its pre-image.
#pragma once

#include <cstdint>

#include "core/geometry/point_transforms.h"

struct ObjectRecord;

// Where each parameter comes from. A kind's flags are walked in the order of this list, and each
// bit that takes parents takes the next ones after the pre-image.
inline constexpr std::uint32_t kOtherAxisTurn = 0x10000;      // none: a quarter turn about the pre-image's parent
inline constexpr std::uint32_t kCentrePoint = 0x1;            // one point
inline constexpr std::uint32_t kMirrorObject = 0x2;           // one straight object
inline constexpr std::uint32_t kMeasuredAngle = 0x4;          // one angle value
inline constexpr std::uint32_t kMarkedAngle = 0x8;            // three points
inline constexpr std::uint32_t kMeasuredRatio = 0x10;         // one value
inline constexpr std::uint32_t kThreePointRatio = 0x20;       // three points
inline constexpr std::uint32_t kSegmentRatio = 0x40;          // two segments
inline constexpr std::uint32_t kMeasuredHorizontal = 0x80;    // one distance value
inline constexpr std::uint32_t kMeasuredVertical = 0x100;     // one distance value
inline constexpr std::uint32_t kVectorPoints = 0x400;         // two points
inline constexpr std::uint32_t kStoredAngle = 0x800;
inline constexpr std::uint32_t kStoredRatio = 0x1000;
inline constexpr std::uint32_t kStoredHorizontal = 0x2000;
inline constexpr std::uint32_t kStoredVertical = 0x4000;
inline constexpr std::uint32_t kPolar = 0x8000;               // the distance follows the angle
inline constexpr std::uint32_t kStoredBits = kStoredAngle | kStoredRatio | kStoredHorizontal | kStoredVertical;

// The stored fields, live form: an angle {sine, cosine, value, unit, 4 bytes}, a ratio, and each
// distance {pixels, value, unit, 4 bytes}.
inline constexpr std::uint32_t kStoredAngleSize = 32;
inline constexpr std::uint32_t kStoredRatioSize = 8;
inline constexpr std::uint32_t kStoredDistanceSize = 24;

struct TransformKindRow {
  std::int32_t construction;
  std::int32_t function;    // TransformFunctionIndex
  std::uint32_t flags;
  std::int32_t parents;     // the pre-image included
  std::int32_t liveWords;   // stored block in the data handle, 4-byte words
  std::int32_t version1Words;
};

inline constexpr std::int32_t kTransformKindCount = 21;
extern const TransformKindRow TransformKindTable[kTransformKindCount];

// The kind of a transformation construction, or -1.
std::int32_t TransformKindOf(std::int32_t construction);

// Gathers the image's parameters: 0 as soon as one of them has no value, and then what was
// gathered so far is of no use; 1 with all of them.
std::int32_t ComputeTransformParameters(ObjectRecord* object, ObjectRecord** parents, TransformParams* params);
void UpdateTransformedObject(ObjectRecord* object, ObjectRecord** parents);
// Takes a drag of the image (mode: the drag's TransformFunctionIndex; the record laid out as
// TransformParams) back through the image's transformation.
void ApplyInverseTransformation(std::int32_t mode, ObjectRecord* image, ObjectRecord** parents, TransformParams* drag);
