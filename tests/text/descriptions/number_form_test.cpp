#include "core/text/descriptions/number_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct FormCase {
  double value;
  std::int32_t precision;
  std::int32_t mode;
  const char* mantissa;
  std::int32_t alternative;
  const char* exponent;  // checked with the times-ten alternative
  bool needsChoice;
};

void ExpectForms(const FormCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const FormCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision << " mode " << c.mode);
    NumberForm form;
    ComputeNumberForm(c.value, c.precision, c.mode, &form);
    EXPECT_STREQ(form.mantissa, c.mantissa);
    EXPECT_EQ(form.alternative, c.alternative);
    EXPECT_EQ(form.needsExponentChoice, c.needsChoice);
    if (c.alternative == kTimesTenToThe) {
      EXPECT_STREQ(form.exponent, c.exponent);
    }
  }
}

TEST(NumberForm, EachPrecision) {
  const FormCase cases[] = {
      {3.14159265, -1, 0, "3.14159", kNoExponent, "", false},
      {2.5, -1, 0, "2.5", kNoExponent, "", false},
      {0.000012, -1, 0, "1.2e-05", kNoExponent, "", false},  // the shortest form may carry its own exponent
      {1234.56, 0, 0, "1235", kNoExponent, "", false},
      {1234.56, 1, 0, "1234.6", kNoExponent, "", false},
      {1234.56, 2, 0, "1234.56", kNoExponent, "", false},
      {1234.56, 3, 0, "1234.560", kNoExponent, "", false},
      {0.123456789, 4, 0, "0.1235", kNoExponent, "", false},
      {0.123456789, 5, 0, "0.12346", kNoExponent, "", false},
      {0.123456789, 6, 0, "0.123457", kNoExponent, "", false},
      {0.123456789, 7, 0, "0.1234568", kNoExponent, "", false},
      {0.123456789, 8, 0, "0.12345679", kNoExponent, "", false},
      {0.1234567891, 9, 0, "0.123456789", kNoExponent, "", false},
      {2.25, 12, 0, "2.250000000", kNoExponent, "", false},  // beyond 9 decimals: 9
      {1000000, 2, 0, "1000000.00", kNoExponent, "", false},  // exactly a million stays plain
      {-1000000, 0, 0, "-1000000", kNoExponent, "", false},
  };
  ExpectForms(cases, std::size(cases));
}

TEST(NumberForm, ExponentFormAboveAMillion) {
  const FormCase cases[] = {
      {2500000, 2, 0, "2.50", kTimesTenToThe, "6", true},
      {2500000, 0, 0, "2", kTimesTenToThe, "6", true},
      {2500000, -1, 0, "2.5", kTimesTenToThe, "6", true},
      {-2510000, 1, 0, "-2.5", kTimesTenToThe, "6", true},
      {1.23456e15, 3, 0, "1.235", kTimesTenToThe, "15", true},
      {1.5e200, 1, 3, "+1.5", kTimesTenToThe, "200", true},
      {2500000, 7, 0, "2500000.0", kNoExponent, "", true},  // eight significant digits need no exponent
      {kInfinity, 2, 0, "", kInfinitySign, "", true},
      {kInfinity, 2, 3, "+", kInfinitySign, "", true},
      {kInfinity, 2, 1, "+", kInfinitySign, "", true},
      {-kInfinity, 2, 2, "-", kInfinitySign, "", true},
  };
  ExpectForms(cases, std::size(cases));
}

