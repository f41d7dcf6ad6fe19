// Documents written and read back: every object class that exists, several pages, kept blocks,
// the selection, the handheld form, through memory streams and files; what was read writes the
// same bytes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/sketch_stream.h"
#include "core/files/sketch_stream_tags.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/progress_feedback_double.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint32_t> Tags(const Bytes& bytes, std::uint32_t offset) {
  std::vector<std::uint32_t> tags;
  for (const ChunkAt& chunk : ListChunks(bytes, offset)) tags.push_back(chunk.tag);
  return tags;
}

Bytes FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each object's parents by their positions in the object list, read in the sketch's own pool.
std::vector<std::vector<std::size_t>> ParentPositions(SketchRecord* page) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(page, &previous);
  const auto objects = PageObjects(page);
  std::vector<std::vector<std::size_t>> positions;
  for (ObjectRecord* object : objects) {
    std::vector<std::size_t> parents;
    for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
      parents.push_back(static_cast<std::size_t>(std::find(objects.begin(), objects.end(), ObjectParent(object, i)) -
                                                 objects.begin()));
    }
    positions.push_back(parents);
  }
  SetCurrentSketch(previous, nullptr);
  return positions;
}

void ExpectSameObjects(SketchRecord* written, SketchRecord* read, bool colours = true) {
  const auto before = PageObjects(written);
  const auto after = PageObjects(read);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(ParentPositions(written), ParentPositions(read));
  for (std::size_t i = 0; i < before.size(); ++i) {
    const ObjectRecord* a = before[i];
    const ObjectRecord* b = after[i];
    EXPECT_EQ(a->constructionIndex, b->constructionIndex) << i;
    EXPECT_EQ(a->objectClass, b->objectClass) << i;
    EXPECT_EQ(a->category, b->category) << i;
    if (colours) {
      EXPECT_EQ(a->colour, b->colour) << i;
    }
    EXPECT_EQ(a->defined, b->defined) << i;
    EXPECT_EQ(a->bounds, b->bounds) << i;
    EXPECT_EQ(ObjectLabel(a)->level, ObjectLabel(b)->level) << i;
    // Numbered placeholders are made afresh on reading; only labels above them are stored.
    if (ObjectLabel(a)->level > kLabelFromParents) {
      EXPECT_STREQ(ObjectLabelText(a), ObjectLabelText(b)) << i;
    }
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
  EXPECT_EQ(SetSketchName(sample.page, "Construction"), kResultSuccess);
  sample.page->preferences.angleUnit = 2;
  sample.page->preferences.precisions[1] = 5;
  sample.page->labelCounters[kPointClass] = AutoLabelCounter{5, 2, 7};
  sample.page->labelCounters[18] = AutoLabelCounter{3, 1, 4};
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
  // The counters come back without their number counter, which starts again at 1 and then
  // numbers the points read without a stored label.
  EXPECT_EQ(page->labelCounters[kPointClass].nextLetter, 5);
  EXPECT_EQ(page->labelCounters[kPointClass].subscriptCounter, 2);
  std::int32_t numbered = 0;
  for (const ObjectRecord* object = page->firstObject; object != nullptr; object = object->next) {
    if (object->objectClass == kPointClass && ObjectLabel(object)->level == kLabelNumbered) ++numbered;
  }
  EXPECT_EQ(page->labelCounters[kPointClass].numberCounter, 1 + numbered);
  EXPECT_EQ(page->labelCounters[18].nextLetter, 3);

  ResultCode again = -1;
  ExpectSameBytes(DocumentBytes(loaded.document, false, &again), bytes);
  EXPECT_EQ(again, kResultSuccess);
}

// A counter past 65,535 rounds of its alphabet is stored in 16 bits; once read, the counter
// stands past the highest automatic label of the page, so the next label is the one the page
// would have given and none that an object carries, not even one from the wrapped round.
TEST_F(DocumentRoundTrip, AReadPageGivesOutNoAutomaticLabelItsObjectsCarryWhateverItsStoredCountersSay) {
  ObjectRecord* early = sample.Point(10, 10);
  const std::int32_t category = LabelCategory(early);
  char text[32];
  const auto label = [&](ObjectRecord* object) {
    const std::int32_t length = NextAutoLabel(sample.page, category, text, sizeof text);
    ASSERT_EQ(SetObjectLabelLevelAndText(object, kLabelFromAlphabet, text, length), kResultSuccess);
  };
  // The round the stored counter wraps onto already has a label in it.
  sample.page->labelCounters[category] = AutoLabelCounter{3, 70000 - 0x10000, 1};
  label(early);
  sample.page->labelCounters[category] = AutoLabelCounter{0, 70000, 1};
  for (int i = 0; i < 3; ++i) label(sample.Point(40 + 20 * i, 10));
  AutoLabelCounter expected = sample.page->labelCounters[category];
  char next[32];
  (void)NextAutoLabel(sample.page, category, next, sizeof next);
  sample.page->labelCounters[category] = expected;

  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  EXPECT_EQ(page->labelCounters[category].subscriptCounter, expected.subscriptCounter);
  EXPECT_EQ(page->labelCounters[category].nextLetter, expected.nextLetter);
  char given[32];
  (void)NextAutoLabel(page, category, given, sizeof given);
  EXPECT_STREQ(given, next);
  for (const ObjectRecord* object = page->firstObject; object != nullptr; object = object->next) {
    EXPECT_STRNE(ObjectLabelText(object), given);
  }
}

TEST_F(DocumentRoundTrip, SeveralPagesKeptBlocksAndTheActivePageThroughAFile) {
  sample.BuildEveryClass();
  SketchRecord* first = sample.page;
  SketchRecord* second = sample.AddPage();
  EXPECT_EQ(SetSketchName(second, "Second"), kResultSuccess);
  sample.BuildMidpointChain(5);
  // Of odd length, so that the file pads its chunk.
  const char menu[] = "kept menu";
  ASSERT_EQ(AddKeptBlock(sample.document, menu, sizeof menu - 1), kResultSuccess);
  sample.document->activePage = second;
  TemporaryFolder folder;
  const std::string path = folder.PathOf("pages.fgt");
  ProgressFeedback.Reset();
  ASSERT_EQ(SaveDocumentFile(path.c_str(), sample.document, false), kResultSuccess);
  EXPECT_FALSE(sample.document->modified);
  EXPECT_EQ(ProgressFeedback.message, 2);  // "Saving..."
  EXPECT_EQ(ProgressFeedback.ended, 1);
  ProgressFeedback.Reset();

  DocumentRecord* read = nullptr;
  bool copy = true;
  char* text = nullptr;
  ASSERT_EQ(OpenDocumentFile(path.c_str(), &read, &copy, nullptr, &text), kResultSuccess);
  ASSERT_NE(read, nullptr);
  // "Opening...", ranging over the file in units of 16 bytes, stepped as it is read.
  EXPECT_EQ(ProgressFeedback.begun, 1);
  EXPECT_EQ(ProgressFeedback.message, 1);
  EXPECT_EQ(ProgressFeedback.range, static_cast<std::int32_t>(FileBytes(path).size() / 16));
  EXPECT_GT(ProgressFeedback.steps, 2);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  EXPECT_FALSE(copy);
  EXPECT_EQ(text, nullptr);
  ASSERT_EQ(DocumentPageCount(read), 2u);
  ExpectSameObjects(first, DocumentPages(read)[0]);
  ExpectSameObjects(second, DocumentPages(read)[1]);
  EXPECT_EQ(read->activePage, DocumentPages(read)[1]);
  EXPECT_EQ(read->settings.windowWidth, 640);
  ASSERT_EQ(read->entries[kEntryKeptBlocks].count, 1u);
  const auto& block = static_cast<const KeptBlock*>(read->entries[kEntryKeptBlocks].items)[0];
  ASSERT_EQ(block.length, sizeof menu - 1);
  EXPECT_EQ(std::memcmp(block.data, menu, sizeof menu - 1), 0);

  // What was opened saves to the same bytes, padded chunks and all.
  const std::string again = folder.PathOf("again.fgt");
  ASSERT_EQ(SaveDocumentFile(again.c_str(), read, false), kResultSuccess);
  ExpectSameBytes(FileBytes(again), FileBytes(path));
  FreeDocumentRecord(read);
}

// Pages read keep their ids; one whose id an earlier page of the file has, or whose id is 0,
// gets a new one, drawn as a new page's is.
TEST_F(DocumentRoundTrip, PagesReadWithATakenOrNoIdGetNewOnes) {
  const std::uint16_t stored[] = {0x8123, 0x8456, 0x8123, 0, 0x8456, 0x0007};
  sample.page->pageId = stored[0];
  for (std::size_t i = 1; i < std::size(stored); ++i) sample.AddPage()->pageId = stored[i];
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);

  // The ids the read must give: those of the same pages added one by one in file order, with
  // the random draws from the same seed.
  DocumentRecord* expected = nullptr;
  ASSERT_EQ(NewDocumentRecord(&expected, nullptr), kResultSuccess);
  SetRandomSeed(3);
  for (const std::uint16_t id : stored) {
    SketchRecord* page = CreateSketch(0, nullptr);
    ASSERT_NE(page, nullptr);
    page->pageId = id;
    ASSERT_EQ(DocumentAddEntry(expected, page, kEntryPages, nullptr), kResultSuccess);
  }
  SetRandomSeed(3);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  ASSERT_EQ(DocumentPageCount(loaded.document), std::size(stored));
  std::vector<std::uint16_t> ids;
  for (std::uint32_t i = 0; i < DocumentPageCount(loaded.document); ++i) {
    const std::uint16_t id = DocumentPages(loaded.document)[i]->pageId;
    EXPECT_EQ(id, DocumentPages(expected)[i]->pageId) << i;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << i;
    EXPECT_NE(id, 0) << i;
    ids.push_back(id);
  }
  EXPECT_EQ(ids[0], 0x8123);
  EXPECT_EQ(ids[1], 0x8456);
  EXPECT_EQ(ids[5], 0x0007);
  FreeDocumentRecord(expected);
}

