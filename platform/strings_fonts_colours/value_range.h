// The text of a range of values for the Motion Controller's speed display: "low...high", with
// fewer decimals for larger numbers.
#pragma once

// Formats the pair into a buffer shared by every call (valid until the next call): each bound
// with 1 decimal when it is at least 1 or is 0, 2 when at least 0.1, 3 when at least 0.01, else 4.
// When high − low is at least 0.0001 the text is low, the range separator (string group 3 item
// 29) and high; otherwise low alone, or the empty text when low is 0.
const char* FormatValueRange(double low, double high);
