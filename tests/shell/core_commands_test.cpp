// The core's own commands reach the running program: chosen through a binding, New Sketch opens
// a document, Close closes it and Quit closes the main window, each through the shell's commands.
#include <gtest/gtest.h>

#include "core/model/sketch/command_groups.h"
#include "core/tools/commands/menu_bindings.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/shell_fixture.h"

namespace {

int Bind(int row) {
  if (!ReserveMenuBindings(1)) return -1;
  return AddMenuBinding(MenuItemRef{0, 0, static_cast<std::uint32_t>(row)}, row);
}

// Chooses the command as the main frame runs a core menu command.
int Choose(int binding) {
  FlushCommandStates();
  if (GetMenuBindingState(binding).enable == 0) return -1;
  return ExecuteMenuBinding(binding);
}

TEST(CoreCommands, NewSketchCloseAndQuitRunTheShellsCommands) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const int newSketch = Bind(kNewSketchRow);
  const int close = Bind(kCloseRow);
  const int quit = Bind(kQuitRow);
  ASSERT_GE(quit, 0);
  ASSERT_EQ(OpenScribbleDocs().size(), 1u);

  EXPECT_EQ(Choose(newSketch), 0);
  EXPECT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2u; }));

  EXPECT_EQ(Choose(close), 0);
  EXPECT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 1u; }));

  CMainFrame* frame = program.app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Choose(quit), 0);
  EXPECT_TRUE(PumpUntil([&] { return !frame->isVisible(); }));
  FreeMenuBindings();
}

}  // namespace
