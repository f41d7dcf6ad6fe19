// The progress dialog of a long operation: each step the core tells adds to what the dialog shows,
// brought up to date (and the events waiting handled) at most once in each refresh interval, at
// once when the steps reach the range; Cancel stops the operation at the next step after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

#include "core/services/feedback.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/settable_clock.h"

namespace {

// The dialog's refresh interval, in milliseconds.
constexpr std::uint32_t kRefresh = 20;

QProgressDialog* ShownProgressDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Counts the events posted to it that the event loop has handled.
class HandledEvents : public QObject {
 public:
  int handled = 0;
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++handled;
    return true;
  }
};

TEST(ProgressFeedback, TheDialogShowsTheStepsDoneSoFarHeldAtTheRange) {
  UseInstalledFonts();  // the application
  SettableClock clock(1000);
  ProgressRecord* record = nullptr;
  ASSERT_TRUE(BeginProgressFeedback(0, 100, false, &record));
  clock.Advance(1000);  // the dialog comes after a second
  EXPECT_TRUE(StepProgressFeedback(10, record));
  QProgressDialog* dialog = ShownProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->maximum(), 100);
  EXPECT_EQ(dialog->value(), 10);
  clock.Advance(kRefresh);
  EXPECT_TRUE(StepProgressFeedback(15, record));
  EXPECT_EQ(dialog->value(), 25);
  clock.Advance(kRefresh);
  EXPECT_TRUE(StepProgressFeedback(70, record));
  EXPECT_EQ(dialog->value(), 95);
  EXPECT_TRUE(StepProgressFeedback(70, record));
  // Held at the range, and shown at once when reached: at its maximum the dialog closes itself.
  EXPECT_EQ(ShownProgressDialog(), nullptr);
  EndProgressFeedback(record);
  EXPECT_EQ(ShownProgressDialog(), nullptr);
}

// A read tells its progress every few bytes: thousands of steps within one refresh interval
// handle the events waiting once, and the steps all show at the next refresh.
TEST(ProgressFeedback, StepsWithinARefreshIntervalHandleTheEventsOnce) {
  UseInstalledFonts();
  SettableClock clock(1000);
  ProgressRecord* record = nullptr;
  ASSERT_TRUE(BeginProgressFeedback(0, 100000, true, &record));
  clock.Advance(1000);
  HandledEvents events;
  events.Post();
  EXPECT_TRUE(StepProgressFeedback(1, record));
  QProgressDialog* dialog = ShownProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(events.handled, 1) << "the dialog's first showing handles the events";
  for (int i = 0; i < 5000; ++i) {
    events.Post();
    ASSERT_TRUE(StepProgressFeedback(1, record));
    if (i % 1000 == 999) clock.Advance(3);  // 15 ms in all: still within the interval
  }
  EXPECT_EQ(events.handled, 1);
  EXPECT_EQ(dialog->value(), 1);
  clock.Advance(kRefresh);
  events.Post();
  EXPECT_TRUE(StepProgressFeedback(1, record));
  EXPECT_EQ(events.handled, 5002) << "every event waiting, at the next refresh";
  EXPECT_EQ(dialog->value(), 5002);
  // Cancel pressed while the dialog is up: the next step answers stop.
  dialog->cancel();
  EXPECT_FALSE(StepProgressFeedback(1, record));
  EndProgressFeedback(record);
}

}  // namespace
