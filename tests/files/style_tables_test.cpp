// The font and style tables of sketch streams and the object header record: one style chunk per
// distinct style, fonts by face name, font indexes out of range, names without their NUL, and the
// stored codes of constructions, categories and classes.
#include "core/files/style_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/chunks.h"
#include "core/files/font_records.h"
#include "core/files/object_header_record.h"
#include "core/foundation/memory.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A font table of three faces; records asked about are kept.
std::vector<std::string> AskedNames;
// Fills the record for font numbers 1 to 3 and answers false for the others before touching it.
// The flags are sixteen times the number, so the written bytes also tell the faces apart: Mono,
// number 3, has 48.
bool DescribeThree(std::int16_t number, FontRecord* record) {
  static const char* const kFaces[] = {"Serif", "Sans Condensed", "Mono"};
  if (number < 1 || number > 3) return false;
  *record = FontRecord{};
  record->flags = static_cast<std::uint16_t>(number * 16);
  std::strcpy(record->faceName, kFaces[number - 1]);
  return true;
}
std::int16_t NumberOfRecord(const FontRecord* record) {
  // A null record gets the answer 1 and leaves no entry in AskedNames.
  if (record == nullptr) return 1;
  AskedNames.emplace_back(record->faceName);
  // Only Mono is 3; each other name, known or not, becomes 2. Serif would come back as 2 as well,
  // so a round trip through this table holds for fonts 2 and 3 alone.
  return AskedNames.back() == "Mono" ? 3 : 2;
}
constexpr FontTableAccess kThreeFonts{DescribeThree, NumberOfRecord};

// Gives each test a memory stream and the three-font table, and owns the object records the tests
// make. The font table is shared by the whole program, so the earlier one is kept in previous_ and
// put back at the end.
class StyleTables : public ::testing::Test {
 protected:
  void SetUp() override {
    StreamsInit();
    previous_ = SetFontTableAccess(&kThreeFonts);
    AskedNames.clear();
    ASSERT_EQ(StreamOpenMemory(0, &stream_), kResultSuccess);
  }
  void TearDown() override {
    // The label blocks are reached through the records in objects_, so they are freed while those
    // bytes still exist.
    for (auto& bytes : objects_) FreeObjectLabelBlock(reinterpret_cast<ObjectRecord*>(bytes.data()));
    EXPECT_EQ(StreamFree(stream_), kResultSuccess);
    SetFontTableAccess(previous_);
  }
  // An object record with only the header and style fields the tables read.
  ObjectRecord* Object(std::int16_t font, std::int16_t size) {
    // Each record lives in a byte vector of its own. When objects_ grows, the inner vectors are
    // moved and their buffers stay where they are, so the pointers returned by earlier calls
    // remain valid. Records stored directly in one growing vector would lose them.
    objects_.emplace_back(sizeof(ObjectRecord), 0);
    auto* object = reinterpret_cast<ObjectRecord*>(objects_.back().data());
    object->objectClass = kPointClass;
    // The style is initialised before font and size are set, so the initialiser cannot overwrite
    // them.
    TextStyleInit(&MutableObjectTextStyle(object)->style, 1);
    MutableObjectTextStyle(object)->style.fields[kStyleFont] = font;
    MutableObjectTextStyle(object)->style.fields[kStyleSize] = size;
    return object;
  }
  // Reads the whole stream back from its start. It leaves the position at 0 again, so a test can
  // go on to load the same chunks without seeking.
  Bytes Written() {
    std::uint32_t size = 0;
    EXPECT_EQ(StreamSize(stream_, &size), kResultSuccess);
    Bytes bytes(size);
    EXPECT_EQ(StreamSeekTo(stream_, 0), kResultSuccess);
    EXPECT_EQ(StreamRead(stream_, bytes.data(), size), kResultSuccess);
    EXPECT_EQ(StreamSeekTo(stream_, 0), kResultSuccess);
    return bytes;
  }

  StreamHandle stream_ = 0;
  const FontTableAccess* previous_ = nullptr;
  std::vector<Bytes> objects_;
};

