#include "tests/support/double_resets.h"

#include <vector>

namespace {

// Made on first use, so that a registration from any file's constants finds it ready.
std::vector<DoubleReset>& Resets() {
  static std::vector<DoubleReset> resets;
  return resets;
}

}  // namespace

bool RegisterDoubleReset(DoubleReset reset) {
  Resets().push_back(reset);
  return true;
}

void ResetTestDoubles() {
  for (DoubleReset reset : Resets()) reset();
}
