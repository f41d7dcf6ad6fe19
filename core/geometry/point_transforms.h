// The point functions of the transformations: translate, rotate, dilate, reflect and copy, each
// mapping a run of points, one length or one angle under a TransformParams record. Angles are
// screen angles, turning clockwise on the screen, and the sine is that of the screen angle.
#pragma once

#include <cstdint>

#include "core/geometry/geometry_math.h"

// Filled by ComputeTransformParameters; a drag record is laid out the same way.
struct TransformParams {
  double dx;  // translation in pixels
  double dy;
  double sine;  // rotation
  double cosine;
  double ratio;  // dilation
  RealPoint centre;
  RealPoint mirrorA;  // reflection: the mirror through A and B
  RealPoint mirrorB;
};
static_assert(sizeof(TransformParams) == 11 * sizeof(double), "eleven doubles, as a drag record holds");

// count > 0: that many points; 0: one length (in the first coordinate); < 0: one angle (in the
// first coordinate). from and to may be the same.
using TransformFunction = void (*)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);

void TranslatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);
void RotatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);
void DilatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);
void ReflectPoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);
void CopyPoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* params);

// Keep in step with TransformFunctionTable (point_transforms.cpp).
enum TransformFunctionIndex : std::int32_t {
  kTranslateFunction,
  kRotateFunction,
  kDilateFunction,
  kReflectFunction,
  kCopyFunction,
  kTransformFunctionCount
};
extern const TransformFunction TransformFunctionTable[kTransformFunctionCount];

// The angle a rotation turns by, from its sine and cosine; exact for the quarter and half turns.
double RotationAngle(double sine, double cosine);
// An angle brought into (-pi, pi] by one turn at most.
double WrapAngle(double angle);
