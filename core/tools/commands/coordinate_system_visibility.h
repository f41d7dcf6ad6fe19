// Showing and hiding a coordinate system as a whole: its grid, its axes, the origin and the unit
// points shown alongside them appear or vanish together in a single Hide or Show step. A point that some
// other shown object is built on stays when the system is hidden.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct UndoRecord;

// The grid and both its axes are shown.
bool CoordinateSystemShown(const ObjectRecord* system);
// A show of a hidden system as a step of its own, kept by a command that builds on the system so
// that the show can be taken back when what it builds cannot be made.
struct ShownSystemStep {
  static constexpr int kMostPieces = 6;  // grid, two axes, origin, two unit points
  UndoRecord* record = nullptr;
  int count = 0;
  ObjectRecord* pieces[kMostPieces] = {};
  std::int32_t hidden[kMostPieces] = {};  // each piece's value while hidden
};
// The pieces that change leave the selection; the rest of it stays. Without memory for the undo
// step nothing changes (kResultOutOfMemory). made, when given, receives the step.
[[nodiscard]] ResultCode SetCoordinateSystemVisible(ObjectRecord* system, bool show, ShownSystemStep* made = nullptr);
// Hides again what the step showed and drops the step, while it is still the newest of the
// current sketch; a step already followed by others stays.
void TakeBackShownSystem(ShownSystemStep* step);
// The same change without an undo step, for a caller that records it within a step of its own:
// the pieces that changed, linked through their chain links (null when none did).
ObjectRecord* ChangeCoordinateSystemVisibility(ObjectRecord* system, bool show);
