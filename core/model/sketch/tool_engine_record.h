// ToolEngineRecord: what the tool engine (core/tools/interaction/tool_engine.h) keeps of a tool
// used in a sketch, held in that sketch's record. All zero is a sketch without a tool in use; the
// engine fills it when a tool starts there and empties it again when the tool ends, and the
// sketch frees the array of placed points when it is freed itself.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"

struct ObjectRecord;

// An object a tool holds, with its slot flags (custom_tool_in_use.h: kSlotExisting,
// kSlotShownAgain).
struct ToolSlot {
  ObjectRecord* object;
  std::uint16_t flags;
};

struct ToolEngineRecord {
  bool inUse;                      // a tool is in use in this sketch
  std::int32_t builtInToolId;      // the toolbox's construction tool; 0: a custom tool
  std::int32_t givenCalls;
  std::int32_t category;           // the current given's
  std::int32_t pathConstruction;   // of a path given
  bool firstGiven;                 // the current given is the first one clicked
  std::int32_t phase;
  std::int32_t remaining;  // points of the path still to place
  std::int32_t target;
  ObjectRecord* targetObject;
  ObjectRecord* targetPath2;
  std::int32_t crossingConstruction;
  RealPoint targetPosition;
  ObjectRecord* hover;
  ToolSlot given;
  ToolSlot* placed;                // the points of path givens, on the core's allocator
  std::int32_t placedCount;
  std::int32_t placedCapacity;
  std::int32_t pathStart;          // the current path's first point among them
  ObjectRecord* highlighted[2];    // the targets drawn highlighted
  ShortPoint lastClick;
  ShortPoint anchor;
  bool firstClick;
  bool allowConstraint;
  bool deleting;                   // the engine itself is deleting an object
  ResultCode lastCreationResult;   // why the latest object the tool asked for was not made
};
