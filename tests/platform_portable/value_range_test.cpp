#include "platform/strings_fonts_colours/value_range.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

TEST(FormatValueRange, UsesFewerDecimalsForLargerBoundsAndTheRangeSeparator) {
  struct Case {
    double low;
    double high;
    std::string text;
  };
  const Case cases[] = {
      {1, 1, "1.0"},
      {0.05, 2.5, "0.050...2.5"},
      {0, 0, ""},
      {0, 3, "0.0...3.0"},
      {0.1, 0.25, "0.10...0.25"},
      {0.001, 0.005, "0.0010...0.0050"},
      {2, 2.00005, "2.0"},          // narrower than 0.0001: one value
      {0.0099, 0.0099, "0.0099"},
      {5, 2, "5.0"},                // a reversed range shows its low end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
    EXPECT_EQ(FormatValueRange(c.low, c.high), c.text);
  }
}

TEST(FormatValueRange, TheWidestDoublesFitWhole) {
  const std::string text = FormatValueRange(-DBL_MAX, DBL_MAX);
  // 309 digits each: the low end negative with 4 decimals, the high end with 1.
  ASSERT_EQ(text.size(), (1 + 309 + 5) + 3 + (309 + 2));
  EXPECT_EQ(text.substr(0, 8), "-1797693");
  EXPECT_EQ(text.substr(315, 3), "...");
  EXPECT_EQ(text.substr(text.size() - 2), ".0");
}

}  // namespace
