// The point mappings a drag moves objects with: translation by a vector, rotation and dilation
// about a centre. The parameters are laid out like a transformation's parameter record
// (translation vector first, sine third, centre sixth and seventh), so that an image's inverse
// transformation can work on the same record.
#pragma once

#include <cstdint>

#include "core/geometry/geometry_math.h"

struct DragStepParameters {
  double dh;
  double dv;
  double sine;
  double cosine;
  double ratio;
  double centreH;
  double centreV;
};

DragStepParameters IdentityDragStep(RealPoint centre);

// A class's map-points slot passes count 0 to map a length (a radius) rather than points.
using DragMapping = void (*)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context);
DragMapping DragMappingOf(std::int32_t variant);
