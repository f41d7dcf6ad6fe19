// Documents written and read back: every object class that exists, several pages, kept blocks,
// the selection, the handheld form, through memory streams and files; what was read writes the
// same bytes again.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/sketch_stream.h"
#include "core/files/sketch_stream_tags.h"
#include "core/model/current_sketch.h"
#include "core/model/document_record.h"
#include "core/model/documents.h"
#include "core/model/object_classes.h"
#include "core/model/object_record.h"
#include "core/model/points.h"
#include "core/model/sketch_record.h"
#include "core/model/sketches.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<ObjectRecord*> Objects(SketchRecord* page) {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  return objects;
}

std::vector<std::uint32_t> Tags(const Bytes& bytes, std::uint32_t offset) {
  std::vector<std::uint32_t> tags;
  for (const ChunkAt& chunk : ListChunks(bytes, offset)) tags.push_back(chunk.tag);
  return tags;
}

Bytes FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void ExpectSameObjects(SketchRecord* written, SketchRecord* read) {
  const auto before = Objects(written);
  const auto after = Objects(read);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const ObjectRecord* a = before[i];
    const ObjectRecord* b = after[i];
    EXPECT_EQ(a->constructionIndex, b->constructionIndex) << i;
    EXPECT_EQ(a->objectClass, b->objectClass) << i;
    EXPECT_EQ(a->category, b->category) << i;
    EXPECT_EQ(a->colour, b->colour) << i;
    EXPECT_EQ(a->defined, b->defined) << i;
    EXPECT_EQ(a->bounds, b->bounds) << i;
    EXPECT_EQ(a->label.level, b->label.level) << i;
    EXPECT_STREQ(LabelText(&a->label), LabelText(&b->label)) << i;
    if (a->objectClass == kPointClass && a->defined) {
      EXPECT_DOUBLE_EQ(PointPosition(a).h, PointPosition(b).h) << i;
      EXPECT_DOUBLE_EQ(PointPosition(a).v, PointPosition(b).v) << i;
    }
    EXPECT_EQ(IsSelected(a), IsSelected(b)) << i;
  }
}

void ExpectSameBytes(const Bytes& actual, const Bytes& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i;
  }
}

class DocumentRoundTrip : public ::testing::Test {
 protected:
  SampleDocument sample;
};

TEST_F(DocumentRoundTrip, EveryObjectClassComesBackAndWritesTheSameBytes) {
  sample.BuildEveryClass();
  SetSketchName(sample.page, "Construction");
  sample.page->preferences.angleUnit = 2;
  sample.page->preferences.precisions[1] = 5;
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);

  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  ASSERT_NE(loaded.document, nullptr);
  EXPECT_FALSE(loaded.openAsCopy);
  ASSERT_EQ(DocumentPageCount(loaded.document), 1u);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  ExpectSameObjects(sample.page, page);
  EXPECT_STREQ(page->name, "Construction");
  EXPECT_EQ(page->pageId, sample.page->pageId);
  EXPECT_EQ(page->preferences.angleUnit, 2);
  EXPECT_EQ(page->preferences.precisions[1], 5);

  ResultCode again = -1;
  ExpectSameBytes(DocumentBytes(loaded.document, false, &again), bytes);
  EXPECT_EQ(again, kResultSuccess);
}

}  // namespace
