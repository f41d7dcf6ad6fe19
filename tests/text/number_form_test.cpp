/*
 * Checks ComputeNumberForm against tables of rows, each giving a value, a precision and a sign
 * mode together with the mantissa, exponent alternative, exponent digits and choice flag that must
 * come back. ExpectForms takes the rows one by one with a new NumberForm for each, so the rows
 * share no state and can be added in any order. The tests split the ground into precisions, large
 * and infinite values, and signs.
 */
#include "core/text/number_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The flag is held apart from the alternative because they can differ: 2500000 at precision 7
// shows no exponent and still needs the choice.
struct FormCase {
  double value;
  std::int32_t precision;
  std::int32_t mode;
  const char* mantissa;
  std::int32_t alternative;
  const char* exponent;  // checked with the times-ten alternative
  bool needsChoice;
};

// The exponent text counts just for rows with kTimesTenToThe; in the others the empty string is a
// filler that nothing compares. The expectations do not stop at a mismatch, so one run reports
// every failing row, each named by the trace.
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

// Precision -1 asks for the shortest form, 0 to 9 for that many decimals: 1234.56 becomes 1235 at
// 0 and 1234.560 at 3.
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

// 2500000 at precision 0 gives 2 and not 3, because 2.5 is an exact tie and goes to the even
// digit. For an infinity the mantissa holds its sign alone, with a plus in modes 1 and 3.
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

// In mode 0 the sign depends on the rounded digits, so -0.004 loses it at 2 decimals and keeps it
// at 9. In mode 1 the empty text is for zero itself: -0.004 still shows as -0.00.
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

}  // namespace
