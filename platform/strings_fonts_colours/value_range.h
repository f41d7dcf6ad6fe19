// The text of a range of values for the Motion Controller's speed display: "low...high", with
// fewer decimals for larger numbers.
#pragma once

// Formats the pair into a buffer shared by every call (valid until the next call): each bound
// gets 1 decimal from 1 up and for 0, 2 from 0.1, 3 from 0.01, 4 below that. A real range
// (high − low of 0.0001 or more) reads low, the range separator (string group 3 item
// 29) and high; otherwise just low, or nothing at all for a low of 0.
const char* FormatValueRange(double low, double high);
