// Document Options' tool working list: renames, moves, deletions and additions reach the
// document's custom tools only when the dialog is accepted; a cancel leaves the list as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/documents/document_options.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_constructions.h"

namespace {

// Gives each test one page and the tools T1 to T5. The flag is cleared after the tools are added,
// so a later mark comes from the test itself. The working list is shared state reached without a
// document argument, which is why it has to be ended between tests.
class ToolWorkingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document_, page_) = NewDocumentWithPage();
    for (const char* name : {"T1", "T2", "T3", "T4", "T5"}) AddTool(name);
    document_->modified = 0;
  }
  // Both working lists are ended by a roll back before the document they refer to is freed.
  void TearDown() override {
    ApplyToolWorkingList(false);
    ApplyPageWorkingList(document_, false);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  // Adds the tool to the document's list alone. While a working list is open, AddLastToolWorking
  // must follow to make the tool appear there too.
  void AddTool(const char* name) {
    ToolListEntry entry{CreateSketch(0, nullptr), 0, 0, 0};
    EXPECT_EQ(SetSketchName(entry.tool, name), kResultSuccess);
    ASSERT_EQ(DocumentAddEntry(document_, &entry, kEntryTools, nullptr), kResultSuccess);
  }

  // Reads the document's own list, so it shows what has really been applied.
  std::vector<std::string> ToolNames() {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < ToolListCount(DocumentToolList(document_)); ++i) {
      char name[kToolNameLimit + 1];
      ToolListEntryName(DocumentToolList(document_), i, name, sizeof name);
      names.emplace_back(name);
    }
    return names;
  }

  // Reads the working list, which is what the dialog's edits act on.
  std::vector<std::string> WorkingNames() {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < ToolWorkingCount(); ++i) {
      char name[kToolNameLimit + 1];
      ToolWorkingName(i, name, sizeof name);
      names.emplace_back(name);
    }
    return names;
  }

  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ToolWorkingListTest, DeletingTheSecondAndMovingTheFourthToTheFrontReordersTheRest) {
  ASSERT_TRUE(MakeToolWorkingList(document_));
  EXPECT_EQ(WorkingNames(), (Names{"T1", "T2", "T3", "T4", "T5"}));
  // Indexes refer to the working list as it stands: without T2 it reads T1, T3, T4, T5, so T4 is
  // now at 2 and moves to 0.
  DeleteToolWorking(1);
  MoveToolWorking(2, 0);  // T4, now third of the working list
  EXPECT_EQ(WorkingNames(), (Names{"T4", "T1", "T3", "T5"}));
  EXPECT_EQ(ToolNames().size(), 5u) << "nothing reaches the document before the dialog ends";
  EXPECT_TRUE(ApplyToolWorkingList(true));
  EXPECT_EQ(ToolNames(), (Names{"T4", "T1", "T3", "T5"}));
  EXPECT_EQ(document_->modified, 1);
  // The new order leaves a changed mark on the first entry.
  EXPECT_TRUE(TestToolListEntryFlags(DocumentToolList(document_), 0, kToolChangedAlso));
}

TEST_F(ToolWorkingListTest, RenamesKeepEightyCharactersAndApplyOnlyWhenAccepted) {
  const std::string hundred(100, 'n');
  // The cancelled round comes first and must leave "T3" in place, so the accepted round starts
  // from the same names.
  for (bool accepted : {false, true}) {
    ASSERT_TRUE(MakeToolWorkingList(document_));
    EXPECT_EQ(RenameToolWorking(2, hundred.c_str()), kResultSuccess);
    // With no buffer the call just reports the size needed, 80 characters and the terminator. A
    // buffer that is too small receives what fits, here three characters, and the result is still
    // 81.
    EXPECT_EQ(ToolWorkingName(2, nullptr, 0), 81) << "the length + 1";
    char small[4];
    EXPECT_EQ(ToolWorkingName(2, small, sizeof small), 81);
    EXPECT_STREQ(small, "nnn");
    EXPECT_TRUE(ApplyToolWorkingList(accepted));
    EXPECT_EQ(ToolNames()[2], accepted ? std::string(80, 'n') : "T3");
    // The mark of a pending rename is gone after either ending.
    EXPECT_FALSE(TestToolListEntryFlags(DocumentToolList(document_), 2, kToolRenamed));
  }
}

