// Importing a page of another document: the copy holds the same objects, links still name the
// pages they named, and a failure leaves the document as it was. Links to pages written to a
// file and read back name the same pages.
#include <gtest/gtest.h>

#include <vector>

#include "core/files/page_import.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/sample_documents.h"

namespace {

std::uint32_t ObjectCount(const SketchRecord* page) {
  std::uint32_t count = 0;
  for (const ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) ++count;
  return count;
}

ObjectRecord* LinkTo(const SketchRecord* page) {
  ButtonAttributes attributes{};
  attributes.action = kButtonLinkToPage;
  attributes.linkPage = page->pageId;
  return ConstructObject(ActionButtonConstruction, &attributes, 0, 0, {.insert = true}).object;
}

TEST(PageImport, TheCopyHoldsTheSourcesObjectsAndItsLinksNameTheSameIds) {
  SampleDocument source;
  SketchRecord* first = source.page;
  SketchRecord* linked = source.AddPage();
  linked->pageId = 0x8123;  // an id the target document's pages, drawn from the same sequence, do not hold
  SetCurrentSketch(first, nullptr);
  source.page = first;
  source.BuildEveryClass();
  ASSERT_NE(LinkTo(linked), nullptr);
  const std::uint32_t objects = ObjectCount(first);
  SampleDocument target;
  target.document->modified = 0;
  SetCurrentSketch(target.page, nullptr);
  ASSERT_EQ(ImportDocumentPage(target.document, first), kResultSuccess);
  EXPECT_EQ(CurrentSketch, target.page) << "the current sketch is restored";
  ASSERT_EQ(DocumentPageCount(target.document), 2u);
  SketchRecord* copy = DocumentPages(target.document)[1];
  EXPECT_NE(copy, first);
  EXPECT_EQ(ObjectCount(copy), objects);
  EXPECT_NE(copy->pageId, 0);
  EXPECT_NE(copy->pageId, target.page->pageId);
  EXPECT_EQ(target.document->modified, 1);
  std::int32_t links = 0;
  for (ObjectRecord* each = copy->firstObject; each != nullptr; each = each->next) {
    if (ButtonPageLinkTarget(each) == nullptr) continue;
    ++links;
    EXPECT_EQ(*ButtonPageLinkTarget(each), linked->pageId);
  }
  EXPECT_EQ(links, 1);
  EXPECT_EQ(FindBrokenPageLinks(target.document, copy, false), 1) << "the linked page stayed behind";
}

TEST(PageImport, OutOfMemoryAddsNoPage) {
  SampleDocument source;
  source.BuildEveryClass();
  SampleDocument target;
  target.document->modified = 0;
  SetCurrentSketch(target.page, nullptr);
  for (int request = 1; request <= 40; ++request) {
    ResultCode result = kResultSuccess;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      result = ImportDocumentPage(target.document, source.page);
    }
    EXPECT_EQ(CurrentSketch, target.page);
    if (!IsFatalResult(result)) {
      ASSERT_EQ(DocumentPageCount(target.document), 2u) << "request " << request;
      DocumentRemoveEntry(target.document, 1, kEntryPages, true);
      target.document->modified = 0;
      continue;
    }
    EXPECT_EQ(DocumentPageCount(target.document), 1u) << "request " << request;
    EXPECT_EQ(target.document->modified, 0);
  }
}

// Pages whose ids are out of order, two of them sharing an id: each link names the page it named
// once the document is read back (a shared id names the first page that holds it), a link to no
// page keeps its id, and the document written names its pages by id again.
TEST(PageLinksInFiles, EachLinkNamesItsPageOnceReadBack) {
  SampleDocument source;
  SketchRecord* first = source.page;
  std::vector<SketchRecord*> pages{first};
  for (const std::uint16_t id : {0x8300, 0x8100, 0x8200, 0x8100}) {
    pages.push_back(source.AddPage());
    pages.back()->pageId = id;
  }
  SetCurrentSketch(first, nullptr);
  source.page = first;
  constexpr std::uint16_t kNoPage = 0x9999;
  std::vector<ObjectRecord*> links;
  for (std::size_t i = 1; i < pages.size(); ++i) links.push_back(LinkTo(pages[i]));
  SketchRecord missing{};
  missing.pageId = kNoPage;
  links.push_back(LinkTo(&missing));
  for (ObjectRecord* link : links) ASSERT_NE(link, nullptr);
  const ReadBackPage back(source.document, false);
  ASSERT_EQ(back.written, kResultSuccess);
  ASSERT_EQ(back.loaded.result, kResultSuccess);
  ASSERT_EQ(DocumentPageCount(back.loaded.document), pages.size());
  // Written, the source's links name pages by id again.
  for (std::size_t i = 0; i + 1 < links.size(); ++i) EXPECT_EQ(*ButtonPageLinkTarget(links[i]), pages[i + 1]->pageId);
  EXPECT_EQ(*ButtonPageLinkTarget(links.back()), kNoPage);
  std::vector<std::uint16_t> read;
  for (ObjectRecord* each = back.page->firstObject; each != nullptr; each = each->next) {
    if (ButtonPageLinkTarget(each) != nullptr) read.push_back(*ButtonPageLinkTarget(each));
  }
  SketchRecord* const* readPages = DocumentPages(back.loaded.document);
  const std::vector<std::uint16_t> expected{readPages[1]->pageId, readPages[2]->pageId, readPages[3]->pageId,
                                            readPages[2]->pageId, kNoPage};
  EXPECT_EQ(read, expected);
}

}  // namespace
