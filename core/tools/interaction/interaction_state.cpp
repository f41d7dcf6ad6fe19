/*
 * Keeps the current tool and cursor as open globals, and the drag state and button flag behind
 * functions.
 */
#include "core/tools/interaction/interaction_state.h"

#include "core/foundation/core_state_registry.h"

std::int32_t ToolId = kToolTranslateArrow;
CORE_STATE(ToolId);
std::int32_t CursorKind = kCursorPointer;
CORE_STATE(CursorKind);

namespace {

std::int32_t State = kDragStateNone;
CORE_STATE(State);
bool ButtonDown = false;
CORE_STATE(ButtonDown);

}  // namespace

std::int32_t GetDragState(bool* buttonDown) {
  if (buttonDown != nullptr) *buttonDown = ButtonDown;
  return State;
}

void SetDragState(std::int32_t state) { State = state; }

// Leaves the drag state alone: SketchMouseUp clears this flag first, then ends the state.
void SetButtonDown(bool down) { ButtonDown = down; }
