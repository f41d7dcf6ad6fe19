// The toolbox model: validating and installing layouts, entries by (group, entry) over usable
// records, selecting entries and groups, and the tool mode each selection switches to.
#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/memory.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "tests/support/sketch_harness.h"

namespace {

using Layout = std::vector<ToolboxRecord>;

// Installs a copy of the layout for the test and gives the harness's back afterwards.
class InstalledLayout {
 public:
  // The out parameter receives the layout that was replaced. After a refusal it stays null, which
  // is how the destructor knows there is nothing to give back.
  explicit InstalledLayout(Layout layout) : records_(std::move(layout)) {
    result_ = SetToolboxLayout(records_.data(), &previous_, nullptr);
  }
  // Must run before the next layout is installed, or that one would take this test's records for
  // the layout to restore. The pointer in mine only fills the out parameter and is not used.
  ~InstalledLayout() {
    ToolboxRecord* mine = nullptr;
    if (previous_ != nullptr) {
      EXPECT_EQ(SetToolboxLayout(previous_, &mine, nullptr), kResultSuccess);
    }
  }
  [[nodiscard]] ResultCode result() const { return result_; }
  const Layout& records() const { return records_; }

 private:
  Layout records_;
  ToolboxRecord* previous_ = nullptr;
  ResultCode result_ = kResultSuccess;
};

// The copy belongs to the caller, so it is freed once the vector holds its own. The size is in
// bytes and has to be divided by the record size: 14 records give the range copy to copy + 14.
Layout DefaultLayout() {
  ToolboxRecord* copy = CopyDefaultToolboxLayout();
  Layout layout(copy, copy + DefaultToolboxLayoutSize() / sizeof(ToolboxRecord));
  FreeCoreMemory(copy);
  return layout;
}

// Groups are counted from 0 and entries from 1. An entry of group 0 can stand for a whole further
// group and then shows the tool chosen in it.
TEST(Toolbox, TheDefaultLayoutValidatesWithItsCountsAndTheTranslateArrowAsDefault) {
  SketchHarness view;
  EXPECT_EQ(DefaultToolboxLayoutSize(), 14 * sizeof(ToolboxRecord));
  InstalledLayout layout(DefaultLayout());
  ASSERT_EQ(layout.result(), kResultSuccess);
  EXPECT_EQ(ToolboxGroupEntryCount(0), 6);
  EXPECT_EQ(ToolboxGroupEntryCount(1), 3);
  EXPECT_EQ(ToolboxGroupEntryCount(4), 3);
  SelectDefaultTool();
  std::int32_t group = 0;
  std::int32_t entry = 0;
  GetCurrentToolboxEntry(&group, &entry);
  EXPECT_EQ(group, 1);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(ToolId, kToolTranslateArrow);
  std::int32_t tool = 0;
  bool current = false;
  bool choices = false;
  // The arrow was selected as entry 1 of group 1, yet entry 1 of group 0 reports it as current
  // too, because it stands for that group. The choices flag tells such an entry from a plain tool
  // like the point in entry 2.
  ASSERT_TRUE(GetToolboxEntry(0, 1, &tool, &current, &choices, nullptr));
  EXPECT_EQ(tool, kToolTranslateArrow);
  EXPECT_TRUE(current);
  EXPECT_TRUE(choices);
  ASSERT_TRUE(GetToolboxEntry(0, 2, &tool, &current, &choices, nullptr));
  EXPECT_EQ(tool, kToolPoint);
  EXPECT_FALSE(choices);
}

TEST(Toolbox, LayoutsAreRefusedOrInstalledWithTheirUnusableEntriesSkipped) {
  SketchHarness view;
  struct Case {
    const char* name;
    Layout layout;
    ResultCode expected;
  };
  // The first number of a record is its kind and the second its value: 0 is the header, 2 a group
  // with its number of entries, 1 a tool. So {2, 101} announces 101 entries and {1, 9} names tool
  // 9.
  const Case cases[] = {
      {"a group of one", {{0, 2, 0, 0}, {2, 1, 0, 0}, {1, 4, 0, 0}}, kResultBadToolboxLayout},
      {"a group of 101", {{0, 2, 0, 0}, {2, 101, 0, 0}}, kResultBadToolboxLayout},
      {"no header", {{1, 2, 0, 0}, {2, 2, 0, 0}, {1, 4, 0, 0}, {1, 5, 0, 0}}, kResultBadToolboxLayout},
      {"an unknown kind", {{0, 2, 0, 0}, {2, 2, 0, 0}, {1, 4, 0, 0}, {7, 5, 0, 0}}, kResultBadToolboxLayout},
      {"nothing usable", {{0, 2, 0, 0}, {2, 2, 0, 0}, {1, 9, 0, 0}, {1, 12, 0, 0}}, kResultEmptyToolbox},
      {"tools 9 and 12 skipped", {{0, 3, 0, 0}, {2, 4, 0, 0}, {1, 9, 0, 0}, {1, 4, 0, 0}, {1, 12, 0, 0}, {1, 6, 0, 0}},
       kResultToolboxEntriesUnusable},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Lives for one pass of the loop, so each case starts again from the harness's layout.
    InstalledLayout layout(k.layout);
    EXPECT_EQ(layout.result(), k.expected);
    // This result is a warning, not a refusal: the layout is installed without its unusable tools.
    // Of 9, 4, 12 and 6 only 4 and 6 remain, renumbered 1 and 2, so entry 2 is the segment and
    // entry 3 does not exist.
    if (k.expected == kResultToolboxEntriesUnusable) {
      EXPECT_EQ(ToolboxGroupEntryCount(0), 2);
      std::int32_t tool = 0;
      bool current = false;
      bool choices = false;
      ASSERT_TRUE(GetToolboxEntry(0, 2, &tool, &current, &choices, nullptr));
      EXPECT_EQ(tool, kToolSegment);
      EXPECT_FALSE(GetToolboxEntry(0, 3, &tool, &current, &choices, nullptr));
    } else {
      // The harness's default layout stays installed.
      EXPECT_EQ(ToolboxGroupEntryCount(0), 6);
    }
  }
}

TEST(Toolbox, SelectingAGroupSelectsItsChoiceAndSelectingTheCurrentEntryAgainChangesNothing) {
  SketchHarness view;
  // The answer is true when the selection changes and false when the entry is already the current
  // one, as the repeated call below shows.
  ASSERT_TRUE(ChooseToolboxEntry(4, 2));
  EXPECT_EQ(ToolId, kToolRay);
  EXPECT_EQ(GetDragState(nullptr), kDragStateToolInUse);
  EXPECT_FALSE(ChooseToolboxEntry(4, 2));
  ChooseToolboxEntry(0, 2);
  EXPECT_EQ(ToolId, kToolPoint);
  // The straightedge group remembers the ray.
  ChooseToolboxEntry(0, 4);
  EXPECT_EQ(ToolId, kToolRay);
  std::int32_t group = 0;
  std::int32_t entry = 0;
  // The line is found at its own place in group 4 although the ray is that group's present choice.
  // A tool that the layout does not hold gives false.
  ASSERT_TRUE(FindToolboxEntryOfTool(kToolLine, &group, &entry));
  EXPECT_EQ(group, 4);
  EXPECT_EQ(entry, 3);
  EXPECT_FALSE(FindToolboxEntryOfTool(kToolInformation, &group, &entry));
}

TEST(Toolbox, ChoosingAToolWhileAnotherSketchIsCurrentSelectsItWithoutStartingIt) {
  SketchHarness view;
  SketchRecord* front = FrontSketch;
  // Without a front sketch the current sketch is not the front one. The tool number still changes,
  // but neither the drag state nor the mode bit may report a tool in use.
  FrontSketch = nullptr;
  EXPECT_TRUE(SetToolMode(kToolSegment));
  EXPECT_EQ(ToolId, kToolSegment);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_EQ(ActiveModes & kModeToolInUse, 0);
  FrontSketch = front;
  // The segment tool is no arrow and answers 0, while the dilate arrow answers 2.
  EXPECT_EQ(ArrowToolVariant(), 0);
  SetToolMode(kToolDilateArrow);
  EXPECT_EQ(ArrowToolVariant(), 2);
}

}  // namespace
