// The text of a range of values for the Motion Controller's speed display: "low...high", with
// fewer decimals for larger numbers.
#pragma once

// The result sits in one static buffer that the next call overwrites. Decimals per bound: 1 for
// 0 and from 1 up, 2 from 0.1, 3 from 0.01, 4 below that. A real range (high above
// low by 0.0001 or more) reads low, the separator string (group 3, item 29), high; a single
// value reads low alone, and a zero value gives "".
const char* FormatValueRange(double low, double high);
