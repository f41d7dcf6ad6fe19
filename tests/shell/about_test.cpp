#include "shell/app/shell_rows.h"
#include "shell/app/splash_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <set>

#include "platform/menus/menu_manager.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

int DarkPixelsRightOf(const QImage& image, int left) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = left; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  }
  return dark;
}

TEST(SplashAndAbout, TheSplashShowsAtStartAndAKeyClosesItWithoutTakingTheKey) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SplashWnd* splash = SplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->WindowMode(), SplashWnd::kSplash);
  EXPECT_TRUE(PumpUntil([&] { return splash->isVisible(); }, 1000));
  auto* view = dynamic_cast<CFGTView*>(OpenScribbleDocs().at(0)->GetActiveView());
  ASSERT_NE(view, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes on to the view: only a key addressed to the splash itself is swallowed.
  EXPECT_TRUE(QApplication::sendEvent(view, &press));
  EXPECT_EQ(SplashWnd::Current(), nullptr);
}

// The splash belongs to the main window, so that a window manager keeps it above it: it comes up
// once the main window is on the screen, centred, and its window names the main window's as the
// one that owns it. A click closes it.
TEST(SplashAndAbout, TheSplashIsOwnedByTheMainWindowAndAClickClosesIt) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  QWidget* main = program.app.MainFrame();
  SplashWnd* splash = SplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return splash->isVisible(); }, 1000));
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(splash->isWindow());
  EXPECT_EQ(splash->parentWidget(), main);
  ASSERT_NE(splash->windowHandle(), nullptr);
  EXPECT_EQ(splash->windowHandle()->transientParent(), main->windowHandle()) << "owned by the main window";
  EXPECT_EQ(splash->frameGeometry().center(), splash->screen()->geometry().center());
  ClickWithMouse(main);
  EXPECT_EQ(SplashWnd::Current(), nullptr);
}

TEST(SplashAndAbout, AboutShowsTheNameAndBuildAndScrollsThroughFourPages) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  if (SplashWnd* splash = SplashWnd::Current()) splash->CloseSplash();
  PumpEvents(10);
  ASSERT_TRUE(RunShellRow(kShellAboutRow));
  SplashWnd* about = SplashWnd::Current();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->WindowMode(), SplashWnd::kAbout);
  const std::string first = about->CreditsText();
  EXPECT_NE(first.find("Figurette"), std::string::npos) << first;
  EXPECT_NE(first.find("Version 4.05"), std::string::npos) << first;
  EXPECT_NE(first.find("Build 0534"), std::string::npos) << first;
  // The credits are drawn over the picture, right-aligned in its upper part.
  const QImage shown = about->Rendered();
  EXPECT_GT(DarkPixelsRightOf(shown, 300), 50);
  const int baseline = about->CreditsBaseline();
  about->ScrollStep();
  EXPECT_EQ(about->CreditsBaseline(), baseline - 1);
  // Scrolled on, every page comes in turn and each one has a text.
  std::set<int> seen{about->CreditsPage()};
  for (int step = 0; step < 4000 && seen.size() < 4; ++step) {
    about->ScrollStep();
    (void)about->Rendered();
    if (seen.insert(about->CreditsPage()).second) {
      EXPECT_FALSE(about->CreditsText().empty()) << about->CreditsPage();
    }
  }
  EXPECT_EQ(seen.size(), 4u);
  // A second About while one is up does not open another.
  ASSERT_TRUE(RunShellRow(kShellAboutRow));
  EXPECT_EQ(SplashWnd::Current(), about);
  // It starts scrolling on its own after six seconds.
  EXPECT_FALSE(about->Scrolling());
  EXPECT_TRUE(PumpUntil([&] { return about->Scrolling(); }, 7000));
  about->CloseSplash();
}

}  // namespace