TEST_F(StyleTables, EqualStylesAreStoredOnceAndFontsByName) {
  // The first and third objects agree in font and size, so three objects need two styles, and
  // indexes holds one style index for each object.
  ObjectRecord* objects[] = {Object(2, 12), Object(3, 10), Object(2, 12)};
  SaveStyleTables tables;
  std::uint32_t indexes[3];
  ASSERT_EQ(BuildStyleTables(&tables, objects, 3, indexes), kResultSuccess);
  EXPECT_EQ(tables.styles.Count(), 2u);
  EXPECT_EQ(indexes[0], indexes[2]);
  EXPECT_NE(indexes[0], indexes[1]);
  ASSERT_EQ(WriteStyleTables(stream_, tables, false), kResultSuccess);
  const Bytes bytes = Written();
  // 1201 "Sans Condensed" (14 letters: 19 made even, 20), 1201 "Mono" (4: 9 made even, 10), then two 1203.
  ASSERT_EQ(bytes.size(), (8 + 20) + (8 + 10) + 2 * (8 + 20));
  // A chunk here is eight bytes of header and then its data. The first byte is the low byte of the
  // size, 20, so the second chunk starts at 8 + 20 = 28 and its data at 36. In the font data the
  // flags take two bytes and the name follows, at 8 + 2 for the first font.
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(bytes[28], 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8 + 2)), "Sans Condensed");
  EXPECT_EQ(bytes[36], 48);  // Mono's flags

  LoadStyleTables loaded;
  ASSERT_EQ(PrepareLoadStyleTables(&loaded, StreamContext{1, 4, 4}), kResultSuccess);
  // Fonts are read before styles, because a stored style names its font by an index into the fonts
  // already read.
  ASSERT_EQ(ReadFontChunks(stream_, &loaded), kResultSuccess);
  ASSERT_EQ(ReadStyleChunks(stream_, &loaded), kResultSuccess);
  ASSERT_EQ(loaded.styles.Count(), 2u);
  // The number has gone out as a name and come back through NumberOfRecord: font 2 was stored as
  // Sans Condensed, and that name answers 2.
  EXPECT_EQ(loaded.styles[indexes[0]].fields[kStyleFont], 2);
  EXPECT_EQ(loaded.styles[indexes[1]].fields[kStyleFont], 3);
  EXPECT_EQ(loaded.styles[indexes[1]].fields[kStyleSize], 10);
}

TEST_F(StyleTables, FontIndexesOutOfRangeAndNamesWithoutTheirNul) {
  // A face name of 40 letters and no NUL: the name ends at its field.
  Bytes font(42, 'x');
  // The first two bytes are the flags, which leaves 42 - 2 = 40 letters up to the end of the
  // chunk.
  font[0] = 0;
  font[1] = 0;
  ASSERT_EQ(WriteChunk(stream_, static_cast<std::uint32_t>(font.size()), kTagFont, font.data()), kResultSuccess);
  Bytes style(20, 0);
  style[0] = 7;  // font index 7 of one font read
  ASSERT_EQ(WriteChunk(stream_, 20, kTagStyle, style.data()), kResultSuccess);
  EXPECT_EQ(StreamSeekTo(stream_, 0), kResultSuccess);
  LoadStyleTables loaded;
  ASSERT_EQ(PrepareLoadStyleTables(&loaded, StreamContext{1, 4, 4}), kResultSuccess);
  ASSERT_EQ(ReadFontChunks(stream_, &loaded), kResultSuccess);
  ASSERT_EQ(AskedNames.size(), 1u);
  // The name is cut to one less than the field, which leaves room for the closing NUL.
  EXPECT_EQ(AskedNames[0], std::string(kFaceNameSize - 1, 'x'));
  ASSERT_EQ(ReadStyleChunks(stream_, &loaded), kResultSuccess);
  // Index 7 lies outside a table of one font, so the style falls back to the first font read.
  EXPECT_EQ(loaded.styles[0].fields[kStyleFont], loaded.fonts[0]);
}

// A font table that names every font number, "F" and the number, and reads the names back.
bool DescribeEvery(std::int16_t number, FontRecord* record) {
  *record = FontRecord{};
  // The longest name in the test below is F-20000, and snprintf would cut a longer one to the
  // field and still end it with a NUL.
  std::snprintf(record->faceName, kFaceNameSize, "F%d", number);
  return true;
}
std::int16_t NumberOfEvery(const FontRecord* record) {
  // Skips the F and reads the number with its sign, so F-20000 gives -20000 again.
  return record != nullptr ? static_cast<std::int16_t>(std::atoi(record->faceName + 1)) : 1;
}
constexpr FontTableAccess kEveryFont{DescribeEvery, NumberOfEvery};