TEST(NumberForm, SignModes) {
  const FormCase cases[] = {
      // mode 0: plain, and negative numbers that round to zero show as zero
      {-0.004, 2, 0, "0.00", kNoExponent, "", false},
      {-0.006, 2, 0, "-0.01", kNoExponent, "", false},
      {-0.4, 0, 0, "0", kNoExponent, "", false},
      {-0.00000049, 6, 0, "0.000000", kNoExponent, "", false},
      {-0.004, 9, 0, "-0.004000000", kNoExponent, "", false},
      {0, 2, 0, "0.00", kNoExponent, "", false},
      {-0.0, 1, 0, "0.0", kNoExponent, "", false},
      {1, 2, 0, "1.00", kNoExponent, "", false},
      {std::nan(""), 2, 0, "0.00", kNoExponent, "", false},
      // mode 1: empty zero, "+" before positive numbers
      {0, 2, 1, "", kNoExponent, "", false},
      {-0.004, 2, 1, "-0.00", kNoExponent, "", false},
      {1.5, 1, 1, "+1.5", kNoExponent, "", false},
      {1, 1, 1, "+1.0", kNoExponent, "", false},
      {-1, 1, 1, "-1.0", kNoExponent, "", false},
      // mode 2: 1 and -1 as their sign only, no "+"
      {1, 2, 2, "", kNoExponent, "", false},
      {-1, 2, 2, "-", kNoExponent, "", false},
      {1.5, 1, 2, "1.5", kNoExponent, "", false},
      {0, 1, 2, "0.0", kNoExponent, "", false},
      // mode 3: "+1" as "+", "+" before positive numbers
      {1, 2, 3, "+", kNoExponent, "", false},
      {-1, 2, 3, "-", kNoExponent, "", false},
      {1.5, 1, 3, "+1.5", kNoExponent, "", false},
      {-2.26, 1, 3, "-2.3", kNoExponent, "", false},
      {0, 1, 3, "0.0", kNoExponent, "", false},
  };
  ExpectForms(cases, std::size(cases));
}

// The fixed form must be the text printf gives, digit for digit, ties to even included.
std::string Printed(double value, std::int32_t precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), value);
  return text;
}

void ExpectPrinted(double value, std::int32_t precision) {
  NumberForm form;
  ComputeNumberForm(value, precision, kSignEmptyZero, &form);
  const std::string expected = (value > 0 ? "+" : "") + Printed(value, precision);
  ASSERT_EQ(form.mantissa, expected) << value << " with " << precision << " decimals";
}

TEST(NumberForm, FixedFormIsPrintfsToTheDigit) {
  // Exact ties (binary fractions) round to even; values just beside a tie go their own way.
  const double ties[] = {0.5, 1.5, 2.5, 0.125, 0.375, 1.0625, 999999.5, 0.5 + 0x1p-40, 2.5 - 0x1p-51,
                         1.005, 1.015, 2.675, 1e-300, 5e-324, 999999.9999999999, 1e6, 123456.789012345};
  for (double value : ties) {
    for (std::int32_t precision = 0; precision <= kMostDecimals; ++precision) {
      ExpectPrinted(value, precision);
      ExpectPrinted(-value, precision);
    }
  }
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> exponent(-12, 6);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(10.0, exponent(random));
    // Every fourth value sits on a decimal tie of its precision, as measured values often do.
    const std::int32_t precision = static_cast<std::int32_t>(random() % (kMostDecimals + 1));
    double value = magnitude;
    if (i % 4 == 0) value = (std::floor(magnitude * std::pow(10.0, precision)) + 0.5) / std::pow(10.0, precision);
    if (!(value <= 1e6)) continue;
    ExpectPrinted((i & 1) != 0 ? -value : value, precision);
  }
}

}  // namespace

namespace {

std::string PlainText(double value, std::int32_t precision) {
  NumberForm form;
  ComputeNumberForm(value, precision, kSignPlain, &form);
  // Numbers with an exponent show no plain text: an empty name, which no number shows.
  return form.alternative == kNoExponent && !form.needsExponentChoice ? form.mantissa : "";
}

// A value is told to show a text exactly when its own text is that text, for neighbours of
// every kind: the same value, one step beside it, beside a tie, the other sign, rounding to zero.
TEST(NumberForm, APlainNumberShowsExactlyItsOwnText) {
  std::mt19937_64 random(2222);
  std::uniform_real_distribution<double> exponent(-10, 6.2);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t precision = static_cast<std::int32_t>(random() % (kMostDecimals + 3)) - 1;
    double value = std::pow(10.0, exponent(random));
    if (i % 4 == 0 && precision >= 0) {
      value = (std::floor(value * std::pow(10.0, precision)) + 0.5) / std::pow(10.0, precision);
    }
    if ((i & 1) != 0) value = -value;
    const std::string shown = PlainText(value, precision);
    const double step = std::pow(10.0, -std::max(precision, 0));
    const double others[] = {value, std::nextafter(value, kInfinity), std::nextafter(value, -kInfinity),
                             value + step, value - step, value + step / 3, -value, 0.0, -0.0};
    for (double other : others) {
      ASSERT_EQ(PlainNumberShows(other, precision, shown.c_str()), !shown.empty() && PlainText(other, precision) == shown)
          << other << " against " << shown << " (" << value << ") with " << precision << " decimals";
    }
  }
}

