// A Shift-drag on empty paper adds what its marquee encloses to the selection. Without memory to
// keep the selection it starts from, no marquee is drawn: the person is told there is not enough
// memory, once, and the selection stays as it was.
#include <gtest/gtest.h>

#include <QPoint>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

void ShiftDrag(ViewUnderTest& t, QPoint from, QPoint to) {
  t.Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ShiftModifier);
  for (int step = 1; step <= 3; ++step) {
    t.Send(QEvent::MouseMove, from + (to - from) * step / 3, Qt::LeftButton, Qt::ShiftModifier);
    PumpEvents(5);
  }
  t.Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::ShiftModifier);
  PumpEvents(20);
}

TEST(MarqueeMemory, AShiftDragWithoutMemoryForTheSelectionItKeepsSaysSoAndSelectsNothingMore) {
  ViewUnderTest t;
  const ViewUnderTest::Objects points = t.PointsClickedAt({QPoint(100, 100), QPoint(300, 100)});
  ASSERT_EQ(points.size(), 2u);
  const auto selectFirst = [&] {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    (void)SelectObject(points[0]);
  };
  int refusals = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    selectFirst();
    t.program.alerts.Clear();
    const bool metFailure = MeetsFailureFrom(request, [&] { ShiftDrag(t, QPoint(250, 50), QPoint(350, 150)); });
    PumpEvents(20);
    if (t.Selection().size() == 2u) {
      EXPECT_TRUE(t.program.alerts.Alerts().empty()) << "the marquee was drawn";
      if (!metFailure) break;
      continue;
    }
    ASSERT_TRUE(metFailure) << "the marquee selected nothing without a failure";
    ++refusals;
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
    EXPECT_EQ(t.Selection(), ViewUnderTest::Objects{points[0]}) << "the selection is as it was";
  }
  EXPECT_GT(refusals, 0) << "the marquee asked for memory";
  EXPECT_EQ(t.Selection().size(), 2u) << "with memory, the marquee adds the second point";
}

}  // namespace