TEST_F(DocumentRoundTrip, AnEmptyPageWritesExactlyItsChunkSequence) {
  EXPECT_EQ(SetSketchName(sample.page, "Empty"), kResultSuccess);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  std::vector<std::uint32_t> expected = {kTagDocumentHeader, kTagVersionRecord, kTagPageHeader, kTagTitle};
  for (std::uint32_t c = 0; c < 18; ++c) expected.push_back(kTagLabelCountersBase + c);
  for (std::uint32_t tag : {2399u, 9004u, 9008u, 10002u, 10003u, 10004u}) expected.push_back(tag);
  for (int group = 0; group < 12; ++group) expected.push_back(10020);
  for (std::uint32_t tag : {10021u, 10022u, 10040u, 10040u, 10040u, 10041u, 10042u, 1001u, 903u, 901u})
    expected.push_back(tag);
  EXPECT_EQ(Tags(bytes, 4), expected);

  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  EXPECT_EQ(page->firstObject, nullptr);
  EXPECT_STREQ(page->name, "Empty");
  EXPECT_EQ(page->preferences.lengthUnit, sample.page->preferences.lengthUnit);
  EXPECT_EQ(std::memcmp(page->preferences.colours, sample.page->preferences.colours, sizeof page->preferences.colours),
            0);
}

