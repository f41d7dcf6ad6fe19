// A text's own style (a caption's size, weight and colour set as a whole, a measurement's value
// text style) survives a document round trip: the text is laid out again in that style, not in
// a default.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/font_records.h"
#include "core/files/style_tables.h"
#include "core/foundation/text_style.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/sample_documents.h"

namespace {

class CaptionStyleDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetTextObjectMarkupHooks(nullptr);
    InstallTextObjectMarkup();
  }
  void TearDown() override {
    // The sample's page that was current before is gone with the test's sample.
    if (loaded_ != nullptr) SetCurrentSketch(nullptr, nullptr);
    loaded_.reset();
    SetTextObjectMarkupHooks(previous_);
  }
  // The sample written and read back, its first page current: the last object with a text.
  ObjectRecord* StoredAndRead(const SampleDocument& sample) {
    ResultCode written = 0;
    bytes_ = DocumentBytes(sample.document, false, &written);
    if (written != kResultSuccess) return nullptr;
    loaded_ = std::make_unique<LoadedDocument>(bytes_);
    if (loaded_->result > 16 || loaded_->document == nullptr) return nullptr;
    SketchRecord* page = DocumentPages(loaded_->document)[0];
    SetCurrentSketch(page, nullptr);
    ObjectRecord* read = nullptr;
    for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
      if (HasTextPart(each)) read = each;
    }
    return read;
  }
  static void ExpectSameStyle(const TextStyle& read, const TextStyle& expected) {
    for (int field = 0; field < 10; ++field) EXPECT_EQ(read.fields[field], expected.fields[field]) << "style field " << field;
  }
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<LoadedDocument> loaded_;

 private:
  const TextObjectMarkupHooks* previous_ = nullptr;
};

TEST_F(CaptionStyleDocuments, AWholeCaptionStyleIsReadBackIntoTheText) {
  SampleDocument sample;
  TextStyle styled{};
  ObjectRecord* caption = NewRestyledTestCaption(&styled);
  ASSERT_NE(caption, nullptr);
  const ShortRect bounds = caption->bounds;

  ObjectRecord* read = StoredAndRead(sample);
  ASSERT_NE(read, nullptr);
  ExpectSameStyle(TextData(read)->style, styled);
  RelayoutObjectText(read, false);
  EXPECT_EQ(read->bounds.right - read->bounds.left, bounds.right - bounds.left);
  EXPECT_EQ(read->bounds.bottom - read->bounds.top, bounds.bottom - bounds.top);
  ResultCode again = 0;
  EXPECT_EQ(DocumentBytes(loaded_->document, false, &again), bytes_);
}

// A caption given a width to wrap at keeps it through the file while its text still fits on one
// line, or ends its lines only where the person did: it wraps again after reopening.
TEST_F(CaptionStyleDocuments, ACaptionThatWrapsStillWrapsAfterSavingAndReopening) {
  for (const char* markup : {"<T5xshort>", "<VL<T3xone><T3xtwo>>"}) {
    SCOPED_TRACE(markup);
    SampleDocument sample;
    ObjectRecord* caption = NewTestCaption(markup, Preferences.defaultTextStyles[kTextKindTextObject], 40, 50);
    ASSERT_NE(caption, nullptr);
    MarkupSetWrapWidth(&TextData(caption)->markup, 120, 0);
    RelayoutObjectText(caption, false);
    ASSERT_EQ(MarkupWrapWidth(TextData(caption)->markup, nullptr), 120);

    ObjectRecord* read = StoredAndRead(sample);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(MarkupWrapWidth(TextData(read)->markup, nullptr), 0) << "the text wraps";
    // Laid out as the page is shown, the width is measured again from the text, and still wraps.
    RelayoutObjectText(read, false);
    EXPECT_GT(MarkupWrapWidth(TextData(read)->markup, nullptr), 0);
    ResultCode again = 0;
    LoadedDocument twice(DocumentBytes(loaded_->document, false, &again));
    ASSERT_EQ(again, kResultSuccess);
    ASSERT_NE(twice.document, nullptr);
    ObjectRecord* second = nullptr;
    for (ObjectRecord* each = DocumentPages(twice.document)[0]->firstObject; each != nullptr; each = each->next) {
      if (HasTextPart(each)) second = each;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_NE(MarkupWrapWidth(TextData(second)->markup, nullptr), 0) << "and wraps after a second save";
    SetCurrentSketch(nullptr, nullptr);
    loaded_.reset();
  }
}

// The value text is made in the value texts' style, which its object keeps too: reading the
// object's style back into the text changes nothing.
TEST_F(CaptionStyleDocuments, AMeasurementKeepsTheStyleItsValueTextWasMadeIn) {
  SampleDocument sample;
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {sample.Point(10, 20), sample.Point(40, 60)});
  ASSERT_NE(distance, nullptr);
  const TextStyle made = Measurement(distance)->text.style;
  ObjectRecord* read = StoredAndRead(sample);
  ASSERT_NE(read, nullptr);
  ExpectSameStyle(Measurement(read)->text.style, made);
}

