// The idle loop sleeps for what its routine waits for: a routine that waits for a tick's
// deadline, or for nothing but the next event, is not run again by passes of the event loop
// before then, while one that wants more at once is, and an input event wakes any of them.
#include "shell/framework/idle_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include "tests/shell/shell_fixture.h"

namespace {

// Passes of the event loop that take what is due and never wait for more.
void PassesOfTheLoop() {
  for (int pass = 0; pass < 5; ++pass) QCoreApplication::processEvents();
}

TEST(IdleLoop, PassesOfTheEventLoopRunTheRoutineOnlyWhenItWantsMoreAtOnce) {
  TestQtApplication();
  struct Case {
    const char* what;
    int answer;
    bool runAgain;
  };
  const Case cases[] = {
      {"more at once", 0, true},
      {"the next step 10 s away", 10000, false},
      {"nothing due before an event", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int runs = 0;
    IdleLoop loop([&](int) {
      ++runs;
      return c.answer;
    });
    EXPECT_EQ(loop.RunOnce(), c.answer);
    PassesOfTheLoop();
    EXPECT_EQ(runs > 1, c.runAgain);

    // A key press runs it again with the count started afresh.
    const int before = runs;
    QObject target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &press);
    PassesOfTheLoop();
    EXPECT_GT(runs, before);
    if (!c.runAgain) {
      EXPECT_EQ(loop.Count(), 1);
    }
  }
}

}  // namespace
