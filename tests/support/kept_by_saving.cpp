/*
 * Saves a document to bytes, loads those bytes into a second document and compares the two by
 * walking the object lists of matching pages in step. One check compares class and construction,
 * then saves the reloaded document and compares the bytes of both saves. The other turns each
 * object into a line of text and lists the lines that differ. Both give up at a fatal save or an
 * unsuccessful load, because there is then nothing to compare.
 */
#include "tests/support/kept_by_saving.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/files/label_stream_record.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/sample_documents.h"

void ExpectKeptBySaving(DocumentRecord* document, const std::string& what) {
  ResultCode saved = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(document, false, &saved);
  ASSERT_FALSE(IsFatalResult(saved)) << what;
  const LoadedDocument reread(bytes);
  ASSERT_EQ(reread.result, kResultSuccess) << what;
  // Must hold before the loop, which indexes both page arrays with the same number.
  ASSERT_EQ(DocumentPageCount(reread.document), DocumentPageCount(document)) << what;
  for (std::uint32_t page = 0; page < DocumentPageCount(document); ++page) {
    const ObjectRecord* before = DocumentPages(document)[page]->firstObject;
    const ObjectRecord* after = DocumentPages(reread.document)[page]->firstObject;
    // Stops at the end of the shorter list, so a lost or added object leaves one of the two
    // pointers non-null for the check after the loop.
    for (; before != nullptr && after != nullptr; before = before->next, after = after->next) {
      EXPECT_EQ(before->objectClass, after->objectClass) << what;
      EXPECT_EQ(before->constructionIndex, after->constructionIndex) << what;
    }
    EXPECT_TRUE(before == nullptr && after == nullptr) << what << ": the object count differs";
  }
  ResultCode again = -1;
  // Catches what the walk above does not compare. The bytes are measured against the first save,
  // not against the file the document came from, which may have been written differently.
  EXPECT_EQ(DocumentBytes(reread.document, false, &again), bytes) << what;
}

namespace {

// What a person sees of one object, in one line.
std::string Described(const ObjectRecord* object) {
  std::ostringstream line;
  // The unary plus promotes the fields to int, since a field of a character type would otherwise
  // be printed as a character instead of a number.
  line << "class " << +object->objectClass << ", construction " << +object->constructionIndex << ", category "
       << +object->category << ", defined " << +object->defined << ", hidden " << +object->hidden << ", ";
  // A hidden object's bounds are seen nowhere (a hidden value's text is laid out only when shown).
  if (object->hidden == kShown) {
    line << "bounds (" << object->bounds.left << ", " << object->bounds.top << ", " << object->bounds.right << ", "
         << object->bounds.bottom << "), ";
  }
  // A numbered or derived label is a placeholder that no document keeps (it is made again when
  // the object is read), so only that the object has one is compared.
  const LabelRecord& label = *ObjectLabel(object);
  if (label.level == kLabelNone) {
    line << "no label";
  } else if (label.level <= kLabelWrittenAbove) {
    line << "a placeholder label";
  } else {
    // Built from pointer and length, so the text needs no terminating zero.
    line << "label \"" << std::string(ObjectLabelText(object), static_cast<std::size_t>(ObjectLabelTextLength(object)))
         << "\"";
  }
  line << (label.shown != 0 ? " shown" : " not shown");
  return line.str();
}

}  // namespace

std::string ObjectDifferences(DocumentRecord* before, DocumentRecord* after) {
  std::string differences;
  const std::uint32_t pages = DocumentPageCount(before);
  if (DocumentPageCount(after) != pages) return "the page count differs";
  for (std::uint32_t page = 0; page < pages; ++page) {
    const ObjectRecord* first = DocumentPages(before)[page]->firstObject;
    const ObjectRecord* second = DocumentPages(after)[page]->firstObject;
    // Runs while either list has an object left, so that the surplus object reaches the test
    // below. With two objects before and three after, object 2 is where the count difference is
    // reported.
    for (std::uint32_t number = 0; first != nullptr || second != nullptr; ++number) {
      std::ostringstream where;
      where << "page " << page << ", object " << number << ": ";
      // Ends the whole comparison, later pages included, but keeps the differences found so far.
      if (first == nullptr || second == nullptr) return differences + where.str() + "the object count differs";
      const std::string was = Described(first);
      const std::string is = Described(second);
      if (was != is) differences += where.str() + was + " became " + is + "\n";
      first = first->next;
      second = second->next;
    }
  }
  return differences;
}

void ExpectReopensAsRead(DocumentRecord* document, const std::string& what) {
  ResultCode saved = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(document, false, &saved);
  ASSERT_FALSE(IsFatalResult(saved)) << what;
  const LoadedDocument reread(bytes);
  ASSERT_EQ(reread.result, kResultSuccess) << what;
  // Comparing with an empty string, not testing for emptiness, makes a failure print the full list
  // of differences.
  EXPECT_EQ(ObjectDifferences(document, reread.document), "") << what;
}
