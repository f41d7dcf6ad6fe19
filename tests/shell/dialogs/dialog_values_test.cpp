/*
 * Checks how values pass between a dialog's controls and DialogValue records, in both directions.
 * A test puts controls with known ids into a ValueDialog, fills a record and calls
 * ExchangeControlValue: with true as the fourth argument the record is written to the control,
 * with false the control is read back. The last argument says whether an empty field is to be
 * reported. A false result means the input was refused, in which case the record keeps its old
 * value and an alert is recorded.
 */
#include "shell/dialogs/dialog_values.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/text/descriptions/number_text.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/smart_edit.h"
#include "tests/shell/shell_fixture.h"

namespace {

// What the core's number formatter writes for a value.
QString Formatted(double value) {
  char text[40];
  FormatNumberText(text, sizeof text, value, false);
  return QString::fromLatin1(text);
}

// A radio run takes consecutive ids from its first one, here 100 to 103 at most; the edit ids lie
// clear of them.
constexpr int kRunId = 100;
constexpr int kEditId = 200;

// A dialog of controls, each given its id, with a value to move through them.
struct ValueDialog {
  // The dialog is the control's parent and deletes it, so tests keep plain pointers. The id is
  // what the exchange finds the control by.
  template <typename Control>
  Control* Add(int id) {
    auto* control = new Control(&dialog);
    SetControlId(control, id);
    return control;
  }
  // Members are built in this order and destroyed in reverse: the application has to exist before
  // any widget is made.
  QApplication& application = TestQtApplication();
  AlertRecorder alerts;  // outlives the dialog, whose closing may still ask
  CFGTDialog dialog{nullptr, false};
};

// The meaning of limit depends on the kind: the highest offset of a radio run, the size of a text
// buffer, or the maximum of an integer. The value starts enabled and shown; tests that need other
// flags set them afterwards.
DialogValue Value(std::int32_t kind, std::int64_t integer, std::int32_t limit = 0, std::int32_t minimum = 0) {
  DialogValue value{};
  value.kind = kind;
  value.flags = kDialogValueEnabled | kDialogValueShown;
  value.value.integer = integer;
  value.limit = limit;
  value.minimum = minimum;
  return value;
}

TEST(DialogValues, ARadioRunChecksTheButtonOfTheValueAndReadsTheFirstChecked) {
  ValueDialog fixture;
  QRadioButton* buttons[4];
  for (int i = 0; i < 4; ++i) buttons[i] = fixture.Add<QRadioButton>(kRunId + i);
  // The value is an offset from the first id, so 2 checks the button with id 102, and the limit of
  // 3 makes a run of four buttons.
  DialogValue value = Value(kDialogRadioRun, 2, 3);
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kRunId, &value, true, true));
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_FALSE(buttons[1]->isChecked());
  EXPECT_TRUE(buttons[2]->isChecked());
  EXPECT_FALSE(buttons[3]->isChecked());
  // Radio buttons with one parent exclude each other, so checking this one clears button 2 and
  // leaves 3 as the first checked.
  buttons[3]->setChecked(true);
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kRunId, &value, false, true));
  EXPECT_EQ(value.value.integer, 3);

  // With none checked the value stays.
  for (QRadioButton* button : buttons) {
    // Qt does not let the checked button of an exclusive group be cleared, so exclusion goes off
    // first.
    button->setAutoExclusive(false);
    button->setChecked(false);
  }
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kRunId, &value, false, true));
  EXPECT_EQ(value.value.integer, 3);
}

TEST(DialogValues, FlagsHideTheWholeRunAndDisabledControlsAreNotRead) {
  ValueDialog fixture;
  QRadioButton* buttons[3];
  for (int i = 0; i < 3; ++i) buttons[i] = fixture.Add<QRadioButton>(kRunId + i);
  DialogValue run = Value(kDialogRadioRun, 0, 2);
  run.flags = kDialogValueEnabled;
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kRunId, &run, true, true));
  // isHidden tells whether the button itself was hidden. isVisible would be false in any case, as
  // the test never shows the dialog.
  for (QRadioButton* button : buttons) EXPECT_TRUE(button->isHidden());

  auto* box = fixture.Add<QCheckBox>(kEditId);
  DialogValue check = Value(kDialogCheck, 1);
  // Shown but not enabled: the value still reaches the box, but clearing the box must not come
  // back, and the exchange still succeeds.
  check.flags = kDialogValueShown;
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &check, true, true));
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(box->isEnabled());
  box->setChecked(false);
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &check, false, true));
  EXPECT_EQ(check.value.integer, 1);
}

