#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "core/files/preferences_file.h"
#include "core/model/documents/document_record.h"
#include "core/model/sketch/preferences.h"
#include "core/startup/core_startup.h"
#include "core/services/measurement_fonts.h"
#include "platform/textlayer/measurement_fonts.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/app/splash_window.h"
#include "core/tools/commands/command_rows.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

struct QuitWay {
  const char* name;
  std::function<void(CFGTApp&)> quit;
};

const QuitWay kQuitWays[] = {
    {"Exit command", [](CFGTApp&) { RunShellRow(kShellExitRow); }},
    // The window system's close: the close box or the window manager.
    {"close box", [](CFGTApp& app) { CloseAsTheWindowManagerDoes(app.MainFrame()); }},
    // The core's own request, taken by the next idle call.
    {"the core's quit request",
     [](CFGTApp& app) {
       SetPendingCommand(1, 1);
       app.OnIdle(0);
     }},
};

// Starts a program, changes a preference, quits it by the way given and starts a second one on
// the same preferences file: the second one reads what the first one kept.
void QuitAndRestart(const QuitWay& way, bool preferencesSwitch) {
  SCOPED_TRACE(way.name);
  SCOPED_TRACE(preferencesSwitch ? "-pref file" : "configuration folder");
  TemporaryFolder shared;
  const std::string named = shared.PathOf("kept.dat");
  const std::string configuration = shared.PathOf("config");
  auto start = [&](RunningProgram& program) {
    program.preferencesSwitch = preferencesSwitch;
    if (!preferencesSwitch) setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
    return program.Start(preferencesSwitch ? std::vector<std::string>{"-pref", named} : std::vector<std::string>{});
  };
  std::string path;
  {
    RunningProgram first;
    ASSERT_EQ(start(first), CFGTApp::StartResult::kStarted);
    char kept[1024];
    ASSERT_TRUE(GetPreferencesFilePath(kept, sizeof kept));
    path = kept;
    if (preferencesSwitch) {
      EXPECT_EQ(path, named);
    } else {
      EXPECT_EQ(path.rfind(configuration, 0), 0u) << path;
    }
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    Preferences.document.traceFading = 3;
    Preferences.antiAliasingMode = 2;
    way.quit(first.app);
    ASSERT_TRUE(PumpUntil([&] { return first.app.MainFrame() == nullptr || !first.app.MainFrame()->isVisible(); }));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    first.app.ExitInstance();
  }
  SetDefaultPreferences(&Preferences, 1);
  RunningProgram second;
  ASSERT_EQ(start(second), CFGTApp::StartResult::kStarted);
  EXPECT_EQ(Preferences.document.traceFading, 3);
  EXPECT_EQ(Preferences.antiAliasingMode, 2);
}

TEST(Quitting, EveryWayOfQuittingKeepsThePreferencesForTheNextStart) {
  for (const QuitWay& way : kQuitWays) QuitAndRestart(way, true);
  QuitAndRestart(kQuitWays[0], false);
}

TEST(Quitting, TheEndOfTheSessionKeepsThePreferences) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  // The session manager's end asks the application to quit, which closes its windows.
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  PumpEvents(50);
  program.app.ExitInstance();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(program.PreferencesPath())));
  // A quit with no application loop running leaves Qt's quit flag set, and every later modal
  // loop of this test program would return at once; an application loop that starts and ends
  // clears it, as the real program's one loop does when it ends.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  (void)QCoreApplication::exec();
}

TEST(Quitting, AQuitThatTheUserCancelsKeepsTheProgramAndWritesNothing) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  RunShellRow(kShellNewRow);
  // Some document must ask: mark the first one changed and answer Cancel to its question.
  std::vector<CScribbleDoc*> docs = OpenScribbleDocs();
  ASSERT_FALSE(docs.empty());
  docs.front()->Record()->modified = 1;
  program.saveAnswers.push_back(SaveAnswer::kCancel);
  CloseAsTheWindowManagerDoes(program.app.MainFrame());
  PumpEvents(50);
  ASSERT_NE(program.app.MainFrame(), nullptr);
  EXPECT_TRUE(program.app.MainFrame()->isVisible());
  EXPECT_EQ(program.app.MainFrame()->StageCounter(), 3);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(program.PreferencesPath())));
}

// File > Exit chosen from the menu bar and cancelled at the save question asks it once: the
// program stays, and later idle calls do not start the quit again.
TEST(Quitting, AnExitCancelledAtTheSaveQuestionIsNotAskedAgain) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  if (SplashWnd* splash = SplashWnd::Current()) splash->CloseSplash();
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  PumpEvents(10);
  std::vector<CScribbleDoc*> docs = OpenScribbleDocs();
  ASSERT_FALSE(docs.empty());
  docs.front()->Record()->modified = 1;
  program.saveAnswers.push_back(SaveAnswer::kCancel);
  program.saveAnswers.push_back(SaveAnswer::kCancel);
  QAction* exit = frame->CoreItemOfRow(kQuitRow);
  ASSERT_NE(exit, nullptr);
  ASSERT_TRUE(ChooseFromMenuBar(frame, exit));
  ASSERT_TRUE(PumpUntil([&] { return !program.saveQuestions.empty(); }));
  for (int i = 0; i < 5; ++i) {
    PumpEvents(10);
    (void)program.app.OnIdle(i);
  }
  EXPECT_EQ(program.saveQuestions.size(), 1u);
  ASSERT_NE(program.app.MainFrame(), nullptr);
  EXPECT_TRUE(program.app.MainFrame()->isVisible());
}

// The platform's stop lets go of the fonts value texts were measured in; a program started
// afterwards measures with fonts of its own.
TEST(Quitting, TheStopDeletesTheMeasuringFontsAndANewStartMakesThemAgain) {
  {
    RunningProgram program;
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    std::int32_t height = 0;
    std::int32_t width = 0;
    ASSERT_TRUE(MeasureSampleValueWidth(&height, &width));
    EXPECT_TRUE(CurrentMeasurementFonts().first);
    program.app.ExitInstance();
    EXPECT_FALSE(CurrentMeasurementFonts().first);
    EXPECT_FALSE(CurrentMeasurementFonts().second);
  }
  RunningProgram again;
  ASSERT_EQ(again.Start(), CFGTApp::StartResult::kStarted);
  std::int32_t height = 0;
  std::int32_t width = 0;
  ASSERT_TRUE(MeasureSampleValueWidth(&height, &width));
  EXPECT_GT(width, 0);
}

}  // namespace
