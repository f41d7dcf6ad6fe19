#include "platform/strings_fonts_colours/value_range.h"

#include <cstdio>

#include "core/strings/indexed_strings.h"

namespace {

// Room for two bounds of any size with 4 decimals (a double has at most 309 integer digits)
// and a separator of up to 255 bytes.
char sharedText[1024];

int DecimalsFor(double value) {
  if (value >= 1 || value == 0) return 1;
  if (value >= 0.1) return 2;
  if (value >= 0.01) return 3;
  return 4;
}

}  // namespace

const char* FormatValueRange(double low, double high) {
  if (high - low >= 0.0001) {
    char separator[256];
    GetIndexedString256(3, 29, separator);
    std::snprintf(sharedText, sizeof sharedText, "%.*f%s%.*f", DecimalsFor(low), low, separator,
                  DecimalsFor(high), high);
  } else if (low != 0) {
    std::snprintf(sharedText, sizeof sharedText, "%.*f", DecimalsFor(low), low);
  } else {
    sharedText[0] = '\0';
  }
  return sharedText;
}
