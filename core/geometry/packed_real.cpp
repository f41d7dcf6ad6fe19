/*
 * Converts between doubles and the packed format by scaling into [1, 2), peeling off 24 mantissa
 * bits and rounding what is left; 1.0 becomes 0x40800000.
 */
#include "core/geometry/packed_real.h"

#include <cmath>

namespace {
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kLargestWord = 0x7FFFFFFFu;
constexpr std::uint32_t kMantissaMask = 0xFFFFFFu;
constexpr std::uint32_t kLeadingBit = 0x800000u;
}  // namespace

double DecodePackedReal(PackedReal packed) {
  const std::uint32_t mantissa = packed & kMantissaMask;
  const int exponent = static_cast<int>((packed >> 24) & 0x7F);
  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 87);
  return (packed & kSignBit) != 0 ? -magnitude : magnitude;
}

PackedReal EncodePackedReal(double value) {
  std::uint32_t sign = 0;
  double x = value;
  if (x < 0) {
    sign = kSignBit;
    x = -x;
  }
  std::uint32_t exponent = 64;
  while (x >= 2) {
    if (exponent == 127) return sign | kLargestWord;
    x /= 2;
    ++exponent;
  }
  // Stops at exponent 0, so smaller values lose their leading bit and fade to zero; zero itself
  // ends as the word 0.
  while (x < 1 && exponent > 0) {
    x *= 2;
    --exponent;
  }
  std::uint32_t mantissa = 0;
  for (std::uint32_t bit = kLeadingBit; bit != 0; bit >>= 1) {
    if (x >= 1) {
      mantissa |= bit;
      x -= 1;
    }
    x *= 2;
  }
  std::uint32_t word = exponent << 24 | mantissa;
  // The remainder has been doubled past the last bit, so 1 or more means at least half a unit. The
  // largest word is left alone, since a carry would run into the sign bit.
  if (x >= 1 && word != kLargestWord) {
    ++word;
    // A carry out of the mantissa has raised the exponent; the leading bit stays explicit.
    if ((word & kMantissaMask) == 0) word |= kLeadingBit;
  }
  return sign | word;
}
