/*
 * Tests a document as the owner of its lists of pages, tools and kept blocks, along with the
 * globals that name the current and the front sketch. Entries go in through create or add calls,
 * which give a page its id and refuse what the file could not count. Making a sketch current also
 * swaps the pool that its pointer lists live in, so the order of those switches matters
 * throughout. Further tests cover when a document needs saving and how names for untitled
 * documents and copies are made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/foundation/pointer_list.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/shell_documents_double.h"
#include "tests/support/test_constructions.h"

namespace {

// A test starts without a document and makes its own, so that creation itself can be checked. The
// test constructions and the shell double are members and thus outlive TearDown.
class Documents : public ::testing::Test {
 protected:
  // The current sketch is cleared first because it may be a page of this document, and the globals
  // would otherwise point into freed memory.
  void TearDown() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }
  // The document owns the page that comes back. The first page added becomes the active one, but
  // no page becomes current by being added.
  SketchRecord* AddPage() {
    SketchRecord* page = nullptr;
    EXPECT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultSuccess);
    return page;
  }

  TestConstructions constructions;
  ShellDocumentsDouble shell;
  DocumentRecord* document = nullptr;
};

TEST_F(Documents, ANewDocumentStartsEmptyWithItsSettings) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  EXPECT_EQ(DocumentPageCount(document), 0u);
  EXPECT_EQ(document->activePage, nullptr);
  EXPECT_EQ(document->settings.reserved, 1);
  EXPECT_EQ(document->settings.showPageTabs, 1);
  EXPECT_EQ(DocumentActivePageIndex(document), -1);
  FailingAllocator allocator;
  // The refusals cover both calls below. A failed call leaves the caller's pointer null and the
  // page list unchanged.
  allocator.FailNext(10);
  DocumentRecord* other = nullptr;
  EXPECT_EQ(NewDocumentRecord(&other, nullptr), kResultOutOfMemory);
  EXPECT_EQ(other, nullptr);
  SketchRecord* page = nullptr;
  EXPECT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultOutOfMemory);
  EXPECT_EQ(DocumentPageCount(document), 0u);
}

TEST_F(Documents, MakingASketchCurrentSwapsThePointerListPool) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  SketchRecord* first = AddPage();
  SketchRecord* second = AddPage();
  EXPECT_EQ(document->activePage, first);
  // Starts as a wrong value to prove that the call overwrites it, here with null because no sketch
  // was current.
  SketchRecord* previous = second;
  SetCurrentSketch(first, &previous);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(CurrentDocument, document);
  // A list is a handle, with 0 for an empty list, and is looked up in the current pool. It can be
  // read only while the sketch it was made under is current.
  PointerList inFirst = 0;
  ASSERT_TRUE(PointerListAppend(&inFirst, first));
  PointerListPool* firstPool = CurrentPointerListPool();
  // Switching away parks the pool in first->savedPool, and switching back brings the same pool
  // into use.
  SetCurrentSketch(second, &previous);
  EXPECT_EQ(previous, first);
  EXPECT_NE(CurrentPointerListPool(), firstPool);
  EXPECT_EQ(first->savedPool, firstPool);
  SetCurrentSketch(first, nullptr);
  EXPECT_EQ(PointerListAt(inFirst, 0), first);  // the handle is valid again
  SetCurrentSketch(nullptr, nullptr);
  EXPECT_EQ(CurrentPointerListPool(), nullptr);
  EXPECT_EQ(CurrentDocument, nullptr);
}

TEST_F(Documents, TheFrontSketchFollowsTheCurrentOneWhenMadeFront) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  SketchRecord* first = AddPage();
  SketchRecord* second = AddPage();
  SetCurrentSketch(first, nullptr);
  MakeCurrentSketchFront();
  EXPECT_EQ(FrontSketch, first);
  EXPECT_EQ(FrontDocument, document);
  EXPECT_EQ(CurrentIsFront, 1);
  // Bit 0 is masked out: the check asks for the other fifteen groups to be marked dirty and leaves
  // that one open.
  EXPECT_EQ(DirtyCommandGroups() & 0xFFFE, 0xFFFE);
  // Changing the current sketch does not move the front one; the flag just records that the two
  // now differ.
  SetCurrentSketch(second, nullptr);
  EXPECT_EQ(CurrentIsFront, 0);
  // Switching the page of the front document moves the front sketch along and tells the shell
  // about the change from index 0 to index 1.
  ASSERT_EQ(SwitchDocumentPage(document, 1), kResultSuccess);
  EXPECT_EQ(FrontSketch, second);
  EXPECT_EQ(document->activePage, second);
  ASSERT_EQ(shell.PageChanges().size(), 1u);
  EXPECT_EQ(shell.PageChanges()[0].oldIndex, 0);
  EXPECT_EQ(shell.PageChanges()[0].newIndex, 1);
  EXPECT_EQ(SwitchDocumentPage(document, 1), kResultSuccess);  // already active: nothing
  EXPECT_EQ(shell.PageChanges().size(), 1u);
  EXPECT_EQ(CurrentSketch, second);  // restored
  // Removing the page that is both front and current must clear both globals, since they would
  // otherwise outlive the page.
  ASSERT_TRUE(DocumentRemoveEntry(document, 1, kEntryPages, true));
  EXPECT_EQ(FrontSketch, nullptr);
  EXPECT_EQ(CurrentSketch, nullptr);
}

TEST_F(Documents, PageIdsAreUniqueWithTheTopBitSet) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  SketchRecord* first = AddPage();
  SketchRecord* second = AddPage();
  first->pageId = 0x8001;
  second->pageId = 0x8002;
  // A fixed seed makes the drawn ids the same on each run.
  SetRandomSeed(1);
  for (int i = 0; i < 200; ++i) {
    const std::uint16_t id = NewUniquePageId(document);
    EXPECT_GE(id, 0x8000);
    EXPECT_NE(id, 0x8001);
    EXPECT_NE(id, 0x8002);
  }
  // A page read with a taken id, or none, gets a new one.
  for (std::uint16_t readId : {std::uint16_t{0x8001}, std::uint16_t{0}}) {
    // The sketch is made outside the document so that it can carry an id before it is added, as a
    // page read from a file does.
    SketchRecord* read = CreateSketch(0, nullptr);
    read->pageId = readId;
    ASSERT_EQ(DocumentAddEntry(document, read, kEntryPages, nullptr), kResultSuccess);
    EXPECT_NE(read->pageId, readId);
    // The page is already in the document here, so its own id does not count as taken by another.
    EXPECT_FALSE(IsPageIdTaken(read, document));
  }
  // Starts at 7 so that both lookups are seen to write it: 1 for the page found, -1 when there is
  // none.
  std::int32_t index = 7;
  EXPECT_EQ(FindDocumentPageById(document, 0x8002, &index), second);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(FindDocumentPageById(nullptr, 0x8002, &index), nullptr);
  EXPECT_EQ(index, -1);
}

// With every id that has the top bit taken, a new page still gets an id of its own at once.
TEST_F(Documents, ANewPageIdIsFoundWhenEveryHighIdIsTaken) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  // The counter has 32 bits because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (std::uint32_t id = 0x8000; id <= 0xFFFF; ++id) {
    SketchRecord* page = CreateSketch(0, nullptr);
    ASSERT_NE(page, nullptr);
    page->pageId = static_cast<std::uint16_t>(id);
    ASSERT_EQ(DocumentAddEntry(document, page, kEntryPages, nullptr), kResultSuccess);
    ASSERT_EQ(page->pageId, id);
  }
  SetRandomSeed(1);
  // With 0x8000 to 0xFFFF used up, the search falls back to the low ids and starts at 1, as 0
  // means no id. Asking for an id does not reserve it, so the page added next receives the same 1.
  EXPECT_EQ(NewUniquePageId(document), 1);
  SketchRecord* page = AddPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->pageId, 1);
  EXPECT_FALSE(IsPageIdTaken(page, document));
}

// The document file counts its kept blocks (and pages and tools) with 16 bits: one past that is
// refused with a code of its own, never a count that wraps, and the document keeps what it had.
TEST_F(Documents, AnEntryPastWhatTheFileCountsIsRefused) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  const char block[] = "kept";
  for (std::uint32_t i = 0; i < kMostDocumentEntries; ++i) {
    ASSERT_EQ(AddKeptBlock(document, block, sizeof block), kResultSuccess);
  }
  EXPECT_EQ(AddKeptBlock(document, block, sizeof block), kDocumentFull);
  // Creating an entry meets the same limit as adding a block, and neither refusal changes the
  // count.
  EXPECT_EQ(DocumentCreateEntry(document, nullptr, kEntryKeptBlocks, nullptr), kDocumentFull);
  EXPECT_EQ(document->entries[kEntryKeptBlocks].count, kMostDocumentEntries);
  // The limit holds for each list by itself: the kept blocks are full, yet the pages can still
  // reserve the full number.
  EXPECT_EQ(DocumentReserveEntries(document, kEntryPages, kMostDocumentEntries), kResultSuccess);
  EXPECT_EQ(DocumentReserveEntries(document, kEntryPages, kMostDocumentEntries + 1), kDocumentFull);
}

TEST_F(Documents, RemovingAPageWithObjectsOrChangesMarksTheDocumentModified) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  AddPage();
  SketchRecord* withObjects = AddPage();
  SetCurrentSketch(withObjects, nullptr);
  // Puts a point on the current sketch, which is why that page had to be made current first.
  FreePoint(1, 1);
  SetCurrentSketch(nullptr, nullptr);
  EXPECT_FALSE(DocumentNeedsSave(document));
  // The page removed here is empty, so nothing is lost and the document stays unmodified. The page
  // with the point then moves down to index 0 and is removed by the next call.
  ASSERT_TRUE(DocumentRemoveEntry(document, 0, kEntryPages, true));
  EXPECT_EQ(document->modified, 0);
  ASSERT_TRUE(DocumentRemoveEntry(document, 0, kEntryPages, true));
  EXPECT_EQ(document->modified, 1);
  EXPECT_TRUE(DocumentNeedsSave(document));
  EXPECT_FALSE(DocumentRemoveEntry(document, 0, kEntryPages, true));
}

TEST_F(Documents, KeptBlocksAreCopiesAndChangedToolsNeedASave) {
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  const char menu[] = "menu description";
  ASSERT_EQ(AddKeptBlock(document, menu, sizeof menu), kResultSuccess);
  const auto* blocks = static_cast<KeptBlock*>(document->entries[kEntryKeptBlocks].items);
  EXPECT_NE(blocks[0].data, menu);
  EXPECT_EQ(std::memcmp(blocks[0].data, menu, sizeof menu), 0);
  {
    // The allocator lives in a block of its own so that the sketch and the tool below can be
    // allocated again.
    FailingAllocator allocator;
    allocator.FailNext(5);
    EXPECT_EQ(AddKeptBlock(document, menu, sizeof menu), kResultOutOfMemory);
  }
  EXPECT_EQ(document->entries[kEntryKeptBlocks].count, 1u);

  // The changed flag on a tool is enough to make the document need saving. For tools an entry
  // record is added, whereas for pages it is the sketch itself.
  ToolListEntry entry{CreateSketch(0, nullptr), 0, 0, kToolChanged};
  EXPECT_EQ(SetSketchName(entry.tool, "Perpendicular Bisector"), kResultSuccess);
  ASSERT_EQ(DocumentAddEntry(document, &entry, kEntryTools, nullptr), kResultSuccess);
  EXPECT_TRUE(DocumentNeedsSave(document));
  EXPECT_FALSE(IsToolNameUnique(DocumentToolList(document), "Perpendicular Bisector"));
  // The whole name is compared, so the beginning of a taken name is still free.
  EXPECT_TRUE(IsToolNameUnique(DocumentToolList(document), "Perpendicular"));
}

TEST_F(Documents, UntitledNamesCountUpPastOpenDocuments) {
  // The counter is a global that keeps its value between calls. From 0 the first call gives 1; the
  // second reaches 2, finds that name open and goes on to 3.
  UntitledCounter = 0;
  shell.Open("Untitled 2");
  char name[64];
  ASSERT_TRUE(MakeUntitledName(name, sizeof name));
  EXPECT_STREQ(name, "Untitled 1");
  ASSERT_TRUE(MakeUntitledName(name, sizeof name));
  EXPECT_STREQ(name, "Untitled 3");
}

TEST_F(Documents, CopyNamesKeepTheEndingAndNumberTheCopiesWhileOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> open;
    const char* expected;
  };
  const Case cases[] = {
      {"Figure.gsp", {}, "Figure copy.gsp"},
      {"Figure.gsp", {"Figure copy.gsp"}, "Figure copy 2.gsp"},
      {"Figure.gsp", {"Figure copy.gsp", "Figure copy 2.gsp"}, "Figure copy 3.gsp"},
      {"Figure", {}, "Figure copy"},
      {".gsp", {}, ".gsp copy"},  // fewer than five characters: never split
  };
  for (const Case& each : cases) {
    // Each case gets its own double, so names opened for one case do not count in the next.
    ShellDocumentsDouble openDocuments;
    for (const std::string& open : each.open) openDocuments.Open(open);
    char name[64];
    std::strcpy(name, each.name);
    MakeCopyName(name, sizeof name);
    EXPECT_STREQ(name, each.expected) << each.name;
  }
  // "Geometry.gsp" has 12 characters and " copy" adds 5, but the buffer holds 15 and the
  // terminator. The name must be cut to fit.
  char shortBuffer[16] = "Geometry.gsp";
  MakeCopyName(shortBuffer, sizeof shortBuffer);
  EXPECT_LT(std::strlen(shortBuffer), sizeof shortBuffer);
}

}  // namespace
