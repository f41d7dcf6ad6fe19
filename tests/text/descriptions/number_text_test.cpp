/*
 * Converts numbers to display text and typed text back to numbers, and checks both against tables
 * of expected results. Formatting cases go through one helper that fills a marked buffer larger
 * than the size it passes on, so each expected string also tests the size limit. The bounded
 * append and the search in an indexed string are called directly. The tests share only the pi
 * constant and can run in any order.
 */
#include "core/text/descriptions/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/failing_allocator.h"

namespace {

// Rounded to 13 decimals, about 7e-15 above true pi. EXPECT_DOUBLE_EQ in the evaluation test
// allows 4 units in the last place, some 1.8e-15 here, so a fuller pi would fail there.
constexpr double kPi = 3.1415926535898;

std::string Formatted(double value, bool usePiText = false, std::int32_t size = 30) {
  char buffer[300];
  // The fill makes a write at index size visible; size must therefore stay below 300.
  std::memset(buffer, 'X', sizeof buffer);
  FormatNumberText(buffer, size, value, usePiText);
  EXPECT_EQ(buffer[size], 'X') << "wrote past the buffer";
  return buffer;
}

TEST(FormatNumberText, FixedPointWithTrailingZerosTrimmed) {
  // Three decimals are the rule, then zeros are trimmed down to one digit after the point: -7.0004
  // becomes -7.000, then -7.0.
  const std::pair<double, const char*> cases[] = {
      {0, "0.0"},
      {-0.0, "-0.0"},
      {3, "3.0"},
      {12.5, "12.5"},
      {-2.5, "-2.5"},
      {1.23456, "1.235"},
      {-7.0004, "-7.0"},
      {0.0123456, "0.012"},
      {0.005, "0.005"},       // below 0.01: four decimals
      {0.00123456, "0.0012"},
      {0.0005, "0.0005"},     // below 0.001: five decimals
      {0.00012345, "0.00012"},
      {0.000001, "0.0"},
      {123456.789, "123456.789"},
      {1e12, "1000000000000.0"},  // far beyond the integers the pi test may convert
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Formatted(value), text);
  }
  // The C library may add a parenthesised suffix to nan, so only the start is compared.
  EXPECT_EQ(Formatted(std::nan("")).find("nan"), 0u);
}

TEST(FormatNumberText, MultiplesOfPiOverTwelveAsFractionsInLowestTerms) {
  // The value is matched in twelfths of pi and reduced: 2Pi/3 is 8 twelfths, and 8/12 gives 2/3.
  // The two offset cases bracket the tolerance, which lies between 0.00076 and 0.00115 of a
  // twelfth.
  const std::pair<double, const char*> cases[] = {
      {kPi / 12, "Pi/12"},
      {kPi / 2, "Pi/2"},
      {2 * kPi / 3, "2Pi/3"},
      {-3 * kPi / 2, "-3Pi/2"},
      {2 * kPi, "2Pi"},
      {kPi, "Pi"},
      {-kPi, "-Pi"},
      {3 * kPi / 4, "3Pi/4"},
      {5 * kPi / 6, "5Pi/6"},
      {7 * kPi / 12, "7Pi/12"},
      {5 * kPi / 4, "5Pi/4"},
      {kPi / 12 + 0.0002, "Pi/12"},  // 1.00076 twelfths
      {kPi / 12 + 0.0003, "0.262"},  // 1.00115 twelfths
      {1e9 * kPi / 12, "250000000Pi/3"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Formatted(value), text);
  }
  EXPECT_EQ(Formatted(kPi / 2, true), "p/2");  // the symbol face's pi
}

