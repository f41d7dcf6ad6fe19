/*
 * Pins the boundary between notices and fatal codes, and how RaiseResult folds successive codes
 * into one running result.
 */
#include "core/foundation/result_code.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultCodeTest, FatalFromSeventeen) {
  struct Case {
    ResultCode code;
    bool fatal;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{16, false}, Case{17, true}, Case{100, true}, Case{104, true}}) {
    EXPECT_EQ(IsFatalResult(c.code), c.fatal) << c.code;
  }
}

TEST(ResultCodeTest, RunningResultKeepsTheLargestCodeAndANoticeAfterAFatalIsHidden) {
  ResultCode running = 0;
  EXPECT_FALSE(RaiseResult(&running, 3));
  EXPECT_FALSE(RaiseResult(&running, 1));
  EXPECT_EQ(running, 3);
  EXPECT_TRUE(RaiseResult(&running, 100));
  // Code 4 alone is not fatal; the answer reflects the 100 already held in running.
  EXPECT_TRUE(RaiseResult(&running, 4));
  EXPECT_EQ(running, 100);
}

}  // namespace
