/*
 * Translates text between two platforms' character sets and line endings using constant tables
 * chosen by source and target number. TranslatePlatformText makes one pass over the bytes, trying
 * the substitutions at each position before the single-character table, and can measure without
 * writing. TranslateAllocatedText runs it twice, first to learn the length and whether anything
 * changes, then to fill a new block of that size.
 */
#include "core/foundation/platform_text.h"

#include <cstring>
#include <iterator>

#include "core/foundation/memory.h"

namespace {

// Both strings are measured with strlen, so neither can contain a NUL byte. A null source marks an
// unused entry.
struct TextSubstitution {
  const char* source;
  const char* replacement;
};

// Bytes below 0x80 have no slot in high, so only a substitution can alter them.
struct PlatformTextTranslation {
  std::uint8_t high[128];  // replacement of 0x80 + index; 0 keeps the character
  TextSubstitution substitutions[2];
};

// Maps the other platform's characters onto code page 1252, using the older table without the
// euro (so 0xDB maps to the currency sign). The ring above becomes the degree sign; the macron and characters
// without a counterpart are kept.
constexpr PlatformTextTranslation kOtherToThis = {
    {
    /* 0x80 */ 0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1,
    /* 0x88 */ 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    /* 0x90 */ 0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3,
    /* 0x98 */ 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    /* 0xA0 */ 0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF,
    /* 0xA8 */ 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x00, 0xC6, 0xD8,
    /* 0xB0 */ 0x00, 0xB1, 0x00, 0x00, 0xA5, 0xB5, 0x00, 0x00,
    /* 0xB8 */ 0x00, 0x00, 0x00, 0xAA, 0xBA, 0x00, 0xE6, 0xF8,
    /* 0xC0 */ 0xBF, 0xA1, 0xAC, 0x00, 0x83, 0x00, 0x00, 0xAB,
    /* 0xC8 */ 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    /* 0xD0 */ 0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x00,
    /* 0xD8 */ 0xFF, 0x9F, 0x00, 0xA4, 0x8B, 0x9B, 0x00, 0x00,
    /* 0xE0 */ 0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1,
    /* 0xE8 */ 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    /* 0xF0 */ 0x00, 0xD2, 0xDA, 0xDB, 0xD9, 0x00, 0x88, 0x98,
    /* 0xF8 */ 0x00, 0x00, 0x00, 0xB0, 0xB8, 0x00, 0x00, 0x00,
    },
    {{"\r", "\r\n"}, {"\xB9", "pi"}},
};

// The reverse correspondence; the euro sign, the macron and characters without a counterpart are kept.
constexpr PlatformTextTranslation kThisToOther = {
    {
    /* 0x80 */ 0x00, 0x00, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0,
    /* 0x88 */ 0xF6, 0xE4, 0x00, 0xDC, 0xCE, 0x00, 0x00, 0x00,
    /* 0x90 */ 0x00, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1,
    /* 0x98 */ 0xF7, 0xAA, 0x00, 0xDD, 0xCF, 0x00, 0x00, 0xD9,
    /* 0xA0 */ 0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x00, 0xA4,
    /* 0xA8 */ 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x00, 0xA8, 0x00,
    /* 0xB0 */ 0xA1, 0xB1, 0x00, 0x00, 0xAB, 0xB5, 0xA6, 0xE1,
    /* 0xB8 */ 0xFC, 0x00, 0xBC, 0xC8, 0x00, 0x00, 0x00, 0xC0,
    /* 0xC0 */ 0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82,
    /* 0xC8 */ 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    /* 0xD0 */ 0x00, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x00,
    /* 0xD8 */ 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x00, 0x00, 0xA7,
    /* 0xE0 */ 0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D,
    /* 0xE8 */ 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    /* 0xF0 */ 0x00, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6,
    /* 0xF8 */ 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x00, 0x00, 0xD8,
    },
    {{"\r\n", "\r"}, {nullptr, nullptr}},
};

// PlatformTextTable, indexed by source then target platform.
constexpr const PlatformTextTranslation* kPlatformTextTable[kPlatformCount][kPlatformCount] = {
    /* from 0 */ {nullptr, nullptr, nullptr, nullptr},
    /* from 1 */ {nullptr, nullptr, nullptr, nullptr},
    /* from 2 */ {nullptr, nullptr, nullptr, &kOtherToThis},
    /* from 3 */ {nullptr, nullptr, &kThisToOther, nullptr},
};
static_assert(std::size(kPlatformTextTable) == kPlatformCount);

// The range check comes before the table is indexed, so an unknown platform number gives null,
// just like a pair without a table.
const PlatformTextTranslation* FindTranslation(std::int32_t source, std::int32_t target) {
  if (source < 0 || source >= kPlatformCount || target < 0 || target >= kPlatformCount) return nullptr;
  return kPlatformTextTable[source][target];
}

}  // namespace

