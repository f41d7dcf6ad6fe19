// Building an iteration rule from pre-images and the first images of each map: the chain of
// objects between them, the rule with its iterated images (and the table of iterated values),
// kept as one undoable construction, or as a ghost preview that is deleted again without a trace.
#pragma once

#include <cstdint>

#include "core/foundation/core_allocator.h"

struct ObjectRecord;

// What the objects of the chain held.
struct IterationContents {
  bool nonPointImages;
  bool pointObjects;
  bool values;
  bool pointsOnPaths;
};

struct IterationRequest {
  ObjectRecord* const* list;      // n pre-images, then m maps of n images each
  std::int32_t preImageCount;     // n
  std::int32_t mapCount;          // m
  ObjectRecord* depthParameter;   // or null
  std::int32_t depth;             // used without a depth parameter
  bool finalOnly;
  bool nonPointImagesOnly;
  bool tabulate;
  bool randomLocations;
  bool ghost;                     // a preview: drawn as such, kept by no undo step
};

// Chains (through chainLink), in sketch order, the objects that depend on the n pre-images;
// answers the first, or null when nothing depends on them. conflict is set, and null answered,
// when a pre-image depends on another one.
ObjectRecord* CollectIterationChain(ObjectRecord* const* preImages, std::int32_t count, ObjectRecord** conflict);
// Every pre-image that hangs on another pre-image or on what hangs on one, in sketch order. A
// pre-image left out still hangs on the same objects, so leaving it out changes nothing for the
// rest: these are exactly the pre-images that leaving out the first conflict, again and again
// until there is none, leaves out. False, with the list empty, when there is no room for it.
[[nodiscard]] bool IterationConflicts(ObjectRecord* const* preImages, std::int32_t count,
                                      CoreVector<ObjectRecord*>* conflicts);
// The rule, or null when nothing could be made (no chain, no image, or memory ran out).
ObjectRecord* CreateIteration(const IterationRequest& request, IterationContents* contents);
// Removes the rule with its dependents for good (a preview going away): no step to undo.
void DeleteIteration(ObjectRecord* rule);
