// A text's own style (a caption's size, weight and colour set as a whole, a measurement's value
// text style) survives a document round trip: the text is laid out again in that style, not in
// a default.
#include <gtest/gtest.h>

#include <vector>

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
#include "core/text/text_object_markup.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/sample_documents.h"

namespace {

class CaptionStyleDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetTextObjectMarkupHooks(nullptr);
    InstallTextObjectMarkup();
  }
  void TearDown() override { SetTextObjectMarkupHooks(previous_); }
  const TextObjectMarkupHooks* previous_ = nullptr;
};

TEST_F(CaptionStyleDocuments, AWholeCaptionStyleIsReadBackIntoTheText) {
  SampleDocument sample;
  TextStyle styled = Preferences.defaultTextStyles[kTextKindTextObject];
  styled.fields[kStyleSize] = static_cast<std::int16_t>(styled.fields[kStyleSize] * 2 + 4);
  styled.fields[kStyleBold] = 2;
  styled.fields[kStyleRed] = 200;
  ObjectRecord* caption = NewTestCaption("<T5xlarge>", Preferences.defaultTextStyles[kTextKindTextObject], 40, 50);
  ASSERT_NE(caption, nullptr);
  SetTextObjectStyle(caption, &styled, caption->textStyle.fontSlot);
  RelayoutObjectText(caption, false);
  const ShortRect bounds = caption->bounds;

  ResultCode written = 0;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_LE(loaded.result, 16);
  ASSERT_NE(loaded.document, nullptr);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  SketchRecord* previous = nullptr;
  SetCurrentSketch(page, &previous);
  ObjectRecord* read = nullptr;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (HasTextPart(each)) read = each;
  }
  ASSERT_NE(read, nullptr);
  for (int field = 0; field < 10; ++field) {
    EXPECT_EQ(TextData(read)->style.fields[field], styled.fields[field]) << "style field " << field;
  }
  RelayoutObjectText(read, false);
  EXPECT_EQ(read->bounds.right - read->bounds.left, bounds.right - bounds.left);
  EXPECT_EQ(read->bounds.bottom - read->bounds.top, bounds.bottom - bounds.top);
  ResultCode again = 0;
  EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
  SetCurrentSketch(previous, nullptr);
}

TEST_F(CaptionStyleDocuments, AMeasurementKeepsTheStyleItsValueTextWasMadeIn) {
  SampleDocument sample;
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(40, 60);
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  const TextStyle made = Measurement(distance)->text.style;

  ResultCode written = 0;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_NE(loaded.document, nullptr);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  ObjectRecord* read = nullptr;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (HasTextPart(each)) read = each;
  }
  ASSERT_NE(read, nullptr);
  for (int field = 0; field < 10; ++field) {
    EXPECT_EQ(Measurement(read)->text.style.fields[field], made.fields[field]) << "style field " << field;
  }
}

}  // namespace
