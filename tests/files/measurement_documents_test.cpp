// Measurements and coordinate systems stored in documents and read back: values, caption modes,
// precisions and custom captions survive, a system keeps its grid form, and what was read
// writes the same bytes again. Also the value record itself, older layouts and damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_record.h"
#include "core/model/objects/text_objects.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/sample_documents.h"

namespace {

// Keeps the order of the page's chain, which the test relies on when it pairs loaded measurements
// with originals by index. A page without such objects gives an empty vector.
std::vector<ObjectRecord*> OfClass(SketchRecord* page, std::int32_t objectClass) {
  std::vector<ObjectRecord*> found;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == objectClass) found.push_back(each);
  }
  return found;
}

class MeasurementDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are shared state outside the fixture. Clearing them returns the ones in force, and
    // this has to come before the install, or the fixture would remember its own hooks and
    // TearDown would not bring back the earlier ones.
    previous_ = SetTextObjectMarkupHooks(nullptr);
    InstallTextObjectMarkup();
  }
  void TearDown() override { SetTextObjectMarkupHooks(previous_); }
  const TextObjectMarkupHooks* previous_ = nullptr;
};

TEST_F(MeasurementDocuments, StoredAndReadBack) {
  SampleDocument sample;
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(40, 60);
  SampleDocument::Label(a, "A");
  SampleDocument::Label(b, "B");
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
  // The same two points in reverse order, so both distances have the same value and differ in what
  // is set on them next: a precision on the first, a custom caption on the second.
  ObjectRecord* named = sample.Make(MeasureDistanceConstruction, {b, a});
  ASSERT_NE(distance, nullptr);
  ASSERT_NE(named, nullptr);
  Measurement(distance)->precision = 3;
  MarkupNode* custom = nullptr;
  // Codes up to the warning level are accepted; anything above it stops the test before the
  // caption is used.
  ASSERT_LE(MarkupParse(&custom, "<T'Span'>", nullptr), kMarkupParseWarning);
  SetValueCaptionMode(named, kCaptionCustom, custom);

  ObjectRecord* origin = sample.Point(100, 100);
  ObjectRecord* unit = sample.Make(HorizontalUnitPointConstruction, {origin}, 2);
  *reinterpret_cast<double*>(PointerListData(unit->data)) = 20;
  // The 20 was written directly into the point's data, so the point is updated here, before the
  // vertical unit point and the axes are built on it.
  UpdateObject(unit, nullptr, true);
  ObjectRecord* vertical = sample.Make(VerticalUnitPointFromPointsConstruction, {unit}, 2);
  // One variable serves both axes: it holds 1 while x is made and is set to 0 before y is made.
  std::int32_t horizontal = 1;
  ObjectRecord* x = sample.Make(AxisThroughOriginConstruction, {origin, unit}, 0, &horizontal);
  horizontal = 0;
  ObjectRecord* y = sample.Make(AxisThroughOriginConstruction, {origin, vertical}, 0, &horizontal);
  // Handed to the system as its creation parameter and looked for again as the grid form after
  // loading.
  std::int32_t form = kPolarGrid;
  ObjectRecord* system = sample.Make(CoordinateSystemOfAxesConstruction, {x, y}, 0, &form);
  ASSERT_NE(system, nullptr);
  // The abscissa below is measured in this system, so an undefined system stops the test here.
  ASSERT_TRUE(system->defined);
  ObjectRecord* abscissa = sample.Make(MeasureAbscissaConstruction, {b, system});
  ASSERT_NE(abscissa, nullptr);

  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  ASSERT_NE(loaded.document, nullptr);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  SetCurrentSketch(page, nullptr);
  const auto measurements = OfClass(page, kMeasurementClass);
  ASSERT_EQ(measurements.size(), 3u);
  // Listed in the order they were created, which must match the order in which the loaded page
  // yields its measurements; a new measurement in this test needs its place here and in the count
  // above.
  const ObjectRecord* originals[] = {distance, named, abscissa};
  for (std::size_t i = 0; i < 3; ++i) {
    const MeasurementData* read = Measurement(measurements[i]);
    const MeasurementData* written = Measurement(originals[i]);
    EXPECT_EQ(measurements[i]->constructionIndex, originals[i]->constructionIndex);
    EXPECT_EQ(read->precision, written->precision) << i;
    EXPECT_EQ(read->captionMode, written->captionMode) << i;
    EXPECT_DOUBLE_EQ(read->value, written->value) << i;
    // Checked against 1 instead of the original's flag, so two undefined values cannot pass as
    // equal.
    EXPECT_EQ(read->valueDefined, 1) << i;
    EXPECT_EQ(measurements[i]->bounds.left, originals[i]->bounds.left) << i;
  }
  ASSERT_NE(Measurement(measurements[1])->customCaption, nullptr);
  EXPECT_EQ(PlainText(Measurement(measurements[1])->customCaption), "Span");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the text begins with the custom name. The number after it is not checked.
  EXPECT_EQ(PlainText(Measurement(measurements[1])->text.markup, kMarkupWriteChosenOnly).rfind("Span = ", 0), 0u);
  const auto systems = OfClass(page, kCoordinateSystemClass);
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(ObjectClassData<CoordinateSystemData>(systems[0])->gridForm, kPolarGrid);

  ResultCode again = -1;
  EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
  EXPECT_EQ(again, kResultSuccess);
}

// A stored record read into settings.
struct ReadBack {
  ResultCode result = -1;
  // Zeroed so that both markup pointers are null before a read; the destructor and the check on
  // refused records depend on this.
  MeasurementSettings settings{};
  // Frees the trees a read has left in the settings. Hand this struct on by pointer, as Read does,
  // because a copy would free the same trees a second time.
  ~ReadBack() {
    if (settings.text.markup != nullptr) MarkupNodeFree(settings.text.markup);
    if (settings.customCaption != nullptr) MarkupNodeFree(settings.customCaption);
  }
};

