// Steps that the benchmarks and the fixtures they share with the tests cannot do without (the
// benchmarks have no GoogleTest). A step that fails ends the program, naming the step and its
// code, rather than leaving a half-built fixture to fail somewhere later.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/foundation/result_code.h"

inline void RequireFixtureStep(ResultCode result, const char* step) {
  if (result == kResultSuccess) return;
  std::fprintf(stderr, "fixture step failed: %s answered %d\n", step, static_cast<int>(result));
  std::abort();
}
