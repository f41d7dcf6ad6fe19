/*
 * Exercises the font table, a global list whose row 0 is a default entry and whose later rows are
 * families sorted by name. The fixture resets the table, the tests fill it through AddFontFamily,
 * and then look families up by row, by font number, by face name or by a stored FontRecord. The
 * last tests resolve the symbol face, where a question to the user is answered by the buttons
 * scripted in RecordingAlerts.
 */
#include "platform/strings_fonts_colours/font_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/sketch/core_messages.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"

namespace {

// The entry is zeroed first, so the copies, which stop one byte short of each field, leave a NUL
// at the end even when a name fills it.
FontEntry Family(const char* name, std::uint16_t flags = 0, std::uint32_t type = kFontTypeTrueType,
                 const char* platformFamily = "") {
  FontEntry entry{};
  std::strncpy(entry.faceName, name, kFaceNameSize - 1);
  std::strncpy(entry.platformFamily, platformFamily, kPlatformFamilySize - 1);
  entry.flags = flags;
  entry.fontType = type;
  entry.charSet = (flags & kFontSymbol) != 0 ? kSymbolCharSet : kAnsiCharSet;
  return entry;
}

// Row 0 is included, so the family chosen as default is listed twice: first, and again at its
// sorted place.
std::vector<std::string> FaceNames() {
  std::vector<std::string> names;
  for (std::int32_t row = 0; row < FontTableCount(); ++row) names.emplace_back(FontTableEntry(row)->faceName);
  return names;
}

// The question as start-up puts it: core message 140, answered from the alerts' script.
bool AskCode140() { return AskByCode(140, false, false) == 1; }

class FontTableTest : public ::testing::Test {
 protected:
  // The table and the system face name are global; each test starts from a table of the default
  // entry alone and with no system face.
  void SetUp() override {
    ASSERT_TRUE(ResetFontTable(kAnsiCharSet));
    SetSystemFaceName("");
  }
  // This also runs after a test that has freed the table itself, so FreeFontTable has to accept
  // that there is none.
  void TearDown() override { FreeFontTable(); }

