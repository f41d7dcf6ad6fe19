// Motion that paints nothing, all of it outside the window, still widens the scroll range: now and
// then an idle step of the running program computes the front page's extent afresh when the page
// has stepped since a view last painted it.
#include <gtest/gtest.h>

#include "core/geometry/geometry_math.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"

namespace {

TEST(UnpaintedMotion, AStepOutsideTheWindowWidensTheScrollRangeAtTheNextLook) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* point = t.PageObjects()[0];
  PumpEvents(50);
  const ShortRect before = t.sketch->contentExtent;
  const std::int32_t rangeBefore = t.view->HorizontalBar().maximum;
  {
    CurrentSketchScope scope(t.sketch);
    // One step of motion far outside the window, which no view paints.
    SetPointPosition(point, RealPoint{3000, 200}, 1, nullptr);
    UpdateObject(point, nullptr, true);
    ++t.sketch->tick.tickCount;
    t.sketch->updateRect = kEmptyShortRect;
  }
  (void)t.program.app.OnIdle(254);
  EXPECT_EQ(t.sketch->contentExtent, before) << "only every 256th idle step looks";
  (void)t.program.app.OnIdle(255);
  EXPECT_GE(t.sketch->contentExtent.right, 3000);
  EXPECT_TRUE(PumpUntil([&] { return t.view->HorizontalBar().maximum > rangeBefore + 2000; }, 2000))
      << t.view->HorizontalBar().maximum;
}

}  // namespace
