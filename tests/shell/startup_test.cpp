/*
 * These tests start the whole program and check what stands afterwards: one untitled document in
 * front, a main window that fits the screen, and the seams between core and shell installed. They
 * also make the start fail at chosen stages and compare the journal of stages with the expected
 * teardown. The journal and the failure setting are static members of CMainFrame, shared by all
 * programs in the process, so a test has to clear the one and reset the other itself.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QScreen>
#include <algorithm>
#include <iterator>

#include "core/model/sketch/current_sketch.h"
#include "shell/app/child_frame.h"
#include "shell/app/core_seams.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/shell_fixture.h"

namespace {

TEST(ProgramStartup, StartsWithOneUntitledDocumentShownAndFront) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->StageCounter(), 3);
  ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  const std::vector<CScribbleDoc*> docs = OpenScribbleDocs();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_TRUE(docs[0]->Title().startsWith(QStringLiteral("Untitled")));
  EXPECT_TRUE(docs[0]->PathName().isEmpty());
  // The result of the wait is left unused because the comparison below fails with both pointers
  // printed.
  PumpUntil([&] { return FrontSketch == docs[0]->GetSketch(); });
  EXPECT_EQ(FrontSketch, docs[0]->GetSketch());
  EXPECT_TRUE(program.alerts.Alerts().empty());
}

// The main window opens whole inside the screen's free area, whatever that area's size in the
// screen's own units (the test screen is smaller than the window's opening size).
TEST(ProgramStartup, TheMainWindowOpensInsideTheScreensFreeArea) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  QWidget* main = program.app.MainFrame();
  ASSERT_NE(main->screen(), nullptr);
  const QRect room = main->screen()->availableGeometry();
  // The window's geometry may still change while its first events are handled, so they are let
  // through before it is measured.
  PumpEvents(20);
  EXPECT_TRUE(room.contains(main->frameGeometry())) << room.width() << "x" << room.height() << " holds "
                                                     << main->frameGeometry().width() << "x"
                                                     << main->frameGeometry().height();
  // The lower bound keeps a tiny window from passing the check above. In a room 800 wide, the
  // frame must be at least 720.
  EXPECT_GE(main->frameGeometry().width(), room.width() * 9 / 10) << "as wide as the room allows";
}

TEST(ProgramStartup, InstallsEverySeamWhoseImplementationExists) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  for (const CoreSeamState& seam : CoreSeamStates()) {
    SCOPED_TRACE(seam.name);
    // Either installed now, or named with the part of the program that will bring it.
    if (seam.providedBy == nullptr) {
      EXPECT_TRUE(seam.installed);
    } else {
      EXPECT_FALSE(seam.installed) << "installed, yet listed as brought by " << seam.providedBy;
    }
  }
  // The shell takes its own back when it stops; the core's stay with the core.
  program.app.ExitInstance();
  // These are matched by their exact text with the seams' names, so a seam renamed in the shell
  // has to be renamed here to stay checked.
  const std::string shellSeams[] = {"font table access", "command-group refresh", "drawing ports: buffer reclaim",
                                    "drawing ports: low memory", "view: key entries",
                                    "buttons: window, flash and link services"};
  for (const CoreSeamState& seam : CoreSeamStates()) {
    SCOPED_TRACE(seam.name);
    if (std::find(std::begin(shellSeams), std::end(shellSeams), seam.name) != std::end(shellSeams)) {
      EXPECT_FALSE(seam.installed);
    }
  }
}

// Which stages start before a failure at each stage, and what the teardown undoes.
struct StageCase {
  StartupStage failing;
  // The complete journal in order, teardown lines included.
  std::vector<std::string> journal;
};

TEST(ProgramStartup, AFailedStageUndoesExactlyTheCompletedStages) {
  // Teardown runs in the reverse order of the start, and the failing stage adds no line. With
  // kPlatform failing, the font table and the core were already up, so the core shuts down first
  // and the font table is freed last.
  const StageCase cases[] = {
      {StartupStage::kFontTable, {}},
      {StartupStage::kCore, {"font table built", "font table freed"}},
      {StartupStage::kPlatform, {"font table built", "core started", "core shut down", "font table freed"}},
      {StartupStage::kSymbolFont,
       {"font table built", "core started", "platform started", "platform stopped", "core shut down",
        "font table freed"}},
      {StartupStage::kWindow,
       {"font table built", "core started", "platform started", "seams installed", "seams removed",
        "platform stopped", "core shut down", "font table freed"}},
  };
  for (const StageCase& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.failing));
    RunningProgram program;
    // Lines from an earlier program would otherwise stand before this one's.
    CMainFrame::StageJournal().clear();
    CMainFrame::FailAtStage(test.failing);
    const CFGTApp::StartResult result = program.Start();
    // Reset before any check, so that the setting cannot reach the programs started later, such as
    // the one without a failure below.
    CMainFrame::FailAtStage(StartupStage::kNone);
    EXPECT_EQ(result, CFGTApp::StartResult::kFailed);
    EXPECT_EQ(program.app.MainFrame(), nullptr);
    EXPECT_EQ(CMainFrame::StageJournal(), test.journal);
    EXPECT_TRUE(OpenScribbleDocs().empty());
  }
  // And a start without a failure runs every stage, undone at the end.
  RunningProgram program;
  CMainFrame::StageJournal().clear();
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  // The program is stopped before the comparison so that the teardown lines are in the journal
  // too.
  program.app.ExitInstance();
  EXPECT_EQ(CMainFrame::StageJournal(),
            (std::vector<std::string>{"font table built", "core started", "platform started", "seams installed",
                                      "seams removed", "platform stopped", "core shut down", "font table freed"}));
}

}  // namespace
