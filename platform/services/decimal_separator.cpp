/*
 * Learns the decimal separator by formatting 1.5 and keeping the character after the 1.
 */
#include "core/services/decimal_separator.h"

#include <cstdio>

namespace {

char gSeparator = '.';

}  // namespace

char DecimalSeparator() { return gSeparator; }

void ChooseDecimalSeparator() {
  char text[8];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  gSeparator = text[1];
}
