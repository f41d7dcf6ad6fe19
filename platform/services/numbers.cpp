/*
 * Finds the decimal separator by formatting a sample number and looking at its second character.
 * Installing a formatter does not repeat this, so ReadDecimalSeparator has to be called
 * afterwards.
 */
#include "core/services/numbers.h"

#include <cmath>
#include <cstdio>

#include "platform/services/decimal_separator.h"

bool IsFiniteNumber(double value) { return std::isfinite(value); }

namespace {

char decimalSeparator = '.';

void FormatWithCLibrary(char* text, std::size_t size, double value) { std::snprintf(text, size, "%f", value); }

LocaleNumberFormatter formatter = FormatWithCLibrary;

}  // namespace

char DecimalSeparator() { return decimalSeparator; }

void SetLocaleNumberFormatter(LocaleNumberFormatter replacement) {
  formatter = replacement != nullptr ? replacement : FormatWithCLibrary;
}

void ReadDecimalSeparator() {
  char text[32];
  formatter(text, sizeof text, 1.2);
  // "1,200000" gives a comma; text of another shape leaves the separator as it was.
  if (text[0] == '1' && text[1] != '\0') decimalSeparator = text[1];
}
