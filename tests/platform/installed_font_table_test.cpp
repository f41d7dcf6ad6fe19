/*
 * Checks the font table against the fonts really installed: the families and flags it holds, the
 * family chosen for a stored record whose font is missing, and the LOGFONT made from a text style.
 * The fixture makes sure the table is built before each test, and the table is shared by them all.
 * Faces are looked up by name to get a row, and the row leads to the entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "platform/winapi/qt_text.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/winapi/font_faces_qt.h"
#include "tests/platform/installed_fonts.h"

namespace {

class InstalledFontTable : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }

  // Row 0 is the default entry, and FindFontEntry also answers 0 for an unknown name. Only a
  // positive row therefore counts as found; anything else becomes null, so a missing face cannot
  // pass as the default one.
  static const FontEntry* Entry(const char* face) {
    const std::int32_t row = FindFontEntry(face);
    return row > 0 ? FontTableEntry(row) : nullptr;
  }
};

TEST_F(InstalledFontTable, HoldsTheInstalledFamiliesWithTheirFlags) {
  struct Row {
    const char* face;
    std::uint16_t set;    // flags that must be on
    std::uint16_t clear;  // flags that must be off
  };
  const Row kRows[] = {
      {"DejaVu Sans", 0, kFontRoman | kFontSymbol | kFontFixedPitch | kFontBold | kFontItalic},
      {"DejaVu Serif", kFontRoman, kFontSymbol},
      {"DejaVu Sans Mono", kFontFixedPitch, kFontRoman | kFontSymbol},
      {"Nimbus Roman", kFontRoman, kFontSymbol},
      {"Nimbus Sans", 0, kFontRoman | kFontSymbol},
      {"Z003", kFontScript | kFontItalic, kFontSymbol},
      {"Standard Symbols PS", kFontSymbol, 0},
      {"Symbol", kFontSymbol, 0},
  };
  for (const Row& row : kRows) {
    const FontEntry* entry = Entry(row.face);
    ASSERT_NE(entry, nullptr) << row.face;
    // All bits of set must be on, and below, all bits of clear must be off. A set of 0, as for
    // DejaVu Sans, passes here whatever the flags are, so that row tests only its clear bits.
    EXPECT_EQ(entry->flags & row.set, row.set) << row.face;
    EXPECT_EQ(entry->flags & row.clear, 0) << row.face;
  }
}

TEST_F(InstalledFontTable, StandardSymbolsAnswersForSymbolInItsOutlineForm) {
  const FontEntry* symbol = Entry("Symbol");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->charSet, kSymbolCharSet);
  EXPECT_EQ(symbol->fontType, kFontTypeTrueType);
  EXPECT_NE(std::string(EntryPlatformFamily(symbol)).find("Standard Symbols PS"), std::string::npos);
  EXPECT_STREQ(SymbolFaceName(), "Symbol");
  ASSERT_NE(SymbolFontEntry(), nullptr);
}

TEST_F(InstalledFontTable, IsSortedWithADefaultEntryAndNoAliases) {
  ASSERT_GT(FontTableCount(), 8);
  EXPECT_NE(FontTableEntry(0)->faceName[0], '\0');
  // Starting at 2 makes rows 1 and 2 the first pair compared, because the default entry in row 0
  // stands outside the sort order. The strict comparison also rules out duplicate names.
  for (std::int32_t row = 2; row < FontTableCount(); ++row) {
    EXPECT_LT(std::strcmp(FontTableEntry(row - 1)->faceName, FontTableEntry(row)->faceName), 0) << row;
  }
  // The font configuration's generic names are not families of their own.
  for (const char* alias : {"Sans Serif", "Serif", "Monospace"}) EXPECT_EQ(FindFontEntry(alias), 0) << alias;
  // The default face must have a sorted row of its own as well, since a lookup that ended at row 0
  // would read as not found.
  EXPECT_EQ(FindFontEntry(FontTableEntry(0)->faceName) > 0, true);
}

TEST_F(InstalledFontTable, StoredRecordsOfMissingFontsFindAFamilyOfTheirKind) {
  struct Row {
    const char* name;
    std::uint16_t flags;
    std::uint16_t expectedSet;
  };
  const Row kRows[] = {
      {"Times New Roman", kFontRoman, kFontRoman},
      {"Courier New", kFontFixedPitch, kFontFixedPitch},
      {"Wingdings", kFontSymbol, kFontSymbol},
  };
  for (const Row& row : kRows) {
    FontRecord record{};
    ASSERT_TRUE(SetFontRecordName(&record, row.name, kFaceNameSize));
    record.flags = row.flags;
    std::int32_t number = 0;
    FontNumberForRecord(&number, &record);
    const FontEntry* entry = FontEntryForNumber(number);
    ASSERT_NE(entry, nullptr);
    // Only the kind is compared, so any installed family with the wanted flag is accepted, and the
    // message names the one chosen.
    EXPECT_EQ(entry->flags & row.expectedSet, row.expectedSet) << row.name << " became " << entry->faceName;
  }
}

TEST_F(InstalledFontTable, StyleFontsUseTheEntrysFaceAndTheEffectiveSize) {
  TextStyle style = InstalledStyle("DejaVu Serif", 24);
  style.fields[kStyleBold] = kStyleOn;
  style.fields[kStyleItalic] = kStyleOn;
  style.fields[kStyleUnderline] = kStyleOn;
  style.fields[kStyleScriptLevel] = 1;
  winapi::LOGFONT font{};
  StyleToLogFont(&style, &font);
  EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
  // A negative lfHeight gives the character height in GDI, without the internal leading that a
  // positive cell height includes.
  EXPECT_EQ(font.lfHeight, -14);  // one script level down the standard sizes from 24
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfCharSet, kAnsiCharSet);
  winapi::LOGFONT symbol{};
  // The style still names DejaVu Serif; the symbol font has to replace both its face and its
  // character set.
  SymbolStyleLogFont(&style, &symbol);
  EXPECT_STREQ(symbol.lfFaceName, "Symbol");
  EXPECT_EQ(symbol.lfCharSet, kSymbolCharSet);
  // Narrow and wide: four fifths and five fourths of the average character width.
  style.fields[kStyleWidth] = 1;
  StyleToLogFont(&style, &font);
  const winapi::FontFace* face = winapi::FaceForLogFont(font);
  for (const auto& [mode, numerator, denominator] : {std::tuple{2, 8, 10}, std::tuple{3, 5, 4}}) {
    style.fields[kStyleWidth] = static_cast<std::int16_t>(mode);
    winapi::LOGFONT narrowOrWide{};
    StyleToLogFont(&style, &narrowOrWide);
    // With an average width of 10, mode 2 expects 8 and mode 3 expects 12, as 50 / 4 is cut to a
    // whole number. The tolerance of 1 allows for other rounding.
    EXPECT_NEAR(narrowOrWide.lfWidth, face->averageWidth * numerator / denominator, 1) << mode;
  }
  style.fields[kStyleSize] = 1;
  style.fields[kStyleScriptLevel] = 0;
  StyleToLogFont(&style, &font);
  // The smallest size must stay at -1, because GDI reads a height of 0 as a request for its
  // default height.
  EXPECT_EQ(font.lfHeight, -1);
}

}  // namespace
