// The assertion macro: a condition that holds is evaluated once and lets the program go on; one
// that does not stops it, naming the condition, the file and the line. Builds without
// FIGURETTE_ASSERTIONS evaluate nothing.
#include <gtest/gtest.h>

#include "core/foundation/assertion.h"

namespace {

TEST(Assertion, AHoldingConditionGoesOnAndABrokenOneStopsNamingItsPlace) {
  int evaluated = 0;
  FIGURETTE_ASSERT(++evaluated == 1);
#if defined(FIGURETTE_ASSERTIONS)
  EXPECT_EQ(evaluated, 1);
  const int two = 2;
  EXPECT_DEATH(FIGURETTE_ASSERT(two + two == 5), "assertion_test\\.cpp:[0-9]+: the condition two \\+ two == 5 does not hold");
#else
  EXPECT_EQ(evaluated, 0);
#endif
}

}  // namespace
