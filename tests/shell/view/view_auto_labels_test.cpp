// New points made with the mouse in the running program show their labels when the sketch labels
// new points, and only then: points of the point and segment tools, and the intersection an
// arrow click on a crossing makes.
#include <gtest/gtest.h>

#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

std::vector<ObjectRecord*> Points(const SketchViewDriver& view) {
  std::vector<ObjectRecord*> points;
  for (ObjectRecord* object : view.PageObjects()) {
    if (object->objectClass == kPointClass) points.push_back(object);
  }
  return points;
}

TEST(AutomaticLabels, NewPointsShowTheirLabelsOnlyWhileTheSketchLabelsThem) {
  for (const bool labelling : {true, false}) {
    SCOPED_TRACE(labelling);
    RunningProgram program;
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    SketchViewDriver view(program);
    view.sketch->preferences.autoLabelPoints = labelling ? 1 : 0;
    view.ChooseTool(kToolPoint);
    view.Click({100, 100});
    view.ChooseTool(kToolSegment);
    view.Click({100, 200});
    view.Click({300, 200});
    view.Click({200, 100});
    view.Click({200, 300});
    ASSERT_EQ(Points(view).size(), 5u);
    view.ChooseTool(kToolTranslateArrow);
    view.Click({200, 200});  // the crossing of the two segments
    PumpEvents(20);
    const std::vector<ObjectRecord*> points = Points(view);
    ASSERT_EQ(points.size(), 6u) << "the arrow made the intersection";
    for (const ObjectRecord* point : points) EXPECT_EQ(ObjectLabelShown(point), labelling ? 1 : 0);
  }
}

}  // namespace
