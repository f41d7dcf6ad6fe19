// Presses that a message answers only when they come twice in a row: a stray click on a text the
// program keeps up to date, on a merged text or on the numbers of an axis that cannot be rescaled
// says nothing; a second click on the same kind of thing shows why it cannot be changed.
#pragma once

#include <cstdint>

enum RepeatPressKind : std::int32_t {
  kRepeatPressNone = 0,
  kRepeatPressMergedText = 1,
  kRepeatPressFixedAxis = 2,
  kRepeatPressCoordinateText = 3,
};

// A new press starts: what the last press recorded becomes the previous kind.
void BeginRepeatPress();
// The press met something of this kind: records it, and answers whether the press before did too.
bool RepeatPressAgain(RepeatPressKind kind);
// Forgets both presses (a double click starts afresh, and so does a reset core).
void ClearRepeatPress();
