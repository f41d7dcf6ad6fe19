// The calculator editor over the program's compiler: key sequences (typing, keypad tokens, special
// keys) against the row of tokens, the selection and the nine key groups; the preview text; a
// double click over a number; the popup menus.
#include "core/tools/calculator/calculator_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/services/core_built_menus.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "tests/expr/token_words.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/built_menu_double.h"
#include "tests/support/settable_clock.h"
#include "tests/support/small_stack.h"

namespace {

// One input: characters typed, a token from the keypad or a menu, or a special key (shift held).
struct Typed {
  // Run sends these one key press at a time, so later characters meet the row and caret that the
  // earlier ones left.
  std::string characters;
};
struct Token {
  // Goes straight to CalcEditorInsertToken without matching characters to names. It can also put
  // in what typing refuses: a ) after a lone 2 is accepted this way.
  ExpressionToken token;
};
struct Special {
  std::int32_t key;
  bool shift = false;
};
using Step = std::variant<Typed, Token, Special>;

// The editor's functions take no handle, so one open calculation is shared by every call. A test
// opens it with Begin, drives it with Run and reads it back with Row, Keys and
// CalcEditorSelection. A test that opens several rows closes each before the next Begin.
class CalculatorEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFixedTextLayer();
    // The one entry in parents_, so the word p0 and the token kClassParentValue | 0 both name this
    // parameter of value 3.
    parameter_ = sketch_.Parameter(3);
    ASSERT_TRUE(PointerListAppend(&parents_, parameter_));
  }
  // Closes the editor before freeing the list whose address Begin handed to it. Several tests have
  // closed it themselves by then, so closing must also work with nothing open.
  void TearDown() override {
    CalcEditorClose();
    PointerListFree(&parents_);
  }
  // Opens the editor on a row of token words; no words give an empty row. The token vector and the
  // definition end with this call, so whatever Row reads later has to be the editor's own copy.
  void Begin(const std::string& words = "", ExpressionForm form = kFormCalculation) {
    std::vector<ExpressionToken> tokens = TokenWords(words);
    ExpressionDefinition definition{form, static_cast<std::int32_t>(tokens.size()), tokens.data()};
    ASSERT_TRUE(CalcEditorBegin(&definition, &parents_, "f", nullptr));
  }
  // Plays the steps in order on the open editor. Nothing is checked here: a refused step shows as
  // an unchanged row, selection or key group.
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (const auto* typed = std::get_if<Typed>(&step)) {
        for (char c : typed->characters) (void)CalcEditorTypeCharacter(c, nullptr, nullptr);  // refusals show in the row
      } else if (const auto* token = std::get_if<Token>(&step)) {
        CalcEditorInsertToken(token->token, nullptr);
      } else {
        // Special is the one alternative left, so std::get cannot throw here.
        const auto& special = std::get<Special>(step);
        CalcEditorSpecialKey(special.key, special.shift, nullptr);
      }
    }
  }
  // Collects the row through the editor's own accessors, giving a vector that compares directly
  // with the result of TokenWords.
  static std::vector<ExpressionToken> Row() {
    std::vector<ExpressionToken> row;
    for (std::int32_t i = 0; i < CalcEditorTokenCount(); ++i) row.push_back(CalcEditorTokenAt(i));
    return row;
  }
  // The nine key groups as '0' and '1', group 0 first.
  static std::string Keys() {
    // Not initialised, so CalcEditorGetKeyStates must fill all nine entries. An empty calculation
    // gives 110101000: digits, point, minus and operands are on, the rest off.
    bool keys[kCalculatorKeyGroupCount];
    CalcEditorGetKeyStates(keys, nullptr);
    std::string text;
    for (bool key : keys) text += key ? '1' : '0';
    return text;
  }
  static std::string PlainText(const MarkupNode* node) {
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
    // The first call has no buffer and returns the size to reserve; the second, with the same
    // options, writes into it. The options must match or the size would not fit the text.
    std::string text(static_cast<std::size_t>(MarkupSerialize(node, nullptr, &plain)), '\0');
    MarkupSerialize(node, text.data(), &plain);
    return text;
  }

  CalculationSketch sketch_;
  ObjectRecord* parameter_ = nullptr;
  // Passed by address to CalcEditorBegin, so it has to outlive the open editor.
  PointerList parents_ = 0;
};