  // A table of a few families, named in the order they are enumerated.
  void Build(const std::vector<FontEntry>& families) {
    for (const FontEntry& family : families) ASSERT_TRUE(AddFontFamily(family));
  }
};

TEST_F(FontTableTest, FamiliesAreSortedByNameBehindTheDefaultEntry) {
  // The family with the empty name gets no row, so three rows follow the default, which is Nimbus
  // Sans as the first one added.
  Build({Family("Nimbus Sans"), Family("DejaVu Serif", kFontRoman), Family(""), Family("C059", kFontRoman)});
  EXPECT_EQ(FaceNames(), (std::vector<std::string>{"Nimbus Sans", "C059", "DejaVu Serif", "Nimbus Sans"}));
}

TEST_F(FontTableTest, DefaultEntryPrefersArialThenTheSystemFaceThenTheFirstFamily) {
  struct Case {
    std::vector<const char*> families;
    const char* systemFace;
    const char* expected;
  };
  // Arial wins wherever it comes in the order, even over the system face Beta. With no system face
  // Zeta stays the default because it was added first, although Beta sorts before it.
  const Case kCases[] = {
      {{"Zeta", "Arial", "Beta"}, "Beta", "Arial"},
      {{"Zeta", "Beta", "Arial"}, "Beta", "Arial"},
      {{"Zeta", "Beta"}, "Beta", "Beta"},
      {{"Zeta", "Beta"}, "", "Zeta"},
  };
  for (const Case& c : kCases) {
    // SetUp runs once per test, not per case, so the families of the previous case have to be
    // cleared here.
    ASSERT_TRUE(ResetFontTable(kAnsiCharSet));
    SetSystemFaceName(c.systemFace);
    for (const char* name : c.families) ASSERT_TRUE(AddFontFamily(Family(name)));
    EXPECT_STREQ(FontTableEntry(0)->faceName, c.expected) << c.families.front() << " system " << c.systemFace;
  }
}

TEST_F(FontTableTest, ATrueTypeFamilyReplacesAnotherOfTheSameNameButNotTheReverse) {
  // Both entries share one name, so only one row is kept beside the default; the platform family
  // text tells which of the two it holds.
  Build({Family("Courier", 0, kFontTypeOther, "raster"), Family("Courier", kFontFixedPitch, kFontTypeTrueType, "outline")});
  ASSERT_EQ(FontTableCount(), 2);
  EXPECT_STREQ(FontTableEntry(1)->platformFamily, "outline");
  // Keeping the existing outline entry still counts as success.
  ASSERT_TRUE(AddFontFamily(Family("Courier", 0, kFontTypeOther, "raster again")));
  EXPECT_STREQ(FontTableEntry(1)->platformFamily, "outline");
  EXPECT_EQ(FontTableCount(), 2);
}

TEST_F(FontTableTest, FontNumbersOutOfRangeMeanTheDefaultEntry) {
  Build({Family("Beta"), Family("Alpha")});
  // A font number is the row plus one: 2 is row 1 and 3 is row 2. With three rows, 4 is the first
  // number past the end.
  EXPECT_STREQ(FontEntryForNumber(2)->faceName, "Alpha");
  EXPECT_STREQ(FontEntryForNumber(3)->faceName, "Beta");
  for (const std::int32_t number : {0, -1, 4, 1000}) EXPECT_STREQ(FontEntryForNumber(number)->faceName, "Beta");
  // Family left the platform family empty here, and the face name is given in its place.
  EXPECT_STREQ(EntryPlatformFamily(FontEntryForNumber(2)), "Alpha");
}

TEST_F(FontTableTest, FindingAFaceIgnoresCaseAndSkipsTheDefaultEntry) {
  Build({Family("DejaVu Sans"), Family("Nimbus Roman", kFontRoman)});
  // A result of 0 means not found, which is also the row of the default entry. DejaVu Sans is the
  // default too, yet it is answered as its own row, 1. Part of a name, as in the last check, does
  // not match.
  EXPECT_EQ(FindFontEntry("dejavu SANS"), 1);
  EXPECT_EQ(FindFontEntry("Nimbus Roman"), 2);
  EXPECT_EQ(FindFontEntry("Nimbus"), 0);
}

TEST_F(FontTableTest, FontRecordsGiveFlagsNameAndStoredSize) {
  Build({Family("DejaVu Sans", kFontBold)});
  FontRecord record{};
  // The name has 11 characters, so the stored size is 11 + 5 = 16.
  EXPECT_EQ(GetFontRecord(&record, 2), static_cast<std::int32_t>(std::strlen("DejaVu Sans")) + 5);
  EXPECT_EQ(record.flags, kFontBold);
  EXPECT_STREQ(record.faceName, "DejaVu Sans");
  // Without a record to fill, the call only gives the size.
  EXPECT_EQ(GetFontRecord(nullptr, 1), 16);
  // Numbers outside 1 to 2 give 0 here, unlike FontEntryForNumber, which falls back on the default
  // entry.
  EXPECT_EQ(GetFontRecord(&record, 3), 0);
  EXPECT_EQ(GetFontRecord(&record, 0), 0);
}

TEST_F(FontTableTest, StoredRecordsFindTheSameNameElseTheSameFlagsElseTheClosest) {
  Build({Family("DejaVu Sans"), Family("DejaVu Sans Mono", kFontFixedPitch), Family("Nimbus Roman", kFontRoman),
         Family("Standard Symbols PS", kFontSymbol), Family("Z003", kFontScript | kFontItalic)});
  // Rows: 0 DejaVu Sans (default), 1 DejaVu Sans, 2 DejaVu Sans Mono, 3 Nimbus Roman,
  // 4 Standard Symbols PS, 5 Z003.
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::int32_t number;
  };
  // The expected numbers are rows plus one, so 4 is Nimbus Roman in row 3. Rows 0 and 1 have the
  // same flags, and for flags of 0 the default entry, number 1, is taken.
  const Case kCases[] = {
      {"nimbus roman", kFontFixedPitch, 4},              // the name wins over the flags
      {"Times New Roman", kFontRoman, 4},                // same flags
      {"Symbol", kFontSymbol, 5},                        // same flags
      {"Courier New", kFontFixedPitch | kFontBold, 3},   // closest: fixed pitch
      {"Some Script", kFontScript, 6},                   // closest: script beats upright
      {"Georgia", kFontRoman | kFontBold, 4},            // closest: roman
      {"Unknown", 0, 1},                                 // flags of the default entry
  };
  for (const Case& c : kCases) {
    FontRecord record{};
    ASSERT_TRUE(SetFontRecordName(&record, c.name, kFaceNameSize));
    record.flags = c.flags;
    std::int32_t number = 0;
    FontNumberForRecord(&number, &record);
    EXPECT_EQ(number, c.number) << c.name;
  }
  // Starting from 0 shows that a null record still sets the number, to that of the default entry.
  std::int32_t number = 0;
  FontNumberForRecord(&number, nullptr);
  EXPECT_EQ(number, 1);
}

