#include "core/tools/interaction/interaction_state.h"

std::int32_t ToolId = kToolTranslateArrow;
std::int32_t CursorKind = kCursorPointer;

namespace {

std::int32_t State = kDragStateNone;
bool ButtonDown = false;

}  // namespace

std::int32_t GetDragState(bool* buttonDown) {
  if (buttonDown != nullptr) *buttonDown = ButtonDown;
  return State;
}

void SetDragState(std::int32_t state) { State = state; }

void SetButtonDown(bool down) { ButtonDown = down; }

void ResetInteractionState() {
  ToolId = kToolTranslateArrow;
  CursorKind = kCursorPointer;
  State = kDragStateNone;
  ButtonDown = false;
}
