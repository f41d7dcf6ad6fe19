// The text style and colour commands on the selected objects in the running program, with no
// caption being edited: the common style of the selection, a style change and a size step on
// every selected label, and a colour for the selection.
#include <gtest/gtest.h>

#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

TEST(SelectionStyles, StyleSizeAndColourCommandsReachTheSelectedObjects) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.Click({200, 100});
  view.Click({300, 100});
  const std::vector<ObjectRecord*> points = view.PageObjects();
  ASSERT_EQ(points.size(), 3u);
  const TextStyle defaultsBefore = Preferences.defaultTextStyles[kTextKindLabel];
  {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
    for (ObjectRecord* point : points) ASSERT_EQ(SetLabelShown(point, true, true), kResultSuccess);
    SelectObject(points[0]);
    SelectObject(points[1]);
  }
  TextStyle current{};
  ASSERT_TRUE(CurrentTextStyle(&current)) << "the selection has a style";
  const std::int16_t size = current.fields[kStyleSize];
  ASSERT_GT(size, 0);

  // Bold for the selection only: objects-only leaves the defaults alone.
  EXPECT_TRUE(ToggleTextStyleField(kStyleBold, kStyleOn, true));
  EXPECT_EQ(ObjectTextStyle(points[0])->style.fields[kStyleBold], kStyleOn);
  EXPECT_EQ(ObjectTextStyle(points[1])->style.fields[kStyleBold], kStyleOn);
  EXPECT_NE(ObjectTextStyle(points[2])->style.fields[kStyleBold], kStyleOn) << "not selected";
  EXPECT_TRUE(TextStyleEqual(&Preferences.defaultTextStyles[kTextKindLabel], &defaultsBefore));
  ASSERT_TRUE(CurrentTextStyle(&current));
  EXPECT_EQ(current.fields[kStyleBold], kStyleOn);
  // Toggling again switches it off.
  EXPECT_TRUE(ToggleTextStyleField(kStyleBold, kStyleOn, true));
  EXPECT_EQ(ObjectTextStyle(points[0])->style.fields[kStyleBold], kStyleOff);

  // A size step takes each label to the next size of the list.
  TextStyle nothing{};
  TextStyleInit(&nothing, 0);
  ApplyTextStyle(&nothing, 1, true);
  EXPECT_GT(ObjectTextStyle(points[0])->style.fields[kStyleSize], size);
  EXPECT_EQ(ObjectTextStyle(points[2])->style.fields[kStyleSize], size);

  ApplyTextColor(0x00A05010, false);
  EXPECT_EQ(points[0]->colour, 0x00A05010u);
  EXPECT_EQ(points[1]->colour, 0x00A05010u);
  EXPECT_NE(points[2]->colour, 0x00A05010u);

  {
    CurrentSketchScope scope(view.sketch);
    DeselectAll();
  }
  EXPECT_FALSE(CurrentTextStyle(&current)) << "nothing selected, no style";
  EXPECT_TRUE(program.alerts.Alerts().empty());
  Preferences.defaultTextStyles[kTextKindLabel] = defaultsBefore;
}

}  // namespace