// Runs one transfer from a byte stream into the settings in memory, with the version telling the
// reader which layout to expect. The record is a copy that ends with the call, and its size is the
// limit given to the reader.
void Read(std::vector<std::uint8_t> record, std::int32_t version, ReadBack* back) {
  TransferBlock block{};
  block.operation = kTransferCopy;
  block.source.kind = kTransferSideStream;
  block.source.cursor = record.data();
  block.source.length = static_cast<std::int32_t>(record.size());
  block.source.sectionVersion = version;
  block.destination.kind = kTransferSideMemory;
  block.destination.cursor = reinterpret_cast<std::uint8_t*>(&back->settings);
  block.destination.length = sizeof back->settings;
  back->result = TransferMeasurementStream(&block);
}

// Position (5, 7), the text, its NUL padded to the part, then the part's bytes.
std::vector<std::uint8_t> Record(const std::string& text, std::initializer_list<std::uint16_t> part) {
  // Three 16-bit words, low byte first: the two coordinates and the text length without its NUL.
  // The length's high byte is fixed at 0, so texts must stay under 256 bytes. For "<0>" this gives
  // 6 + 3 + 1 = 10 bytes, padded to 12; a part of three words makes 18, padded to 20.
  std::vector<std::uint8_t> record = {5, 0, 7, 0, static_cast<std::uint8_t>(text.size()), 0};
  record.insert(record.end(), text.begin(), text.end());
  record.push_back(0);
  while (record.size() % 4 != 0) record.push_back(0);
  for (std::uint16_t word : part) {
    record.push_back(static_cast<std::uint8_t>(word & 0xFF));
    record.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  while (record.size() % 4 != 0) record.push_back(0);
  return record;
}

TEST(MeasurementRecord, CurrentAndOlderLayouts) {
  struct Case {
    std::vector<std::uint8_t> record;
    std::int32_t version;
    std::int32_t mode;
    std::int32_t precision;
    const char* custom;  // null: none
  };
  // In the version 4 rows the second word of the part selects the caption mode and the third is
  // the precision; 9 and 7 come back as the label mode and 5. The older rows hold plain text, from
  // which the name before the equals sign becomes the custom caption: "Length = " gives "Length".
  // A blank name gives the no-name mode, and a third word of 1 in version 1 gives the template
  // name with no custom caption.
  const Case cases[] = {
      {Record("<0>", {6, 1, 3}), 4, kCaptionNoName, 3, nullptr},
      {Record("<0>", {6, 9, 7}), 4, kCaptionLabel, 5, nullptr},  // out of range values are capped
      {Record("<T'Gap'>", {6, 2, 2}), 4, kCaptionCustom, 2, "Gap"},
      {Record("Length = ", {9, 0, 0, 2}), 1, kCaptionCustom, 2, "Length"},
      {Record("  = ", {4, 0, 0, 1}), 1, kCaptionNoName, 1, nullptr},
      {Record("Length = ", {9, 0, 1, 4}), 1, kCaptionTemplateName, 4, nullptr},
      {Record("d =", {0, 3, 0, 0, 3}), 2, kCaptionCustom, 3, "d"},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so nothing from an earlier read is left over and its trees are freed
    // at the end of the pass.
    ReadBack back;
    Read(c.record, c.version, &back);
    EXPECT_EQ(back.result, kResultSuccess) << c.version << " " << c.mode;
    EXPECT_EQ(back.settings.text.h, 5);
    EXPECT_EQ(back.settings.text.v, 7);
    EXPECT_EQ(back.settings.captionMode, c.mode);
    EXPECT_EQ(back.settings.precision, c.precision);
    if (c.custom == nullptr) {
      EXPECT_EQ(back.settings.customCaption, nullptr);
    } else {
      ASSERT_NE(back.settings.customCaption, nullptr);
      EXPECT_EQ(PlainText(back.settings.customCaption), c.custom);
    }
  }
}

TEST(MeasurementRecord, DamagedRecordsAreRefusedWithoutReadingPastThem) {
  std::vector<std::uint8_t> whole = Record("<T'Gap'>", {6, 2, 2});
  // A text length beyond the record, a record cut inside its part, a text that does not parse.
  std::vector<std::uint8_t> tooLong = whole;
  // Byte 4 is the low byte of the text length, so the record claims 200 bytes of text while
  // holding 24 bytes altogether.
  tooLong[4] = 200;
  // The text and its padding fill 16 bytes, so dropping 4 of 24 leaves only 4 of the part's 6
  // bytes.
  std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 4);
  // The lengths here are consistent, but the quote and bracket are never closed, so the failure
  // comes from parsing the text.
  std::vector<std::uint8_t> broken = Record("<T'Gap", {6, 2, 2});
  struct Case {
    std::vector<std::uint8_t> record;
    ResultCode result;
  };
  // The last row has 3 bytes, fewer than the 6 that come before the text.
  const Case cases[] = {{tooLong, kStoredRecordDamaged}, {cut, kStoredRecordDamaged}, {broken, 9},
                        {{1, 2, 3}, kStoredRecordDamaged}};
  for (const Case& c : cases) {
    ReadBack back;
    Read(c.record, 4, &back);
    EXPECT_EQ(back.result, c.result) << c.record.size();
    // A refused record must leave no text tree behind in the settings, even when the failure comes
    // as late as the parse.
    EXPECT_EQ(back.settings.text.markup, nullptr);
  }
}

}  // namespace
