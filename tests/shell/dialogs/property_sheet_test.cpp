/*
 * Builds a two-page property sheet by hand over a plain record and drives it through
 * UpdateAndApply, with no running program. Page values go into the record, ApplySheet derives one
 * value from another, and the pages then reload what it changed. PageControls ties each value to a
 * control id, so the controls must carry those ids before the first update fills them.
 */
#include "shell/dialogs/property_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "tests/shell/shell_fixture.h"

namespace {

constexpr int kCheckId = 300;
constexpr int kCountId = 301;

// Page kind 0 has a check box and a count; page kind 1 has only its count.
int PageControls(int pageKind, int valueIndex) {
  if (pageKind == 0) return valueIndex == 0 ? kCheckId : kCountId;
  // Both pages use kCountId, so the page kind decides which value the id stands for. 0 means no
  // control.
  return valueIndex == 0 ? kCountId : 0;
}

struct SheetRecord {
  DialogValue first[2];
  DialogValue second[1];
  int applies = 0;
};

std::int32_t ApplySheet(SheetRecord* sheet) {
  ++sheet->applies;
  // A value on the second page depends on one from the first, so the test can tell a reload from
  // text left standing.
  sheet->second[0].value.integer = sheet->first[1].value.integer * 2;  // the core derives a value
  return 1;
}

DialogValue Shown(std::int32_t kind, std::int64_t integer, std::int32_t limit = 0) {
  DialogValue value{};
  value.kind = kind;
  value.flags = kDialogValueEnabled | kDialogValueShown;
  value.value.integer = integer;
  value.limit = limit;
  return value;
}

template <typename Control>
Control* AddControl(QWidget* page, int id) {
  auto* control = new Control(page);
  SetControlId(control, id);
  return control;
}

TEST(PropertySheet, PagesSaveTheirValuesTheRecordIsAppliedAndThePagesReloadWhatTheCoreChanged) {
  QApplication& application = TestQtApplication();
  (void)application;
  AlertRecorder alerts;
  SheetRecord record{{Shown(kDialogCheck, 0), Shown(kDialogInteger, 3, 50)}, {Shown(kDialogInteger, 0, 100)}};
  CFGTPropSheet sheet("Properties", BindDialogApply(&record, ApplySheet), false);
  auto* firstPage = new FGTPropPage(record.first, 2, 0, PageControls);
  auto* check = AddControl<QCheckBox>(firstPage, kCheckId);
  auto* count = AddControl<QLineEdit>(firstPage, kCountId);
  auto* secondPage = new FGTPropPage(record.second, 1, 1, PageControls);
  auto* derived = AddControl<QLineEdit>(secondPage, kCountId);
  sheet.AddPageWithHelp(firstPage, "Object", 10);
  sheet.AddPageWithHelp(secondPage, "Value", 11);
  // Called with false, it fills the controls from the record: the count shows the 3 stored there.
  ASSERT_TRUE(sheet.UpdateAndApply(false));
  EXPECT_EQ(count->text(), "3");

  check->setChecked(true);
  count->setText("7");
  ASSERT_TRUE(sheet.UpdateAndApply(true));
  EXPECT_EQ(record.first[0].value.integer, 1);
  EXPECT_EQ(record.first[1].value.integer, 7);
  EXPECT_EQ(record.applies, 1);
  // Nobody typed here: 7 was saved, ApplySheet doubled it, and the reload shows 14.
  EXPECT_EQ(derived->text(), "14");

  // A refused value applies nothing and leaves the record as it was.
  count->setText("70");
  // 70 is above the count's limit of 50, so one alert is given and applies stays at 1.
  EXPECT_FALSE(sheet.UpdateAndApply(true));
  EXPECT_EQ(record.first[1].value.integer, 7);
  EXPECT_EQ(record.applies, 1);
  EXPECT_EQ(alerts.Alerts().size(), 1u);
  EXPECT_EQ(secondPage->GetHelpTopic(), 11);
}

}  // namespace