TEST(DialogValues, AnIntegerOutsideItsRangeIsRefusedAndTheFieldShowsWhatItWillHold) {
  struct Case {
    const char* typed;
    bool accepted;
    std::int64_t value;  // after the save
    const char* shown;
  };
  const Case cases[] = {
      {"7", true, 7, "7"},      // in range
      {"0", false, 5, "1"},     // below: the minimum
      {"12", false, 5, "10"},   // above: the maximum
      {"-3", false, 5, "5"},    // no minus sign: the old value again
      {"x", false, 5, "5"},     // not a number
      {"", true, 5, ""},        // empty: unchanged, no message
  };
  for (const Case& test : cases) {
    // A fresh dialog and recorder for each case, so the alert count below belongs to this case
    // alone.
    ValueDialog fixture;
    auto* edit = fixture.Add<QLineEdit>(kEditId);
    // The old value is 5 and the range 1 to 10. Typing 12 is refused: the record stays 5 while the
    // field changes to 10, so a second save would then store 10.
    DialogValue value = Value(kDialogInteger, 5, 10, 1);
    edit->setText(test.typed);
    EXPECT_EQ(ExchangeControlValue(&fixture.dialog, kEditId, &value, false, true), test.accepted) << test.typed;
    EXPECT_EQ(value.value.integer, test.value) << test.typed;
    EXPECT_EQ(edit->text(), test.shown) << test.typed;
    // Ends the test on a wrong count, so that the first alert is not read from an empty list.
    ASSERT_EQ(fixture.alerts.Alerts().size(), test.accepted ? 0u : 1u) << test.typed;
    if (!test.accepted) {
      EXPECT_EQ(fixture.alerts.Alerts()[0].text, "Please type a value between 1 and 10.");
    }
  }
}

TEST(DialogValues, ARealNumberIsReadAsAnExpressionAndAnUnreadableOneIsRefused) {
  ValueDialog fixture;
  auto* edit = fixture.Add<QLineEdit>(kEditId);
  DialogValue value{};
  value.kind = kDialogReal;
  value.flags = kDialogValueEnabled | kDialogValueShown;
  value.value.real = 2.5;
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &value, true, true));
  // Compared through the core's formatter, so the test does not depend on how many digits it
  // writes.
  EXPECT_EQ(edit->text(), Formatted(2.5));
  edit->setText("3*4");
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &value, false, true));
  EXPECT_DOUBLE_EQ(value.value.real, 12);
  // The product lacks its second factor. The record keeps the 12 from the save before, and the
  // field is written back from it.
  edit->setText("3*");
  EXPECT_FALSE(ExchangeControlValue(&fixture.dialog, kEditId, &value, false, true));
  EXPECT_DOUBLE_EQ(value.value.real, 12);
  EXPECT_EQ(edit->text(), Formatted(12));
  ASSERT_EQ(fixture.alerts.Alerts().size(), 1u);
  EXPECT_EQ(fixture.alerts.Alerts()[0].caption, "Value Needed");
  EXPECT_EQ(fixture.alerts.Alerts()[0].text, "Please type a valid number.");
  // An empty field passes when emptiness is not to be reported.
  edit->clear();
  EXPECT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &value, false, false));
  EXPECT_DOUBLE_EQ(value.value.real, 12);
}

TEST(DialogValues, TextGoesToItsBufferWithinTheLimitAndAnAllocatedStringIsReplacedOnlyWhenChanged) {
  ValueDialog fixture;
  auto* edit = fixture.Add<QLineEdit>(kEditId);
  // Six bytes hold five characters and the terminating null, so "longer text" is cut to "longe"
  // and the exchange still succeeds.
  char buffer[6] = "abc";
  DialogValue text = Value(kDialogTextBuffer, 0, sizeof buffer);
  text.value.pointer = buffer;
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &text, true, true));
  EXPECT_EQ(edit->text(), "abc");
  edit->setText("longer text");
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &text, false, true));
  EXPECT_STREQ(buffer, "longe");

  auto* name = fixture.Add<QLineEdit>(kEditId + 1);
  DialogValue stored = Value(kDialogAllocatedText, 0);
  // A null pointer shows as an empty field, and a field still empty on the way back counts as
  // unchanged.
  stored.value.pointer = nullptr;
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId + 1, &stored, true, true));
  EXPECT_TRUE(name->text().isEmpty());
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId + 1, &stored, false, true));
  EXPECT_EQ(stored.value.pointer, nullptr);  // unchanged: nothing allocated
  name->setText("Q");
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId + 1, &stored, false, true));
  ASSERT_NE(stored.value.pointer, nullptr);
  EXPECT_STREQ(static_cast<char*>(stored.value.pointer), "Q");
  // The exchange allocated this string from core memory, and the record's holder has to free it
  // there.
  FreeCoreMemory(stored.value.pointer);
}

TEST(DialogValues, AListSelectionAndAMissingControl) {
  ValueDialog fixture;
  auto* combo = fixture.Add<QComboBox>(kEditId);
  combo->addItems({"a", "b", "c"});
  // The value is the index counted from 0, so 2 selects "c".
  DialogValue choice = Value(kDialogListSelection, 2);
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &choice, true, true));
  EXPECT_EQ(combo->currentIndex(), 2);
  combo->setCurrentIndex(1);
  ASSERT_TRUE(ExchangeControlValue(&fixture.dialog, kEditId, &choice, false, true));
  EXPECT_EQ(choice.value.integer, 1);
  DialogValue untouched = Value(kDialogInteger, 4, 10);
  // No control has id 999. The exchange counts this as success and leaves the record alone, so a
  // record may name a control its dialog lacks.
  EXPECT_TRUE(ExchangeControlValue(&fixture.dialog, 999, &untouched, false, true));
  EXPECT_EQ(untouched.value.integer, 4);
}

}  // namespace
