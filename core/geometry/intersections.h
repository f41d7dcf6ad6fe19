// The intersection kernel: straight with straight, straight with a circle or arc, circle or
// arc with circle or arc. Pure functions of the geometry records; the object classes read
// their records into these shapes (straight_objects, circles) and call in.
#pragma once

#include "core/geometry/geometry_math.h"

// A circle or an arc as the kernel sees it. An arc also carries its orientation sign, which
// turns the choice between the two intersections, and the pseudo-angle range that its points
// must lie in (the end may exceed 8).
struct RoundGeometry {
  RealPoint centre;
  double radius;
  int orientation;  // 1 for a circle; +1 or -1 for an arc
  bool isArc;
  double startPseudoAngle;
  double endPseudoAngle;
};

bool ArcRangeContains(RealPoint point, const RoundGeometry* arc);

bool IntersectStraights(const StraightGeometry* a, StraightKind kindA, const StraightGeometry* b, StraightKind kindB,
                        RealPoint* point);
// choice +1 takes the intersection with the smaller line parameter (for a circle), -1 the other.
bool IntersectStraightCircle(const StraightGeometry* line, StraightKind kind, const RoundGeometry* round, int choice,
                             RealPoint* point);
// choice +1 picks the point towards (dv, -dh), perpendicular to the line of centres.
bool IntersectCircles(const RoundGeometry* c1, const RoundGeometry* c2, int choice, RealPoint* point);
