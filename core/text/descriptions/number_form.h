// How a displayed number is shown: the text of its mantissa run and, for large numbers and
// infinities, which alternative of its exponent choice is selected and the exponent's text.
// The number markup writes this form into its nodes.
#pragma once

#include <cstdint>

// Sign modes: whether zero shows as empty text, whether exactly 1 and -1 show as their sign only,
// whether positive numbers get a "+".
inline constexpr std::int32_t kSignPlain = 0;          // no, no, no
inline constexpr std::int32_t kSignEmptyZero = 1;      // yes, no, yes
inline constexpr std::int32_t kSignUnitCoefficient = 2;  // no, yes (empty for 1), no
inline constexpr std::int32_t kSignSignedCoefficient = 3;  // no, yes ("+" for 1), yes

// Precision: -1 shortest form, 0 whole numbers, 1 to 9 digits after the point.
inline constexpr std::int32_t kShortestPrecision = -1;
inline constexpr std::int32_t kMostDecimals = 9;

// Alternatives of the exponent choice.
inline constexpr std::int32_t kNoExponent = 0;
inline constexpr std::int32_t kTimesTenToThe = 1;
inline constexpr std::int32_t kInfinitySign = 2;

struct NumberForm {
  char mantissa[64];
  char exponent[16];          // without "+" and leading zeros; meaningful with kTimesTenToThe
  std::int32_t alternative;   // of the exponent choice, when it exists
  bool needsExponentChoice;   // the choice must exist (it is created on first need)
};

void ComputeNumberForm(double value, std::int32_t precision, std::int32_t signMode, NumberForm* form);
// Whether ComputeNumberForm in sign mode plain gives text as a number without exponent; for
// the fixed numbers of at most a million without writing them, so that a value recomputed to
// what it shows is told apart quickly.
bool PlainNumberShows(double value, std::int32_t precision, const char* text);
// Values that ComputeNumberForm in sign mode plain shows as the same number without exponent as
// value: a closed range a few units of the last place inside the exact one, so that every value
// in it is certain to round as value does. False where none is given: the shortest form, beyond
// a million, and numbers of at most one unit of their last decimal (where zero and the sign of
// small negative numbers have their own rules).
bool PlainNumberRange(double value, std::int32_t precision, double* low, double* high);
