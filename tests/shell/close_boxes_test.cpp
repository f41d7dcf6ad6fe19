// The close boxes of the program's windows, clicked as a person clicks them: a document window's
// close box closes that window's document as File > Close does, asking first when it has changes;
// the main window's close box quits as File > Quit does, asking once about each changed document.
// A program whose menus have no Close or Quit item keeps its windows when a close box is clicked.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/sketch_record.h"
#include "core/startup/core_startup.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "resources/core_menu_description.h"
#include "shell/app/child_frame.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/app/splash_window.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// The program shown, its splash gone, with the number of untitled documents asked for; every
// save question runs the event loop while it is up, as the question box does.
struct ShownProgram {
  RunningProgram program;
  CMainFrame* frame = nullptr;
  explicit ShownProgram(int documents = 1) {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    if (SplashWnd* splash = SplashWnd::Current()) splash->CloseSplash();
    frame = program.app.MainFrame();
    frame->show();
    PumpEvents(10);
    for (int i = 1; i < documents; ++i) RunShellRow(kShellNewRow);
    PumpEvents(10);
    program.whileAsked = [] {
      QEventLoop loop;
      QTimer::singleShot(40, &loop, &QEventLoop::quit);
      loop.exec();
    };
  }
  std::vector<QMdiSubWindow*> Windows() const {
    const QList<QMdiSubWindow*> list = frame->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    return {list.begin(), list.end()};
  }
};

CScribbleDoc* DocumentOf(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CChildFrame*>(window);
  return frame != nullptr ? dynamic_cast<CScribbleDoc*>(frame->GetDocument()) : nullptr;
}

// A change made as a person makes one: a point put in the window's sketch with the Point tool.
void ChangeWithAPoint(RunningProgram& program, QMdiSubWindow* window) {
  window->mdiArea()->setActiveSubWindow(window);
  PumpEvents(10);
  SketchViewDriver view(program, DocumentOf(window));
  view.ChooseTool(kToolPoint);
  // Each window's point at a place of its own, so that no two clicks make a double click.
  static std::int16_t across = 0;
  across = static_cast<std::int16_t>((across + 40) % 400);
  view.Click({static_cast<std::int16_t>(60 + across), 90});
  view.ChooseTool(kToolTranslateArrow);
  ASSERT_TRUE(DocumentOf(window)->NeedsSave());
}

// The mouse brought onto the close box of the window's title bar and clicked there.
void ClickCloseBox(QMdiSubWindow* window) {
  const QPoint box = CloseBoxOf(window).center();
  SystemMouse(window, QEvent::MouseMove, box + QPoint(-3, 0));
  SystemClick(window, box);
  PumpEvents(30);
}

// The close the window manager sends when the main window's close box is clicked.
void CloseMainWindowAsTheWindowManagerDoes(CMainFrame* frame) {
  ASSERT_NE(frame->windowHandle(), nullptr);
  CloseAsTheWindowManagerDoes(frame);
  PumpEvents(30);
}

bool ProgramEnded(RunningProgram& program) {
  return program.app.MainFrame() == nullptr || !program.app.MainFrame()->isVisible() ||
         program.app.MainFrame()->StageCounter() == 0;
}

TEST(CloseBoxes, ADocumentWindowsCloseBoxAsksAboutThatDocumentAndCancelKeepsIt) {
  ShownProgram t(2);
  std::vector<QMdiSubWindow*> windows = t.Windows();
  ASSERT_EQ(windows.size(), 2u);
  ChangeWithAPoint(t.program, windows[0]);
  const QString title = DocumentOf(windows[0])->Title();
  // The other window is the active one when the close box of the changed one is clicked.
  t.frame->MdiArea()->setActiveSubWindow(windows[1]);
  PumpEvents(10);

  t.program.saveAnswers = {SaveAnswer::kCancel};
  ClickCloseBox(windows[0]);
  ASSERT_TRUE(PumpUntil([&] { return !t.program.saveQuestions.empty(); }));
  PumpEvents(50);
  ASSERT_EQ(t.program.saveQuestions.size(), 1u);
  EXPECT_EQ(t.program.saveQuestions[0], QStringLiteral("Save changes to %1?").arg(title));
  EXPECT_EQ(t.Windows().size(), 2u) << "Cancel keeps the window";
  EXPECT_TRUE(DocumentOf(windows[0])->NeedsSave());
  EXPECT_EQ(t.frame->MdiArea()->activeSubWindow(), windows[0]) << "the window asked about is in front";

  t.program.saveAnswers = {SaveAnswer::kNo};
  ClickCloseBox(windows[0]);
  ASSERT_TRUE(PumpUntil([&] { return t.Windows().size() == 1u; }));
  PumpEvents(50);
  EXPECT_EQ(t.program.saveQuestions.size(), 2u) << "asked once more, for the second click";
  ASSERT_EQ(t.Windows().size(), 1u);
  EXPECT_EQ(t.Windows()[0], windows[1]) << "the window whose close box was clicked went, not the active one";
  EXPECT_EQ(OpenScribbleDocs().size(), 1u);

  // A window without changes closes at once.
  ClickCloseBox(windows[1]);
  ASSERT_TRUE(PumpUntil([&] { return t.Windows().empty(); }));
  EXPECT_EQ(t.program.saveQuestions.size(), 2u);
}

