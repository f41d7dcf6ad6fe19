// The watch that tests answer their dialogs and menus through: it waits for the window however
// late it comes, works on it once, and says what never came.
#include "tests/support/platform/shown_window_work.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include "tests/shell/shell_fixture.h"

namespace {

// A step that runs a loop of its own and opens its modal dialog only after the given delay, as a
// command does on a loaded machine; the loop ends with the dialog.
bool RunSlowStep(QDialog* dialog, int delayMilliseconds) {
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(delayMilliseconds, dialog, [dialog] { dialog->open(); });
  QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
  return loop.exec() == 0;
}

TEST(ShownWindowWork, WaitsForADialogThatComesLateAndWorksOnItOnce) {
  TestQtApplication();
  QDialog dialog;
  int worked = 0;
  ShownWindowWork answer("the slow dialog", ActiveModal<QDialog>, [&](QDialog* shown) {
    ++worked;
    EXPECT_EQ(shown, &dialog);
    shown->accept();
  });
  ASSERT_TRUE(RunSlowStep(&dialog, 400)) << "the dialog was answered";
  EXPECT_TRUE(answer.done);
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ShownWindowWork, AWindowThatNeverComesFailsTheTestNamingIt) {
  TestQtApplication();
  EXPECT_NONFATAL_FAILURE(
      {
        ShownWindowWork missing(
            "the missing dialog", ActiveModal<QDialog>, [](QDialog*) {}, WindowExpected::kShown, 100);
        PumpEvents(400);
      },
      "the missing dialog never came up in 100 ms");
}

TEST(ShownWindowWork, AWindowThatMayStayAwayFailsNothingAndAnEndedWatchNeverActs) {
  TestQtApplication();
  bool worked = false;
  {
    ShownWindowWork none(
        "a dialog", ActiveModal<QDialog>, [&](QDialog*) { worked = true; }, WindowExpected::kMayStayAway, 100);
    PumpEvents(300);
    EXPECT_FALSE(none.done);
  }
  {
    ShownWindowWork ended("a dialog", ActiveModal<QDialog>, [&](QDialog*) { worked = true; });
  }
  QDialog dialog;
  dialog.open();
  PumpEvents(100);
  dialog.reject();
  EXPECT_FALSE(worked);
}

TEST(ShownWindowWork, ADetachedWatchAnswersAfterItsCallerHasReturned) {
  TestQtApplication();
  QDialog dialog;
  [&dialog] {
    ShownWindowWork::Detached("the slow dialog", OnceVisible(&dialog), [](QDialog* shown) { shown->accept(); });
  }();
  EXPECT_TRUE(RunSlowStep(&dialog, 300));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  PumpEvents(20);  // the watch has ended itself (the leak check sees it gone)
}

}  // namespace