TEST_F(DocumentRoundTrip, TheHandheldFormReturnsEightAndKeepsTheDocumentModified) {
  sample.BuildEveryClass();
  const char menu[] = "menus";
  ASSERT_EQ(AddKeptBlock(sample.document, menu, sizeof menu), kResultSuccess);
  SetDocumentModified(sample.document, 1);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, true, &result);
  EXPECT_EQ(result, kHandheldWritten);
  EXPECT_TRUE(sample.document->modified);
  const auto tags = Tags(bytes, 4);
  for (std::uint32_t absent : {kTagStyle, kTagObjectEnd, kTagKeptBlock, kTagStyleIndex, 10002u}) {
    EXPECT_EQ(std::count(tags.begin(), tags.end(), absent), 0) << absent;
  }
  EXPECT_EQ(std::count(tags.begin(), tags.end(), kTagHandheldLabelCounters), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), kTagPageId), 1);
  // Header: format 1, no tools, no kept blocks, no window size.
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(bytes[16], 0);
  EXPECT_EQ(bytes[18], 0);
  EXPECT_EQ(bytes[26], 1);
  EXPECT_EQ(bytes[30], 0);
  EXPECT_EQ(bytes[34], 3);

  // An older format opens as a copy, with its objects, page id and selection.
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kOlderFormatVersion);
  EXPECT_TRUE(loaded.openAsCopy);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  EXPECT_EQ(page->pageId, sample.page->pageId);
  ExpectSameObjects(sample.page, page, false);
  // and writes the same handheld bytes again, for a document that, like it, keeps no blocks.
  FreeDocumentCollection(sample.document, kEntryKeptBlocks);
  const Bytes withoutBlocks = DocumentBytes(sample.document, true, &result);
  ResultCode again = -1;
  ExpectSameBytes(DocumentBytes(loaded.document, true, &again), withoutBlocks);
  EXPECT_EQ(again, kHandheldWritten);
}

}  // namespace

