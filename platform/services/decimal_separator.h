// Reading the decimal separator once, when the platform layer starts after the locale is set.
#pragma once

#include <cstddef>

// Formats 1.2 with "%f" and, when the text begins with "1", keeps its second character as the
// separator that DecimalSeparator answers from then on.
void ReadDecimalSeparator();

// Writes a number as "%f" does under the current locale. The C library's formatting answers unless
// another is installed (tests stand in a locale the machine may not have); null restores it.
using LocaleNumberFormatter = void (*)(char* text, std::size_t size, double value);
void SetLocaleNumberFormatter(LocaleNumberFormatter formatter);