TEST_F(FontTableTest, WithoutATableEveryRecordIsFontOne) {
  // SetUp has made a table, so it is freed first. Number 1 is then only a number: asking for its
  // entry gives null, which callers have to expect.
  FreeFontTable();
  FontRecord record{kFontRoman, "Nimbus Roman"};
  std::int32_t number = 0;
  FontNumberForRecord(&number, &record);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(FontEntryForNumber(1), nullptr);
}

TEST_F(FontTableTest, CloserFlagsWeighShapeBeforeWeight) {
  // The arguments are a candidate, its rival and the wanted flags. In the third check each side
  // shares one wanted flag, and the italic match outweighs the bold one.
  EXPECT_TRUE(FontFlagsCloser(kFontSymbol, 0, kFontSymbol));
  EXPECT_FALSE(FontFlagsCloser(0, kFontSymbol, kFontSymbol));
  EXPECT_TRUE(FontFlagsCloser(kFontItalic, kFontBold, kFontItalic | kFontBold));
  EXPECT_TRUE(FontFlagsCloser(kFontBold, 0, kFontBold));
  EXPECT_FALSE(FontFlagsCloser(kFontBold, kFontBold | kFontRoman, kFontBold | kFontRoman));
}

// Face names come from documents: they are read no further than their record and the face name
// field, and names with control characters are refused before any matching.
TEST_F(FontTableTest, FaceNamesFromDocumentsAreBoundedAndChecked) {
  struct Case {
    // Built with explicit lengths, because a string made from a plain literal would end at the
    // first NUL and lose the byte being tested.
    std::string bytes;
    std::int32_t available;
    bool accepted;
    const char* stored;
  };
  // The string's own NUL follows the 40 letters, so 41 bytes can be read and the name is refused
  // for its length, not for a lacking NUL.
  const std::string longName(40, 'A');
  const std::string longest(31, 'B');
  const Case kCases[] = {
      {std::string("Nimbus Roman\0", 13), 13, true, "Nimbus Roman"},
      {std::string("Nimbus Roman", 12), 12, false, ""},          // no NUL within the record
      {longName, 41, false, ""},                                 // longer than a face name
      {longest + '\0', 32, true, longest.c_str()},               // the longest that fits
      {std::string("Bad\x01Name\0", 9), 9, false, ""},           // a control character
      {std::string("Del\x7F\0", 5), 5, false, ""},
      {std::string("Caf\xE9\0", 5), 5, true, "Caf\xE9"},         // Windows-1252 letters are fine
      {std::string("\0", 1), 1, true, ""},
  };
  for (const Case& c : kCases) {
    FontRecord record{};
    // The filler shows that a refused name leaves an empty string behind and not the old contents.
    std::memset(record.faceName, 'x', sizeof record.faceName);
    EXPECT_EQ(SetFontRecordName(&record, c.bytes.data(), c.available), c.accepted) << c.bytes;
    EXPECT_STREQ(record.faceName, c.stored) << c.bytes;
  }
  FontRecord record{};
  EXPECT_FALSE(SetFontRecordName(&record, nullptr, 10));
  EXPECT_FALSE(SetFontRecordName(&record, "Name", 0));
}

