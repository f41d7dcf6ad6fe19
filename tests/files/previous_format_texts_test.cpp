// Texts of the previous format opened through the document reader: texts of the other platform,
// a text's category through saving, sizes converted from points, the font table, NUL bytes kept
// and a text whose length is damaged.
#include <gtest/gtest.h>

#include "core/model/sketch/object_label_block.h"
#include "tests/files/previous_format_documents.h"

namespace {

using namespace previous_format_documents;

TEST_P(PreviousFormatDocuments, TextsOfTheOtherPlatformAreTranslated) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  // The other platform writes e acute as 0x8E; this one as 0xE9, which it keeps.
  const std::string stored = GetParam() ? "caf\x8E" : "caf\xE9";
  file.Add(PreviousPoint(file, 1, 1, stored));
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.block = file.TextBlock("menu " + stored);
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "caf\xE9");
  EXPECT_EQ(PlainText(TextData(objects[1])->markup), "menu caf\xE9");
}

// An old text of a table's kind opens as a text, and saving keeps its category.
TEST_P(PreviousFormatDocuments, ATextKeepsItsCategoryThroughSaving) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 18;
  text.block = file.TextBlock("Table notes");
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->objectClass, kTextObjectClass);
  EXPECT_EQ(objects[0]->category, kTextCategory);
  ResultCode saved = -1;
  const LoadedDocument reread(DocumentBytes(loaded.document, false, &saved));
  ASSERT_EQ(reread.result, kResultSuccess);
  const std::vector<ObjectRecord*> again = Objects(reread);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]->category, kTextCategory);
}

TEST_F(PreviousFormatFiles, TextSizesAreConvertedFromPoints) {
  struct Case {
    std::uint16_t stored;
    std::int16_t size;
  };
  for (const Case c : {Case{9, 12}, Case{30, 40}, Case{2, 12}, Case{200, 12}}) {
    PreviousFile file(false);
    PreviousObject text;
    text.oldClass = 0;
    text.kind = 13;
    text.size = c.stored;
    text.block = file.TextBlock("T");
    file.Add(text);
    const LoadedDocument loaded(file.Bytes());
    ASSERT_EQ(loaded.result, kPreviousFormatDocument) << c.stored;
    ObjectRecord* object = DocumentPages(loaded.document)[0]->firstObject;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObjectTextStyle(object)->style.fields[kStyleSize], c.size) << c.stored;
  }
}

TEST_F(PreviousFormatFiles, TheFontTableNamesTheFaces) {
  PreviousFile file(false);
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.font = 7;
  text.block = file.TextBlock("T");
  file.Add(text);
  PreviousObject unnamed = text;
  unnamed.font = 8;
  file.Add(unnamed);
  file.fonts = {{7, "Symbol"}};
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  ObjectRecord* first = DocumentPages(loaded.document)[0]->firstObject;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  FontRecord symbol{};
  SetFontRecordName(&symbol, "Symbol", 7);
  EXPECT_EQ(ObjectTextStyle(first)->style.fields[kStyleFont], FontNumberForRecord(&symbol));
  EXPECT_EQ(ObjectTextStyle(first->next)->style.fields[kStyleFont], 1);
}

// A text holding NUL bytes opens with the rest of its text, and keeps it when saved natively.
TEST_F(PreviousFormatFiles, ATextWithNulBytesSurvivesSaving) {
  for (bool bigEndian : {false, true}) {
    PreviousFile file(bigEndian);
    file.Add(PreviousPoint(file, 1, 2, "A"));
    PreviousObject text;
    text.oldClass = 0;
    text.kind = 13;
    text.block = file.TextBlock(std::string("ab\0c\0\0d", 7));
    file.Add(text);
    const LoadedDocument loaded(file.Bytes());
    ASSERT_EQ(loaded.result, kPreviousFormatDocument) << bigEndian;
    const ObjectRecord* read = DocumentPages(loaded.document)[0]->firstObject->next;
    ASSERT_NE(read, nullptr) << bigEndian;
    ASSERT_EQ(read->objectClass, kTextObjectClass) << bigEndian;
    EXPECT_EQ(PlainText(TextData(read)->markup), "abcd") << bigEndian;
    ExpectKeptBySaving(loaded.document, bigEndian ? "big-endian" : "little-endian");
  }
}

TEST_F(PreviousFormatFiles, TheOtherPlatformsTextWithABadLengthIsDamage) {
  PreviousFile file(true);
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.block = file.TextBlock("abc");
  text.block[3] = 2;  // a total size smaller than its parts
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kDocumentDamaged);
  EXPECT_EQ(loaded.document, nullptr);
}

}  // namespace
