/*
 * Checks character conversions in both directions for Windows code page 1252, and from symbol font
 * codes to Unicode only. A missing character is reported differently by the two sides:
 * UnicodeToCp1252 answers -1, since 0 is a real byte, while SymbolCodeToUnicode answers 0.
 */
#include "platform/winapi/character_sets.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Cp1252, EveryByteSurvivesATripThroughUnicode) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end. Passing for all 256 bytes also proves that no two bytes share a character.
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t unicode = winapi::Cp1252ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(winapi::UnicodeToCp1252(unicode), byte) << "byte " << byte;
  }
}

TEST(Cp1252, TheTwentySevenBytesThatDifferFromLatin1) {
  struct Row {
    std::uint8_t byte;
    char16_t unicode;
  };
  constexpr Row kDiffering[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
      {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
      {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
      {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
      {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  static_assert(std::size(kDiffering) == 27);
  int differing = 0;
  for (int byte = 0; byte < 256; ++byte) {
    if (winapi::Cp1252ToUnicode(static_cast<std::uint8_t>(byte)) != byte) ++differing;
  }
  // The count makes the list complete: 27 rows differ and 27 bytes differ in all, so the other 229
  // map to their own value, including 0x81, 0x8D, 0x8F, 0x90 and 0x9D.
  EXPECT_EQ(differing, 27);
  for (const Row& row : kDiffering) {
    EXPECT_EQ(winapi::Cp1252ToUnicode(row.byte), row.unicode) << std::hex << int{row.byte};
    EXPECT_EQ(winapi::UnicodeToCp1252(row.unicode), row.byte);
  }
}

TEST(Cp1252, CodePointsOutsideTheSetHaveNoByte) {
  // Latin-1's C1 points of assigned bytes, Greek, CJK and a point past the basic plane.
  for (const char32_t codePoint : {char32_t{0x80}, char32_t{0x9F}, char32_t{0x03C0}, char32_t{0x4E00},
                                   char32_t{0x1F600}, char32_t{0xFFFF}}) {
    // Byte 0x80 stands for U+20AC, so U+0080 must not be given that byte. U+1F600 must be refused
    // whole, not cut to 16 bits first.
    EXPECT_EQ(winapi::UnicodeToCp1252(codePoint), -1) << std::hex << static_cast<std::uint32_t>(codePoint);
  }
}

TEST(SymbolFace, MathematicalCodesReachTheirUnicodeCharacters) {
  struct Row {
    std::uint8_t code;
    char16_t unicode;
    const char* name;
  };
  constexpr Row kRows[] = {
      {0x70, 0x03C0, "pi"},        {0x71, 0x03B8, "theta"},   {0xA5, 0x221E, "infinity"},
      {0xB0, 0x00B0, "degree"},    {0xD0, 0x2220, "angle"},   {0x44, 0x0394, "Delta"},
      {0xD6, 0x221A, "radical"},   {0x28, 0x0028, "paren"},   {0xB9, 0x2260, "not equal"},
      {0xE6, 0x239B, "paren top"}, {0xF2, 0x222B, "integral"}, {0x2D, 0x2212, "minus"},
  };
  for (const Row& row : kRows) EXPECT_EQ(winapi::SymbolCodeToUnicode(row.code), row.unicode) << row.name;
}

TEST(SymbolFace, CodesTheFaceLeavesEmptyHaveNoCharacter) {
  for (const std::uint8_t code : {0x00, 0x1F, 0x7F, 0x80, 0x9F, 0xF0, 0xFF}) {
    EXPECT_EQ(winapi::SymbolCodeToUnicode(code), 0) << int{code};
  }
}

}  // namespace