TEST_F(FontTableTest, ARecordWithoutItsNulIsMatchedWithinItsField) {
  Build({Family("DejaVu Sans"), Family("Nimbus Roman", kFontRoman)});
  FontRecord record{};
  record.flags = kFontRoman;
  std::memset(record.faceName, 'N', sizeof record.faceName);  // no NUL anywhere
  std::int32_t number = 0;
  FontNumberForRecord(&number, &record);
  EXPECT_EQ(number, 3);  // by its flags
}

TEST_F(FontTableTest, NoTableWithoutMemory) {
  FreeFontTable();
  FailingAllocator failing;
  failing.FailNext(1);
  EXPECT_FALSE(ResetFontTable(kAnsiCharSet));
  // A failed reset is not final: once allocation works again, the same call makes a table of the
  // default entry alone.
  failing.Heal();
  EXPECT_TRUE(ResetFontTable(kAnsiCharSet));
  EXPECT_EQ(FontTableCount(), 1);
}

TEST_F(FontTableTest, SymbolFaceIsThePreferredOneElseTheSymbolFamily) {
  Build({Family("DejaVu Sans"), Family("Symbol", kFontSymbol), Family("Other Symbols", kFontSymbol)});
  RecordingAlerts alerts;
  // The preferred name is matched without regard to case, and the face name is then spelled as the
  // family has it.
  EXPECT_FALSE(ResolveSymbolFont("other symbols", AskCode140));
  EXPECT_STREQ(SymbolFaceName(), "Other Symbols");
  // A preference that is not installed falls back on a symbol family without asking. Symbol is
  // taken although Other Symbols sorts before it.
  EXPECT_FALSE(ResolveSymbolFont("Not Installed", AskCode140));
  EXPECT_STREQ(SymbolFaceName(), "Symbol");
  ASSERT_NE(SymbolFontEntry(), nullptr);
  EXPECT_STREQ(SymbolFontEntry()->faceName, "Symbol");
  EXPECT_TRUE(alerts.Calls().empty());
}

TEST_F(FontTableTest, ANonSymbolPreferenceAsksWhetherToChooseAnother) {
  Build({Family("DejaVu Sans"), Family("Symbol", kFontSymbol)});
  RecordingAlerts alerts;
  // Yes gives true and moves the face to a symbol family; No gives false and keeps DejaVu Sans
  // although it is not a symbol font. Each button is scripted before the call that asks.
  alerts.Press(kAlertButtonYes);
  EXPECT_TRUE(ResolveSymbolFont("DejaVu Sans", AskCode140));
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, 140);
  EXPECT_STREQ(SymbolFaceName(), "Symbol");
  alerts.Press(kAlertButtonNo);
  EXPECT_FALSE(ResolveSymbolFont("DejaVu Sans", AskCode140));
  EXPECT_STREQ(SymbolFaceName(), "DejaVu Sans");
}

TEST_F(FontTableTest, WithoutAnySymbolFamilyThePreferencesAreWanted) {
  Build({Family("DejaVu Sans")});
  EXPECT_TRUE(ResolveSymbolFont("Symbol", AskCode140));
  // The face still has a name here but no entry behind it, so a name alone does not prove that
  // SymbolFontEntry gives one.
  EXPECT_STREQ(SymbolFaceName(), "Symbol");
  EXPECT_EQ(SymbolFontEntry(), nullptr);
}

}  // namespace
