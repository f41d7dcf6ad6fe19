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

namespace {

// Where the label stands in the category's sequence of automatic labels (its letter's index, plus
// the alphabet's length for each round of its bracketed count), or -1 when it is none of them.
std::int64_t AutoLabelPlace(std::int32_t category, const char* label, std::int32_t* alphabetLength) {
  if (label == nullptr || label[0] == '\0') return -1;
  if (category < 0 || category >= kAutoLabelCategoryCount) return -1;
  char alphabet[kAlphabetLimit + 1];
  const std::int32_t n = LoadAlphabet(category, alphabet);
  const void* letter = n > 0 ? std::memchr(alphabet, label[0], static_cast<std::size_t>(n)) : nullptr;
  if (letter == nullptr) return -1;
  std::int64_t round = 0;
  if (label[1] != '\0') {
    // "[n]" with n from 1, as the counters write it; a longer count than any sketch reaches is no
    // automatic label.
    constexpr int kMostRoundDigits = 9;
    const char* digit = label + 2;
    int digits = 0;
    if (label[1] != '[' || *digit == '0') return -1;
    for (; *digit >= '0' && *digit <= '9' && digits < kMostRoundDigits; ++digit, ++digits) round = round * 10 + (*digit - '0');
    if (digits == 0 || digit[0] != ']' || digit[1] != '\0') return -1;
  }
  *alphabetLength = n;
  return round * n + (static_cast<const char*>(letter) - alphabet);
}

std::int64_t NextPlace(const AutoLabelCounter& counter, std::int32_t alphabetLength) {
  return static_cast<std::int64_t>(counter.subscriptCounter) * alphabetLength + counter.nextLetter;
}

}  // namespace

bool AutoLabelGivenOut(const SketchRecord* sketch, std::int32_t category, const char* label) {
  if (sketch == nullptr) return false;
  std::int32_t n = 0;
  const std::int64_t place = AutoLabelPlace(category, label, &n);
  return place >= 0 && place < NextPlace(sketch->labelCounters[category], n);
}

void CountAutoLabelGivenOut(SketchRecord* sketch, std::int32_t category, const char* label) {
  if (sketch == nullptr) return;
  std::int32_t n = 0;
  const std::int64_t place = AutoLabelPlace(category, label, &n);
  AutoLabelCounter* counter = place >= 0 ? &sketch->labelCounters[category] : nullptr;
  if (counter == nullptr || place < NextPlace(*counter, n)) return;
  counter->nextLetter = static_cast<std::int32_t>((place + 1) % n);
  counter->subscriptCounter = static_cast<std::int32_t>((place + 1) / n);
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
