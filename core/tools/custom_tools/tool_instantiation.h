// Building a tool's objects on new givens: the tool sketch's objects are numbered in their order
// (its entries), each given is mapped to an object of the current sketch, and each step is made
// there from its tool object with its parents taken through the mapping. An equivalent object that
// exists already is reused. A tool object labelled "=text" labels what it makes with that text,
// "{k}" in it naming the label of entry k (the givens in order, then the steps).
#pragma once

#include <cstdint>

#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;
struct SketchRecord;
struct ToolGiven;

inline constexpr ResultCode kResultParentsNotDistinct = 202;

// Its lists hold an entry for each object of the tool, on the core's allocator; they are all made
// at full size when the instantiation begins, so that building the steps asks for no more.
struct ToolInstantiation {
  SketchRecord* tool = nullptr;
  CoreVector<ObjectRecord*> entries;               // the tool's objects in order
  CoreHashMap<const ObjectRecord*, std::size_t> entryOf;
  CoreVector<std::size_t> givenEntries;            // the entry of each given, in givens order
  CoreVector<std::size_t> stepEntries;             // the entries that are not givens, in order
  CoreVector<std::uint8_t> isGiven;                // per entry: 1 for a given
  CoreVector<ObjectRecord*> mapped;                // per entry: the object made or matched
  CoreVector<std::uint8_t> reused;                 // per entry: 1 when mapped to an object that existed
  CoreVector<ObjectRecord*> derivatives;           // derivatives made, still approximate (room for each)
};

// Numbers the tool's objects: 0, 9 when its givens name objects it does not hold, 100 when there
// is no memory for the lists (the context is then empty).
[[nodiscard]] ResultCode BeginToolInstantiation(ToolInstantiation* context, SketchRecord* tool);
// A given the sketch's coordinate system fills.
bool IsCoordinateSystemGiven(const ToolGiven& given);
// Where such a given finds the current sketch's system: the system, shown and marked, or a new one
// made as a step of its own; null when none can be had. shownAgain tells that it was hidden. The
// commands install it at start-up.
using SketchSystemSource = ObjectRecord* (*)(bool* shownAgain);
void SetSketchSystemSource(SketchSystemSource source);
ObjectRecord* TakeSketchCoordinateSystem(bool* shownAgain);

// Whether every parent of the step's tool object is mapped to an object.
bool ToolStepReady(const ToolInstantiation& context, std::size_t entry);
// Builds the entry's step in the current sketch, on the mapped parents, and computes it. Values
// and texts carry over their definitions; a derivative is rebuilt on the function it now follows,
// approximately until DifferentiateToolDerivatives; a new point on a path gets a random place.
// 202 when the parents would not be distinct, 101 when they do not fit the construction, 35 when
// a calculation's definition does not compile on them, 9 for a tool object whose parents are not
// in the tool, 100 out of memory.
[[nodiscard]] ResultCode InstantiateToolStep(ToolInstantiation* context, std::size_t entry);
// Differentiates exactly the derivatives the context made that the sketch still holds and that
// are no previews; a failure is alerted and leaves the others approximate.
[[nodiscard]] ResultCode DifferentiateToolDerivatives(ToolInstantiation* context, SketchRecord* sketch);