struct KeyCase {
  const char* name;
  std::vector<Step> steps;
  const char* row;  // token words
  // Positions count tokens, not characters: after 5cm the row is two tokens and the caret stands
  // at 2. Equal start and end mean a caret with nothing selected.
  std::int32_t selectionStart;
  std::int32_t selectionEnd;
  const char* keys;  // groups 0-8: digits . binary - ) operands units before complete
};

// Each case starts from an empty calculation and checks row, selection and key groups together,
// because one step can leave the right tokens with the caret or the groups wrong.
TEST_F(CalculatorEditor, KeySequencesGiveTheirTokensSelectionAndKeyGroups) {
  // In the shift case 123+4 is five tokens. Home and two shifted rights select positions 0 to 2,
  // backspace removes 1 and 2, and 3 + 4 remains with the caret at 0; group 7 is off there because
  // no token precedes the caret. In the last case * is refused because binary operators are off
  // after a plus, and ) because no parenthesis is open.
  const KeyCase cases[] = {
      {"an empty row takes operands only", {}, "", 0, 0, "110101000"},
      {"digits and a point", {Typed{"2.5"}}, "2 . 5", 3, 3, "101101111"},
      {"after a plus: digits and operands, no ) and no binary", {Typed{"2+"}}, "2 +", 2, 2, "110101010"},
      {"a leading minus is taken", {Typed{"-3"}}, "- 3", 2, 2, "111101111"},
      {"s alone is ambiguous and inserts nothing", {Typed{"s"}}, "", 0, 0, "110101000"},
      {"si inserts sin with its parentheses, caret between", {Typed{"si"}}, "sin( )", 1, 1, "110101010"},
      {"sq inserts sqrt", {Typed{"sq"}}, "sqrt( )", 1, 1, "110101010"},
      {") before the closing ) steps over it", {Typed{"(2)"}}, "( 2 )", 3, 3, "001100011"},
      {"backspace after an empty function's ( removes it and its )", {Typed{"si"}, Special{kCalcKeyBackspace}}, "", 0, 0,
       "110101000"},
      {"backspace removes one token", {Typed{"12"}, Special{kCalcKeyBackspace}}, "1", 1, 1, "111101111"},
      {"delete takes the token after the caret", {Typed{"12"}, Special{kCalcKeyHome}, Special{kCalcKeyDelete}}, "2", 0, 0,
       "110101001"},
      {"shift moves the active end; backspace removes the selection",
       {Typed{"123+4"}, Special{kCalcKeyHome}, Special{kCalcKeyRight, true}, Special{kCalcKeyRight, true},
        Special{kCalcKeyBackspace}},
       "3 + 4", 0, 0, "110101001"},
      {"typing over a selection replaces it", {Typed{"1+2"}, Special{kCalcKeySelectAll}, Typed{"7"}}, "7", 1, 1,
       "111101111"},
      {"left collapses a selection to its start", {Typed{"1+2"}, Special{kCalcKeySelectAll}, Special{kCalcKeyLeft}}, "1 + 2",
       0, 0, "110101001"},
      {"a unit after a number: cm", {Typed{"5cm"}}, "5 cm", 2, 2, "001101011"},
      {"d is degrees at once", {Typed{"5d"}}, "5 deg", 2, 2, "001101011"},
      {"p is pi", {Typed{"2*p"}}, "2 * pi", 3, 3, "001100111"},
      {"a reference from the sketch", {Typed{"2*"}, Token{kClassParentValue | 0}}, "2 * p0", 3, 3, "001100011"},
      {"an unmatched ) before the caret opens every group but complete",
       {Token{2}, Token{kTokenCloseParenthesis}}, "2 )", 2, 2, "111111110"},
      {"characters refused where their group is off", {Typed{"2+*)"}}, "2 +", 2, 2, "110101010"},
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.name);
    Begin();
    Run(test.steps);
    EXPECT_EQ(Row(), TokenWords(test.row));
    // Starts at -1, which is no position in a row, so an output left unwritten cannot pass for a
    // caret at 0.
    std::int32_t start = -1;
    std::int32_t end = -1;
    CalcEditorSelection(&start, &end);
    EXPECT_EQ(start, test.selectionStart);
    EXPECT_EQ(end, test.selectionEnd);
    EXPECT_EQ(Keys(), test.keys);
    CalcEditorClose();
  }
}

