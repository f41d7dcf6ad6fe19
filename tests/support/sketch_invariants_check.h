// The sketch invariant checker as test assertions: EXPECT_TRUE(SketchInvariantsHold()) fails
// with the first broken invariant of the current sketch, and the Checked forms of the undo step
// and of the test constructions' builders run the check after the step they take.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/foundation/result_code.h"
#include "tests/support/test_constructions.h"

::testing::AssertionResult SketchInvariantsHold();
[[nodiscard]] ResultCode CheckedUndoOrRedo(bool undo);
ObjectRecord* CheckedFreePoint(double h, double v);
ObjectRecord* CheckedConstruct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                               CreationStatus* status = nullptr, std::initializer_list<double> data = {});
