// The Animate command and the drivers that animating a set of objects needs: free points wander,
// points on paths travel along them, unit points swing their axis's unit and parameters step
// through their domains. Objects built from others move as a drag of those objects would.
#pragma once


#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"

struct MotionDriver;
struct ObjectRecord;

// The drivers for the objects of a chain (linked through their chain links, which this uses as
// scratch), built but not started, chained through their work links newest first; null when
// nothing can move or memory ran out, which outOfMemory (when given) tells apart.
MotionDriver* BuildAnimationDrivers(ObjectRecord* chain, bool* outOfMemory);

// What a new Animate button made from a chain animates: the objects its drivers move, newest
// driver first, and whether each goes back and forth (a point on a path with ends); empty when
// nothing can move or memory ran out for the drivers. False when there was no memory for the list
// of them, one for each selected object that can move.
struct AnimationTarget {
  ObjectRecord* object;
  bool backAndForth;
};
[[nodiscard]] bool DefaultAnimationTargets(ObjectRecord* chain, CoreVector<AnimationTarget>* targets);

// Animates the selection of the current sketch; records one undo step when some object was not
// animated before, and shows the Motion Controller. 107 when nothing could move.
[[nodiscard]] ResultCode AnimateSelection();
