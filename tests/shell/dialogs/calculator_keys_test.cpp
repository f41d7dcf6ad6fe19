// Keys typed into the running program's calculator, opened by Calculate: each sequence against
// the row of tokens it leaves and the key groups then offered, as the keypad shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/commands/menu_bindings.h"
#include "shell/dialogs/calculator_dialog.h"
#include "tests/expr/token_words.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// One key: a character typed, or a special key with its modifiers.
struct Press {
  QString text;
  int key = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

std::vector<Press> Typed(const QString& text) {
  std::vector<Press> presses;
  for (QChar c : text) presses.push_back({QString(c)});
  return presses;
}

std::vector<Press> Then(std::vector<Press> first, const std::vector<Press>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void Send(CCalcDialog* dialog, const Press& press) {
  QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, press.text);
  QApplication::sendEvent(dialog->Display(), &event);
}

std::vector<ExpressionToken> Row() {
  std::vector<ExpressionToken> row;
  for (std::int32_t i = 0; i < CalcEditorTokenCount(); ++i) row.push_back(CalcEditorTokenAt(i));
  return row;
}

// The nine key groups as '0' and '1', group 0 first.
std::string KeyGroups() {
  bool keys[kCalculatorKeyGroupCount];
  CalcEditorGetKeyStates(keys, nullptr);
  std::string text;
  for (bool key : keys) text += key ? '1' : '0';
  return text;
}

// The keypad buttons of the first five groups: a digit, the point, plus, minus and ")".
std::string KeypadGroups(CCalcDialog* dialog) {
  std::string text;
  for (int id : {kCalcDigitZero, kCalcDecimalPoint, kCalcPlus, kCalcMinus, kCalcCloseParenthesis}) {
    QWidget* button = dialog->Control(id);
    text += button != nullptr && button->isEnabled() ? '1' : '0';
  }
  return text;
}

struct KeyCase {
  const char* name;
  std::vector<Press> presses;
  const char* row;     // token words
  const char* groups;  // digits . binary - ) operands units before complete
};

TEST(CalculatorKeys, KeySequencesGiveTheirTokensAndTheKeysOffered) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  const Press home{{}, Qt::Key_Home};
  const Press backspace{{}, Qt::Key_Backspace};
  const Press shiftRight{{}, Qt::Key_Right, Qt::ShiftModifier};
  const Press selectAll{{}, Qt::Key_A, Qt::ControlModifier};
  const KeyCase cases[] = {
      {"nothing typed: operands only", {}, "", "110101000"},
      {"digits and a point", Typed("2.5"), "2 . 5", "101101111"},
      {"si is sin with its parentheses", Typed("si"), "sin( )", "110101010"},
      {"a typed ) steps over the closing one", Typed("(2)"), "( 2 )", "001100011"},
      {"backspace in an empty function removes it", Then(Typed("si"), {backspace}), "", "110101000"},
      {"a selection made with shift goes with backspace",
       Then(Typed("123+4"), {home, shiftRight, shiftRight, backspace}), "3 + 4", "110101001"},
      {"typing replaces what is selected", Then(Typed("1+2"), Then({selectAll}, Typed("7"))), "7", "111101111"},
      {"a unit after a number", Typed("5cm"), "5 cm", "001101011"},
      {"keys of groups that are off are refused", Typed("2+*)"), "2 +", "110101010"},
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.name);
    bool seen = false;
    ShownWindowWork calculatorUp("the calculator", CCalcDialog::Open, [&](CCalcDialog* dialog) {
      seen = true;
      for (const Press& press : test.presses) Send(dialog, press);
      EXPECT_EQ(Row(), TokenWords(test.row));
      EXPECT_EQ(KeyGroups(), test.groups);
      EXPECT_EQ(KeypadGroups(dialog), std::string(test.groups).substr(0, 5)) << "the keypad follows";
      Send(dialog, Press{{}, Qt::Key_Escape});
    });
    EXPECT_NE(ChooseCoreCommand(kCalculateRow), -1) << "Calculate is offered";
    EXPECT_TRUE(seen);
  }
  EXPECT_TRUE(view.PageObjects().empty()) << "every calculation was cancelled";
  FreeMenuBindings();  // the bindings the commands were chosen through
}

}  // namespace
