/*
 * Turns one typed label into a running series and builds the example line shown for it. A caller
 * hands NextTypedLabel the same buffer again and again: the first call rewrites the typed text
 * into its marked form, and each call then splits it into counter and suffix, writes the current
 * label and stores the counter stepped on by one. LabelExampleMarkup works on its own copy of the
 * typed text, and a markup callback draws five labels from that copy, so the typed text stays
 * unchanged.
 */
#include "core/text/descriptions/typed_label_sequences.h"

#include <cstring>
#include <initializer_list>

#include "core/foundation/result_code.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/label_markup.h"
#include "core/text/markup/text_run.h"
#include "core/text/markup/markup_text.h"

namespace {

constexpr char kCounterMark[] = "{...}";
constexpr std::int32_t kMarkLength = sizeof kCounterMark - 1;
constexpr std::int32_t kDialogTextGroup = 17;
constexpr std::int32_t kExampleTemplateItem = 88;
constexpr std::int32_t kExampleSeparatorItem = 89;
constexpr std::int32_t kBlankExampleItem = 90;
constexpr int kExampleLabelCount = 5;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t Length(const char* text) { return static_cast<std::int32_t>(std::strlen(text)); }

// Copies at most count bytes of the text (never past its NUL) and a NUL into a buffer of size bytes.
void CopyBounded(char* to, std::int32_t size, const char* from, std::int32_t count) {
  if (size <= 0) return;
  if (count > size - 1) count = size - 1;
  if (count < 0) count = 0;
  count = static_cast<std::int32_t>(strnlen(from, static_cast<std::size_t>(count)));
  std::memmove(to, from, static_cast<std::size_t>(count));
  to[count] = '\0';
}

// Puts the sequence into its internal form, in place.
void ToInternalForm(char* sequence) {
  // A sequence already in its marked form passes through, which keeps its progress between calls.
  // The "=" alone is not enough: typed "=a" becomes "==a{...}" with the counter "=a".
  if (sequence[0] == '=' && FindCounterMark(sequence) != nullptr) return;
  char typed[kLabelSequenceSize];
  CopyBounded(typed, kLabelSequenceSize, sequence, kTypedLabelLimit);
  const std::int32_t length = Length(typed);
  std::int32_t split = length;
  // With a closing bracket at the end the mark goes in front of it, so the number inside counts:
  // "x[7]" becomes "=x[7{...}]", while "x7" becomes "=x7{...}".
  if (length > 0 && typed[length - 1] == ']' && std::strchr(typed, '[') != nullptr) split = length - 1;
  char internal[kLabelSequenceSize];
  internal[0] = '=';
  std::memcpy(internal + 1, typed, static_cast<std::size_t>(split));
  std::memcpy(internal + 1 + split, kCounterMark, kMarkLength);
  std::memcpy(internal + 1 + split + kMarkLength, typed + split, static_cast<std::size_t>(length - split) + 1);
  CopyBounded(sequence, kLabelSequenceSize, internal, Length(internal));
}

// Counts the counter up by one: its last character steps on, a run of trailing nines carries.
void CountUp(char* counter, std::int32_t size) {
  std::int32_t length = Length(counter);
  if (length == 0) return;
  if (counter[length - 1] != '9') {
    // A letter steps to the next character code, so the caller has to add a digit after Z or z
    // beforehand.
    ++counter[length - 1];
    return;
  }
  std::int32_t i = length - 1;
  while (i >= 0 && counter[i] == '9') counter[i--] = '0';
  if (i >= 0 && IsDigit(counter[i])) {
    ++counter[i];
    return;
  }
  // The carry runs into a non-digit (or the start): a "1" goes in before the zeros.
  if (length + 1 >= size) return;
  // For "P9" the text is now "P0" and i is 0: the tail with its NUL moves one place right and the
  // "1" lands after the P, giving "P10". For "9" i is -1 and the result is "10".
  std::memmove(counter + i + 2, counter + i + 1, static_cast<std::size_t>(length - i));
  counter[i + 1] = '1';
}

}  // namespace

