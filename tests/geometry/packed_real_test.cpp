/*
 * Pins down the 32-bit word that a double is packed into, by encoding known values, decoding the
 * words again and bounding the loss of a round trip. Values too large for the word saturate
 * instead of wrapping, and rounding goes to the nearest mantissa.
 */
#include "core/geometry/packed_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The words hold a sign bit, a 7-bit exponent e and a 24-bit mantissa m whose leading bit is
// stored, so the size is m * 2^(e - 87). For 3.0 that is e = 0x41 = 65 and m = 0xC00000 =
// 12582912, and 12582912 / 2^22 = 3.
TEST(PackedRealTest, KnownWords) {
  struct Case {
    double value;
    PackedReal word;
    double decoded;
  };
  const double two64 = std::ldexp(1.0, 64);
  // The largest size: e = 127 with a full mantissa, (2^24 - 1) * 2^40.
  const double saturated = two64 - std::ldexp(1.0, 40);
  const Case cases[] = {
      {1.0, 0x40800000u, 1.0},
      {-1.0, 0xC0800000u, -1.0},
      {0.0, 0u, 0.0},
      {-0.0, 0u, 0.0},
      {0.5, 0x3F800000u, 0.5},
      {3.0, 0x41C00000u, 3.0},
      {2.0, 0x41800000u, 2.0},
      {1.0 + std::ldexp(1.0, -24), 0x40800001u, 1.0 + std::ldexp(1.0, -23)},  // half a unit rounds up
      {1.0 + std::ldexp(1.0, -25), 0x40800000u, 1.0},                          // less than half rounds down
      {2.0 - std::ldexp(1.0, -25), 0x41800000u, 2.0},  // the carry out of the mantissa keeps the leading bit
      {std::ldexp(1.0, -87), 0x00000001u, std::ldexp(1.0, -87)},  // exponent 0 without a leading bit
      {two64, 0x7FFFFFFFu, saturated},
      {-two64, 0xFFFFFFFFu, -saturated},
      {1e300, 0x7FFFFFFFu, saturated},
      {std::numeric_limits<double>::infinity(), 0x7FFFFFFFu, saturated},
      {saturated, 0x7FFFFFFFu, saturated},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodePackedReal(c.value), c.word) << c.value;
    EXPECT_EQ(DecodePackedReal(c.word), c.decoded) << std::hex << c.word;
  }
}

TEST(PackedRealTest, RoundTripKeepsTwentyFourBits) {
  const double values[] = {1.5, -2.75, 100.0, 0.1, -123456.789, 3.1415926535898, 1e-10, 6.02e18, -7.5e-20};
  for (double value : values) {
    const double back = DecodePackedReal(EncodePackedReal(value));
    // Half a mantissa unit is the most that rounding may lose, and with the leading bit set m is
    // at least 2^23, so the relative error stays within 0.5 / 2^23 = 2^-24.
    EXPECT_LE(std::fabs(back - value), std::fabs(value) * std::ldexp(1.0, -24)) << value;
  }
}

TEST(PackedRealTest, NotANumberNeverCrashes) {
  // No word stands for NaN, so the test leaves the word open and asks just for a finite value
  // back.
  const PackedReal word = EncodePackedReal(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(DecodePackedReal(word)));
}

}  // namespace
