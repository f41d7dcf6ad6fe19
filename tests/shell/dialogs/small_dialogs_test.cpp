// The small dialogs of the running program, opened by their commands: Label on several objects
// with its example following each key, and the table-data choices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/dialog_value.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/services/dialogs.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/dialog_commands.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/label_multiple_dialog.h"
#include "shell/dialogs/parameter_dialog.h"
#include "shell/dialogs/table_data_dialogs.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Serializes twice with the same options: the first pass has no buffer and only returns the
// length, the second writes into a string of that size. A null node gives an empty string.
std::string PlainText(const MarkupNode* node) {
  if (node == nullptr) return "";
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
  std::string text(static_cast<std::size_t>(MarkupSerialize(node, nullptr, &plain)), '\0');
  MarkupSerialize(node, text.data(), &plain);
  return text;
}

// Runs work on the modal dialog of the type once it is up.
template <typename Dialog>
void WhenUp(std::function<void(Dialog*)> work) {
  // Returns at once; the work runs later, when a modal dialog of the type is active. It must
  // therefore be called before whatever opens the dialog.
  ShownWindowWork::Detached("the dialog", ActiveModal<Dialog>, work);
}

// Chooses the row's menu item as a person does: the menus are opened first, which brings the
// item up to date.
void ChooseItem(ViewUnderTest& t, int row) {
  // The checks here use ASSERT, which ends only this function. Callers therefore keep a flag of
  // their own, such as seen, to learn whether the dialog really came up.
  CMainFrame* frame = t.program.app.MainFrame();
  QAction* item = frame->CoreItemOfRow(row);
  ASSERT_NE(item, nullptr);
  // Stays in force through the trigger, so both the refresh of the menus and the command itself
  // work on this sketch.
  CurrentSketchScope scope(t.sketch);
  for (QAction* topLevel : frame->menuBar()->actions()) {
    if (topLevel->menu() == nullptr) continue;
    topLevel->menu()->popup(QPoint(0, 0));
    topLevel->menu()->hide();
  }
  ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
  item->trigger();
}