// Two machines' font tables: the same faces under other numbers.
struct Face {
  std::int16_t number;
  const char* name;
};
constexpr Face kWritingFaces[] = {{1, "Plain"}, {3, "Mono"}, {5, "Serif"}};
constexpr Face kReadingFaces[] = {{4, "Plain"}, {3, "Mono"}, {9, "Serif"}};
const Face* Faces = kWritingFaces;

bool DescribeFace(std::int16_t number, FontRecord* record) {
  for (int i = 0; i < 3; ++i) {
    if (Faces[i].number != number) continue;
    *record = FontRecord{};
    std::strcpy(record->faceName, Faces[i].name);
    return true;
  }
  return false;
}

std::int16_t NumberOfFace(const FontRecord* record) {
  for (int i = 0; i < 3; ++i) {
    if (record != nullptr && std::strcmp(Faces[i].name, record->faceName) == 0) return Faces[i].number;
  }
  return 1;
}

std::string StoredText(const ObjectRecord* object) {
  const MarkupWriteOptions options{nullptr, nullptr, 0};
  std::string text(static_cast<std::size_t>(MarkupSerialize(TextData(object)->markup, nullptr, &options)), '\0');
  MarkupSerialize(TextData(object)->markup, text.data(), &options);
  return text;
}

// A font named inside a caption's text goes into the document's font table and is stored as its
// index there, the first font (index 0) too; read on a machine that numbers its fonts otherwise,
// the text names the font of the same face.
TEST_F(CaptionStyleDocuments, FontsInsideATextTravelByTheirFaceNames) {
  static const FontTableAccess faces{DescribeFace, NumberOfFace};
  struct Restore {
    const FontTableAccess* previous;
    ~Restore() { SetFontTableAccess(previous); }
  } restore{SetFontTableAccess(&faces)};
  Faces = kWritingFaces;
  SampleDocument sample;
  TextStyle style = Preferences.defaultTextStyles[kTextKindTextObject];
  style.fields[kStyleFont] = 1;
  ASSERT_NE(SampleDocument::Caption("<T2xab>", style, 40, 50), nullptr);
  style.fields[kStyleFont] = 3;
  ObjectRecord* fonts = SampleDocument::Caption("<H<SP1<T2xcd>><SP5<T2xef>>>", style, 40, 90);
  ASSERT_NE(fonts, nullptr);
  const std::string shown = StoredText(fonts);
  ASSERT_NE(shown.find("SP1<"), std::string::npos) << shown;
  ASSERT_NE(shown.find("SP5<"), std::string::npos) << shown;
  ResultCode written = 0;
  bytes_ = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  const std::string stored(bytes_.begin(), bytes_.end());
  EXPECT_NE(stored.find("<SP0<T2xcd>>"), std::string::npos) << "font 1 is the table's first";
  EXPECT_NE(stored.find("<SP2<T2xef>>"), std::string::npos) << "font 5 its third, after the caption's own 3";

  Faces = kReadingFaces;
  loaded_ = std::make_unique<LoadedDocument>(bytes_);
  ASSERT_NE(loaded_->document, nullptr);
  SketchRecord* page = DocumentPages(loaded_->document)[0];
  SetCurrentSketch(page, nullptr);
  const std::string read = StoredText(page->lastObject);
  EXPECT_NE(read.find("SP4<T2xcd>"), std::string::npos) << read;
  EXPECT_NE(read.find("SP9<T2xef>"), std::string::npos) << read;
}

// As many distinct styles as the 16-bit style index reaches: every caption reads back its own,
// the last ones (past index 65,535 of a wrapping index) included; one style more and the save is
// refused as a whole, with no bytes, rather than giving captions another caption's style.
TEST_F(CaptionStyleDocuments, EveryStyleTheStyleIndexReachesReadsBackAndOneMoreRefusesTheSave) {
  SampleDocument sample;
  for (std::uint32_t i = 0; i < kMostStoredStyles; ++i) {
    ASSERT_NE(SampleDocument::ColouredCaption(i), nullptr);
  }
  // A repeat of an early style adds no style.
  ASSERT_NE(SampleDocument::Caption("<T1xa>", SampleDocument::CaptionColourStyle(7), 5, 5), nullptr);
  ResultCode written = 0;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  {
    LoadedDocument loaded(bytes);
    ASSERT_EQ(loaded.result, kResultSuccess);
    const std::vector<ObjectRecord*> objects = PageObjects(DocumentPages(loaded.document)[0]);
    ASSERT_EQ(objects.size(), kMostStoredStyles + 1);
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i <= kMostStoredStyles; ++i) {
      const TextStyle expected = SampleDocument::CaptionColourStyle(i < kMostStoredStyles ? i : 7);
      const TextStyle& read = ObjectTextStyle(objects[i])->style;
      wrong += std::memcmp(read.fields, expected.fields, 10 * sizeof(std::int16_t)) != 0 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);
  }

  ASSERT_NE(SampleDocument::ColouredCaption(kMostStoredStyles), nullptr);
  (void)DocumentBytes(sample.document, false, &written);
  EXPECT_EQ(written, kTooManyTextStyles);
  // The handheld form gives each caption its style inline and has no such limit.
  EXPECT_FALSE(DocumentBytes(sample.document, true, &written).empty());
  EXPECT_LT(written, kFirstFatalResult);
}

}  // namespace
