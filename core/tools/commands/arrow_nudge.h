// The arrow keys move the selection of the front sketch by whole pixels while they are held, as
// one drag: a pixel on the press, another at 300 ms and again at 600 ms, and from then on a
// pixel per sketch tick. Arrows pressed together move diagonally. Releasing the last arrow held
// ends the drag, which leaves one undoable move.
#pragma once

#include <cstdint>

// An arrow key (kKeyLeft to kKeyDown) went down, or repeats while held. Answers whether the key
// was used: false without a selection to move.
bool NudgeSelection(std::int32_t arrow);
// An arrow key came up (repeats of a held key are not releases).
void ArrowKeyReleased(std::int32_t arrow);
// Every arrow counts as up: the view lost the keyboard.
void ReleaseArrowKeys();
