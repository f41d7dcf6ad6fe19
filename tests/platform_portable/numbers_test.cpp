#include "core/services/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/services/decimal_separator.h"

namespace {

TEST(Numbers, OnlyNumbersThatAreNeitherInfiniteNorNaNAreFinite) {
  struct Case {
    double value;
    bool finite;
  };
  const Case cases[] = {
      {0.0, true},
      {-1e308, true},
      {std::numeric_limits<double>::denorm_min(), true},
      {std::numeric_limits<double>::infinity(), false},
      {-std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::signaling_NaN(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFiniteNumber(c.value), c.finite) << c.value;
  }
}

TEST(Numbers, TheDecimalSeparatorOfTheCLocaleIsAPoint) {
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');
}

// A locale that writes 1.2 as given, standing in for ones the machine may not have installed.
const char* gLocaleText = "";
void FormatAsLocale(char* text, std::size_t size, double) { std::snprintf(text, size, "%s", gLocaleText); }

TEST(Numbers, TheDecimalSeparatorFollowsTheLocaleWhenReadAgain) {
  struct Case {
    const char* formatted;
    char separator;
  };
  const Case cases[] = {
      {"1,200000", ','},   // a comma locale
      {"1.200000", '.'},   // back to a point
      {"1'200000", '\''},  // any character after the 1
      {"+1.2", '\''},      // not beginning with 1: the previous separator stays
      {"1", '\''},         // nothing after the 1: the previous separator stays
  };
  SetLocaleNumberFormatter(FormatAsLocale);
  for (const Case& each : cases) {
    gLocaleText = each.formatted;
    ReadDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), each.separator) << each.formatted;
  }
  SetLocaleNumberFormatter(nullptr);
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');
}

}  // namespace