namespace {

TEST_F(DocumentRoundTrip, TheHandheldFormLeavesOutWhatItCannotHoldWithEverythingThatDependsOnIt) {
  ObjectRecord* a = sample.Point(0, 0);
  ObjectRecord* b = sample.Point(50, 0);
  ObjectRecord* c = sample.Point(0, 50);
  ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  sample.Make(MidpointConstruction, {ab});
  sample.Make(SegmentThroughTwoPointsConstruction, {a, c});
  SelectObject(c);
  // A point of a category the edition does not know stands for the objects it cannot show.
  const std::uint8_t category = b->category;
  b->category = kDerivativeCategory;
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, true, &result);
  b->category = category;
  EXPECT_EQ(result, kObjectsLeftOut);
  const LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kOlderFormatVersion);
  // Parent lists live in their sketch's pool: the page read is made current to look at them.
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);
  const auto objects = PageObjects(DocumentPages(loaded.document)[0]);
  ASSERT_EQ(objects.size(), 3u);  // a, c and the segment ac
  EXPECT_EQ(objects[2]->constructionIndex, SegmentThroughTwoPointsConstruction);
  const ObjectRecord* ends[2] = {ObjectParent(objects[2], 0), ObjectParent(objects[2], 1)};
  EXPECT_TRUE((ends[0] == objects[0] && ends[1] == objects[1]) || (ends[0] == objects[1] && ends[1] == objects[0]));
  EXPECT_TRUE(IsSelected(objects[1]));
  SetCurrentSketch(sample.page, nullptr);
  // The native form stores the same sketch whole.
  EXPECT_EQ(DocumentBytes(sample.document, false, &result).empty(), false);
  EXPECT_EQ(result, kResultSuccess);
}

}  // namespace

namespace {

class DocumentTools : public DocumentRoundTrip {
 protected:
  // A tool sketch of the document: a midpoint of a segment between its two givens.
  SketchRecord* AddTool(const char* name, const char* comment) {
    SketchRecord* tool = CreateSketch(0, nullptr);
    SketchRecord* previous = nullptr;
    SetCurrentSketch(tool, &previous);
    ObjectRecord* a = sample.Point(0, 0);
    ObjectRecord* b = sample.Point(40, 30);
    ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    sample.Make(MidpointConstruction, {ab});
    tool->givens = static_cast<ToolGiven*>(AllocCoreMemory(2 * sizeof(ToolGiven), 0));
    tool->givens[0] = ToolGiven{a, a->category};
    tool->givens[1] = ToolGiven{b, b->category};
    tool->givenCount = 2;
    EXPECT_EQ(SetSketchName(tool, name), kResultSuccess);
    tool->toolComment = static_cast<char*>(AllocCoreMemory(std::strlen(comment) + 1, 0));
    std::memcpy(tool->toolComment, comment, std::strlen(comment) + 1);
    SetCurrentSketch(previous, nullptr);
    ToolListEntry entry{tool, 0, 0, kToolChanged};
    EXPECT_EQ(DocumentAddEntry(sample.document, &entry, kEntryTools, nullptr), kResultSuccess);
    return tool;
  }
};

TEST_F(DocumentTools, CustomToolSectionsComeBackWithTheirGivensAndWriteTheSameBytes) {
  sample.BuildEveryClass();
  SketchRecord* tool = AddTool("Midpoint tool", "Builds the midpoint of two points.");
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  EXPECT_FALSE(TestToolListEntryFlags(DocumentToolList(sample.document), 0, kToolChanged));

  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  ASSERT_EQ(ToolListCount(DocumentToolList(loaded.document)), 1);
  SketchRecord* read = DocumentToolList(loaded.document)->entries[0].tool;
  // A tool is computed when it is used, not when it is read.
  SetCurrentSketch(read, nullptr);
  RecomputeAllObjects(false);
  SetCurrentSketch(sample.page, nullptr);
  ExpectSameObjects(tool, read);
  EXPECT_STREQ(read->name, "Midpoint tool");
  EXPECT_STREQ(read->toolComment, "Builds the midpoint of two points.");
  ASSERT_EQ(read->givenCount, 2);
  EXPECT_EQ(read->givens[0].object, read->firstObject);
  ExpectSameBytes(DocumentBytes(loaded.document, false, &result), bytes);

  // The handheld form writes no tools.
  const Bytes handheld = DocumentBytes(sample.document, true, &result);
  EXPECT_EQ(result, kHandheldWritten);
  const auto tags = Tags(handheld, 4);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), kTagToolHeader), 0);
  EXPECT_EQ(handheld[16], 0);
}

