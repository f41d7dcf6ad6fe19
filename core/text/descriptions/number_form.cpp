#include "core/text/descriptions/number_form.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Above this magnitude a number is shown times ten to a power.
constexpr double kLargestPlainMagnitude = 1000000;

// Rounding-to-zero thresholds of sign mode 0, by precision 0-6 (-0.5 x 10^-p): a negative number
// above the threshold of its precision shows as 0, never as a negative zero.
constexpr double kRoundsToZero[] = {
    /* 0 */ -0.5,
    /* 1 */ -0.05,
    /* 2 */ -0.005,
    /* 3 */ -0.0005,
    /* 4 */ -0.00005,
    /* 5 */ -0.000005,
    /* 6 */ -0.0000005,
};
constexpr std::int32_t kThresholdPrecisions = static_cast<std::int32_t>(std::size(kRoundsToZero));
static_assert(kThresholdPrecisions == 7);

// Powers of ten that doubles hold exactly, by decimals 0-9.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
static_assert(std::size(kPowersOfTen) == kMostDecimals + 1);
constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                 100000000, 1000000000};
static_assert(std::size(kIntegerPowersOfTen) == kMostDecimals + 1);

// |value| x 10^decimals rounded as printf's "%.*f" rounds, to nearest with ties to even: the
// product is taken with its exact rounding error (fma), so the direction of the rounding is
// certain; false outside the range where the scaled value lies on an exact integer grid.
bool RoundScaled(double value, std::int32_t decimals, std::uint64_t* result) {
  const double magnitude = std::fabs(value);
  if (!(magnitude <= 1e6) || decimals < 0 || decimals > kMostDecimals) return false;
  const double scale = kPowersOfTen[decimals];
  const double scaled = magnitude * scale;  // below 2^53, on a grid of at least 1/2^3
  const double error = std::fma(magnitude, scale, -scaled);
  const double whole = std::floor(scaled);
  // Both are exact: scaled and whole lie on scaled's grid, and so does 0.5.
  const double aboveHalf = (scaled - whole) - 0.5;
  auto rounded = static_cast<std::uint64_t>(whole);
  if (aboveHalf > 0 || (aboveHalf == 0 && (error > 0 || (error == 0 && (rounded & 1) != 0)))) ++rounded;
  *result = rounded;
  return true;
}

// Writes value with that many decimals as printf's "%.*f" would; false, nothing written, where
// RoundScaled answers false (then to_chars does it).
bool WriteScaledFixed(char* out, char* end, double value, std::int32_t decimals, char** written) {
  std::uint64_t rounded = 0;
  if (!RoundScaled(value, decimals, &rounded)) return false;
  // Written from the last digit backwards into a scratch buffer; both parts fit 32 bits (the
  // integer part is at most a million, the decimals fewer than ten).
  char digits[24];
  char* cursor = digits + sizeof digits;
  const std::uint64_t unit = kIntegerPowersOfTen[decimals];
  auto integer = static_cast<std::uint32_t>(rounded / unit);
  auto fraction = static_cast<std::uint32_t>(rounded % unit);
  for (std::int32_t i = 0; i < decimals; ++i) {
    *--cursor = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) *--cursor = '.';
  do {
    *--cursor = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (std::signbit(value)) *--cursor = '-';
  const std::ptrdiff_t count = digits + sizeof digits - cursor;
  if (end - out < count) return false;
  std::memcpy(out, cursor, static_cast<std::size_t>(count));
  *written = out + count;
  return true;
}

// Whether a number of at most a million shows as 0: zero itself, not a number, or in sign mode 0
// a negative number that its precision rounds to zero (never shown as a negative zero).
bool ShowsAsZero(double value, double magnitude, std::int32_t precision, std::int32_t signMode) {
  if (magnitude == 0 || std::isnan(value)) return true;
  return signMode == kSignPlain && precision >= 0 && precision < kThresholdPrecisions && value < 0 &&
         value > kRoundsToZero[precision];
}

bool AddsPlus(std::int32_t mode) { return mode == kSignEmptyZero || mode == kSignSignedCoefficient; }
bool ShowsUnitAsSign(std::int32_t mode) { return mode == kSignUnitCoefficient || mode == kSignSignedCoefficient; }

// Formats in fixed form ('f') or general form ('g'), with the number of decimals or significant
// digits the precision gives.
void Format(char* text, std::size_t size, double value, std::int32_t precision, char letter, bool plus) {
  const char* sign = plus ? "+" : "";
  if (precision < 0) {
    std::snprintf(text, size, "%s%g", sign, value);
  } else if (letter == 'g') {
    // In general form the digits count the integer digit too: one more keeps the decimals.
    if (precision == 0) {
      std::snprintf(text, size, "%s%.0g", sign, value);
    } else {
      std::snprintf(text, size, "%s%#.*g", sign, static_cast<int>(precision + 1), value);
    }
  } else {
    // Fixed form is what every displayed value takes, so it skips printf: the scaled integer
    // is exact for the plain range, else to_chars, which rounds as printf does.
    char* out = text;
    char* const end = text + size - 1;
    if (plus) *out++ = '+';
    if (WriteScaledFixed(out, end, value, precision, &out)) {
      *out = '\0';
      return;
    }
    const std::to_chars_result written = std::to_chars(out, end, value, std::chars_format::fixed, precision);
    if (written.ec != std::errc{}) {
      std::snprintf(text, size, "%s%.*f", sign, static_cast<int>(precision), value);
      return;
    }
    *written.ptr = '\0';
  }
}

// Splits "2.50e+06" into the mantissa "2.50" and the exponent "6" ("-07" gives "-7").
void SplitExponent(const char* text, NumberForm* form) {
  const char* e = std::strchr(text, 'e');
  const std::size_t mantissaLength = static_cast<std::size_t>(e - text);
  std::memcpy(form->mantissa, text, mantissaLength);
  form->mantissa[mantissaLength] = '\0';
  const char* digits = e + 1;
  std::size_t out = 0;
  if (*digits == '-') form->exponent[out++] = *digits;
  if (*digits == '+' || *digits == '-') ++digits;
  while (*digits == '0' && digits[1] != '\0') ++digits;
  while (*digits != '\0' && out + 1 < sizeof form->exponent) form->exponent[out++] = *digits++;
  form->exponent[out] = '\0';
}

}  // namespace

