// The progress dialog of a long operation: each step the core tells adds to what the dialog shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>

#include "core/services/feedback.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/settable_clock.h"

namespace {

QProgressDialog* ShownProgressDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

TEST(ProgressFeedback, TheDialogShowsTheStepsDoneSoFarHeldAtTheRange) {
  UseInstalledFonts();  // the application
  SettableClock clock(1000);
  ProgressRecord* record = nullptr;
  ASSERT_TRUE(BeginProgressFeedback(0, 100, false, &record));
  clock.Advance(1000);  // the dialog comes after a second
  EXPECT_TRUE(StepProgressFeedback(10, record));
  EXPECT_TRUE(StepProgressFeedback(15, record));
  QProgressDialog* dialog = ShownProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->maximum(), 100);
  EXPECT_EQ(dialog->value(), 25);
  EXPECT_TRUE(StepProgressFeedback(70, record));
  EXPECT_EQ(dialog->value(), 95);
  EndProgressFeedback(record);
  EXPECT_EQ(ShownProgressDialog(), nullptr);
}

}  // namespace