TEST(SmallDialogs, LabelOnTwoPointsNumbersThemFromTheTypedLabelWithTheExampleFollowingEachKey) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  t.Click(QPoint(200, 100));
  t.ChooseTool(kToolTranslateArrow);
  // A click on an empty spot with the arrow first, so that the two Shift clicks after it build up
  // a selection of exactly these two points.
  t.Click(QPoint(5, 5));
  t.Click(QPoint(100, 100), Qt::ShiftModifier);
  t.Click(QPoint(200, 100), Qt::ShiftModifier);
  bool seen = false;
  WhenUp<LabelMultipleDialog>([&seen](LabelMultipleDialog* dialog) {
    seen = true;
    auto* field = qobject_cast<QLineEdit*>(dialog->Control(kLabelFirstField));
    auto* ok = qobject_cast<QPushButton*>(dialog->Control(kOkButtonId));
    field->setText("");
    EXPECT_FALSE(ok->isEnabled()) << "a blank label names nothing";
    field->setText("Q");
    // Inserted as a second edit after "Q", so the example has to follow the text as it grows. From
    // "Q7" the numbering runs on, giving the second point "Q8".
    field->insert("7");
    const std::string example = PlainText(dialog->ExampleNode());
    EXPECT_NE(example.find("Q7"), std::string::npos) << example;
    EXPECT_NE(example.find("Q8"), std::string::npos) << example;
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  ChooseItem(t, kLabelRow);
  PumpEvents(5);
  // Without this check, a dialog that never opened would show up only as a confusing mismatch of
  // labels.
  ASSERT_TRUE(seen);
  CurrentSketchScope scope(t.sketch);
  std::vector<std::string> labels;
  for (ObjectRecord* object : t.PageObjects()) labels.push_back(ObjectLabelText(object));
  // The order matters too: the point made first gets the typed label itself and the second gets
  // the next number.
  EXPECT_EQ(labels, (std::vector<std::string>{"Q7", "Q8"}));
}

TEST(SmallDialogs, TheTableDataChoicesShowAndKeepTheCoresChoice) {
  ViewUnderTest t;
  // Add Table Data keeps its mode among three values; Remove Table Data keeps one choice.
  DialogValue values[kAddTableDataValues]{};
  values[kAddTableMode] = {kDialogRadioRun, kDialogValueEnabled | kDialogValueShown, {}, 1, 0};
  values[kAddTableCount] = {kDialogInteger, kDialogValueEnabled | kDialogValueShown, {}, 25, 2};
  // The braces above leave the value member empty, so the number is set separately, as is the real
  // value for the seconds.
  values[kAddTableCount].value.integer = 10;
  values[kAddTableSeconds] = {kDialogReal, kDialogValueEnabled | kDialogValueShown, {}, 0, 0};
  values[kAddTableSeconds].value.real = 1;
  std::int32_t choice = 0;
  // Lets one loop test both dialogs although their records differ: one takes an array of
  // DialogValue, the other a bare integer. The lambdas capture those records by reference, so
  // chosen() sees what run() wrote.
  struct ChoiceCase {
    const char* what;
    int firstId;
    std::function<std::int32_t()> run;  // the dialog of the kind on its record
    std::function<std::int64_t()> chosen;
  };
  const ChoiceCase cases[] = {
      {"add table data", kAddOneEntryNow,
       [&values] { return RunDialogByKind(kAddTableDataDialog, values, nullptr, 44, 0); },
       [&values] { return values[kAddTableMode].value.integer; }},
      {"remove table data", kRemoveLastEntry,
       [&choice] { return RunDialogByKind(kRemoveTableDataDialog, &choice, nullptr, 44, 0); },
       [&choice] { return std::int64_t{choice}; }},
  };
  for (const ChoiceCase& test : cases) {
    SCOPED_TRACE(test.what);
    WhenUp<CFGTDialog>([&test](CFGTDialog* dialog) {
      auto* first = qobject_cast<QRadioButton*>(dialog->Control(test.firstId));
      // Relies on the two radio buttons having consecutive ids. The first is checked because both
      // records start at 0.
      auto* second = qobject_cast<QRadioButton*>(dialog->Control(test.firstId + 1));
      EXPECT_TRUE(first->isChecked());
      second->click();
      qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
    });
    // run() returns once the dialog has ended: 1 for OK, with the second button stored as choice
    // 1, and 0 for Cancel in the second round.
    EXPECT_EQ(test.run(), 1);
    EXPECT_EQ(test.chosen(), 1);
    WhenUp<CFGTDialog>([](CFGTDialog* dialog) {
      qobject_cast<QPushButton*>(dialog->Control(kCancelButtonId))->click();
    });
    EXPECT_EQ(test.run(), 0);
  }
}

}  // namespace

namespace {

// New Parameter's captions take their mnemonics: Alt+V and Alt+N reach the two fields, and no
// caption shows its "&".
TEST(SmallDialogs, NewParametersCaptionsLeadToTheirFields) {
  ViewUnderTest t;
  bool seen = false;
  WhenUp<ParameterDialog>([&seen](ParameterDialog* dialog) {
    seen = true;
    for (const char* caption : {"&Value:", "&Name:"}) {
      SCOPED_TRACE(caption);
      QLabel* found = nullptr;
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // The text is compared with its "&" included, since QLabel::text() returns the caption as
        // it was set, whether or not the mnemonic is drawn.
        if (label->text() == QLatin1String(caption)) found = label;
      }
      ASSERT_NE(found, nullptr);
      // QLabel treats "&" as a mnemonic only when a buddy is set, and the buddy is also the widget
      // that the Alt key moves the focus to.
      EXPECT_NE(found->buddy(), nullptr) << "without a buddy the caption shows its \"&\"";
    }
    dialog->reject();
  });
  ChooseItem(t, kNewParameterRow);
  PumpEvents(5);
  // The checks on the captions sit inside the work, so this line is what fails if the dialog never
  // appeared and none of them ran.
  EXPECT_TRUE(seen);
}

}  // namespace