TEST_F(DocumentTools, AToolOfAnOlderSectionVersionIsSkipped) {
  AddTool("Old", "An older tool.");
  ResultCode result = -1;
  Bytes bytes = DocumentBytes(sample.document, false, &result);
  // The tool's version record: section kind 2, version 3.
  for (const ChunkAt& chunk : ListChunks(bytes, 4)) {
    if (chunk.tag == kTagVersionRecord && bytes[chunk.offset + 8] == 2) bytes[chunk.offset + 10] = 3;
  }
  LoadedDocument loaded(bytes);
  EXPECT_EQ(loaded.result, kSectionsSkipped);
  EXPECT_TRUE(loaded.openAsCopy);
  EXPECT_EQ(ToolListCount(DocumentToolList(loaded.document)), 0);
  EXPECT_EQ(DocumentPageCount(loaded.document), 1u);
}

}  // namespace

namespace {

// Texts written by the other platform's edition are translated as they are read: by the header's
// writer platform, or, when the header names none, by the build stamp of the page.
TEST_F(DocumentRoundTrip, TextsOfTheOtherPlatformAreTranslated) {
  EXPECT_EQ(SetSketchName(sample.page, "Caf\x8E"), kResultSuccess);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  Bytes fromHeader = bytes;
  fromHeader[34] = 2;
  LoadedDocument byHeader(fromHeader);
  ASSERT_EQ(byHeader.result, kResultSuccess);
  EXPECT_STREQ(DocumentPages(byHeader.document)[0]->name, "Caf\xE9");

  Bytes fromStamp = bytes;
  fromStamp[34] = 0;
  for (const ChunkAt& chunk : ListChunks(fromStamp, 4)) {
    if (chunk.tag == kTagBuildStamp) fromStamp[chunk.offset + 8 + 5] = 'M';
  }
  LoadedDocument byStamp(fromStamp);
  ASSERT_EQ(byStamp.result, kResultSuccess);
  EXPECT_STREQ(DocumentPages(byStamp.document)[0]->name, "Caf\xE9");
  LoadedDocument ours(bytes);
  EXPECT_STREQ(DocumentPages(ours.document)[0]->name, "Caf\x8E");
}

// A record larger than the shared buffer gets a buffer of its own.
TEST_F(DocumentRoundTrip, ALabelLongerThanTheSharedBufferComesBackWhole) {
  ObjectRecord* a = sample.Point(5, 5);
  const std::string text(3000, 'q');
  SampleDocument::Label(a, text.c_str());
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  EXPECT_EQ(std::string(ObjectLabelText(DocumentPages(loaded.document)[0]->firstObject)), text);
}

// Arcs, their interiors, points on them and transformed images, whose construction records
// carry the typed parameters: both stored forms come back with the same geometry.
TEST_F(DocumentRoundTrip, ArcsAndTransformedImagesComeBackInBothFormats) {
  ObjectRecord* a = sample.Point(300, 200);
  ObjectRecord* b = sample.Point(200, 300);
  ObjectRecord* c = sample.Point(100, 200);
  ObjectRecord* centre = sample.Point(200, 200);
  ObjectRecord* arc = sample.Make(ArcThroughThreePointsConstruction, {a, b, c});
  sample.Make(ArcSectorConstruction, {arc});
  ObjectRecord* segment = sample.Make(ArcSegmentConstruction, {arc});
  sample.Make(ArcByCentreAndTwoPointsConstruction, {centre, a, b});
  ObjectRecord* onArc = sample.Make(PointOnObjectConstruction, {arc}, 2);
  SetPointPosition(onArc, RealPoint{250, 290}, 1, nullptr);
  ObjectRecord* line = sample.Make(LineThroughTwoPointsConstruction, {centre, b});
  sample.Make(StraightCircleIntersectionFirstConstruction, {line, arc});
  // Typed parameters: a quarter turn, a ratio, a rectangular vector, given with the construction
  // (a rotation by no angle would be its pre-image).
  const auto makeWith = [](std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                           std::initializer_list<double> values) -> ObjectRecord* {
    PointerList list = 0;
    for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
    const auto words = static_cast<std::uint32_t>(values.size() * sizeof(double) / sizeof(PoolWord));
    PointerList data = 0;
    if (!PointerListNew(words, words, &data)) return nullptr;
    std::memcpy(PointerListData(data), values.begin(), values.size() * sizeof(double));
    const CreatedObject made = ConstructObject(construction, nullptr, list, data, CreationOptions{});
    if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
    return made.object;
  };
  ObjectRecord* turned = makeWith(RotateByFixedAngleConstruction, {arc, centre}, {1, 0, -90, 0});
  ObjectRecord* shrunk = makeWith(DilateByFixedFactorConstruction, {segment, centre}, {-0.5});
  ObjectRecord* moved = makeWith(TranslateFixedRectangularConstruction, {a}, {30, 30, 0, 40, 40, 0});
  ASSERT_TRUE(turned != nullptr && shrunk != nullptr && moved != nullptr);
  EXPECT_EQ(turned->constructionIndex, RotateByFixedAngleConstruction);
  sample.Make(ReflectInMirrorConstruction, {arc, line});
  ASSERT_TRUE(turned->defined && shrunk->defined && moved->defined);

  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  EXPECT_EQ(result, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_NE(loaded.document, nullptr);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  ExpectSameObjects(sample.page, page);
  const auto before = PageObjects(sample.page);
  const auto after = PageObjects(page);
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i]->objectClass != kArcClass && before[i]->objectClass != kArcInteriorClass) continue;
    const ArcData* x = ArcOf(before[i]);
    const ArcData* y = ArcOf(after[i]);
    EXPECT_NEAR(x->centre.h, y->centre.h, 1e-9) << i;
    EXPECT_NEAR(x->radius, y->radius, 1e-9) << i;
    EXPECT_NEAR(x->startAngle, y->startAngle, 1e-9) << i;
    EXPECT_EQ(x->kind, y->kind) << i;
  }
  ResultCode again = -1;
  ExpectSameBytes(DocumentBytes(loaded.document, false, &again), bytes);

  // The handheld form holds no arcs, and leaves them out with what depends on them; the
  // translation by typed values goes through its version-1 block and comes back in place.
  const Bytes handheld = DocumentBytes(sample.document, true, &result);
  EXPECT_FALSE(IsFatalResult(result));
  LoadedDocument older(handheld);
  ASSERT_NE(older.document, nullptr);
  const auto kept = PageObjects(DocumentPages(older.document)[0]);
  const auto translated = std::find_if(kept.begin(), kept.end(), [](const ObjectRecord* object) {
    return object->constructionIndex == TranslateFixedRectangularConstruction;
  });
  ASSERT_NE(translated, kept.end());
  EXPECT_NEAR(PointPosition(*translated).h, PointPosition(moved).h, 1e-9);
  EXPECT_NEAR(PointPosition(*translated).v, PointPosition(moved).v, 1e-9);
}

}  // namespace