// The close box ends the tool in use (its first click made a point) before Close looks at the
// document, and the last window closing leaves the program with nothing to close.
TEST(CloseBoxes, TheCloseBoxEndsTheToolInUseAndTheLastWindowLeavesTheProgramRunning) {
  ShownProgram t;
  ASSERT_EQ(t.Windows().size(), 1u);
  SketchViewDriver view(t.program);
  view.ChooseTool(kToolSegment);
  view.Click({100, 100});
  ASSERT_NE(ActiveModes & kModeToolInUse, 0) << "the segment waits for its second point";

  t.program.saveAnswers = {SaveAnswer::kNo};
  ClickCloseBox(t.Windows()[0]);
  ASSERT_TRUE(PumpUntil([&] { return t.Windows().empty(); }));
  EXPECT_EQ(ActiveModes & kModeToolInUse, 0);
  EXPECT_EQ(FrontSketch, nullptr);
  EXPECT_TRUE(OpenScribbleDocs().empty());
  EXPECT_TRUE(t.frame->isVisible()) << "the program stays without documents";
  EXPECT_EQ(t.frame->StageCounter(), 3);

  QAction* close = t.frame->CoreItemOfRow(kCloseRow);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(OpenFromMenuBar(t.frame, close), nullptr);
  EXPECT_FALSE(close->isEnabled()) << "nothing is left to close";
  CloseMenus();
  QAction* newSketch = t.frame->CoreItemOfRow(kNewSketchRow);
  ASSERT_NE(newSketch, nullptr);
  ASSERT_TRUE(ChooseFromMenuBar(t.frame, newSketch));
  ASSERT_TRUE(PumpUntil([&] { return t.Windows().size() == 1u; }));
  EXPECT_NE(FrontSketch, nullptr);
}

// The main window's close box, and the other ways of quitting, ask about each changed document
// once, however long each question stays up; Cancel at any of them keeps the program and every
// document, and the idle calls after it ask nothing more.
TEST(CloseBoxes, QuittingAsksAboutEachChangedDocumentOnce) {
  struct Way {
    const char* name;
    std::function<void(ShownProgram&)> quit;
  };
  const Way ways[] = {
      {"the main window's close box", [](ShownProgram& t) { CloseMainWindowAsTheWindowManagerDoes(t.frame); }},
      {"File > Quit", [](ShownProgram& t) { ASSERT_TRUE(ChooseFromMenuBar(t.frame, t.frame->CoreItemOfRow(kQuitRow))); }},
      {"Ctrl+Q",
       [](ShownProgram& t) {
         QWidget* view = t.frame->MdiArea()->activeSubWindow()->widget();
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
         QCoreApplication::sendEvent(view, &press);
         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
         QCoreApplication::sendEvent(view, &release);
       }},
  };
  for (const Way& way : ways) {
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(way.name) + (cancel ? ", cancelled at the second question" : ", answered No"));
      ShownProgram t(3);
      std::vector<QMdiSubWindow*> windows = t.Windows();
      ASSERT_EQ(windows.size(), 3u);
      ChangeWithAPoint(t.program, windows[0]);
      ChangeWithAPoint(t.program, windows[2]);
      const std::vector<QString> expected = {
          QStringLiteral("Save changes to %1?").arg(DocumentOf(windows[0])->Title()),
          QStringLiteral("Save changes to %1?").arg(DocumentOf(windows[2])->Title())};
      t.program.saveAnswers = {SaveAnswer::kNo, cancel ? SaveAnswer::kCancel : SaveAnswer::kNo};
      way.quit(t);
      if (cancel) {
        ASSERT_TRUE(PumpUntil([&] { return t.program.saveQuestions.size() >= 2u; }));
        for (int i = 0; i < 10; ++i) {
          PumpEvents(10);
          (void)t.program.app.OnIdle(i);
        }
        EXPECT_EQ(t.program.saveQuestions, expected);
        EXPECT_FALSE(ProgramEnded(t.program));
        EXPECT_EQ(t.Windows().size(), 3u);
        EXPECT_TRUE(DocumentOf(windows[0])->NeedsSave());
        EXPECT_TRUE(DocumentOf(windows[2])->NeedsSave());
      } else {
        ASSERT_TRUE(PumpUntil([&] { return ProgramEnded(t.program); }));
        PumpEvents(30);
        EXPECT_EQ(t.program.saveQuestions, expected);
      }
    }
  }
}

