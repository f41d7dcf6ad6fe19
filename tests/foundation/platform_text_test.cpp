/*
 * Checks the translation of one-byte text between platforms 2 and 3, which differ in their upper
 * 128 characters and end lines with a carriage return and with carriage return plus line feed.
 * Text can grow on the way, so callers measure first and then write, or let the allocated variant
 * replace their block. Any other pair of platforms passes text through unchanged.
 */
#include "core/foundation/platform_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"

namespace {

std::string Translate(std::int32_t source, std::int32_t target, const std::string& text, bool* changed) {
  const auto length = static_cast<std::int32_t>(text.size());
  // A null output makes this call only measure: "one\rtwo" has 7 bytes and measures 8 for platform
  // 3.
  const std::int32_t measured = TranslatePlatformText(nullptr, target, text.data(), length, source, nullptr);
  // The filler would show in the comparison if fewer bytes were written than the call reports.
  std::string output(static_cast<std::size_t>(measured) + 1, '?');
  const std::int32_t written = TranslatePlatformText(output.data(), target, text.data(), length, source, changed);
  EXPECT_EQ(written, measured) << "measuring answers what translating writes";
  output.resize(static_cast<std::size_t>(written));
  return output;
}

TEST(PlatformTextTest, TextsTranslateBetweenThePlatforms) {
  struct Case {
    std::int32_t source;
    std::int32_t target;
    std::string text;
    std::string expected;
    bool changed;
  };
  // A hex escape takes in every hex digit that follows. "2\xB9r" works because r is not one; a
  // letter from a to f would need a split literal.
  const Case cases[] = {
      {2, 3, "abc", "abc", false},
      {2, 3, "one\rtwo", "one\r\ntwo", true},         // line ends gain a line feed
      {2, 3, "2\xB9r", "2pir", true},                 // pi spelt out
      {2, 3, "\x80\x8E\xA5\xD2\xD3", "\xC4\xE9\x95\x93\x94", true},
      {2, 3, "\xDB", "\xA4", true},                   // the currency sign, not the euro
      {2, 3, "\xFB\xA1", "\xB0\xB0", true},           // ring above and degree both become degree
      {2, 3, "\xF8\xF0\xAD", "\xF8\xF0\xAD", false},  // macron and characters without a counterpart kept
      {2, 3, "\xA2\xA3", "\xA2\xA3", false},          // the same code on both sides is no change
      {2, 3, "\r", "\r\n", true},
      {3, 2, "one\r\ntwo\r", "one\rtwo\r", true},
      {3, 2, "\xC4\xE9\xA4\xB0", "\x80\x8E\xDB\xA1", true},
      {3, 2, "\x80\xAF", "\x80\xAF", false},          // euro and macron kept
      {3, 3, "a\r\xB9", "a\r\xB9", false},
      {2, 2, "a\r", "a\r", false},
      {7, 3, "a\r\xB9", "a\r\xB9", false},           // an unknown platform
      {-1, 3, "a\r", "a\r", false},
      {2, 3, "", "", false},
  };
  for (const Case& c : cases) {
    // Starts at the opposite of the expected answer, so the flag has to be written even when
    // nothing changes.
    bool changed = !c.changed;
    EXPECT_EQ(Translate(c.source, c.target, c.text, &changed), c.expected) << c.source << "->" << c.target << " " << c.text;
    EXPECT_EQ(changed, c.changed) << c.text;
    EXPECT_EQ(HasPlatformTextTable(c.source, c.target), (c.source == 2 && c.target == 3) || (c.source == 3 && c.target == 2));
  }
}

TEST(PlatformTextTest, EveryCharacterWithACounterpartComesBackUnchanged) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string original(1, static_cast<char>(code));
    const std::string there = Translate(2, 3, original, nullptr);
    // Kept characters have no counterpart; pi is spelt out; the ring above is a second degree sign.
    if (there == original || code == 0xB9 || code == 0xFB) continue;
    // For example 0x80 becomes 0xC4 and returns as 0x80. Both 0xA1 and 0xFB become 0xB0, which
    // returns as 0xA1, so only 0xA1 survives the round trip.
    EXPECT_EQ(Translate(3, 2, there, nullptr), original) << std::hex << code;
  }
}

// The block has exactly the text's bytes and no closing zero, so its length must travel with it.
// The caller frees it.
char* AllocatedText(const std::string& text) {
  auto* block = static_cast<char*>(AllocCoreMemory(text.size(), 0));
  std::memcpy(block, text.data(), text.size());
  return block;
}

TEST(PlatformTextTest, AnAllocatedTextKeepsItsBlockUnlessItChanges) {
  char* text = AllocatedText("abc");
  char* const original = text;
  std::int32_t length = 0;
  // Even with a closing zero asked for, unchanged text keeps its block and its length of 3.
  EXPECT_EQ(TranslateAllocatedText(&text, 3, true, &length, 2, 3, 0), 1);
  EXPECT_EQ(text, original);
  EXPECT_EQ(length, 3);
  FreeCoreMemory(text);

  text = AllocatedText("one\rtwo");
  EXPECT_EQ(TranslateAllocatedText(&text, 7, false, &length, 2, 3, 0), 1);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(text, 8), "one\r\ntwo");
  FreeCoreMemory(text);

  text = AllocatedText("\xB9");
  // With true, the replacement ends in a zero that the length includes: p, i and the zero make 3.
  EXPECT_EQ(TranslateAllocatedText(&text, 1, true, &length, 2, 3, 0), 1);
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(text, "pi");
  FreeCoreMemory(text);
}

TEST(PlatformTextTest, AnAllocatedTextStaysAsItWasWhenMemoryRunsOut) {
  char* text = AllocatedText("a\rb");
  char* const original = text;
  std::int32_t length = 0;
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    // On failure the answer is 0, but the length is still written with that of the untouched text,
    // and the caller keeps its block.
    EXPECT_EQ(TranslateAllocatedText(&text, 3, true, &length, 2, 3, 0), 0);
  }
  EXPECT_EQ(text, original);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(text, 3), "a\rb");
  FreeCoreMemory(text);
}

}  // namespace
