// A label dragged away from its point in the running program keeps its place through a save
// and a reopen: the same offset from the point and the same box in the sketch.
#include <gtest/gtest.h>

#include <QString>

#include "core/model/graph/object_labels.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// Drags a point's label in one run of the program, saves the sketch under a second name, and
// compares the label in a second run that opens that file. What is compared is a plain copy of the
// label's offsets and box, taken the same way in both runs. The first run must have ended before
// the second starts, so the copy is kept outside the first run's block, where no record of that
// run is needed any more.
struct LabelPlace {
  std::int16_t offsetH;
  std::int16_t offsetV;
  ShortRect box;
};

// The point must have a label, since what ObjectLabel returns is used at once. The box is checked
// with EXPECT because gtest's ASSERT macros need a function that returns void; a failure is
// recorded and the test goes on.
LabelPlace PlaceOf(const ObjectRecord* point) {
  LabelPlace place{ObjectLabel(point)->offsetH, ObjectLabel(point)->offsetV, {}};
  EXPECT_TRUE(GetLabelRect(point, &place.box));
  return place;
}

// Gives nullptr when the page holds no point, so both runs assert on the result before they use
// it.
ObjectRecord* FirstPoint(const SketchViewDriver& view) {
  for (ObjectRecord* object : view.PageObjects()) {
    if (object->objectClass == kPointClass) return object;
  }
  return nullptr;
}

TEST(LabelPositions, ADraggedLabelKeepsItsPlaceThroughASaveAndAReopen) {
  TemporaryFolder samples;
  const std::string original = samples.PathOf("labels.fgt");
  WriteSketchFile(original);
  const QString saved = QString::fromStdString(samples.PathOf("moved.fgt"));
  LabelPlace before{};
  {
    RunningProgram program;
    ASSERT_EQ(program.Start({original}), CFGTApp::StartResult::kStarted);
    SketchViewDriver view(program);
    ObjectRecord* point = FirstPoint(view);
    ASSERT_NE(point, nullptr);
    {
      // The core call needs the view's sketch as the current one; the scope ends before events are
      // pumped and the mouse is used.
      CurrentSketchScope scope(view.sketch);
      ASSERT_EQ(SetLabelShown(point, true, true), kResultSuccess);
    }
    PumpEvents(30);
    ShortRect box{};
    ASSERT_TRUE(GetLabelRect(point, &box));
    view.ChooseTool(kToolTranslateArrow);
    // Grabbed in its middle and dragged to the far left and above the point.
    const ShortPoint grab{static_cast<std::int16_t>((box.left + box.right) / 2),
                          static_cast<std::int16_t>((box.top + box.bottom) / 2)};
    const std::int16_t width = static_cast<std::int16_t>(box.right - box.left);
    const std::int16_t height = static_cast<std::int16_t>(box.bottom - box.top);
    // The distance depends on the label's own size. A box 20 wide and 12 high is dragged 50 to the
    // left and 42 up.
    view.Drag(grab, ShortPoint{static_cast<std::int16_t>(grab.h - width - 30), static_cast<std::int16_t>(grab.v - height - 30)});
    before = PlaceOf(point);
    // If the offset follows the drag one for one, an old offset d becomes d - width - 30, which is
    // below -width whenever d is under 30.
    ASSERT_LT(before.offsetH, -width) << "the label left its default place on the right";
    ASSERT_LT(before.offsetV, -height);
    program.saveNames.push_back(saved);
    ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
    program.app.ExitInstance();
  }
  RunningProgram again;
  ASSERT_EQ(again.Start({saved.toStdString()}), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(again);
  ObjectRecord* point = FirstPoint(view);
  ASSERT_NE(point, nullptr);
  const LabelPlace after = PlaceOf(point);
  EXPECT_EQ(after.offsetH, before.offsetH);
  EXPECT_EQ(after.offsetV, before.offsetV);
  EXPECT_EQ(after.box, before.box);
}

}  // namespace
