// What lies under the mouse: the topmost qualifying object of the current sketch by drawing
// layer (points over straight objects over interiors; iterations are never hit), which part of
// it was hit, the first selected object under the point, and a crossing of two paths near the
// point, from which an intersection can be constructed.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"

struct ObjectRecord;

// HitPart bits.
inline constexpr std::uint8_t kHitOutline = 0x01;
inline constexpr std::uint8_t kHitCrossing = 0x02;
inline constexpr std::uint8_t kHitButtonFace = 0x04;
inline constexpr std::uint8_t kHitLabel = 0x08;
inline constexpr std::uint8_t kHitDomainHandle = 0x10;
inline constexpr std::uint8_t kHitAxisLabels = 0x20;
inline constexpr std::uint8_t kHitPictureHandle = 0x40;
inline constexpr std::uint8_t kHitCaptionHandle = 0x80;

// A crossing counts within this many pixels of the point, on both axes.
inline constexpr std::int32_t kCrossingTolerance = 3;

// selectedUnder and hitPart may be null.
ObjectRecord* HitTestObjects(ShortPoint point, ObjectRecord** selectedUnder, bool includeUnselectable,
                             std::uint8_t* hitPart);

// The crossing the last hit test found: the two paths (a straight object before a circle), the
// intersection's construction and the crossing point. False when it found none.
struct IntersectionHit {
  ObjectRecord* path1;
  ObjectRecord* path2;
  std::int32_t construction;
  RealPoint point;
};
bool GetLastIntersectionHit(IntersectionHit* hit);

// Whether the object qualifies for a hit at the point: defined, shown, hittable, its bounds
// near the point and its class's test accepting it.
bool ObjectHitAt(ObjectRecord* object, ShortPoint point, bool includeUnselectable);
// Moves a layer's hit cursor to the object, so that the next hit test starts after it.
void MoveHitCursorTo(ObjectRecord* object);
