/*
 * Applies one drag step to an array of points, or to a single length. DragMappingOf picks the
 * routine for a variant, and the caller hands that routine a DragStepParameters as its untyped
 * context.
 */
#include "core/tools/motion/drag_mappings.h"

#include "core/model/graph/motion_analysis.h"

namespace {

const DragStepParameters& Parameters(const void* context) { return *static_cast<const DragStepParameters*>(context); }

void TranslatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  const DragStepParameters& p = Parameters(context);
  // A shift leaves a length as it is, so dh and dv are not added.
  if (count == 0) {
    to[0] = from[0];
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) to[i] = RealPoint{from[i].h + p.dh, from[i].v + p.dv};
}

void RotatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  const DragStepParameters& p = Parameters(context);
  if (count == 0) {
    to[0] = from[0];
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // Both offsets are read before to[i] is written, so from and to may be the same array. With
    // centre (10, 10), sine 1 and cosine 0, (13, 10) lands on (10, 13).
    const double h = from[i].h - p.centreH;
    const double v = from[i].v - p.centreV;
    to[i] = RealPoint{p.centreH + h * p.cosine - v * p.sine, p.centreV + h * p.sine + v * p.cosine};
  }
}

void DilatePoints(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context) {
  const DragStepParameters& p = Parameters(context);
  if (count == 0) {
    // A length scales by the ratio alone; the centre plays no part.
    to[0] = RealPoint{from[0].h * p.ratio, from[0].v * p.ratio};
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    to[i] = RealPoint{p.centreH + (from[i].h - p.centreH) * p.ratio, p.centreV + (from[i].v - p.centreV) * p.ratio};
  }
}

}  // namespace

DragStepParameters IdentityDragStep(RealPoint centre) { return DragStepParameters{0, 0, 0, 1, 1, centre.h, centre.v}; }

DragMapping DragMappingOf(std::int32_t variant) {
  switch (variant) {
    case kDragRotate: return RotatePoints;
    case kDragDilate: return DilatePoints;
    default: return TranslatePoints;
  }
}
