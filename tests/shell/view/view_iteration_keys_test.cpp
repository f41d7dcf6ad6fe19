// The "+" and "-" keys typed into the running program's sketch view change the depth of the
// selected iteration, never below one level; "!" leaves an iteration without points on paths
// as it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "core/model/graph/selection.h"
#include "core/model/objects/iterations.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/iteration_figures.h"

namespace {

void Type(CFGTView* view, char character) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(character)));
  QApplication::sendEvent(view, &press);
}

TEST(IterationKeys, PlusAndMinusChangeTheSelectedIterationsDepth) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  ObjectRecord* rule = nullptr;
  {
    CurrentSketchScope scope(view.sketch);
    MidpointIteration figure = BuildMidpointIteration(1, 2);
    rule = figure.rule;
    ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
    ASSERT_NE(image, nullptr);
    SelectObject(image);
  }
  const struct {
    char key;
    std::int32_t depth;
  } steps[] = {
      {'+', 3}, {'+', 4}, {'-', 3}, {'-', 2}, {'-', 1}, {'-', 1},  // one level is the least
      {'!', 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.key << " to " << step.depth);
    Type(view.view, step.key);
    PumpEvents(10);
    EXPECT_EQ(IterationData(rule)->depth, step.depth);
  }
  EXPECT_TRUE(program.alerts.Alerts().empty());
}

}  // namespace
