// Changing a coordinate system's grid form (polar, square, rectangular) as one undoable step.
// A square grid ties the vertical unit to the horizontal one, so the change may swap the
// vertical unit point's construction between a derived point (hidden) and a free one on its
// axis; the undo chunk holds every field it exchanges, so each replay reverses the last.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/geometry/geometry_math.h"

struct ObjectRecord;

// Undo chunk types and undo names: kGridFormChunkBase + the new form.
inline constexpr std::uint8_t kGridFormChunkBase = 12;

// The chunk, in memory order; references are pointer-sized.
struct GridFormChunk {
  ObjectRecord* system;
  std::int32_t form;          // to apply
  std::int32_t systemHidden;  // to apply
  ObjectRecord* unitPoint;    // whose construction changes, or null
  RealPoint position;         // to apply to the unit point
  std::int32_t unitHidden;    // to apply
  std::int32_t construction;  // to apply
  std::int32_t selectUnitPoint;  // 1: the first replay selects the unit point alone
};

// Whether the form can be had (test), or makes the change and records it; true when possible.
// False as well when the change could not be recorded (no memory for its step): the grid is
// unchanged and the person has been told.
bool ChangeGridForm(ObjectRecord* system, std::int32_t form, bool test);
[[nodiscard]] ResultCode ReplayGridFormChange(bool undo, std::uint32_t length, std::uint8_t* data);
