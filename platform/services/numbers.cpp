#include "core/services/numbers.h"

#include <cmath>
#include <cstdio>

#include "platform/services/decimal_separator.h"

bool IsFiniteNumber(double value) { return std::isfinite(value); }

bool IsNaNValue(double value) { return std::isnan(value); }

namespace {

char decimalSeparator = '.';

}  // namespace

char DecimalSeparator() { return decimalSeparator; }

void ReadDecimalSeparator() {
  char text[32];
  std::snprintf(text, sizeof text, "%f", 1.2);
  if (text[0] == '1' && text[1] != '\0') decimalSeparator = text[1];
}
