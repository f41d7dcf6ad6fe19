#include "core/services/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/services/decimal_separator.h"

namespace {

TEST(Numbers, FiniteAndNaNTellInfinitiesAndBothKindsOfNaNApart) {
  struct Case {
    double value;
    bool finite;
    bool nan;
  };
  const Case cases[] = {
      {0.0, true, false},
      {-1e308, true, false},
      {std::numeric_limits<double>::denorm_min(), true, false},
      {std::numeric_limits<double>::infinity(), false, false},
      {-std::numeric_limits<double>::infinity(), false, false},
      {std::numeric_limits<double>::quiet_NaN(), false, true},
      {std::numeric_limits<double>::signaling_NaN(), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFiniteNumber(c.value), c.finite) << c.value;
    EXPECT_EQ(IsNaNValue(c.value), c.nan) << c.value;
  }
}

TEST(Numbers, TheDecimalSeparatorOfTheCLocaleIsAPoint) {
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(Numbers, TheDecimalSeparatorFollowsTheLocaleWhenReadAgain) {
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), ',');
  std::setlocale(LC_NUMERIC, previous.c_str());
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');
}

}  // namespace
