// Tests of double values that the core makes before it shows, stores or divides by a number.
#pragma once

// Neither infinite nor a NaN.
bool IsFiniteNumber(double value);
// A NaN, signalling or quiet; infinities are not.
bool IsNaNValue(double value);
