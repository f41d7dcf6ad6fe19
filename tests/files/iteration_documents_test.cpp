// Iterations and tables stored in documents and read back: the rule keeps its maps, depth,
// display and seed, its images are rebuilt by the rule, a value table keeps its cells and an
// iteration table is refilled; what was read writes the same bytes again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/expr/iteration.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/sample_documents.h"

namespace {

// Scans the page's object chain from its head and gives back the earliest object of that
// construction, or null when there is none; each caller asserts the result before using it.
ObjectRecord* FirstOf(SketchRecord* page, std::int32_t construction) {
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->constructionIndex == construction) return each;
  }
  return nullptr;
}

class IterationDocuments : public ::testing::Test {
 protected:
  IterationClasses classes;
};

TEST_F(IterationDocuments, StoredAndReadBack) {
  SampleDocument sample;
  // The builder takes no document, yet the page saved from the sample is expected to hold its
  // rule, so the sample is set up first. The arguments 2, 4 and true come back below as map count,
  // depth and final-only flag.
  MidpointIteration figure = BuildMidpointIteration(2, 4, true);
  ASSERT_NE(figure.rule, nullptr);
  // Written straight into the rule's record; the four bytes all differ, so a seed stored short or
  // in mixed byte order would not compare equal.
  IterationData(figure.rule)->seed = 0xABCD1234u;
  ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
  ASSERT_NE(image, nullptr);
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {figure.preImage, figure.anchors[0]});
  ObjectRecord* values = sample.Make(ValueTableConstruction, {distance});
  ASSERT_NE(values, nullptr);
  // Puts a recognisable text in one cell, which is looked up again at the same row and column
  // after loading.
  SetTableCell(values, 1, 1, MarkupFromPlainText("span", 4, false));
  ObjectRecord* listing = AddIterationTable(figure.rule, {figure.images[0]});
  ASSERT_NE(listing, nullptr);
  // Moved from where new tables go, so that reading it back shows the place was stored.
  for (std::int16_t* edge : {&listing->bounds.left, &listing->bounds.top, &listing->bounds.right, &listing->bounds.bottom}) {
    *edge = static_cast<std::int16_t>(*edge + 40);
  }

  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  // The originals stay alive in the sample while the loaded page is examined, since many checks
  // below compare the two sets of objects directly.
  SketchRecord* page = DocumentPages(loaded.document)[0];
  SetCurrentSketch(page, nullptr);

  ObjectRecord* rule = FirstOf(page, IterationRuleConstruction);
  ASSERT_NE(rule, nullptr);
  const IterationRecord* read = IterationData(rule);
  EXPECT_EQ(read->preImageCount, 1);
  EXPECT_EQ(read->mapCount, 2);
  EXPECT_EQ(read->depth, 4);
  EXPECT_EQ(read->finalOnly, 1u);
  EXPECT_EQ(read->seed, 0xABCD1234u);
  // Two maps carried to depth 4 give 2 + 4 + 8 + 16 = 30 images, so the levels before the last are
  // counted even though the rule is final-only.
  EXPECT_EQ(read->imageCount, 30u);

  ObjectRecord* readImage = FirstOf(page, IteratedImageConstruction);
  ASSERT_NE(readImage, nullptr);
  // Asserted before the memory comparison, which reads 30 records. That comparison is bit for bit,
  // so rebuilt images must match exactly, not just within a tolerance.
  ASSERT_EQ(IteratedImageData(readImage)->recordCount, 30u);
  EXPECT_EQ(std::memcmp(IteratedImageData(readImage)->records, IteratedImageData(image)->records,
                        30u * IteratedImageData(image)->recordSize),
            0);

  ObjectRecord* readValues = FirstOf(page, ValueTableConstruction);
  ASSERT_NE(readValues, nullptr);
  ASSERT_NE(TableCellAt(readValues, 1, 1), nullptr);
  EXPECT_EQ(PlainText(TableCellAt(readValues, 1, 1)->markup), "span");
  EXPECT_EQ(TableData(readValues)->rows, TableData(values)->rows);

  ObjectRecord* readListing = FirstOf(page, IterationTableConstruction);
  ASSERT_NE(readListing, nullptr);
  EXPECT_EQ(TableData(readListing)->rows, TableData(listing)->rows);
  EXPECT_EQ(readListing->bounds.left, listing->bounds.left);
  EXPECT_EQ(readListing->bounds.top, listing->bounds.top);
  EXPECT_EQ(readValues->bounds.left, values->bounds.left);
  // Compared with a literal, so a table that came back with the right number of rows but no
  // content would still fail.
  EXPECT_EQ(PlainText(TableCellAt(readListing, 2, 1)->markup), "0");

  ResultCode again = -1;
  // Saves the loaded document and compares it with the first save in full. Changing a loaded
  // object anywhere above would break this match.
  EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
  EXPECT_EQ(again, kResultSuccess);
}

}  // namespace