bool IsBlankText(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

// Takes the last mark because typed text may contain the same characters: they then stay part of
// the counter, and the mark inserted by ToInternalForm comes after them.
const char* FindCounterMark(const char* text) {
  const char* found = nullptr;
  for (const char* at = std::strstr(text, kCounterMark); at != nullptr; at = std::strstr(at + 1, kCounterMark)) {
    found = at;
  }
  return found;
}

std::int32_t NextTypedLabel(char* sequence, char* label, std::int32_t size) {
  ToInternalForm(sequence);
  const char* mark = FindCounterMark(sequence);
  char counter[kLabelSequenceSize];
  char suffix[kLabelSequenceSize];
  CopyBounded(counter, kLabelSequenceSize, sequence + 1, static_cast<std::int32_t>(mark - sequence) - 1);
  CopyBounded(suffix, kLabelSequenceSize, mark + kMarkLength, Length(mark + kMarkLength));
  std::int32_t length = Length(counter);
  const char last = length > 0 ? counter[length - 1] : '\0';
  // Z and z have no next letter, so they get a digit at once: "Y" is followed by "Z1", then "Z2".
  // An empty counter, or one ending in another character, also starts at 1: "A-" gives "A-1".
  const bool nextIsLetter = IsLetter(last) && IsLetter(static_cast<char>(last + 1));
  if (!nextIsLetter && !IsDigit(last) && length + 1 < kLabelSequenceSize) {
    counter[length++] = '1';
    counter[length] = '\0';
  }
  char made[2 * kLabelSequenceSize];
  std::memcpy(made, counter, static_cast<std::size_t>(length));
  std::memcpy(made + length, suffix, static_cast<std::size_t>(Length(suffix)) + 1);
  CopyBounded(label, size, made, Length(made));
  // Counting up after the label was written leaves the sequence holding the next label, not the
  // one just given.
  CountUp(counter, kLabelSequenceSize);
  // The sequence keeps its counter, mark and suffix; a suffix that no longer fits is cut.
  char next[3 * kLabelSequenceSize];
  next[0] = '=';
  std::int32_t at = 1;
  for (const char* part : {static_cast<const char*>(counter), kCounterMark, static_cast<const char*>(suffix)}) {
    const std::int32_t count = Length(part);
    std::memcpy(next + at, part, static_cast<std::size_t>(count));
    at += count;
  }
  next[at] = '\0';
  CopyBounded(sequence, kLabelSequenceSize, next, at);
  return 0;
}

namespace {

// The base has to stay the first member, as ExampleCallback casts the pointer to it back to the
// whole context.
struct ExampleContext {
  MarkupExpandContext base;
  char sequence[kLabelSequenceSize];
};

// "%1" is the first labels of the sequence, each as a label (subscripts shown as subscripts).
[[nodiscard]] ResultCode ExampleCallback(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                         MarkupExpandContext* context) {
  auto* example = reinterpret_cast<ExampleContext*>(context);
  if (length != 1 || code[0] != '1') return kMarkupParseSyntaxError;
  OwnedMarkupTree list(MarkupNodeNew(kMarkupSequence, nullptr, 0));
  if (!list) return kMarkupParseOutOfMemory;
  char separator[256];
  const std::int32_t separatorLength = GetIndexedString256(kDialogTextGroup, kExampleSeparatorItem, separator);
  for (int i = 0; i < kExampleLabelCount; ++i) {
    char label[kLabelSequenceSize];
    NextTypedLabel(example->sequence, label, kLabelSequenceSize);
    OwnedMarkupTree item(LabelTextToMarkup(label, Length(label), nullptr));
    // The separator goes in before the second and later labels, so none follows the last one.
    if (!item || (i > 0 && NewTextRun(separator, separatorLength, list.get()) == nullptr)) return kMarkupParseOutOfMemory;
    MarkupAppendChild(list.get(), item.release());
  }
  *node = list.get();
  MarkupAppendChild(parent, list.release());
  return kMarkupParseOk;
}

}  // namespace

MarkupNode* LabelExampleMarkup(const char* typed) {
  ExampleContext context{};
  CopyBounded(context.sequence, kLabelSequenceSize, typed != nullptr ? typed : "", kTypedLabelLimit);
  char markup[256];
  MarkupNode* root = nullptr;
  // Blank text is handled before the template, because counting would otherwise give numbers for
  // it.
  if (IsBlankText(context.sequence)) {
    GetIndexedString256(kDialogTextGroup, kBlankExampleItem, markup);
    return MarkupParse(&root, markup, nullptr) <= kMarkupParseWarning ? root : nullptr;
  }
  GetIndexedString256(kDialogTextGroup, kExampleTemplateItem, markup);
  context.base.expand = ExampleCallback;
  if (MarkupParse(&root, markup, &context.base) > kMarkupParseWarning) return nullptr;
  return root;
}
