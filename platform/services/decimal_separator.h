// Reading the decimal separator once, when the platform layer starts after the locale is set.
#pragma once

// Formats 1.2 with "%f" and, when the text begins with "1", keeps its second character as the
// separator that DecimalSeparator answers from then on.
void ReadDecimalSeparator();
