// A text style change of the selected objects as one undoable step: each object's style block,
// colour and (for a caption) its styled text are kept as they were, and replaying the step swaps
// them with the present ones, so one chunk serves undo and redo.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct TextStyle;

inline constexpr std::uint8_t kUndoTextStyle = 24;

// Applies the change (and size step) through ApplyTextStyle. While a caption is being edited the
// editor keeps its own steps; otherwise the selection's former styles become one undo step.
// 100 when the step cannot be recorded (nothing is changed then).
[[nodiscard]] ResultCode ApplyTextStyleAsStep(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly);

void RegisterTextStyleUndo();