// More fonts than a signed 16-bit index counts: every style names its own font, and the styles
// of fonts past index 32,767 come back with those fonts, not the first one's.
TEST_F(StyleTables, AFontTableLongerThanASignedIndexIsReadWhole) {
  // Replaces the table set in SetUp for this test only. TearDown still restores previous_, the
  // table from before the fixture.
  SetFontTableAccess(&kEveryFont);
  // The font numbers run from -20000 to 19999. They are all different and fit a signed 16-bit
  // field, while their count passes 32,767.
  constexpr std::int32_t kFonts = 40000;
  std::vector<ObjectRecord*> objects;
  for (std::int32_t i = 0; i < kFonts; ++i) objects.push_back(Object(static_cast<std::int16_t>(i - 20000), 12));
  SaveStyleTables tables;
  std::vector<std::uint32_t> indexes(objects.size());
  ASSERT_EQ(BuildStyleTables(&tables, objects.data(), kFonts, indexes.data()), kResultSuccess);
  ASSERT_EQ(tables.fonts.Count(), static_cast<std::uint32_t>(kFonts));
  ASSERT_EQ(WriteStyleTables(stream_, tables, false), kResultSuccess);
  EXPECT_EQ(StreamSeekTo(stream_, 0), kResultSuccess);
  LoadStyleTables loaded;
  ASSERT_EQ(PrepareLoadStyleTables(&loaded, StreamContext{1, 4, 4}), kResultSuccess);
  ASSERT_EQ(ReadFontChunks(stream_, &loaded), kResultSuccess);
  ASSERT_EQ(ReadStyleChunks(stream_, &loaded), kResultSuccess);
  ASSERT_EQ(loaded.styles.Count(), static_cast<std::uint32_t>(kFonts));
  // Both ends and the two sides of the signed limit: 32767 must give font 12767 and 32768 font
  // 12768. An index that turned negative would show up as another font.
  for (const std::int32_t i : {0, 32767, 32768, kFonts - 1}) {
    EXPECT_EQ(loaded.styles[indexes[i]].fields[kStyleFont], i - 20000) << i;
  }
}

TEST(ObjectHeaderRecord, StoredCodesBothWays) {
  struct Case {
    const char* name;
    std::int32_t construction, category, objectClass;
    std::uint16_t storedConstruction, storedCategory;
    std::int32_t readCategory;
  };
  const Case cases[] = {
      {"midpoint", MidpointConstruction, kMidpointCategory, kPointClass, 1, 11, kMidpointCategory},
      {"axis", AxisThroughOriginConstruction, kAxisCategory, kAxisClass, 58, 38, kAxisCategory},
      {"a table family category the reader falls back from", ValueTableConstruction, kTableFamilyCategory, kTableClass,
       91, 82, kValueTableCategory},
  };
  SketchRecord sketch{};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> storage(sizeof(ObjectRecord), 0);
    auto* object = reinterpret_cast<ObjectRecord*>(storage.data());
    object->constructionIndex = c.construction;
    object->category = static_cast<std::uint8_t>(c.category);
    object->objectClass = static_cast<std::uint8_t>(c.objectClass);
    // Red is the low byte of a colour, so the first colour byte of the record, at offset 12, must
    // be 1.
    object->colour = 0x030201;
    std::uint8_t record[16] = {};
    TransferSide source{};
    source.kind = kTransferSideObject;
    source.object = object;
    TransferSide destination{};
    destination.kind = kTransferSideStream;
    destination.cursor = record;
    destination.sectionVersion = 4;
    TransferBlock block{kTransferCopy, 0, source, destination};
    ASSERT_EQ(TransferObjectHeader(&block), kResultSuccess) << c.name;
    // Codes are two bytes, low byte first: the construction at offset 0 and the category at offset
    // 8. The axis gives 58 and 38.
    EXPECT_EQ(record[0] | record[1] << 8, c.storedConstruction) << c.name;
    EXPECT_EQ(record[8] | record[9] << 8, c.storedCategory) << c.name;
    EXPECT_EQ(record[12], 1) << c.name;
    ObjectTemplate read{};
    ASSERT_EQ(ReadObjectHeaderRecord(record, 16, StreamContext{1, 4, 4}, &sketch, &read), kResultSuccess) << c.name;
    EXPECT_EQ(read.constructionIndex, c.construction) << c.name;
    // The category may differ from the one written: the table family is stored as 82 and read as
    // the value table category.
    EXPECT_EQ(read.category, c.readCategory) << c.name;
    EXPECT_EQ(read.colour, 0x030201u) << c.name;
    // The handheld edition knows no class above 11.
    block.destination.sectionVersion = 1;
    // The same block is sent again with only the section version changed, so a different result
    // comes from the version check: 10 for a class above 11, otherwise 0.
    EXPECT_EQ(TransferObjectHeader(&block), c.objectClass > 11 ? 10 : 0) << c.name;
  }
  const std::uint8_t shortRecord[11] = {};
  ObjectTemplate read{};
  // Eleven bytes end before the colour at offset 12, and the reader reports damage.
  EXPECT_EQ(ReadObjectHeaderRecord(shortRecord, 11, StreamContext{1, 4, 4}, &sketch, &read), kStoredRecordDamaged);
  // Only the first byte is set, so the construction code is 93, which the reader refuses with
  // result 9; 91 was still accepted above.
  std::uint8_t unknown[16] = {93};
  EXPECT_EQ(ReadObjectHeaderRecord(unknown, 16, StreamContext{1, 4, 4}, &sketch, &read), 9);
}

}  // namespace
