// Tests of double values that the core makes before it shows, stores or divides by a number, and
// the decimal separator the user's number formatting writes.
#pragma once

// Neither infinite nor a NaN.
bool IsFiniteNumber(double value);

// The character that "%f" writes between the integer and fraction digits, as read when the
// platform layer started; "." until then.
char DecimalSeparator();
