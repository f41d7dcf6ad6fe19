// The 32-bit real of some stored records: bit 31 the sign, bits 24-30 a 7-bit exponent E,
// bits 0-23 a mantissa M with its leading bit explicit; decoded as M * 2^(E - 87), negated when the sign bit is set.
#pragma once

#include <cstdint>

using PackedReal = std::uint32_t;

double DecodePackedReal(PackedReal packed);
// Rounds to nearest; magnitudes of 2^64 and above saturate at 0x7FFFFFFF with the sign.
PackedReal EncodePackedReal(double value);
