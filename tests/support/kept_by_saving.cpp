#include "tests/support/kept_by_saving.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/sample_documents.h"

void ExpectKeptBySaving(DocumentRecord* document, const std::string& what) {
  ResultCode saved = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(document, false, &saved);
  ASSERT_FALSE(IsFatalResult(saved)) << what;
  const LoadedDocument reread(bytes);
  ASSERT_EQ(reread.result, kResultSuccess) << what;
  ASSERT_EQ(DocumentPageCount(reread.document), DocumentPageCount(document)) << what;
  for (std::uint32_t page = 0; page < DocumentPageCount(document); ++page) {
    const ObjectRecord* before = DocumentPages(document)[page]->firstObject;
    const ObjectRecord* after = DocumentPages(reread.document)[page]->firstObject;
    for (; before != nullptr && after != nullptr; before = before->next, after = after->next) {
      EXPECT_EQ(before->objectClass, after->objectClass) << what;
      EXPECT_EQ(before->constructionIndex, after->constructionIndex) << what;
    }
    EXPECT_TRUE(before == nullptr && after == nullptr) << what << ": the object count differs";
  }
  ResultCode again = -1;
  EXPECT_EQ(DocumentBytes(reread.document, false, &again), bytes) << what;
}