void ComputeNumberForm(double value, std::int32_t precision, std::int32_t signMode, NumberForm* form) {
  *form = NumberForm{};
  if (precision < kShortestPrecision) precision = kShortestPrecision;
  if (precision > kMostDecimals) precision = kMostDecimals;
  const double magnitude = std::fabs(value);

  if (magnitude > kLargestPlainMagnitude) {
    form->needsExponentChoice = true;
    if (std::isinf(value)) {
      form->alternative = kInfinitySign;
      std::snprintf(form->mantissa, sizeof form->mantissa, "%s", value < 0 ? "-" : AddsPlus(signMode) ? "+" : "");
      return;
    }
    char text[sizeof form->mantissa];
    Format(text, sizeof text, value, precision, 'g', AddsPlus(signMode) && value > 0);
    if (std::strchr(text, 'e') == nullptr) {
      form->alternative = kNoExponent;
      std::memcpy(form->mantissa, text, sizeof text);
      return;
    }
    form->alternative = kTimesTenToThe;
    SplitExponent(text, form);
    return;
  }

  form->alternative = kNoExponent;
  const bool zero = ShowsAsZero(value, magnitude, precision, signMode);
  if (zero) {
    value = 0;
    if (signMode == kSignEmptyZero) return;
  }
  if (magnitude == 1 && ShowsUnitAsSign(signMode)) {
    std::snprintf(form->mantissa, sizeof form->mantissa, "%s",
                  value < 0 ? "-" : signMode == kSignSignedCoefficient ? "+" : "");
    return;
  }
  Format(form->mantissa, sizeof form->mantissa, value, precision, 'f', AddsPlus(signMode) && value > 0);
}

bool PlainNumberShows(double value, std::int32_t precision, const char* text) {
  if (precision < kShortestPrecision) precision = kShortestPrecision;
  if (precision > kMostDecimals) precision = kMostDecimals;
  const double magnitude = std::fabs(value);
  if (precision < 0 || !(magnitude <= kLargestPlainMagnitude)) {
    NumberForm form;
    ComputeNumberForm(value, precision, kSignPlain, &form);
    return form.alternative == kNoExponent && !form.needsExponentChoice && std::strcmp(form.mantissa, text) == 0;
  }
  if (ShowsAsZero(value, magnitude, precision, kSignPlain)) value = 0;
  std::uint64_t rounded = 0;
  RoundScaled(value, precision, &rounded);
  // The text must read as the digits the number is written with: its sign, an integer part
  // without leading zeros, and exactly `precision` decimals after the point.
  const char* cursor = text;
  if ((*cursor == '-') != std::signbit(value)) return false;
  if (*cursor == '-') ++cursor;
  const char* integer = cursor;
  std::uint64_t read = 0;
  constexpr std::ptrdiff_t kMostIntegerDigits = 7;  // a million
  while (*cursor >= '0' && *cursor <= '9' && cursor - integer < kMostIntegerDigits) {
    read = read * 10 + static_cast<std::uint64_t>(*cursor++ - '0');
  }
  const std::ptrdiff_t integerDigits = cursor - integer;
  if (integerDigits == 0 || (integerDigits > 1 && *integer == '0')) return false;
  if (precision > 0 && *cursor++ != '.') return false;
  for (std::int32_t i = 0; i < precision; ++i, ++cursor) {
    if (*cursor < '0' || *cursor > '9') return false;
    read = read * 10 + static_cast<std::uint64_t>(*cursor - '0');
  }
  return *cursor == '\0' && read == rounded;
}

bool PlainNumberRange(double value, std::int32_t precision, double* low, double* high) {
  if (precision < 0 || precision > kMostDecimals) return false;
  std::uint64_t rounded = 0;
  if (!RoundScaled(value, precision, &rounded) || rounded < 2) return false;
  // The exact bounds are (rounded -+ 0.5) / 10^precision: the halves are exact and the division
  // is off by at most half a unit of the last place. Scaling by 1 -+ 2^-50 moves each bound
  // inwards by more than three units of its last place, rounding included.
  constexpr double kInwards = 0x1p-50;
  const double scale = kPowersOfTen[precision];
  const double halfBelow = static_cast<double>(rounded) - 0.5;
  const double smallest = halfBelow / scale * (1 + kInwards);
  double largest = (halfBelow + 1) / scale * (1 - kInwards);
  if (largest > kLargestPlainMagnitude) largest = kLargestPlainMagnitude;
  if (!(smallest <= largest)) return false;
  *low = std::signbit(value) ? -largest : smallest;
  *high = std::signbit(value) ? -smallest : largest;
  return true;
}