TEST(FormatNumberText, NumbersTooLongForTheBufferTakeTheExponentForm) {
  EXPECT_EQ(Formatted(1234567.891, false, 10), "1.23e+06");
  EXPECT_EQ(Formatted(1e300), "1.00e+300");  // the exponent's digits are never trimmed
  EXPECT_EQ(Formatted(123456.789, false, 9), "1.23e+05");
  // 10000.0 would fit in 9 bytes, but untrimmed 10000.000 needs 10 with its NUL. The untrimmed
  // 1000.000 below needs exactly 9 and stays in fixed point.
  EXPECT_EQ(Formatted(10000, false, 9), "1.00e+04");
  EXPECT_EQ(Formatted(1000, false, 9), "1000.0");
  EXPECT_EQ(Formatted(99.5, false, 8), "99.5");
  EXPECT_EQ(Formatted(2 * kPi, false, 3), "2P");  // appends stay within the buffer
}

TEST(AppendBounded, AppendsWithinTheBufferAndTerminates) {
  struct AppendCase {
    const char* start;
    std::int32_t size;
    const char* text;
    std::int32_t length;
    const char* result;
    std::int32_t appended;
  };
  // The size counts the NUL, so "ab" in 4 bytes leaves room for one character. A length of 0 means
  // the whole text.
  const AppendCase cases[] = {
      {"ab", 4, "xyz", 0, "abx", 1},
      {"ab", 10, "xyz", 0, "abxyz", 3},
      {"ab", 10, "xyz", 2, "abxy", 2},
      {"ab", 10, "x", 5, "abx", 1},  // never past the text's NUL
      {"", 1, "xyz", 0, "", 0},
      {"abc", 4, "x", 0, "abc", 0},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.result);
    char buffer[16] = {};
    std::strcpy(buffer, c.start);
    EXPECT_EQ(AppendBounded(buffer, c.size, c.text, c.length), c.appended);
    EXPECT_STREQ(buffer, c.result);
  }
  char full[4] = {'a', 'b', 'c', 'd'};  // no NUL in its first three bytes: left alone
  EXPECT_EQ(AppendBounded(full, 4, "x", 0), 0);
  EXPECT_EQ(std::string(full, 4), "abcd");
}

TEST(EvaluateNumberText, TypedNumbersThroughTheCalculator) {
  struct TextCase {
    const char* text;
    bool valid;
    double value;
  };
  // The power binds tighter than the leading minus, so -2^2 is -4, and a number directly before pi
  // multiplies it.
  const TextCase cases[] = {
      {"pi", true, kPi},
      {"Pi", true, kPi},
      {"PI", true, kPi},
      {"p", true, kPi},
      {"1.5 * 2", true, 3},
      {" 12.25 ", true, 12.25},
      {"-3", true, -3},
      {"2^10", true, 1024},
      {"-2^2", true, -4},
      {"(1+2)/4", true, 0.75},
      {"2pi", true, 2 * kPi},
      {"e", true, 2.7182818284591},
      {"pi/2", true, kPi / 2},
      {"", false, 0},
      {"abc", false, 0},
      {"1/0", false, 0},      // infinite
      {"0/0", false, 0},      // undefined
      {"1+", false, 0},
      {"1,5", false, 0},
      {"(-8)^0.5", false, 0},
      {"sqrt(4)", false, 0},  // no function names
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    // No valid case expects -99, so a result that was never written shows up.
    double value = -99;
    EXPECT_EQ(EvaluateNumberText(c.text, &value) != 0, c.valid);
    if (c.valid) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

TEST(EvaluateNumberText, OutOfMemoryRefusesTheText) {
  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  double value = 0;
  // The sum is valid, so only the refused memory can account for the 0.
  EXPECT_EQ(EvaluateNumberText("1+2", &value), 0);
}

TEST(FindCharInIndexedString, FindsTheFirstOccurrence) {
  std::int32_t position = -1;
  // The minus stands at positions 1 and 5; the zero-based first one is wanted. The NUL searched
  // for below must not match the string's terminator.
  EXPECT_TRUE(FindCharInIndexedString('-', 14, 29, &position));  // "+-*/^-"
  EXPECT_EQ(position, 1);
  EXPECT_FALSE(FindCharInIndexedString('x', 14, 29, &position));
  EXPECT_FALSE(FindCharInIndexedString('\0', 14, 29, &position));
}

}  // namespace
