#include "core/model/sketch/auto_label_counters.h"

#include <cstdint>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"

namespace {

std::int32_t LoadAlphabet(std::int32_t category, char* alphabet) {
  return GetIndexedString(kLabelLetterGroup, category, alphabet, kAlphabetLimit + 1);
}

// The numbered labels' format, split at its one "%d". Every object read or pasted without a
// label of its own is numbered by it, and every numbered label read is counted against it; the
// string table does not change while the program runs, so the format is looked up once.
struct NumberedFormat {
  bool loaded;
  bool marked;              // whether it holds a "%d"
  std::size_t prefix;       // the bytes before the "%d" (all of them when there is none)
  char text[kAlphabetLimit + 1];
};
NumberedFormat LoadedFormat{};
CORE_STATE(LoadedFormat);

const NumberedFormat& NumberedLabelFormat() {
  if (!LoadedFormat.loaded) {
    LoadAlphabet(kNumberedLabelCategory, LoadedFormat.text);
    const char* mark = std::strstr(LoadedFormat.text, "%d");
    LoadedFormat.marked = mark != nullptr;
    LoadedFormat.prefix = mark != nullptr ? static_cast<std::size_t>(mark - LoadedFormat.text) : std::strlen(LoadedFormat.text);
    LoadedFormat.loaded = true;
  }
  return LoadedFormat;
}

// Text written into output of size bytes as far as it goes, always ended: every label of a
// pasted or read sketch is made here, and formatting each through the library cost more than
// the rest of making it.
class BoundedText {
 public:
  BoundedText(char* output, std::int32_t size) : output_(output), size_(size) { output_[0] = '\0'; }
  void Put(char c) {
    if (length_ + 1 >= size_) return;
    output_[length_++] = c;
    output_[length_] = '\0';
  }
  void Put(const char* text) {
    for (; *text != '\0'; ++text) Put(*text);
  }
  void Put(std::int64_t number) {
    char digits[24];
    int count = 0;
    const bool negative = number < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) Put('-');
    while (count > 0) Put(digits[--count]);
  }
  std::int32_t Length() const { return length_; }

 private:
  char* output_;
  std::int32_t size_;
  std::int32_t length_ = 0;
};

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
  const char letter[2] = {n > 0 ? alphabet[counter.nextLetter] : '\0', '\0'};
  BoundedText text(output, size);
  text.Put(letter);
  if (counter.subscriptCounter > 0) {
    text.Put('[');
    text.Put(static_cast<std::int64_t>(static_cast<int>(counter.subscriptCounter)));
    text.Put(']');
  }
  const std::int32_t length = text.Length();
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

void CountAutoLabelGivenOut(SketchRecord* sketch, std::int32_t category, const char* label) {
  if (sketch == nullptr) return;
  std::int32_t n = 0;
  const std::int64_t place = AutoLabelPlace(category, label, &n);
  AutoLabelCounter* counter = place >= 0 ? &sketch->labelCounters[category] : nullptr;
  if (counter == nullptr || place < NextPlace(*counter, n)) return;
  counter->nextLetter = static_cast<std::int32_t>((place + 1) % n);
  counter->subscriptCounter = static_cast<std::int32_t>((place + 1) / n);
}

void CountNumberedLabelGivenOut(SketchRecord* sketch, std::int32_t category, const char* label) {
  if (sketch == nullptr || label == nullptr || category < 0 || category >= kAutoLabelCategoryCount) return;
  const NumberedFormat& format = NumberedLabelFormat();
  if (!format.marked) return;
  const std::size_t prefix = format.prefix;
  const char* mark = format.text + prefix;
  if (std::strncmp(label, format.text, prefix) != 0) return;
  // The number as the counter writes it: digits without a leading 0, then the format's tail.
  constexpr int kMostNumberDigits = 9;
  const char* digit = label + prefix;
  std::int64_t number = 0;
  int digits = 0;
  if (*digit == '0') return;
  for (; *digit >= '0' && *digit <= '9' && digits < kMostNumberDigits; ++digit, ++digits) number = number * 10 + (*digit - '0');
  if (digits == 0 || std::strcmp(digit, mark + 2) != 0) return;
  AutoLabelCounter& counter = sketch->labelCounters[category];
  if (number >= counter.numberCounter) counter.numberCounter = static_cast<std::int32_t>(number + 1);
}

std::int32_t NextNumberedLabel(SketchRecord* sketch, std::int32_t category, char* output, std::int32_t size) {
  if (size <= 0) return 0;
  output[0] = '\0';
  if (category < 0 || category >= kAutoLabelCategoryCount) return 0;
  // The format comes from our own string table; only its one "%d" is honoured.
  const NumberedFormat& format = NumberedLabelFormat();
  AutoLabelCounter& counter = sketch->labelCounters[category];
  const int number = static_cast<int>(counter.numberCounter++);
  BoundedText text(output, size);
  if (!format.marked) {
    text.Put(format.text);
    return text.Length();
  }
  const char* mark = format.text + format.prefix;
  for (const char* c = format.text; c != mark; ++c) text.Put(*c);
  text.Put(static_cast<std::int64_t>(number));
  text.Put(mark + 2);
  return text.Length();
}