TEST(NumberForm, APlainNumberShowsNoOtherSpelling) {
  struct Case {
    double value;
    std::int32_t precision;
    const char* text;
    bool shows;
  };
  const Case cases[] = {
      {5, 2, "5.00", true},          {5, 2, "5.0", false},         {5, 2, "5.000", false},
      {5, 2, "05.00", false},        {5, 2, "+5.00", false},       {5, 0, "5", true},
      {5, 0, "5.", false},           {5, 0, "", false},            {5, 0, "5e0", false},
      {0, 2, "0.00", true},          {0, 2, "-0.00", false},       {-0.004, 2, "0.00", true},
      {-0.004, 2, "-0.00", false},   {-1e-12, 9, "-0.000000000", true}, {1e6, 1, "1000000.0", true},
      {1e6, 1, "10000000.0", false}, {2.5e6, 2, "2.50", false},    {std::nan(""), 2, "0.00", true},
      {kInfinity, 2, "", false},     {1.5, -1, "1.5", true},       {1.5, 12, "1.500000000", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainNumberShows(c.value, c.precision, c.text), c.shows)
        << c.value << " with " << c.precision << " as '" << c.text << "'";
  }
}

// Every value of a range shows the text of the value it was found for, right up to its ends,
// and the ends lie within a few units of the last place of where the text really changes. The
// values are drawn near ties, where the rounding is closest.
TEST(NumberForm, EveryValueOfAShownRangeShowsTheSameText) {
  std::mt19937_64 random(3333);
  std::uniform_real_distribution<double> exponent(-10, 6.2);
  std::uniform_real_distribution<double> within(0, 1);
  std::int32_t ranged = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t precision = static_cast<std::int32_t>(random() % (kMostDecimals + 1));
    double value = std::pow(10.0, exponent(random));
    if (i % 2 == 0) value = (std::floor(value * std::pow(10.0, precision)) + 0.5) / std::pow(10.0, precision);
    if (i % 3 == 0) value = -value;
    double low = 0;
    double high = 0;
    if (!PlainNumberRange(value, precision, &low, &high)) continue;
    ++ranged;
    const std::string shown = PlainText(value, precision);
    ASSERT_FALSE(shown.empty()) << value;
    // A value within a few units of the last place of a tie may lie just outside its own range.
    ASSERT_LE(low, high) << value << " with " << precision;
    const double inside[] = {low, high, low + (high - low) * within(random)};
    for (double each : inside) {
      ASSERT_EQ(PlainText(each, precision), shown) << each << " in the range of " << value << " with " << precision;
    }
    // Past a few units of the last place beyond each end, the text is another.
    double below = low;
    double above = high;
    for (int step = 0; step < 16; ++step) {
      below = std::nextafter(below, -kInfinity);
      above = std::nextafter(above, kInfinity);
    }
    if (std::fabs(above) <= 1e6) {
      ASSERT_NE(PlainText(above, precision), shown) << above << " past " << value;
    }
    ASSERT_NE(PlainText(below, precision), shown) << below << " before " << value;
  }
  EXPECT_GT(ranged, 50000);
}

// Where the text has rules of its own, no range is given and the text is compared instead.
TEST(NumberForm, NoShownRangeWhereTheTextHasRulesOfItsOwn) {
  struct Case {
    double value;
    std::int32_t precision;
    bool ranged;
  };
  const Case cases[] = {
      {0, 2, false},          {0.004, 2, false},      {-0.004, 2, false},  {0.01, 2, false},
      {-0.01, 2, false},      {0.02, 2, true},        {-0.02, 2, true},    {1.5, -1, false},
      {1.5, 10, false},       {2.5e6, 2, false},      {999999.99, 2, true}, {std::nan(""), 2, false},
      {kInfinity, 2, false},  {3, 0, true},
  };
  for (const Case& c : cases) {
    double low = 0;
    double high = 0;
    EXPECT_EQ(PlainNumberRange(c.value, c.precision, &low, &high), c.ranged) << c.value << " with " << c.precision;
  }
  // The largest plain numbers end the range at a million, past which numbers take an exponent.
  double low = 0;
  double high = 0;
  ASSERT_TRUE(PlainNumberRange(999999.999, 2, &low, &high));
  EXPECT_EQ(high, 1e6);
  EXPECT_EQ(PlainText(high, 2), "1000000.00");
}

}  // namespace
