/*
 * These tests follow a prompt from the core to the text in the main window's status bar. A prompt
 * is set while the front sketch is current, and the program's idle calls then bring it to the bar,
 * so the tests run Idle before they read it. They also cover the prompt's removal when the last
 * document closes and its delay while a screen saver runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QStatusBar>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/status_prompt.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

constexpr std::int32_t kToolHintGroup = 16;
constexpr std::int32_t kPropertiesPickPrompt = 38;
const QString kPropertiesPickText = QStringLiteral("Click to view this object's properties");

QString StatusText(const RunningProgram& program) { return program.app.MainFrame()->statusBar()->currentMessage(); }

// The program's idle calls, which come whenever its event loop waits, for about half a second.
void Idle(RunningProgram& program) {
  for (int i = 0; i < 50; ++i) {
    program.app.OnIdle(i);
    PumpEvents(10);
  }
}

void ShowPickPrompt() {
  // Callers first wait until FrontSketch is set, since the prompt is shown with that sketch
  // current.
  CurrentSketchScope scope(FrontSketch);
  ShowPromptText(kToolHintGroup, kPropertiesPickPrompt);
}

TEST(StatusLine, TheCoresPromptsReachTheMainWindowsStatusLine) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  ShowPickPrompt();
  Idle(program);
  EXPECT_EQ(StatusText(program), kPropertiesPickText);
  {
    CurrentSketchScope scope(FrontSketch);
    ClearStatusPrompt(1);
  }
  // Clearing takes effect at once, with no idle call in between.
  EXPECT_TRUE(StatusText(program).isEmpty());
}

// The prompt of the object under the mouse goes when the last document closes: nothing is under
// the mouse any more.
TEST(StatusLine, ClosingTheLastDocumentTakesTheHoveredObjectsPromptAlong) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.ChooseTool(kToolTranslateArrow);
  view.Move({100, 100});
  Idle(program);
  ASSERT_FALSE(StatusText(program).isEmpty()) << "the point's prompt";
  // The answer is queued before the key is sent, because closing the changed document asks for it.
  program.saveAnswers.push_back(SaveAnswer::kNo);  // closed without saving
  QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
  QApplication::sendEvent(view.view, &press);
  ASSERT_TRUE(PumpUntil([&] { return program.app.MainFrame()->MdiArea()->subWindowList().isEmpty(); }));
  Idle(program);
  EXPECT_EQ(StatusText(program).toStdString(), "");
}

// Kept outside the test so that the probe can read it without capturing anything.
bool ScreenSaverShown = false;

TEST(StatusLine, NoIdleWorkIsDoneWhileTheScreenSaverRuns) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  CMainFrame::SetScreenSaverProbe([] { return ScreenSaverShown; });
  ScreenSaverShown = true;
  // The main window asks once a second.
  ASSERT_TRUE(PumpUntil([&] { return program.app.ScreenSaverRunning(); }, 2500));
  // The prompt is given while idle work is suspended, so it must wait rather than be lost.
  ShowPickPrompt();
  Idle(program);
  EXPECT_TRUE(StatusText(program).isEmpty());
  ScreenSaverShown = false;
  ASSERT_TRUE(PumpUntil([&] { return !program.app.ScreenSaverRunning(); }, 2500));
  Idle(program);
  // The prompt was not shown a second time: the one given earlier arrives once idle work resumes.
  EXPECT_EQ(StatusText(program), kPropertiesPickText);
  // The probe is static and would otherwise stay in place for the programs of later tests.
  CMainFrame::SetScreenSaverProbe(nullptr);
}

}  // namespace
