/*
 * Drives a CFGTDialog through change, save, apply and reload without starting the program, then
 * checks where dialogs are placed on the screen. CountingDialog replaces the data exchange with
 * two counters, and CountApply is the callback bound to it. A change saves, runs the callback, and
 * loads again when the answer is nonzero. Dialog and callback meet in one ApplyRecord, which a
 * test with a callback must fill in before its first change.
 */
#include "shell/dialogs/fgt_dialog.h"

#include <gtest/gtest.h>

#include "tests/shell/shell_fixture.h"

namespace {

// A dialog that counts its loads and saves; its record counts the applies.
struct ApplyRecord {
  int applies = 0;
  std::int32_t answer = 0;
  // CountApply follows this pointer without a null check, so it must be set before ValueChanged is
  // called on a dialog with a callback.
  class CountingDialog* dialog = nullptr;
};

class CountingDialog : public CFGTDialog {
 public:
  CountingDialog(ApplyRecord* record, DialogApply<ApplyRecord> apply)
      : CFGTDialog(BindDialogApply(record, apply), false) {}
  int loads = 0;
  int saves = 0;

 protected:
  bool DoDataExchange(bool save) override {
    ++(save ? saves : loads);
    return true;
  }
};

std::int32_t CountApply(ApplyRecord* counted) {
  ++counted->applies;
  // A change notified while the apply runs starts no second apply.
  counted->dialog->ValueChanged();
  return counted->answer;
}

TEST(FgtDialog, EachSaveIsAppliedOnceAndANonzeroAnswerReloadsTheControlsOnce) {
  TestQtApplication();
  for (const std::int32_t answer : {0, 1}) {
    ApplyRecord record;
    record.answer = answer;
    CountingDialog dialog(&record, CountApply);
    record.dialog = &dialog;
    dialog.ValueChanged();
    EXPECT_EQ(record.applies, 1) << answer;
    EXPECT_EQ(dialog.saves, 1) << answer;
    // The answer doubles as the expected number of loads: 0 expects none and 1 expects one.
    EXPECT_EQ(dialog.loads, answer) << answer;
    EXPECT_FALSE(dialog.Busy());
  }
}

TEST(FgtDialog, WithoutACallbackAChangeAppliesNothing) {
  TestQtApplication();
  ApplyRecord record;
  CountingDialog dialog(&record, nullptr);
  dialog.ValueChanged();
  EXPECT_EQ(dialog.saves, 0);
}

TEST(FgtDialog, WithoutAShownMainWindowADialogAnswersOkAndShowsNothing) {
  TestQtApplication();
  ApplyRecord record;
  CountingDialog dialog(&record, nullptr);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.loads, 0);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(FgtDialog, ADialogOpensCentredAtAThirdOfTheMainWindowAndOnTheDesktop) {
  const QRect main(100, 100, 800, 600);
  // Across, 400 leaves 300 on both sides of a dialog 200 wide between 100 and 900. Down, 216 is
  // (100 + 700 - 150) / 3 with the fraction dropped, 700 being the bottom edge.
  EXPECT_EQ(CFGTDialog::CenterOverMainWindow(main, QSize(200, 150)), QPoint(400, 216));
  struct Case {
    QPoint at;
    QPoint expected;
  };
  // The furthest corner that still fits is 1000 - 200 = 800 across and 800 - 150 = 650 down.
  const QRect desktop(0, 0, 1000, 800);
  const Case cases[] = {
      {{10, 10}, {10, 10}},      // inside
      {{-30, 10}, {0, 10}},      // left of the desktop
      {{900, 10}, {800, 10}},    // past the right edge
      {{10, -5}, {10, 0}},       // above
      {{10, 700}, {10, 650}},    // past the bottom
  };
  for (const Case& test : cases) {
    EXPECT_EQ(CFGTDialog::ClampWindowToDesktop(test.at, QSize(200, 150), desktop), test.expected);
  }
}

}  // namespace
