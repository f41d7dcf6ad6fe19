// The slide that shows a merge: the free point moves to where it is merged, in 25 steps 20 ms
// apart, its dependents following; steps already late are skipped, and a key or a click jumps
// to the end.
#pragma once

#include "core/geometry/geometry_math.h"

struct ObjectRecord;

// Moves the free point of the current sketch to the target, redrawing as it goes.
void SlidePointTo(ObjectRecord* point, RealPoint target);
// Puts a point back where it was before a slide and brings its dependents up to date (a point
// that has left the sketch only takes the position).
void PutPointBack(ObjectRecord* point, RealPoint position);
