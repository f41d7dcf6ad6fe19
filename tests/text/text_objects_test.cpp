// Captions: a new caption's text and place in the window, and its stored record both ways, with
// the bounds every damaged record is read within.
#include "core/model/objects/text_objects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"
#include "core/text/markup/text_run.h"
#include "tests/support/labelled_sketch.h"

namespace {

// Builds captions in a labelled test sketch and checks them from two sides: the text and place
// they get on creation, and the bytes of their stored record. Captions are made through the object
// template, with or without a settings block that carries a markup tree and a position. The record
// tests turn markup text into a caption, write it at a chosen version, read the bytes into a new
// settings block and compare the markup written out again. A markup tree has one owner at a time:
// a caption takes it out of the settings, and a test that reads settings without making a caption
// frees the tree itself.
class Captions : public LabelledSketchTest {
 protected:
  void SetUp() override {
    InstallTextObjectMarkup();
    LabelledSketchTest::SetUp();
  }
  // With null settings the construction picks the place itself and makes an empty text; with
  // settings it uses their position and takes their markup. The pointer is null if construction
  // fails, so tests check it before they look inside.
  ObjectRecord* NewCaption(TextObjectSettings* settings = nullptr) {
    ObjectTemplate objectTemplate{};
    objectTemplate.objectClass = kTextObjectClass;
    objectTemplate.category = kCaptionCategory;
    return ConstructObjectFromTemplate(&objectTemplate, settings, 0, 0, nullptr, false).object;
  }
  // As if laid out: the caption's text takes the row's box.
  static void LayOut(ObjectRecord* caption) {
    // A box of 60 by 15 gives the next caption something to be placed below: a top of 5 makes a
    // bottom of 20. The casts are needed because adding to a 16-bit coordinate gives an int.
    caption->defined = 1;
    caption->bounds.right = static_cast<std::int16_t>(caption->bounds.left + 60);
    caption->bounds.bottom = static_cast<std::int16_t>(caption->bounds.top + 15);
  }
};

TEST_F(Captions, ANewCaptionHasAnEmptyTextAtTheTopLeftOfAnEmptyWindowAndTheNextGoesBelowIt) {
  // The first caption is set in from the window's corner by 10 across and 5 down: 100 + 10 = 110
  // and 50 + 5 = 55.
  page->windowRect = ShortRect{100, 50, 600, 450};
  ObjectRecord* first = NewCaption();
  ASSERT_NE(first, nullptr);
  const TextObjectPart* data = TextData(first);
  ASSERT_NE(data->markup, nullptr);
  EXPECT_EQ(data->markup->kind, kMarkupSequence);
  // Plain text leaves out the markup's own characters, so a length of 0 shows that the sequence
  // holds no text, though its node exists.
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
  EXPECT_EQ(MarkupSerialize(data->markup, nullptr, &plain), 0);
  EXPECT_EQ(data->frozen, 0);
  EXPECT_EQ(first->bounds.left, 110);
  EXPECT_EQ(first->bounds.top, 55);
  // The first caption's bottom is now 55 + 15 = 70, which puts the next top at 71.
  LayOut(first);
  ObjectRecord* second = NewCaption();
  EXPECT_EQ(second->bounds.left, 110);
  EXPECT_EQ(second->bounds.top, 71);  // one pixel below the first
}

TEST_F(Captions, AFullColumnStartsTheNextAFifthOfTheWindowFurtherRight) {
  // A window 40 high holds two rows: tops 5 and 21 end at 20 and 36, while a third at 37 would
  // reach 52. The next column is 500 / 5 = 100 further right, at 110, and starts again at the top.
  page->windowRect = ShortRect{0, 0, 500, 40};
  std::vector<ShortPoint> places;
  for (int i = 0; i < 3; ++i) {
    ObjectRecord* caption = NewCaption();
    places.push_back(ShortPoint{caption->bounds.left, caption->bounds.top});
    LayOut(caption);
  }
  EXPECT_EQ(places[0], (ShortPoint{10, 5}));
  EXPECT_EQ(places[1], (ShortPoint{10, 21}));
  EXPECT_EQ(places[2], (ShortPoint{110, 5}));
}

TEST_F(Captions, GivenSettingsKeepTheirPlaceAndPassTheirTextToTheCaption) {
  TextObjectSettings settings{};
  settings.markup = NewTextRun("Hi", 2, nullptr);
  settings.h = 30;
  settings.v = 40;
  ObjectRecord* caption = NewCaption(&settings);
  ASSERT_NE(caption, nullptr);
  // The caption has taken the tree and cleared the pointer, so freeing it here as well would be a
  // double free.
  EXPECT_EQ(settings.markup, nullptr);
  EXPECT_EQ(MarkupTextOf(TextData(caption)->markup), "<T2xHi>");
  EXPECT_EQ(caption->bounds.left, 30);
  EXPECT_EQ(caption->bounds.top, 40);
}

class CaptionRecords : public Captions {
 protected:
  // The parse is checked with EXPECT because ASSERT returns without a value and can stand only in
  // functions returning void.
  ObjectRecord* CaptionWith(const char* markup, std::int16_t h, std::int16_t v) {
    TextObjectSettings settings{};
    EXPECT_EQ(MarkupParse(&settings.markup, markup, nullptr), kMarkupParseOk);
    settings.h = h;
    settings.v = v;
    return NewCaption(&settings);
  }
  static std::vector<std::uint8_t> Record(const ObjectRecord* caption, std::int32_t version) {
    // Room for the longest text a 16-bit length can give: 12 + 4 + 2 + 65535 + 1 is 65554 bytes,
    // below 70064. The vector is cut to the written size afterwards.
    std::vector<std::uint8_t> bytes(70000 + 64);
    std::uint32_t written = 0;
    EXPECT_EQ(WriteTextObjectRecord(caption, version, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written),
              kResultSuccess);
    bytes.resize(written);
    return bytes;
  }
  // Reads from a copy of exactly the record's bytes, so that an overread is caught.
  static ResultCode Read(const std::vector<std::uint8_t>& bytes, std::int32_t version, TextObjectSettings* settings) {
    auto* exact = new std::uint8_t[bytes.size() + 1];
    std::memcpy(exact, bytes.data(), bytes.size());
    const ResultCode result = ReadTextObjectRecord(exact, static_cast<std::uint32_t>(bytes.size()), version, settings);
    // The bytes are gone before a caller looks at the settings, so the markup must hold its own
    // copy of the text and not point into the record.
    delete[] exact;
    return result;
  }
};

TEST_F(CaptionRecords, APlainTextOfFiveBytesTakesEightInTheVariablePart) {
  ObjectRecord* caption = CaptionWith("<T5xHello>", 300, 7);
  const std::vector<std::uint8_t> bytes = Record(caption, kLastPlainTextVersion);
  // Numbers are stored low byte first: 0xFC, 0x08 is 0x08FC = 2300, and 0x2C, 0x01 is 0x012C =
  // 300. The total of 24 counts the header itself: 12 for it, 4 for the position and 8 for the
  // text.
  const std::uint8_t expected[] = {0xFC, 0x08, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0,  // tag 2300, total, fixed part
                                   0x2C, 0x01, 7, 0,                          // position
                                   5, 0, 'H', 'e', 'l', 'l', 'o', 0};         // 2 + 5 + 1
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
  TextObjectSettings back{};
  ASSERT_EQ(Read(bytes, kLastPlainTextVersion, &back), kResultSuccess);
  EXPECT_EQ(MarkupTextOf(back.markup), "<T5xHello>");
  EXPECT_EQ(back.h, 300);
  // No caption took this tree, so the test still owns it.
  MarkupNodeFree(back.markup);
}

TEST_F(CaptionRecords, MarkupTextRoundTripsAndIsPaddedToFourBytes) {
  ObjectRecord* caption = CaptionWith("<H<T1xa><SW2<T1xb>>>", 12, 34);
  const std::vector<std::uint8_t> bytes = Record(caption, kCurrentTransferFormat);
  EXPECT_EQ(bytes.size() % 4, 0u);
  TextObjectSettings back{};
  ASSERT_EQ(Read(bytes, kCurrentTransferFormat, &back), kResultSuccess);
  // Both sides are written out from nodes and not compared with the literal, so the test asks for
  // the same tree and not for the same spelling.
  EXPECT_EQ(MarkupTextOf(back.markup), MarkupTextOf(TextData(caption)->markup));
  EXPECT_EQ(back.v, 34);
  MarkupNodeFree(back.markup);
}

TEST_F(CaptionRecords, TheStreamTransferWritesAndReadsIntoTheAttributesOfANewCaption) {
  ObjectRecord* caption = CaptionWith("<T2xhi>", 5, 6);
  // The size query needs no cursor: it only leaves the byte count in the destination's length,
  // from which the buffer for the copy is made.
  TransferBlock query{};
  query.operation = kTransferSizeQuery;
  query.source.kind = kTransferSideObject;
  query.source.object = caption;
  query.destination.kind = kTransferSideStream;
  query.destination.documentVersion = kCurrentTransferFormat;
  ASSERT_EQ(TransferTextObjectRecord(&query), kResultSuccess);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(query.destination.length));
  EXPECT_EQ(bytes.size(), 28u);  // 12 + 4 + (2 + 7 + 1), padded to 4
  // Copied after the query has run, so the sides and the version stay the same; only the
  // operation, the cursor and the length change.
  TransferBlock out = query;
  out.operation = kTransferCopy;
  out.destination.cursor = bytes.data();
  out.destination.length = static_cast<std::int32_t>(bytes.size());
  ASSERT_EQ(TransferTextObjectRecord(&out), kResultSuccess);
  // As the document reader does: the attributes at a given address.
  alignas(std::max_align_t) std::uint8_t attributes[sizeof(TextObjectSettings)] = {};
  TransferBlock in{};
  in.operation = kTransferCopy;
  in.source.kind = kTransferSideStream;
  in.source.cursor = bytes.data();
  in.source.length = static_cast<std::int32_t>(bytes.size());
  // The version belongs to the side that is the stream, so it moves from the destination when
  // writing to the source when reading.
  in.source.documentVersion = kCurrentTransferFormat;
  in.destination.kind = kTransferSideObject;
  in.destination.addressingMode = kAddressGiven;
  in.destination.fieldAddress = attributes;
  in.destination.length = sizeof attributes;
  ASSERT_EQ(TransferTextObjectRecord(&in), kResultSuccess);
  TextObjectSettings settings{};
  // This copies the markup pointer along with the position. NewCaption then takes the tree, and
  // the stale pointer left in the raw bytes must not be freed.
  std::memcpy(&settings, attributes, sizeof settings);
  ObjectRecord* read = NewCaption(&settings);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(MarkupTextOf(TextData(read)->markup), "<T2xhi>");
  EXPECT_EQ(read->bounds.left, 5);
  EXPECT_EQ(read->bounds.top, 6);
}