// The question names a document opened from a file by the file it is saved to, and an untitled
// one by its title; Yes saves it where it came from and the window closes.
TEST(CloseBoxes, TheQuestionNamesTheFileAndYesSavesItThere) {
  ShownProgram t;
  const std::string path = t.program.folder.PathOf("triangle.fgt");
  (void)WriteSketchFile(path);
  ASSERT_NE(t.program.app.OpenDocumentFile(QString::fromStdString(path)), nullptr);
  PumpEvents(20);
  std::vector<QMdiSubWindow*> windows = t.Windows();
  ASSERT_EQ(windows.size(), 2u);
  ChangeWithAPoint(t.program, windows[1]);
  ChangeWithAPoint(t.program, windows[0]);
  const QString untitled = DocumentOf(windows[0])->Title();
  const std::vector<std::uint8_t> before = ReadBytes(path);

  t.program.saveAnswers = {SaveAnswer::kYes};
  ClickCloseBox(windows[1]);
  ASSERT_TRUE(PumpUntil([&] { return t.Windows().size() == 1u; }));
  ASSERT_EQ(t.program.saveQuestions.size(), 1u);
  EXPECT_EQ(t.program.saveQuestions[0], QStringLiteral("Save changes to %1?").arg(QString::fromStdString(path)));
  EXPECT_NE(ReadBytes(path), before) << "saved with its new point";

  t.program.saveAnswers = {SaveAnswer::kCancel};
  ClickCloseBox(windows[0]);
  ASSERT_TRUE(PumpUntil([&] { return t.program.saveQuestions.size() == 2u; }));
  EXPECT_EQ(t.program.saveQuestions[1], QStringLiteral("Save changes to %1?").arg(untitled));
  EXPECT_EQ(t.Windows().size(), 1u);
}

// Menus of a document's own that bind no Close and no Quit: neither close box closes anything.
TEST(CloseBoxes, WithoutCloseAndQuitInTheMenusTheCloseBoxesDoNothing) {
  ShownProgram t;
  QMdiSubWindow* window = t.Windows().at(0);
  CScribbleDoc* document = DocumentOf(window);
  std::vector<std::uint8_t> own(DefaultCoreMenuDescription(),
                                DefaultCoreMenuDescription() + DefaultCoreMenuDescriptionSize());
  // Quit (15) and Close (89) become a number that names no command.
  constexpr std::uint16_t kItemCommand = 0x8000;
  constexpr std::uint16_t kNoCommand = kItemCommand + 85;
  int replaced = 0;
  for (std::size_t at = 0; at + 1 < own.size(); at += 2) {
    const int word = own[at] | (own[at + 1] << 8);
    if (word != kItemCommand + 15 && word != kItemCommand + 89) continue;
    own[at] = static_cast<std::uint8_t>(kNoCommand & 0xFF);
    own[at + 1] = static_cast<std::uint8_t>(kNoCommand >> 8);
    ++replaced;
  }
  ASSERT_EQ(replaced, 2);
  ASSERT_EQ(AddKeptBlock(document->Record(), own.data(), static_cast<std::uint32_t>(own.size())), 0);
  t.frame->InstallMenus(document->Record(), true);
  ASSERT_EQ(t.frame->CoreItemOfRow(kQuitRow), nullptr);
  ASSERT_EQ(t.frame->CoreItemOfRow(kCloseRow), nullptr);

  ClickCloseBox(window);
  CloseMainWindowAsTheWindowManagerDoes(t.frame);
  PumpEvents(100);
  EXPECT_EQ(t.Windows().size(), 1u);
  EXPECT_FALSE(ProgramEnded(t.program));
  EXPECT_TRUE(t.program.saveQuestions.empty());
}

}  // namespace
