// Building a tool's objects on new givens: the tool sketch's objects are numbered in their order
// (its entries), each given is mapped to an object of the current sketch, and each step is made
// there from its tool object with its parents taken through the mapping. An equivalent object that
// exists already is reused. A tool object labelled "=text" labels what it makes with that text,
// "{k}" in it naming the label of entry k (the givens in order, then the steps).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct SketchRecord;

inline constexpr ResultCode kResultParentsNotDistinct = 202;

struct ToolInstantiation {
  SketchRecord* tool = nullptr;
  std::vector<ObjectRecord*> entries;               // the tool's objects in order
  std::unordered_map<const ObjectRecord*, std::size_t> entryOf;
  std::vector<std::size_t> givenEntries;            // the entry of each given, in givens order
  std::vector<std::size_t> stepEntries;             // the entries that are not givens, in order
  std::vector<ObjectRecord*> mapped;                // per entry: the object made or matched
  std::vector<bool> reused;                         // per entry: mapped to an object that existed
};

// Numbers the tool's objects; false when its givens name objects it does not hold.
bool BeginToolInstantiation(ToolInstantiation* context, SketchRecord* tool);
// Makes the step's object in the current sketch from the tool object of the entry; the object is
// recomputed. 202 when the parents it would get are not distinct, 101 when they do not fit its
// construction, 9 for a kind of object that cannot be rebuilt from a tool, 100 out of memory.
[[nodiscard]] ResultCode InstantiateToolStep(ToolInstantiation* context, std::size_t entry);