TEST_F(CaptionRecords, ATextLongerThanItsSixteenBitLengthIsRefusedWhenWritten) {
  // 70000 is above 65535, the most a 16-bit length can say.
  const std::string run(70000, 'w');
  TextObjectSettings settings{};
  settings.markup = NewTextRun(run.data(), static_cast<std::int32_t>(run.size()), nullptr);
  ObjectRecord* caption = NewCaption(&settings);
  // The buffer has room for the whole text, so the refusal comes from the length field and not
  // from lack of space. Starting written at 1 and the bytes at 0xAA shows that the count is reset
  // and the first byte is left alone.
  std::vector<std::uint8_t> bytes(80000, 0xAA);
  std::uint32_t written = 1;
  EXPECT_EQ(WriteTextObjectRecord(caption, kCurrentTransferFormat, bytes.data(), 80000, &written), kStoredTextTooLong);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(bytes[0], 0xAA);  // nothing written
}

TEST_F(CaptionRecords, DamagedRecordsGiveTheirCodes) {
  ObjectRecord* caption = CaptionWith("<T3xabc>", 1, 2);
  const std::vector<std::uint8_t> good = Record(caption, kCurrentTransferFormat);
  constexpr std::size_t kFixed = 12;  // the header
  // After the 12-byte header come the position at 12, the text length at 16, the text at 18 and
  // its NUL. For <T3xabc>, 8 bytes long, that makes 27, padded to 28.
  std::vector<std::uint8_t> lengthPastEnd = good;
  PutLittleU16(lengthPastEnd.data() + kFixed + 4, 60000);
  std::vector<std::uint8_t> unparsable = good;
  unparsable[kFixed + 6 + 1] = 'Q';  // "<Q3xabc>"
  std::vector<std::uint8_t> withoutNul(good.begin(), good.begin() + kFixed + 6 + 8);
  // The total is lowered to the 26 bytes that remain, so that it agrees with the record and the
  // missing NUL is the one thing wrong.
  PutLittleU32(withoutNul.data() + 4, static_cast<std::uint32_t>(withoutNul.size()));
  std::vector<std::uint8_t> totalPastEnd = good;
  PutLittleU32(totalPastEnd.data() + 4, static_cast<std::uint32_t>(good.size() + 4));
  // The record as this program first wrote it, without the header.
  const std::vector<std::uint8_t> bare(good.begin() + kFixed, good.end());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ResultCode expected;
  };
  const Case cases[] = {
      {"whole", good, kResultSuccess},
      {"the header only", std::vector<std::uint8_t>(good.begin(), good.begin() + kFixed), kStoredRecordDamaged},
      {"the header and the position", std::vector<std::uint8_t>(good.begin(), good.begin() + kFixed + 4),
       kStoredRecordDamaged},
      {"a total past the record", totalPastEnd, kStoredRecordDamaged},
      {"text length past the record", lengthPastEnd, kStoredRecordDamaged},
      {"text without its NUL", withoutNul, kStoredRecordDamaged},
      {"text that does not parse", unparsable, kObjectsNotRecognised},
      {"without the header", bare, kResultSuccess},
      {"without the header, position only", std::vector<std::uint8_t>(bare.begin(), bare.begin() + 4),
       kStoredRecordDamaged},
      {"without the header, odd, without its length's second byte",
       std::vector<std::uint8_t>(bare.begin(), bare.begin() + 5), kStoredRecordDamaged},
  };
  for (const Case& c : cases) {
    TextObjectSettings back{};
    EXPECT_EQ(Read(c.bytes, kCurrentTransferFormat, &back), c.expected) << c.what;
    // Failed reads may leave no markup; whatever was read belongs to this loop.
    if (back.markup != nullptr) MarkupNodeFree(back.markup);
  }
}

TEST(TextStyleFlags, OlderRecordsCompactStyleBothWays) {
  TextStyle style{};
  style.fields[kStyleFont] = 3;
  style.fields[kStyleScriptLevel] = 2;
  // The flags 5 are 1 + 4 and turn on bold and underline but not italic. They have no place for a
  // font, so the 3 set before stays, while the script level goes from 2 back to 0.
  TextStyleFromFlags(5, 14, &style);
  EXPECT_EQ(style.fields[kStyleFont], 3);
  EXPECT_EQ(style.fields[kStyleSize], 14);
  EXPECT_EQ(style.fields[kStyleBold], kStyleOn);
  EXPECT_EQ(style.fields[kStyleItalic], 0);
  EXPECT_EQ(style.fields[kStyleUnderline], kStyleOn);
  EXPECT_EQ(style.fields[kStyleScriptLevel], 0);
  std::uint16_t flags = 0;
  std::int16_t size = 0;
  // Packing the style again must give the same pair, 5 and 14.
  TextStyleToFlags(&style, &flags, &size);
  EXPECT_EQ(flags, 5);
  EXPECT_EQ(size, 14);
}

}  // namespace
