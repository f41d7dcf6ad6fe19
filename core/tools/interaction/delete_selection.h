// Deleting the selection: every selected object with its dependents and the companions its
// construction takes along leaves the sketch as one undoable step.
#pragma once

#include "core/foundation/result_code.h"

// 0, or 100 when the undo step cannot be recorded (the objects are then back in place). Nothing
// to do without a selection.
[[nodiscard]] ResultCode DeleteSelection();
