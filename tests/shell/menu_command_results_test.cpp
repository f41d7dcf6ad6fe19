// What a menu command's result tells the person in the running program: a refusal the command
// leaves unsaid is shown once as the alert of its code, and a command that tells its own refusal
// is not told twice.
#include <gtest/gtest.h>

#include <QAction>
#include <optional>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr ResultCode kMirrorOnlyMessage = 121;
constexpr ResultCode kOutOfMemory = 100;

TEST(MenuCommandResults, EachRefusalIsShownOnceWhetherTheCommandToldItOrNot) {
  struct Case {
    const char* what;
    std::int32_t tool;     // the tool that joins the two points
    int row;
    std::size_t selected;  // in the page's order: a, b, what the tool made
    ResultCode shown;
    bool memoryRunsOut;  // while the command runs
  };
  const Case cases[] = {
      {"Reflect of the mirror alone tells it itself", kToolSegment, kReflectRow, 2, kMirrorOnlyMessage, false},
      {"Equation without memory answers a code it does not show", kToolCompass, kEquationRow, 2, kOutOfMemory, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    t.ChooseTool(kToolPoint);
    t.Click(QPoint(100, 100));
    t.Click(QPoint(300, 100));
    t.ChooseTool(c.tool);
    t.Click(QPoint(100, 100));
    t.Click(QPoint(300, 100));
    t.ChooseTool(kToolTranslateArrow);
    const ViewUnderTest::Objects objects = t.PageObjects();
    ASSERT_EQ(objects.size(), 3u);
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
      (void)SelectObject(objects[c.selected]);  // the layer is not needed
    }
    t.program.alerts.Clear();
    {
      std::optional<FailingAllocator> allocator;
      if (c.memoryRunsOut) allocator.emplace().FailFromRequest(1);
      t.Command(c.row);
    }
    PumpEvents(5);
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(t.program.alerts.Alerts()[0].code, c.shown);
    EXPECT_EQ(t.PageObjects().size(), objects.size()) << "nothing was made";
  }
}

// Points keep their numbered names in their records; showing their labels gives them blocks of
// their own, and without memory for those the command says so and no label is shown.
TEST(MenuCommandResults, ShowLabelsWithoutMemoryForTheLabelsBlocksSaysSoAndShowsNone) {
  ViewUnderTest t;
  const ViewUnderTest::Objects points = t.PointsClickedAt({QPoint(100, 100), QPoint(300, 100)});
  ASSERT_EQ(points.size(), 2u);
  std::vector<std::string> names;
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    for (ObjectRecord* point : points) {
      EXPECT_TRUE(LabelSlotHoldsName(point));
      names.emplace_back(ObjectLabelText(point));
      (void)SelectObject(point);  // the layer is not needed
    }
  }
  t.program.alerts.Clear();
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    t.Command(kShowLabelsRow);
  }
  PumpEvents(5);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_FALSE(ObjectLabelShown(points[i]));
    EXPECT_EQ(ObjectLabelText(points[i]), names[i]);
  }
  t.program.alerts.Clear();
  t.Command(kShowLabelsRow);
  PumpEvents(5);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  for (ObjectRecord* point : points) {
    EXPECT_TRUE(ObjectLabelShown(point));
    EXPECT_EQ(ObjectLabel(point)->level, kLabelFromAlphabet);  // a point shows a letter
  }
}

}  // namespace
