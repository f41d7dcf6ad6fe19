// A text style or colour change of the selected objects as one undoable step: each object's style
// block, colour and (for a caption) its styled text are kept as they were, and replaying the step swaps
// them with the present ones, so one chunk serves undo and redo.
#pragma once

#include <cstdint>
#include <functional>

#include "core/foundation/result_code.h"
#include "core/model/graph/undo_log.h"

struct TextStyle;

inline constexpr std::uint8_t kUndoTextStyle = 24;

// Applies the change (and size step) through ApplyTextStyle. While a caption is being edited the
// editor keeps its own steps; otherwise the selection's former styles become one undo step.
// 100 when the step cannot be recorded (nothing is changed then).
[[nodiscard]] ResultCode ApplyTextStyleAsStep(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly);

// Keeps the selected objects' styles, colours and captions' styled texts, runs the change and
// records what it changed as one undo step of that name. 100 when the step cannot be recorded
// (the change is not run then).
[[nodiscard]] ResultCode RecordSelectionStyleStep(const UndoNameSpec& name, const std::function<void()>& change);

void RegisterTextStyleUndo();
