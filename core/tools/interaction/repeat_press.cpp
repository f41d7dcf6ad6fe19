/*
 * Keeps the kinds met by the current and the last press, so that two alike in a row can be told.
 */
#include "core/tools/interaction/repeat_press.h"

#include "core/foundation/core_state_registry.h"

namespace {

struct RepeatPress {
  RepeatPressKind pending;
  RepeatPressKind previous;
};
RepeatPress Presses{kRepeatPressNone, kRepeatPressNone};
CORE_STATE(Presses);

}  // namespace

void BeginRepeatPress() {
  Presses.previous = Presses.pending;
  // A press that meets nothing leaves this kind, which breaks the run.
  Presses.pending = kRepeatPressNone;
}

bool RepeatPressAgain(RepeatPressKind kind) {
  Presses.pending = kind;
  return Presses.previous == kind;
}

void ClearRepeatPress() { Presses = RepeatPress{kRepeatPressNone, kRepeatPressNone}; }