// Follow sinx)*2: s waits, i settles sin( ) with the caret inside, n matches nothing and is
// dropped, x lands between the parentheses, ) steps over the closing one, and *2 follows it.
TEST_F(CalculatorEditor, TheVariableIsTypedByItsLetterInAFunction) {
  struct VariableCase {
    const char* typed;
    const char* row;
  };
  // Function names are taken as soon as they are unique (c is cos, si is sin), so the rest of a
  // name typed out in full matches nothing and must not swallow the variable that follows.
  const VariableCase cases[] = {
      {"2*x", "2 * x"},
      {"cosx", "cos( x )"},
      {"sinx)*2", "sin( x ) * 2"},
      {"x*cos", "x * cos( )"},
  };
  for (const VariableCase& test : cases) {
    SCOPED_TRACE(test.typed);
    // This form gives the row a variable, x; the default form used by Begin() has none.
    Begin("", kFormYOfX);
    Run({Typed{test.typed}});
    EXPECT_EQ(Row(), TokenWords(test.row));
    CalcEditorClose();
  }
  Begin();  // a calculation has no variable: x starts no name either
  Run({Typed{"x"}});
  EXPECT_EQ(Row(), TokenWords(""));
}

// The row is left with one parenthesis open and the caret inside sin( ). Ending has to add the
// missing ) at the end of the row, not at the caret.
TEST_F(CalculatorEditor, EndingWritesTheTokensBackWithTheirParenthesesClosed) {
  Begin("2");
  Run({Typed{"*(3+si"}});
  // Comes from the core allocator because ending changes what the definition points to: one record
  // cannot hold the eight tokens written back. The test frees definition.tokens afterwards and
  // leaves the old pointer alone.
  ExpressionToken* old = AllocCoreRecords<ExpressionToken>(1, 0);
  ExpressionDefinition definition{kFormCalculation, 1, old};
  ASSERT_TRUE(CalcEditorEnd(&definition));
  EXPECT_EQ(std::vector<ExpressionToken>(definition.tokens, definition.tokens + definition.tokenCount),
            TokenWords("2 * ( 3 + sin( ) )"));
  FreeCoreMemory(definition.tokens);
  EXPECT_FALSE(CalcEditorObjectsAllowed());  // nothing is open
}

// The first row compiles and is shown with its value. The second stops after a plus inside an open
// parenthesis, so it has no value and carries the mark instead.
TEST_F(CalculatorEditor, ThePreviewShowsTheFormulaWithItsValueOrTheIncompleteMark) {
  struct PreviewCase {
    const char* typed;
    const char* expected;
  };
  const PreviewCase cases[] = {
      {"2*3", "2*3 = 6"},
      {"2*(3+", " ...?"},
  };
  for (const PreviewCase& test : cases) {
    SCOPED_TRACE(test.typed);
    Begin();
    Run({Typed{test.typed}});
    MarkupNode* preview = CalcEditorBuildPreview();
    ASSERT_NE(preview, nullptr);
    const std::string text = PlainText(preview);
    // Searches for the expected part instead of comparing the whole text, so anything else the
    // preview puts around it does not matter.
    EXPECT_NE(text.find(test.expected), std::string::npos) << text;
    // The caller owns the tree that CalcEditorBuildPreview returns and has to free it.
    MarkupNodeFree(preview);
    CalcEditorClose();
  }
  Begin();
  EXPECT_EQ(CalcEditorBuildPreview(), nullptr);  // an empty calculation previews nothing
  CompileResult status = 0;
  CalcEditorGetStatus(&status);
  EXPECT_EQ(status, kCompileEmpty);
}

// Editing the longest calculation a document can hold, a chain of 1s that nests one "+" in the
// next, the last two tokens typed: the preview shows all of it with its value, built on a small
// stack.
TEST_F(CalculatorEditor, ThePreviewOfTheDeepestCalculation) {
  std::string words = "1";
  // Stops two tokens short of the limit, leaving room for the +1 typed below. With 32768 ones and
  // 32767 plus signs the full row has 65535 tokens, so this loop ends at 65533.
  for (std::int32_t count = 1; count + 2 < kMaxDefinitionTokens; count += 2) words += " + 1";
  Begin(words);
  Run({Typed{"+1"}});  // the caret starts at the end
  ASSERT_EQ(CalcEditorTokenCount(), kMaxDefinitionTokens);
  std::string text;
  // Building, writing out and freeing all run on the small stack, so a walk using stack for each
  // nested plus would overrun it in any of the three.
  OnSmallStack([&] {
    MarkupNode* preview = CalcEditorBuildPreview();
    ASSERT_NE(preview, nullptr);
    text = PlainText(preview);
    MarkupNodeFree(preview);
  });
  // Each token here is one character, so the text reaches its full length when its size equals the
  // token limit.
  std::string formula = "1";
  while (formula.size() < static_cast<std::size_t>(kMaxDefinitionTokens)) formula += "+1";
  // A failure prints the first 100 characters, since the whole text is tens of thousands long.
  EXPECT_NE(text.find(formula + " = 32768"), std::string::npos) << text.substr(0, 100);
}

