// Construct Segments chosen from the menu bar in the running program, on three points drawn and
// picked with the mouse, with memory running out from each request of the command on: each
// refused run tells the person there is not enough memory and leaves the objects, the selection
// and the history as they were, until the command has memory enough and builds the segments.
#include <gtest/gtest.h>

#include <QAction>
#include <QPoint>

#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/model/sketch/sketch_record.h"
#include "shell/app/main_frame.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

TEST(ConstructInTheProgram, SegmentsWithoutMemoryFromEachRequestOnSayItAndChangeNothing) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  const QPoint at[] = {QPoint(100, 100), QPoint(250, 100), QPoint(180, 220)};
  for (const QPoint& each : at) t.Click(each);
  t.ChooseTool(kToolTranslateArrow);
  t.Click(at[0]);
  t.Click(at[1], Qt::ShiftModifier);
  t.Click(at[2], Qt::ShiftModifier);
  PumpEvents(20);
  const ViewUnderTest::Objects objects = t.PageObjects();
  const ViewUnderTest::Objects selection = t.Selection();
  ASSERT_EQ(objects.size(), 3u);
  ASSERT_EQ(selection.size(), 3u);
  UndoRecord* const head = t.sketch->undoHead;
  QAction* segments = t.program.app.MainFrame()->CoreItemOfRow(kSegmentRow);
  ASSERT_NE(segments, nullptr);
  int refused = 0;
  for (int request = 1;; ++request) {
    ASSERT_LT(request, 200);
    SCOPED_TRACE(request);
    t.program.alerts.Clear();
    // The menu is brought up to date as a person opens it; memory runs out once the item is chosen.
    t.program.app.MainFrame()->OnInitMenu(nullptr);
    ASSERT_TRUE(segments->isEnabled());
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequest(request);
      segments->trigger();
    }
    PumpEvents(5);
    if (t.PageObjects().size() > objects.size()) {
      EXPECT_EQ(t.PageObjects().size(), objects.size() + 3) << "a segment for each side";
      EXPECT_TRUE(t.program.alerts.Alerts().empty());
      break;
    }
    ++refused;
    ASSERT_FALSE(t.program.alerts.Alerts().empty()) << "the person is told";
    for (const auto& alert : t.program.alerts.Alerts()) EXPECT_EQ(alert.text, kOutOfMemoryText);
    EXPECT_EQ(t.PageObjects(), objects);
    EXPECT_EQ(t.Selection(), selection);
    EXPECT_EQ(t.sketch->undoHead, head);
  }
  EXPECT_GT(refused, 0) << "memory ran out on the way";
}

}  // namespace
