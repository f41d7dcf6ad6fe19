// The Undo and Redo commands: their menu texts and their action, over the undo log of the
// current sketch.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// The command rows of Undo and Redo.
inline constexpr std::int32_t kUndoCommandRow = 51;
inline constexpr std::int32_t kUndoMenuTextSize = 255;
// Expands the Undo (command 51) or Redo menu template in place (kUndoMenuTextSize bytes): ^A the
// step's name, ^B " Hidden" for the alternate form, ^C its category name, singular or plural.
// False, the template untouched, when there is no such step.
bool UndoMenuItemText(char* text, std::int32_t command);

// The action of Undo and Redo: flags bit 0 redoes, 0x200 goes on through every step (Undo All,
// Redo All), 50 ms apart, until the Escape key is pressed.
inline constexpr std::int32_t kUndoCommandRedo = 1;
inline constexpr std::int32_t kUndoCommandAll = 0x200;
[[nodiscard]] ResultCode UndoCommand(std::int32_t flags);
