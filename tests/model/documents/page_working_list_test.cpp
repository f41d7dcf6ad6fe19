// Document Options' page working list: renaming, moving and deleting pages, broken links, and
// accepting (with its two questions) or rolling back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/shell_documents_double.h"
#include "tests/support/test_constructions.h"

namespace {

// Starts each test with three unnamed pages, the first of them active and current. The pages'
// addresses are kept because the tests compare the order of the list with them.
class PageWorkingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document_, first_) = NewDocumentWithPage();
    EXPECT_EQ(DocumentCreateEntry(document_, &second_, kEntryPages, nullptr), kResultSuccess);
    EXPECT_EQ(DocumentCreateEntry(document_, &third_, kEntryPages, nullptr), kResultSuccess);
    SetCurrentSketch(first_, nullptr);
  }
  // Rolls back first, since the working list may hold pages that the document no longer lists.
  // Some tests never make a working list or have already ended it, so the call must cope with
  // having none. The current sketch is cleared before its document goes.
  void TearDown() override {
    ApplyPageWorkingList(document_, false);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  // A link-to-page button on the current sketch.
  static ObjectRecord* LinkTo(const SketchRecord* page) {
    ButtonAttributes attributes{};
    attributes.action = kButtonLinkToPage;
    attributes.linkPage = page->pageId;
    return ConstructObject(ActionButtonConstruction, &attributes, 0, 0, {.insert = true}).object;
  }

  // A page without a name is titled by its position counted from 1, so index 2 gives "3".
  std::string Title(std::int32_t index) {
    char buffer[kPageNameLimit + 1];
    GetPageTitle(document_, index, buffer);
    return buffer;
  }

  DocumentRecord* document_ = nullptr;
  SketchRecord* first_ = nullptr;
  SketchRecord* second_ = nullptr;
  SketchRecord* third_ = nullptr;
};

TEST_F(PageWorkingListTest, RenamingToTheOwnNumberOrToNothingClearsTheName) {
  EXPECT_EQ(Title(2), "3");
  EXPECT_EQ(RenamePage(document_, 2, "Proof"), kResultSuccess);
  EXPECT_STREQ(third_->name, "Proof");
  // "3" is what index 2 would show anyway. Storing it would freeze the number when the page moves,
  // so the name goes back to null.
  EXPECT_EQ(RenamePage(document_, 2, "3"), kResultSuccess);
  EXPECT_EQ(third_->name, nullptr);
  EXPECT_EQ(Title(2), "3");
  EXPECT_EQ(RenamePage(document_, 2, "Proof"), kResultSuccess);
  EXPECT_EQ(RenamePage(document_, 2, ""), kResultSuccess);
  EXPECT_EQ(third_->name, nullptr);
  const std::string hundred(100, 'x');
  EXPECT_EQ(RenamePage(document_, 0, hundred.c_str()), kResultSuccess);
  // A longer name is cut to 80 characters, not refused.
  EXPECT_EQ(std::strlen(first_->name), 80u);
  EXPECT_EQ(Title(0), std::string(80, 'x'));
}

TEST_F(PageWorkingListTest, MovingShiftsThePagesBetween) {
  // The page is taken out and put back at its target, and those between move down by one: first,
  // second, third becomes second, third, first. Moving from 2 to 0 undoes it.
  MoveDocumentPage(document_, 0, 2);
  EXPECT_EQ(DocumentPages(document_)[0], second_);
  EXPECT_EQ(DocumentPages(document_)[1], third_);
  EXPECT_EQ(DocumentPages(document_)[2], first_);
  MoveDocumentPage(document_, 2, 0);
  EXPECT_EQ(DocumentPages(document_)[0], first_);
}

TEST_F(PageWorkingListTest, DeletingTheActiveLastPageSwitchesToThePageBeforeFirst) {
  ASSERT_EQ(SwitchDocumentPage(document_, 2), kResultSuccess);
  // The working list must exist before the deletion, because it is what keeps the deleted page
  // alive for the roll back.
  ASSERT_TRUE(MakePageWorkingList(document_));
  EXPECT_EQ(DeleteDocumentPage(document_, 2), kResultSuccess);
  // No page follows the deleted one, so the page before it becomes active. The roll back brings
  // back the active page as well as the list.
  EXPECT_EQ(document_->activePage, second_);
  EXPECT_EQ(DocumentPageCount(document_), 2u);
  ApplyPageWorkingList(document_, false);
  EXPECT_EQ(DocumentPageCount(document_), 3u) << "the copy still held the page";
  EXPECT_EQ(DocumentPages(document_)[2], third_);
  EXPECT_EQ(document_->activePage, third_);
}

