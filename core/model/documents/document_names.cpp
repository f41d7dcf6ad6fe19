// Names of new documents ("Untitled 1") and of copies ("Figure copy.gsp", "Figure copy 2.gsp").
#include <cstdio>
#include <cstring>

#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/documents.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kUntitledItem = 7;
constexpr std::int32_t kCopyItem = 8;
constexpr std::int32_t kNumberedCopyItem = 9;
constexpr std::size_t kTemplateSize = 64;
constexpr std::size_t kExtensionLength = 4;

// Counts the digits of n after the first: 7 gives 0, 10 gives 1 and 250 gives 2.
int DigitsBeyondOne(int n) {
  int k = 0;
  for (; n >= 10; n /= 10) ++k;
  return k;
}

}  // namespace

bool MakeUntitledName(char* buffer, std::size_t size) {
  char format[kTemplateSize];
  GetIndexedString(kMiscellaneousGroup, kUntitledItem, format, static_cast<std::int32_t>(sizeof format));
  // The counter moves on before each try, so a number whose name is already open is passed over
  // and the next call carries on from there.
  do {
    ++UntitledCounter;
    std::snprintf(buffer, size, format, static_cast<int>(UntitledCounter));
  } while (!IsPathNotOpen(buffer));
  return true;
}

void MakeCopyName(char* name, std::size_t size) {
  if (size == 0) return;
  char base[512];
  std::snprintf(base, sizeof base, "%s", name);
  char extension[kExtensionLength + 1] = "";
  const std::size_t length = std::strlen(base);
  // Only a dot exactly four characters from the end splits off an extension, and something must
  // stand before it: "a.gsp" splits into "a" and ".gsp", while ".gsp" stays whole.
  if (length >= 5 && base[length - kExtensionLength] == '.') {
    std::memcpy(extension, base + length - kExtensionLength, kExtensionLength + 1);
    base[length - kExtensionLength] = '\0';
  }
  char format[kTemplateSize];
  GetIndexedString(kMiscellaneousGroup, kCopyItem, format, static_cast<std::int32_t>(sizeof format));
  char candidate[600];
  int precision = static_cast<int>(size) - static_cast<int>(std::strlen(format)) - 1;
  // A negative precision would count as none given and lift the limit on the base, so it stops at
  // 0.
  if (precision < 0) precision = 0;
  std::snprintf(candidate, sizeof candidate, format, precision, base);
  std::strncat(candidate, extension, sizeof candidate - std::strlen(candidate) - 1);
  if (!IsPathNotOpen(candidate)) {
    GetIndexedString(kMiscellaneousGroup, kNumberedCopyItem, format, static_cast<std::int32_t>(sizeof format));
    // The plain copy name counts as the first, so numbering starts at 2.
    for (int n = 2;; ++n) {
      // Each further digit of n takes one character from the base: with size 256 and a template of
      // 20 characters, n = 2 leaves 236 and n = 12 leaves 235.
      precision = static_cast<int>(size) - 1 - static_cast<int>(std::strlen(format)) + 1 - DigitsBeyondOne(n);
      if (precision < 0) precision = 0;
      std::snprintf(candidate, sizeof candidate, format, precision, base, n);
      std::strncat(candidate, extension, sizeof candidate - std::strlen(candidate) - 1);
      if (IsPathNotOpen(candidate)) break;
    }
  }
  std::snprintf(name, size, "%s", candidate);
}
