// The toolbox's custom tool entry in the running program while no custom tool can be used: the
// status line says there are none, and clicks in the sketch make nothing and raise no alert.
#include <gtest/gtest.h>

#include <string>

#include "core/model/sketch/status_prompt.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

std::string Prompt() {
  const char* text = nullptr;
  GetStatusPromptText(&text);
  return text != nullptr ? text : "";
}

TEST(CustomToolEntry, SaysThereAreNoToolsAndClicksMakeNothing) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  view.ChooseTool(kToolCustomEntry);
  EXPECT_EQ(ToolId, kToolCustomEntry);
  EXPECT_EQ(Prompt(), "No Tools Available");

  view.Click({100, 100});
  view.Move({140, 120});
  view.Click({140, 120});
  PumpEvents(20);
  EXPECT_TRUE(view.PageObjects().empty());
  EXPECT_EQ(Prompt(), "No Tools Available");
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  EXPECT_TRUE(program.alerts.Alerts().empty()) << "no out-of-memory alert, nor any other";

  // Another tool takes the prompt away and works as before.
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  EXPECT_EQ(view.PageObjects().size(), 1u);
  EXPECT_NE(Prompt(), "No Tools Available");
}

}  // namespace
