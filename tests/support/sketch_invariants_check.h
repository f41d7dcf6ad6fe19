// The sketch invariant checker as test assertions: EXPECT_TRUE(SketchInvariantsHold()) fails
// with the first broken invariant of the current sketch, and CheckedUndoOrRedo runs the check
// after the step it replays.
#pragma once

#include <gtest/gtest.h>

#include "core/foundation/result_code.h"

::testing::AssertionResult SketchInvariantsHold();
ResultCode CheckedUndoOrRedo(bool undo);