TEST_F(ToolWorkingListTest, CancelDropsAddedToolsAndKeepsDeletedOnes) {
  ASSERT_TRUE(MakeToolWorkingList(document_));
  // The deletion only marks the tool: the document still lists all five, which puts "Copied" at
  // index 5 there but at index 4 of the working list.
  DeleteToolWorking(0);
  AddTool("Copied");
  ASSERT_TRUE(AddLastToolWorking());
  EXPECT_EQ(WorkingNames(), (Names{"T2", "T3", "T4", "T5", "Copied"}));
  EXPECT_TRUE(TestToolListEntryFlags(DocumentToolList(document_), 5, kToolAdded | kToolChanged));
  EXPECT_TRUE(ApplyToolWorkingList(false));
  EXPECT_EQ(ToolNames(), (Names{"T1", "T2", "T3", "T4", "T5"}));
  // A mark left behind would let a later accept delete a tool that the user had kept.
  EXPECT_FALSE(TestToolListEntryFlags(DocumentToolList(document_), 0, kToolToDelete));
}

TEST_F(ToolWorkingListTest, AnAcceptedAdditionStaysAndCountsAsChanged) {
  ASSERT_TRUE(MakeToolWorkingList(document_));
  AddTool("Copied");
  ASSERT_TRUE(AddLastToolWorking());
  EXPECT_TRUE(ApplyToolWorkingList(true));
  EXPECT_EQ(ToolNames().back(), "Copied");
  // The added mark serves a roll back and is dropped on accepting. The changed mark stays, and it
  // is what makes the document need saving.
  EXPECT_FALSE(TestToolListEntryFlags(DocumentToolList(document_), 5, kToolAdded));
  EXPECT_TRUE(TestToolListEntryFlags(DocumentToolList(document_), 5, kToolChanged));
  EXPECT_TRUE(DocumentNeedsSave(document_));
}

// The edits run inside the dialog and touch both working lists, so one answer has to settle tools
// and pages together. With 0 both return to what they were; with 1 both deletions take effect.
TEST_F(ToolWorkingListTest, DocumentOptionsAppliesOrRollsBackByTheDialogsAnswer) {
  struct Case {
    std::int32_t answer;
    Names tools;
    std::uint32_t pages;
  } const cases[] = {
      {0, {"T1", "T2", "T3", "T4", "T5"}, 2},
      {1, {"T2", "T3", "T4", "T5"}, 1},
  };
  for (const Case& c : cases) {
    SketchRecord* second = nullptr;
    // The cancelled round keeps its second page, so a page is created just in the first round.
    if (DocumentPageCount(document_) < 2) {
      EXPECT_EQ(DocumentCreateEntry(document_, &second, kEntryPages, nullptr), kResultSuccess);
    }
    RecordingAlerts alerts;
    alerts.Press(kAlertButtonOk);  // yes, the page may go
    ScriptedDialogs dialogs;
    // Runs while the dialog counts as open, when both working lists already exist.
    dialogs.Answer(c.answer, [this](DocumentOptionsRecord* record) {
      EXPECT_EQ(record->view, 1) << "opened on the tools";
      DeleteToolWorking(0);
      EXPECT_EQ(DeleteDocumentPage(document_, 1), kResultSuccess);
    });
    // The result says that the dialog ran, not that it was accepted: it is true for both answers.
    const bool done = RunDocumentOptions(document_, false);
    EXPECT_TRUE(done);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].kind, kDocumentOptionsDialog.number);
    EXPECT_EQ(dialogs.Calls()[0].helpTopic, kDocumentOptionsHelp);
    EXPECT_EQ(ToolNames(), c.tools);
    EXPECT_EQ(DocumentPageCount(document_), c.pages);
  }
}

TEST_F(ToolWorkingListTest, OutOfMemoryKeepsTheDialogClosed) {
  ScriptedDialogs dialogs;
  // Moving the first refused request from 1 to 4 stops the preparation at a different step each
  // time. What the earlier requests had set up must then be undone, and the dialog must not open.
  for (int request = 1; request <= 4; ++request) {
    FailingAllocator allocator;
    allocator.FailFromRequest(request);
    EXPECT_FALSE(RunDocumentOptions(document_, true)) << "request " << request;
  }
  EXPECT_TRUE(dialogs.Calls().empty());
  EXPECT_EQ(ToolNames().size(), 5u);
  // Making both lists afresh shows that no half-made one is still in place.
  EXPECT_TRUE(MakeToolWorkingList(document_)) << "no copy was left behind";
  EXPECT_TRUE(MakePageWorkingList(document_));
}

}  // namespace