bool HasPlatformTextTable(std::int32_t source, std::int32_t target) { return FindTranslation(source, target) != nullptr; }

// The result can be longer than the input, so output needs the measured length: from platform 2 to
// 3, the 3 bytes "a\rb" become the 4 bytes "a\r\nb". No NUL is added.
std::int32_t TranslatePlatformText(char* output, std::int32_t target, const char* text, std::int32_t length,
                                   std::int32_t source, bool* changed) {
  if (changed != nullptr) *changed = false;
  if (text == nullptr || length <= 0) return 0;
  const PlatformTextTranslation* translation = FindTranslation(source, target);
  if (translation == nullptr) {
    // memmove lets output overlap text here; the translating path below uses memcpy and needs
    // separate buffers.
    if (output != nullptr) std::memmove(output, text, static_cast<std::size_t>(length));
    return length;
  }
  bool differs = false;
  std::int32_t produced = 0;
  // Counts the bytes even when output is null, so the measuring and writing passes arrive at the
  // same length.
  auto emit = [&](const char* piece, std::size_t count) {
    if (output != nullptr) std::memcpy(output + produced, piece, count);
    produced += static_cast<std::int32_t>(count);
  };
  for (std::int32_t at = 0; at < length;) {
    const TextSubstitution* matched = nullptr;
    for (const TextSubstitution& substitution : translation->substitutions) {
      if (substitution.source == nullptr) continue;
      const std::size_t sourceLength = std::strlen(substitution.source);
      // Checking the remaining length first keeps memcmp inside text, which need not be
      // NUL-terminated. From 3 to 2, a final "\r" with nothing after it does not match "\r\n" and
      // is kept as a single character.
      if (static_cast<std::size_t>(length - at) >= sourceLength &&
          std::memcmp(text + at, substitution.source, sourceLength) == 0) {
        matched = &substitution;
        break;
      }
    }
    if (matched != nullptr) {
      const std::size_t sourceLength = std::strlen(matched->source);
      const std::size_t replacementLength = std::strlen(matched->replacement);
      // The lengths are compared first, so memcmp only runs on strings of equal length.
      differs = differs || sourceLength != replacementLength ||
                std::memcmp(matched->source, matched->replacement, sourceLength) != 0;
      emit(matched->replacement, replacementLength);
      // Skips the whole source sequence, and the replacement is never scanned again: the "\r" in
      // an emitted "\r\n" is not expanded a second time.
      at += static_cast<std::int32_t>(sourceLength);
      continue;
    }
    const auto character = static_cast<std::uint8_t>(text[at]);
    // The unsigned cast matters because char may be signed, which would make high bytes negative.
    // From 2 to 3, 0x8A reads high[10] and becomes 0xE4.
    const std::uint8_t replacement = character >= 0x80 ? translation->high[character - 0x80] : 0;
    const char emitted = replacement != 0 ? static_cast<char>(replacement) : text[at];
    // A table entry equal to its own character, such as 0xA2, does not count as a change.
    differs = differs || emitted != text[at];
    emit(&emitted, 1);
    ++at;
  }
  if (changed != nullptr) *changed = differs;
  return produced;
}

std::int32_t TranslateAllocatedText(char** text, std::int32_t length, bool addNul, std::int32_t* newLength,
                                    std::int32_t source, std::int32_t target, std::uint32_t flags) {
  *newLength = length;
  bool changed = false;
  const std::int32_t measured = TranslatePlatformText(nullptr, target, *text, length, source, &changed);
  // Unchanged text keeps its block, and no NUL is added even when addNul is set.
  if (!changed) return 1;
  // The reported length includes the added NUL: "a\rb" measures 4, so the block and *newLength are
  // 5.
  const std::int32_t blockLength = measured + (addNul ? 1 : 0);
  auto* block = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(blockLength), flags));
  if (block == nullptr) return 0;
  TranslatePlatformText(block, target, *text, length, source, nullptr);
  if (addNul) block[measured] = '\0';
  // The old text is freed only after the second pass has read it.
  FreeCoreMemory(*text);
  *text = block;
  *newLength = blockLength;
  return 1;
}
