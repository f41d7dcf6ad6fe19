// Merged texts stored in documents and read back: a text merged side by side, one made from a
// template and one merged to a point keep their parents and show the same texts, rendered from
// their live references again after reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/live_references.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/merged_texts.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/sample_documents.h"

namespace {

// The list order of the page is kept, and the test depends on it: the texts read back are compared
// by position with the ones merged before writing. Both constructions are matched because merging
// to a point gives a different construction from the other two merges.
std::vector<ObjectRecord*> MergedTextsOf(SketchRecord* page) {
  std::vector<ObjectRecord*> found;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->constructionIndex == MergedTextConstruction || each->constructionIndex == TextMergedToPointConstruction) {
      found.push_back(each);
    }
  }
  return found;
}

// Both sides of the comparison go through this one call, so equal strings mean the same plain
// text, not the same markup.
std::string Shown(const ObjectRecord* text) { return PlainText(TextData(text)->markup, kMarkupWriteChosenOnly); }

class MergedTextDocuments : public ::testing::Test {
 protected:
  // The call with null hands back the hooks that were in place, so it has to come before the
  // installing calls; TearDown puts those hooks back for the tests that follow.
  void SetUp() override {
    previous_ = SetTextObjectMarkupHooks(nullptr);
    InstallTextObjectMarkup();
    InstallCaptionEditing();
  }
  void TearDown() override { SetTextObjectMarkupHooks(previous_); }
  // The command takes its input from the selection and leaves its result there, so earlier
  // selections are cleared first and the objects are selected in the order given. Two objects go
  // in at each call here; if they were still selected afterwards, the count would be 2 and null
  // would be returned.
  static ObjectRecord* Merge(std::initializer_list<ObjectRecord*> objects, bool toPoint) {
    DeselectAll();
    for (ObjectRecord* object : objects) SelectObject(object);
    MergeTextCommand(toPoint);
    return SelectionCount() == 1 ? CurrentSketch->selectionHead : nullptr;
  }
  // A text read from a document gets the captions' default style: so do these.
  static ObjectRecord* Caption(const char* markup) {
    return NewTestCaption(markup, Preferences.defaultTextStyles[kTextKindTextObject], 50, 60);
  }
  const TextObjectMarkupHooks* previous_ = nullptr;
};

// One text of each kind is made, its shown text is noted, and the document is written and read.
// The same strings must come back from the copies, and the copies must still hang on their
// parents.
TEST_F(MergedTextDocuments, MergedTextsAreStoredAndShowTheirValuesAgain) {
  SampleDocument sample;
  ObjectRecord* note = Caption("<T4xnote>");
  ASSERT_NE(note, nullptr);
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(40, 60);
  SampleDocument::Label(a, "A");
  SampleDocument::Label(b, "B");
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  ObjectRecord* sideBySide = Merge({distance, note}, false);
  ASSERT_NE(sideBySide, nullptr);
  ObjectRecord* form = Caption("<TCxFrom {1} on=>");
  ASSERT_NE(form, nullptr);
  // The point's label takes the place of {1}, so merging with the point labelled A gives "A is A".
  ObjectRecord* other = Caption("<T9x=A is {1}>");
  ObjectRecord* fromTemplate = Merge({other, a}, false);
  ASSERT_NE(fromTemplate, nullptr);
  ObjectRecord* onPoint = Merge({form, b}, true);
  ASSERT_NE(onPoint, nullptr);
  const std::vector<std::string> before{Shown(sideBySide), Shown(fromTemplate), Shown(onPoint)};
  EXPECT_EQ(before[1], "A is A");

  const ReadBackPage back(sample.document, false);
  ASSERT_EQ(back.written, kResultSuccess);
  // Results up to 16 are let through here, so the document pointer is checked as well before its
  // page is walked.
  ASSERT_LE(back.loaded.result, 16);
  ASSERT_NE(back.loaded.document, nullptr);
  const std::vector<ObjectRecord*> read = MergedTextsOf(back.page);
  ASSERT_EQ(read.size(), 3u);
  std::vector<std::string> after;
  for (ObjectRecord* text : read) {
    // Updating before the text is taken makes the comparison cover the references as read, not
    // just stored characters.
    UpdateObject(text, nullptr, true);
    after.push_back(Shown(text));
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(LiveReferenceCount(read[0]), 2);
  // The parents differ by kind: the caption used as a template is not counted, which leaves only
  // the point, while the text merged to a point counts both its caption and its point.
  EXPECT_EQ(PointerListLength(read[1]->parents), 1);
  EXPECT_EQ(PointerListLength(read[2]->parents), 2);
  // What was read writes the same bytes again.
  ResultCode again = 0;
  // The texts were updated after reading, so equal bytes also show that updating changes nothing
  // that is stored.
  const std::vector<std::uint8_t> rewritten = DocumentBytes(back.loaded.document, false, &again);
  EXPECT_EQ(rewritten, back.bytes);
}

}  // namespace
