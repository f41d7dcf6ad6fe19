/*
 * Replaces "^" placeholders in plain-text templates, in two ways that share the field separator
 * and ellipsis from GetNumberTexts. ExpandCaretTemplate alternates between copying literal runs
 * and asking a callback for each expansion, first for its length and then for its bytes.
 * ExpandObjectTemplate looks its arguments up by letter and has ArgumentText turn each into text
 * in a small work buffer. Category and label arguments go through the function table in gTexts, so
 * they stay empty until SetObjectTemplateTexts has installed one.
 */
#include "core/text/descriptions/text_templates.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/number_text.h"

namespace {

constexpr std::int32_t kWorkSize = 256;

void NoCategoryName(std::int32_t, std::int32_t, std::int32_t, char* buffer, std::int32_t size) {
  if (size > 0) buffer[0] = '\0';
}
// Answers the count with the NUL included, hence 1 for an empty terminated text.
std::int32_t NoCategoryAndLabel(ObjectRecord*, std::int32_t, std::int32_t, char* buffer, std::int32_t size,
                                bool terminate) {
  if (terminate && buffer != nullptr && size > 0) buffer[0] = '\0';
  return terminate ? 1 : 0;
}
const char* NoLabel(ObjectRecord*, std::int32_t, std::int32_t* length) {
  if (length != nullptr) *length = 0;
  return "";
}

constexpr ObjectTemplateTexts kNoTexts = {NoCategoryName, NoCategoryAndLabel, NoLabel};
// Stays usable without a null check, because SetObjectTemplateTexts puts kNoTexts in place of
// null.
const ObjectTemplateTexts* gTexts = &kNoTexts;
CORE_STATE(gTexts);

std::int32_t Smaller(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// The position of the next placeholder at or after from: a "^" with a code character after it.
std::int32_t NextPlaceholder(const char* text, std::int32_t from, std::int32_t length) {
  while (from < length && !(text[from] == '^' && from + 1 < length)) ++from;
  // A "^" in the last byte has no code after it, so it is passed over and stays literal text. The
  // answer equals length when no placeholder is left.
  return from;
}

// The text of one object-template argument, NUL-terminated in work (kWorkSize bytes).
void ArgumentText(const ObjectTemplateArgument& argument, std::int32_t field, char* work) {
  // Null texts and unknown argument types leave this empty string as the result.
  work[0] = '\0';
  // Meaningful only for the two object types. For the others "first" is a text pointer or a
  // number, and this pointer is not used.
  auto* object = reinterpret_cast<ObjectRecord*>(argument.first);
  switch (argument.type) {
    case kArgumentText:
    case kArgumentOtherText:
      if (argument.first != 0) CopyString255(work, reinterpret_cast<const char*>(argument.first));
      break;
    case kArgumentString:
      GetIndexedString(static_cast<std::int32_t>(argument.first), argument.second & 0xFFFF, work, kWorkSize);
      break;
    case kArgumentCategory:
      gTexts->categoryNameField(static_cast<std::int32_t>(argument.first), argument.second, field, work, kWorkSize);
      break;
    case kArgumentCategoryLabel:
      gTexts->categoryAndLabelText(object, field, argument.second, work, kWorkSize, true);
      break;
    case kArgumentLabel: {
      std::int32_t length = 0;
      const char* label = gTexts->labelText(object, argument.second, &length);
      // Labels come with a length and are cut to 255 bytes, which leaves room for the NUL.
      length = Smaller(length, kWorkSize - 1);
      if (label != nullptr && length > 0) std::memcpy(work, label, static_cast<std::size_t>(length));
      work[length > 0 ? length : 0] = '\0';
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Handing back the previous table lets a caller install its own for a while and then restore it.
const ObjectTemplateTexts* SetObjectTemplateTexts(const ObjectTemplateTexts* texts) {
  const ObjectTemplateTexts* previous = gTexts;
  gTexts = texts != nullptr ? texts : &kNoTexts;
  return previous;
}

std::int32_t ExpandCaretTemplate(const char* text, std::int32_t length, std::int32_t cutMode, std::int32_t size,
                                 char* buffer, CaretCallback callback, void* context) {
  if (text == nullptr || callback == nullptr) return 0;
  const bool measuring = buffer == nullptr || size <= 0;
  const NumberTexts& texts = GetNumberTexts();
  std::int32_t total = 0;
  std::int32_t written = 0;
  bool cut = false;
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t runStart = i;
    i = NextPlaceholder(text, i, length);
    const std::int32_t run = i - runStart;
    if (measuring) {
      total += run;
    } else {
      // The run is cut at the space left. A cut run fills the buffer completely, which the
      // ellipsis step at the end relies on.
      const std::int32_t fitting = Smaller(run, size - written);
      std::memcpy(buffer + written, text + runStart, static_cast<std::size_t>(fitting));
      written += fitting;
      if (fitting < run) {
        cut = true;
        break;
      }
      if (written >= size) break;
    }
    if (i >= length) break;

    const char code = text[i + 1];
    std::int32_t field = 0;
    std::int32_t placeholderLength = 2;
    // The field part counts only if a letter follows the separator. "^B", the separator and "b"
    // take four bytes and give field 1; a plain "^B" takes two and gives field 0.
    if (i + 3 < length && text[i + 2] == texts.fieldSeparator) {
      field = text[i + 3] - 'a';
      placeholderLength = 4;
    }
    // Moved on before the expansion is handled, so that length - i below is the part of the
    // template still to come.
    i += placeholderLength;
    std::int32_t expansion = callback(code, field, context, 0, nullptr);
    if (expansion < 0) expansion = 0;
    if (measuring) {
      total += expansion;
      continue;
    }
    const std::int32_t room = size - written;
    if (cutMode == kCutExpansion) {
      if (expansion <= room) {
        callback(code, field, context, expansion, buffer + written);
        written += expansion;
      } else {
        // Asks for just the bytes that fit, so the callback must be able to write the beginning of
        // its text.
        callback(code, field, context, room, buffer + written);
        written += room;
        cut = true;
        break;
      }
    } else if (expansion <= room - (length - i)) {
      // In the other mode an expansion must also leave room for the rest of the template, counted
      // as it stands with its placeholders unexpanded. With 20 bytes of room and 8 still to come,
      // up to 12 bytes fit; a longer one becomes the ellipsis, or nothing if that does not fit
      // either.
      callback(code, field, context, expansion, buffer + written);
      written += expansion;
    } else if (texts.ellipsisLength <= room) {
      std::memcpy(buffer + written, texts.ellipsis, static_cast<std::size_t>(texts.ellipsisLength));
      written += texts.ellipsisLength;
    }
    if (written >= size) break;
  }
  if (measuring) return total;
  // Cut text has filled the buffer, so the ellipsis overwrites its last bytes: with size 10 and an
  // ellipsis of 3 bytes, bytes 7 to 9. The count written does not change.
  if (cut && size >= texts.ellipsisLength) {
    std::memcpy(buffer + size - texts.ellipsisLength, texts.ellipsis, static_cast<std::size_t>(texts.ellipsisLength));
  }
  return written;
}

std::int32_t ExpandObjectTemplate(const char* text, char* output, const ObjectTemplateArgument* arguments,
                                  std::int32_t argumentCount, std::int32_t outputSize) {
  if (text == nullptr || output == nullptr || outputSize <= 0) return 0;
  const char separator = GetNumberTexts().fieldSeparator;
  // One byte is held back for the NUL.
  std::int32_t room = outputSize - 1;
  char* out = output;
  const char* rest = text;
  // Literal text that does not fit is cut at the room left, and nothing more is expanded.
  auto copy = [&](const char* from, std::int32_t count) {
    const std::int32_t fitting = Smaller(count, room);
    std::memcpy(out, from, static_cast<std::size_t>(fitting));
    out += fitting;
    room -= fitting;
    return fitting == count;
  };
  for (const char* caret = std::strchr(rest, '^'); caret != nullptr; caret = std::strchr(rest, '^')) {
    if (!copy(rest, static_cast<std::int32_t>(caret - rest))) {
      // The room is used up at this point, so the copy after the loop adds nothing.
      rest = caret;
      break;
    }
    const char* after = caret + 1;
    const char letter = *after;
    // A "^" at the very end must not move past the NUL. Its letter then gives a negative argument
    // number, and the caret is dropped.
    if (letter != '\0') ++after;
    std::int32_t field = 0;
    // The test for an empty separator keeps a NUL at the end of the template from matching it,
    // which would read beyond the text.
    if (after[0] == separator && separator != '\0' && after[1] != '\0') {
      field = after[1] - 'a';
      after += 2;
    }
    rest = after;
    const std::int32_t argument = letter - 'A';
    if (arguments == nullptr || argument < 0 || argument >= argumentCount) continue;
    char work[kWorkSize];
    ArgumentText(arguments[argument], field, work);
    const auto expansion = static_cast<std::int32_t>(std::strlen(work));
    // The expansion goes in whole or not at all, and the unexpanded rest is counted with it. With
    // 20 bytes of room and 5 still to come, an expansion may have at most 14 bytes.
    if (expansion + static_cast<std::int32_t>(std::strlen(rest)) < room) copy(work, expansion);
  }
  // Marks where the text after the last placeholder begins, since the answer counts that part and
  // its NUL, not the whole output. A template without placeholders is counted from its start.
  const char* tailStart = out;
  copy(rest, static_cast<std::int32_t>(std::strlen(rest)));
  *out = '\0';
  return static_cast<std::int32_t>(out - tailStart) + 1;
}
