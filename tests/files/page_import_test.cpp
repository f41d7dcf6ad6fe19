// Importing a page of another document: the copy holds the same objects, links still name the
// pages they named, and a failure leaves the document as it was.
#include <gtest/gtest.h>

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

}  // namespace