// Begin accepts a row that does not compile; CalcEditorAcceptable is what rejects it. Compiling
// stops at the ), token 2, so the caret goes just before it.
TEST_F(CalculatorEditor, ARejectedRowPutsTheCaretWhereCompilingStopped) {
  Begin("2 + ) 3");
  EXPECT_FALSE(CalcEditorAcceptable());
  std::int32_t start = -1;
  std::int32_t end = -1;
  CalcEditorSelection(&start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  CalcEditorClose();
  Begin("sin( 2");
  EXPECT_TRUE(CalcEditorAcceptable());  // open parentheses close on the way out
}

// Two clicks 100 apart at one point make the double click. The point is found by walking the caret
// to the clicked cell, so no cell width is written into the test.
TEST_F(CalculatorEditor, ADoubleClickOnADigitSelectsTheWholeNumberWithItsSign) {
  struct ClickCase {
    const char* words;
    std::int32_t digit;  // the cell clicked
    std::int32_t start;
    std::int32_t end;
  };
  // The minus joins the selection after a digit, after an opening parenthesis and at the start of
  // the row. After x or ) it is left out: in x - 2 5 the selection runs from 2 to 4, while 3 - 2 5
  // gives 1 to 4.
  const ClickCase cases[] = {
      {"3 - 2 5", 3, 1, 4},
      {"( - 2 5", 3, 1, 4},
      {"- 2 5", 2, 0, 3},
      {"x - 2 5", 3, 2, 4},
      {") - 2 5", 3, 2, 4},
  };
  SettableClock clock(5000);
  for (const ClickCase& test : cases) {
    SCOPED_TRACE(test.words);
    Begin(test.words, kFormYOfX);
    TextDrawContext context = FixedContext(PlainStyle(12));
    const ShortRect rect{0, 0, 400, 60};
    // CalcEditorCaretPoint takes neither rectangle nor context, so the row has to be drawn before
    // a position is asked for.
    CalcEditorDraw(&context, &rect);
    Run({Special{kCalcKeyHome}});
    for (std::int32_t i = 0; i < test.digit; ++i) Run({Special{kCalcKeyRight}});
    ShortPoint at = CalcEditorCaretPoint();
    // One to the right of the caret puts the click inside the cell that follows it, near its left
    // edge.
    at.h = static_cast<std::int16_t>(at.h + 1);
    at.v = static_cast<std::int16_t>(at.v + 3);
    CalcEditorMouseDown(at, false, &context);
    clock.Advance(100);
    CalcEditorMouseDown(at, false, &context);
    std::int32_t start = -1;
    std::int32_t end = -1;
    CalcEditorSelection(&start, &end);
    EXPECT_EQ(start, test.start);
    EXPECT_EQ(end, test.end);
    // A long gap keeps the first click of the next case from pairing with this one.
    clock.Advance(1000);
    CalcEditorClose();
  }
}

TEST_F(CalculatorEditor, AClickPutsTheCaretAtTheNearerEdgeAndShiftExtends) {
  Begin("1 2 3 4");
  TextDrawContext context = FixedContext(PlainStyle(12));
  const ShortRect rect{0, 0, 400, 60};
  CalcEditorDraw(&context, &rect);
  Run({Special{kCalcKeyHome}, Special{kCalcKeyRight}});
  // The caret at position 1 marks the left edge of the token 2, and the next point, at position 2,
  // marks its right edge. Clicks just inside either edge must give 1 and 2.
  const ShortPoint second = CalcEditorCaretPoint();
  Run({Special{kCalcKeyRight}});
  const ShortPoint third = CalcEditorCaretPoint();
  SettableClock clock(1000);
  CalcEditorMouseDown(ShortPoint{static_cast<std::int16_t>(second.h + 1), static_cast<std::int16_t>(second.v + 3)}, false,
                      &context);
  std::int32_t start = -1;
  std::int32_t end = -1;
  CalcEditorSelection(&start, &end);
  EXPECT_EQ(start, 1);
  // The clicks are 1000 apart so that each counts as a single click and none selects a whole
  // number.
  clock.Advance(1000);
  CalcEditorMouseDown(ShortPoint{static_cast<std::int16_t>(third.h - 1), static_cast<std::int16_t>(third.v + 3)}, false,
                      &context);
  CalcEditorSelection(&start, &end);
  EXPECT_EQ(start, 2);
  clock.Advance(1000);
  // This point lies near the right end of the rectangle, beyond the last token, so the active end
  // goes to 4. Shift keeps the other end at 2, where the previous click left the caret.
  CalcEditorMouseDown(ShortPoint{static_cast<std::int16_t>(rect.right - 5), static_cast<std::int16_t>(third.v + 3)}, true,
                      &context);
  CalcEditorSelection(&start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
}

TEST_F(CalculatorEditor, WhenTheRowCannotGrowItStaysAsItIsAndNoKeyIsOffered) {
  Begin("1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1");  // 19 tokens: room for 39
  // Nine pairs add 18 tokens to the 19, which leaves exactly two free places before the row has to
  // grow.
  Run({Typed{"+1+1+1+1+1+1+1+1+1"}});
  ASSERT_EQ(CalcEditorTokenCount(), 37);
  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  Run({Token{kTokenPlus}, Token{1}});  // the row is full after these, and cannot grow
  ASSERT_EQ(CalcEditorTokenCount(), 39);
  // The row still reads as a complete sum, yet every group is off, even the ones that insert
  // nothing.
  EXPECT_EQ(Keys(), "000000000");
  Run({Token{kTokenPlus}});
  EXPECT_EQ(CalcEditorTokenCount(), 39);
  // Requests succeed again, so the same insertion now grows the row, and the groups return to
  // those that follow a digit.
  allocator.Heal();
  Run({Token{kTokenPlus}, Token{2}});
  EXPECT_EQ(CalcEditorTokenCount(), 41);
  EXPECT_EQ(Keys(), "111101111");
}

TEST_F(CalculatorEditor, MenusOfferTheirItemsAndInsertTheChosenToken) {
  Begin("2 *", kFormYOfX);
  BuiltMenuRecorder menus;
  ASSERT_TRUE(CalcEditorBuildMenu(1, kCalcMenuValues));
  // The variable, the parameter's definition, New Parameter, pi and e.
  std::vector<std::string> commands;
  // The menu also holds items that are not commands, so positions in commands and in Items differ:
  // the parameter is the second command but the third item.
  for (const BuiltMenuItem& item : menus.Items()) {
    if (item.kind == kCoreMenuCommand) commands.push_back(item.text);
  }
  ASSERT_EQ(commands.size(), 5u);
  EXPECT_EQ(commands[0], "x");
  EXPECT_EQ(commands[2], "New Parameter...");
  EXPECT_EQ(commands[4], "e");
  const std::int32_t parameterItem = menus.Items()[2].id;
  EXPECT_EQ(CalcEditorMenuItemObject(parameterItem), parameter_);
  // The variable is a command with no sketch object behind it, so the answer is null.
  EXPECT_EQ(CalcEditorMenuItemObject(menus.CommandIdOf("x")), nullptr);
  EXPECT_FALSE(CalcEditorMenuCommand(menus.CommandIdOf("New Parameter..."), nullptr));  // nobody makes one here
  EXPECT_TRUE(CalcEditorMenuCommand(parameterItem, nullptr));
  // Freed after the command has run, since the item ids belong to the menu that is built at the
  // time.
  CalcEditorFreeMenu();
  EXPECT_EQ(Row(), TokenWords("2 * p0"));

  // Empties the recorder so that CommandIdOf looks among the items of the next menu alone.
  menus.Clear();
  ASSERT_TRUE(CalcEditorBuildMenu(1, kCalcMenuForms));
  ASSERT_TRUE(CalcEditorMenuCommand(menus.CommandIdOf("x = f(y)"), nullptr));
  CalcEditorFreeMenu();
  EXPECT_EQ(CalcEditorGetForm(), kFormXOfY);

  // Replaces 2 * p0 with a bare number, because a unit needs a number before it.
  Run({Special{kCalcKeySelectAll}, Special{kCalcKeyBackspace}, Typed{"4"}});
  menus.Clear();
  ASSERT_TRUE(CalcEditorBuildMenu(1, kCalcMenuUnits));
  ASSERT_TRUE(CalcEditorMenuCommand(menus.CommandIdOf("inches"), nullptr));
  CalcEditorFreeMenu();
  EXPECT_EQ(Row(), TokenWords("4 in"));
}

}  // namespace
