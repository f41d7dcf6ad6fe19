#include "core/model/sketch/auto_label_counters.h"

#include <cstdio>
#include <cstring>

#include "core/model/sketch/label_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/strings.h"

namespace {

std::int32_t LoadAlphabet(std::int32_t category, char* alphabet) {
  return GetIndexedString(kLabelLetterGroup, category, alphabet, kAlphabetLimit + 1);
}

std::int32_t Written(int printed, std::int32_t size) {
  if (printed < 0) return 0;
  return printed < size ? printed : size - 1;
}

}  // namespace

void ResetAutoLabelCounters(SketchRecord* sketch) {
  for (std::int32_t category = 0; category < kAutoLabelCategoryCount; ++category) {
    char alphabet[kAlphabetLimit + 1];
    AutoLabelCounter& counter = sketch->labelCounters[category];
    counter.nextLetter = 0;
    counter.numberCounter = 1;
    counter.subscriptCounter = LoadAlphabet(category, alphabet) < 2 ? 1 : 0;
  }
}

void CopyAutoLabelCounters(AutoLabelCounter* destination, const AutoLabelCounter* source) {
  std::memcpy(destination, source, sizeof(AutoLabelCounter) * kAutoLabelCategoryCount);
}

std::int32_t NextAutoLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size) {
  if (size <= 0) return 0;
  output[0] = '\0';
  if (category < 0 || category >= kAutoLabelCategoryCount) return 0;
  char alphabet[kAlphabetLimit + 1];
  const std::int32_t n = LoadAlphabet(category, alphabet);
  AutoLabelCounter& counter = sketch->labelCounters[category];
  if (counter.nextLetter < 0 || counter.nextLetter > n) counter.nextLetter = n > 0 ? n - 1 : 0;
  char letter[2] = {n > 0 ? alphabet[counter.nextLetter] : '\0', '\0'};
  std::int32_t length = 0;
  if (counter.subscriptCounter <= 0) {
    length = Written(std::snprintf(output, static_cast<std::size_t>(size), "%s", letter), size);
  } else {
    length = Written(std::snprintf(output, static_cast<std::size_t>(size), "%s[%d]", letter,
                                   static_cast<int>(counter.subscriptCounter)), size);
  }
  if (++counter.nextLetter >= n) {
    counter.nextLetter = 0;
    ++counter.subscriptCounter;
  }
  return length;
}

std::int32_t NextNumberedLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size) {
  if (size <= 0) return 0;
  output[0] = '\0';
  if (category < 0 || category >= kAutoLabelCategoryCount) return 0;
  char format[kAlphabetLimit + 1];
  LoadAlphabet(kNumberedLabelCategory, format);
  // The format comes from our own string table; only its one "%d" is honoured.
  const char* mark = std::strstr(format, "%d");
  AutoLabelCounter& counter = sketch->labelCounters[category];
  const int number = static_cast<int>(counter.numberCounter++);
  if (mark == nullptr) return Written(std::snprintf(output, static_cast<std::size_t>(size), "%s", format), size);
  return Written(std::snprintf(output, static_cast<std::size_t>(size), "%.*s%d%s", static_cast<int>(mark - format),
                               format, number, mark + 2),
                 size);
}