TEST_F(PageWorkingListTest, CancelRestoresADeletedPageAndFreesAnAddedOne) {
  EXPECT_EQ(RenamePage(document_, 1, "Middle"), kResultSuccess);
  // Renaming set up the starting state; clearing the flag lets the last check show that the roll
  // back also undoes the mark left by the edits.
  document_->modified = 0;
  ASSERT_TRUE(MakePageWorkingList(document_));
  EXPECT_EQ(DeleteDocumentPage(document_, 1), kResultSuccess);
  SketchRecord* added = nullptr;
  ASSERT_EQ(DocumentCreateEntry(document_, &added, kEntryPages, nullptr), kResultSuccess);
  EXPECT_EQ(RenamePage(document_, 0, "Renamed"), kResultSuccess);
  // After this call the added page is no longer part of the document, and its pointer must not be
  // used. The two names return to what they were when the list was made: "Middle" and none.
  ApplyPageWorkingList(document_, false);
  ASSERT_EQ(DocumentPageCount(document_), 3u);
  EXPECT_EQ(DocumentPages(document_)[0], first_);
  EXPECT_EQ(DocumentPages(document_)[1], second_);
  EXPECT_EQ(DocumentPages(document_)[2], third_);
  EXPECT_STREQ(second_->name, "Middle");
  EXPECT_EQ(first_->name, nullptr);
  EXPECT_EQ(document_->modified, 0);
}

TEST_F(PageWorkingListTest, BrokenLinksAreFoundAndSelected) {
  ObjectRecord* toThird = LinkTo(third_);
  ObjectRecord* toSecond = LinkTo(second_);
  // Both links name existing pages, so none is broken.
  EXPECT_EQ(FindBrokenPageLinks(document_, first_, false), 0);
  ButtonData(toSecond)->secondParameter = 7;  // names a button the page does not hold
  // Passing true also selects the broken buttons; the intact one stays unselected.
  EXPECT_EQ(FindBrokenPageLinks(document_, first_, true), 1);
  EXPECT_TRUE(IsSelected(toSecond));
  EXPECT_FALSE(IsSelected(toThird));
}

// Accepting asks up to two questions in a fixed order, and a cancel at either one rolls everything
// back. Cancelling the first means that the second is not asked.
TEST_F(PageWorkingListTest, AcceptingAsksAboutRemovedPagesThenBrokenLinks) {
  struct Case {
    std::vector<std::int32_t> presses;
    std::vector<ResultCode> asked;
    std::uint32_t pagesAfter;
  } const cases[] = {
      {{kAlertButtonOk, kAlertButtonOk}, {kQuestionPagesRemoved, kQuestionBrokenLink}, 2},
      {{kAlertButtonOk, kAlertButtonCancel}, {kQuestionPagesRemoved, kQuestionBrokenLink}, 3},
      {{kAlertButtonCancel}, {kQuestionPagesRemoved}, 3},
  };
  for (const Case& c : cases) {
    // A third page that a button of the first page links to.
    SketchRecord* target = DocumentPageAt(document_, 2);
    // The first case really removes its page, so the second has to create another. The cancelled
    // cases leave three pages behind.
    if (target == nullptr) {
      EXPECT_EQ(DocumentCreateEntry(document_, &target, kEntryPages, nullptr), kResultSuccess);
    }
    // The link must stand on a page that survives the deletion.
    SetCurrentSketch(first_, nullptr);
    LinkTo(target);
    RecordingAlerts alerts;
    // The answers are queued and used up in this order, one for each question.
    for (std::int32_t press : c.presses) alerts.Press(press);
    ASSERT_TRUE(MakePageWorkingList(document_));
    EXPECT_EQ(DeleteDocumentPage(document_, 2), kResultSuccess);
    ApplyPageWorkingList(document_, true);
    std::vector<ResultCode> asked;
    for (const AlertCall& call : alerts.Calls()) asked.push_back(call.code);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(DocumentPageCount(document_), c.pagesAfter);
  }
}

TEST_F(PageWorkingListTest, OutOfMemoryMakesNoCopyAndChangesNothing) {
  {
    FailingAllocator allocator;
    // Refuses every request from the first one on, so not even the start of a copy can be made.
    allocator.FailFromRequest(1);
    EXPECT_FALSE(MakePageWorkingList(document_));
  }
  // Having no working list counts as holding no page.
  EXPECT_FALSE(PageWorkingListHolds(first_));
  EXPECT_EQ(DocumentPageCount(document_), 3u);
  ASSERT_TRUE(MakePageWorkingList(document_)) << "a failed copy leaves no copy behind";
  EXPECT_TRUE(PageWorkingListHolds(third_));
}

TEST_F(PageWorkingListTest, PageEditsRebuildTheTabsAndRetitleTheWindows) {
  ShellDocumentsDouble shell;
  EXPECT_EQ(RenamePage(document_, 1, "Middle"), kResultSuccess);
  EXPECT_EQ(RenamePage(document_, 1, ""), kResultSuccess);
  EXPECT_EQ(RenamePage(document_, 1, ""), kResultSuccess);  // no change: nothing to rebuild
  // The third rename changes nothing and thus adds neither a title nor a rebuild. Clearing the
  // name gives the title "2", the page's position.
  EXPECT_EQ(shell.Titles(), (std::vector<std::string>{"Middle", "2"}));
  EXPECT_EQ(shell.TabRebuilds(), 2);
  MoveDocumentPage(document_, 0, 2);
  EXPECT_EQ(shell.TabRebuilds(), 3);
  ASSERT_TRUE(MakePageWorkingList(document_));
  EXPECT_EQ(DeleteDocumentPage(document_, 0), kResultSuccess);
  EXPECT_EQ(shell.TabRebuilds(), 4);
  ApplyPageWorkingList(document_, false);
  // The five rebuilds are two renames, one move, one deletion and the roll back.
  EXPECT_EQ(shell.TabRebuilds(), 5) << "a roll back rebuilds them too";
}

}  // namespace
