// The calculation command over the program's tables with a scripted calculator: an edit reaches
// the calculations that depend on the edited one at once and is one undo step, Cancel and an
// expression that does not compile change nothing, a derivative is not edited, and the sketch's
// values and functions are what the calculator may use.
#include "core/tools/commands/calculation_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/derivatives.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/commands/function_commands.h"
#include "tests/expr/token_words.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/scripted_calculator.h"

namespace {

constexpr std::int32_t kEditCalculationCaption = 37;
// Expected when an edit is asked of a derivative, in place of the calculator opening.
constexpr ResultCode kEditingDerivativeMessage = 135;
// Expected when an edit gives a calculation or function another dimension and a calculation is
// built on it. Either condition alone stays silent.
constexpr ResultCode kDimensionChangeWarning = 126;

// The sketch holds a chain: p is 2, twice is p * 2 = 4, and plusOne is twice + 1 = 5. A test
// selects an object, gives calculator_ an answer and runs a command. The scripted calculator
// performs the action while the editor is open, then returns the answer: 1 accepts the row, 0
// cancels it.
class CalculationCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p_ = sketch_.Parameter(2);
    // A parent token counts within the calculation's own parent list, so kClassParentValue, index
    // 0, means p here and twice in the next line.
    twice_ = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {p_});
    plusOne_ = sketch_.Calculation({kClassParentValue, kTokenPlus, 1}, {twice_});
    ASSERT_NE(plusOne_, nullptr);
  }
  // Counts from the newest record to the oldest. Undoing lowers the count, which the memory test
  // relies on to take back everything a command did.
  int UndoSteps() const {
    int steps = 0;
    for (UndoRecord* each = sketch_.sketch()->undoHead; each != nullptr; each = UndoRecordOlder(each)) ++steps;
    return steps;
  }
  // The tail of the object list, where a newly made object is found. Comparing it before and after
  // a command shows whether one was made.
  ObjectRecord* Last() const {
    ObjectRecord* last = nullptr;
    for (ObjectRecord* object = sketch_.sketch()->firstObject; object != nullptr; object = object->next) last = object;
    return last;
  }
  // Clears the selection first. A test that needs two objects selected calls this for the first
  // and SelectObject for the second.
  void Select(ObjectRecord* object) {
    DeselectAll();
    (void)SelectObject(object);
  }
  // The calculator's row replaced by the words (parent tokens index what the calculator offers).
  static std::function<void()> Retype(const std::string& words) {
    // The words are captured by copy because the action runs later, inside the command, when the
    // string passed in may be gone. Tokens are inserted, not typed, so a misplaced ) does reach
    // the row.
    return [words] {
      CalcEditorSpecialKey(kCalcKeySelectAll, false, nullptr);
      CalcEditorSpecialKey(kCalcKeyBackspace, false, nullptr);
      for (ExpressionToken token : TokenWords(words)) CalcEditorInsertToken(token, nullptr);
    };
  }

  CalculationSketch sketch_;
  RecordingAlerts alerts_;
  ScriptedCalculator calculator_;
  ObjectRecord* p_ = nullptr;
  ObjectRecord* twice_ = nullptr;
  ObjectRecord* plusOne_ = nullptr;
};

// With p at 2 the new row gives 2 * 5 = 10, and plusOne follows to 11 within the same command. One
// undo restores both, 4 and 5, so the dependents' new values must belong to the same step.
TEST_F(CalculationCommandTest, AnEditRecomputesItsDependentsAtOnceAndUndoesAsOneStep) {
  Select(twice_);
  const int before = UndoSteps();
  calculator_.Answer(1, Retype("p0 * 5"));
  EXPECT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
  ASSERT_EQ(calculator_.captions.size(), 1u);
  EXPECT_EQ(calculator_.captions[0], kEditCalculationCaption);
  EXPECT_EQ(CalculationSketch::Value(twice_), 10);
  EXPECT_EQ(CalculationSketch::Value(plusOne_), 11);
  EXPECT_EQ(UndoSteps(), before + 1);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(CalculationSketch::Value(twice_), 4);
  EXPECT_EQ(CalculationSketch::Value(plusOne_), 5);
}

// The first edit keeps a plain number and the second makes it a length. Since plusOne is built on
// twice, the second has to warn.
TEST_F(CalculationCommandTest, ANewDimensionWarnsOnceAsTheEditIsMadeAndNotOnUndoOrRedo) {
  Select(twice_);
  calculator_.Answer(1, Retype("p0 * 3"));  // the same dimension: nothing to say
  ASSERT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
  EXPECT_TRUE(alerts_.Calls().empty());
  EXPECT_EQ(sketch_.sketch()->selectionHead, twice_) << "the edited calculation stays selected";
  calculator_.Answer(1, Retype("p0 * 3 cm"));  // now a length, and plusOne takes it
  ASSERT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
  EXPECT_EQ(Calculation(twice_)->code.units.lengthPower, 1);
  ASSERT_EQ(alerts_.Calls().size(), 1u);
  EXPECT_EQ(alerts_.Calls()[0].code, kDimensionChangeWarning);
  // Undo and redo cross the change of dimension again in both directions, and the recorder must
  // still hold the one warning.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(alerts_.Calls().size(), 1u);
}

// Two ways to abandon: the first row is valid but cancelled, the second is accepted but stops
// compiling at its ). Both return kResultAbandoned, add no undo step and leave 4 and 5 in place.
TEST_F(CalculationCommandTest, CancelAndARowThatDoesNotCompileLeaveTheSketchAsItWas) {
  Select(twice_);
  const int before = UndoSteps();
  calculator_.Answer(0, Retype("p0 * 9"));
  EXPECT_EQ(CalculationCommand(kCalculateEdit), kResultAbandoned);
  calculator_.Answer(1, Retype("p0 * ) 9"));
  EXPECT_EQ(CalculationCommand(kCalculateEdit), kResultAbandoned);
  EXPECT_EQ(CalculationSketch::Value(twice_), 4);
  EXPECT_EQ(CalculationSketch::Value(plusOne_), 5);
  EXPECT_EQ(UndoSteps(), before);
  EXPECT_FALSE(CalcEditorObjectsAllowed()) << "the editor is closed";
}

TEST_F(CalculationCommandTest, TheCalculatorOffersTheSelectedValuesButNothingThatDependsOnTheEditedOne) {
  // Editing twice, the newest selected: plusOne, selected too, depends on it; p is its parent.
  Select(plusOne_);
  (void)SelectObject(twice_);
  // The checks run inside the answer because picking has a meaning only while the calculator is
  // open. The three tokens are twice's own row, p0 * 2.
  calculator_.Answer(0, [this] {
    EXPECT_EQ(CalcEditorTokenCount(), 3);
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    EXPECT_TRUE(CalculatorPickTest(p_));
    // Using plusOne in twice would close a circle, as plusOne is computed from twice; twice itself
    // is refused for the same reason.
    EXPECT_FALSE(CalculatorPickTest(plusOne_));
    EXPECT_FALSE(CalculatorPickTest(twice_));
  });
  EXPECT_EQ(CalculationCommand(kCalculateEdit), kResultAbandoned);
  EXPECT_FALSE(CalculatorPickTest(p_)) << "nothing is pickable once the calculator is closed";
}

// If p were offered once for being selected and again for being a parent, the edit could leave it
// twice in the parent list. The parent count of 1 after the edit rules that out.
TEST_F(CalculationCommandTest, AValueBothSelectedAndAParentOfTheEditedOneIsOfferedOnce) {
  // p is selected and is twice's parent: it is offered once, and twice's row keeps naming it.
  Select(p_);
  (void)SelectObject(twice_);
  calculator_.Answer(1, [this] {
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    EXPECT_EQ(CalculatorPicked(p_), kClassParentValue) << "p is the first and only value offered";
    Retype("p0 * 5")();
  });
  ASSERT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
  EXPECT_EQ(PointerListLength(twice_->parents), 1u);
  EXPECT_EQ(PointerListAt(twice_->parents, 0), p_);
  EXPECT_EQ(CalculationSketch::Value(twice_), 10);
  EXPECT_EQ(CalculationSketch::Value(plusOne_), 11);
}

// A token names one of the first 4096 values the calculator offers: a value past them is refused
// when picked, where its index would have run into the next class of tokens.
TEST_F(CalculationCommandTest, AValuePastWhatATokenCanNameIsNotPicked) {
  std::vector<ObjectRecord*> values;
  // Makes one value more than a token can name; the loop below selects all but the last. Their
  // indexes are 0 to 4095, and the extra one would need 4096.
  for (std::uint32_t i = 0; i <= kNamedParentCount; ++i) values.push_back(sketch_.Parameter(i));
  DeselectAll();
  for (std::uint32_t i = 0; i < kNamedParentCount; ++i) (void)SelectObject(values[i]);
  calculator_.Answer(0, [&] {
    // Index 4095 fills the index bits completely, so the token equals the class combined with the
    // whole mask. The next index would carry into the class bits, hence the 0 for a refusal.
    EXPECT_EQ(CalculatorPicked(values[kNamedParentCount - 1]), kClassParentValue | kIndexMask) << "the last it can name";
    EXPECT_EQ(CalculatorPicked(values[kNamedParentCount]), 0) << "one more cannot be named";
  });
  EXPECT_EQ(CalculationCommand(0), kResultAbandoned);
}

// Nothing is selected, so the value enters the row through CalculatorPicked alone. The token it
// returns is inserted, ^ 2 follows, and plusOne at 5 gives 25.
TEST_F(CalculationCommandTest, ANewCalculationOfAPickedValueIsBuiltOnIt) {
  DeselectAll();
  calculator_.Answer(1, [this] {
    const ExpressionToken picked = CalculatorPicked(plusOne_);
    ASSERT_NE(picked, 0);
    CalcEditorInsertToken(picked, nullptr);
    for (ExpressionToken token : TokenWords("^ 2")) CalcEditorInsertToken(token, nullptr);
  });
  EXPECT_EQ(CalculationCommand(0), kResultSuccess);
  ObjectRecord* made = Last();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->constructionIndex, CalculationOfValuesConstruction);
  EXPECT_EQ(CalculationSketch::Value(made), 25);
  // Recomputing from p runs through twice and plusOne to the new calculation. As p is still 2, the
  // result must stay 25, which shows that the new object is tied into the chain.
  sketch_.Recompute(p_);
  EXPECT_EQ(CalculationSketch::Value(made), 25);
}

// The derivative is made by the command itself so that it has the real construction. The edit has
// to be refused before a calculator opens, so no caption is recorded.
TEST_F(CalculationCommandTest, ADerivativeIsNotEditedDirectly) {
  ObjectRecord* f = sketch_.Calculation(TokenWords("x ^ 3"), {}, kFormYOfX);
  ASSERT_NE(f, nullptr);
  Select(f);
  ASSERT_EQ(DerivativeCommand(0), kResultSuccess);
  ObjectRecord* derivative = Last();
  ASSERT_NE(derivative, nullptr);
  ASSERT_EQ(derivative->constructionIndex, DerivativeConstruction);
  Select(derivative);
  EXPECT_EQ(CalculationCommand(kCalculateEdit | kCalculateFunction), kResultAbandoned);
  EXPECT_TRUE(calculator_.captions.empty()) << "no calculator opens";
  ASSERT_FALSE(alerts_.Calls().empty());
  EXPECT_EQ(alerts_.Calls().back().code, kEditingDerivativeMessage);
}

// Memory running out at any request of Derivative: either no derivative and no step at all, or
// the step with a derivative that computes (its central difference at the least).
TEST_F(CalculationCommandTest, DerivativeWithMemoryRunningOutMakesAWholeDerivativeOrNothing) {
  ObjectRecord* f = sketch_.Calculation(TokenWords("x ^ 3"), {}, kFormYOfX);
  ASSERT_NE(f, nullptr);
  ObjectRecord* const lastBefore = Last();
  const int stepsBefore = UndoSteps();
  bool sawFailure = false;
  // Each pass makes one later memory request fail, so the failure moves through the whole command.
  // Every pass must end with the sketch as it began, or the next would measure from the wrong
  // state.
  for (int request = 1; request < 400; ++request) {
    SCOPED_TRACE(request);
    Select(f);
    ResultCode result = 0;
    {
      // The inner block confines the failing allocator to the command, so the checks and undos
      // after it can allocate normally.
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      result = DerivativeCommand(0);
    }
    ObjectRecord* made = Last() == lastBefore ? nullptr : Last();
    if (made == nullptr) {
      sawFailure = true;
      // With no object made, the command must report failure and leave no undo step behind, so
      // there is nothing to take back before the next pass.
      EXPECT_NE(result, kResultSuccess);
      EXPECT_EQ(UndoSteps(), stepsBefore);
      continue;
    }
    ASSERT_EQ(made->constructionIndex, DerivativeConstruction);
    CompiledExpression* code = &Calculation(made)->code;
    ASSERT_GT(code->codeLength, 1) << "a derivative that computes";
    // Everything the command did is taken back by Undo.
    while (UndoSteps() > stepsBefore) ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
    EXPECT_EQ(Last(), lastBefore);
    // An early success does not end the loop, because a later request may still fail. Past request
    // 300 the first success does.
    if (result == kResultSuccess && request > 300) break;
  }
  // Without this the test could pass with no failure having reached the command.
  EXPECT_TRUE(sawFailure);
}

// The word f0 means the first function parent: f in g, but g in k. So f is reached from k through
// g, and an edit of f has to travel both steps and then on to the derivatives.
TEST_F(CalculationCommandTest, EditingAFunctionRederivesTheDerivativesOfEveryFunctionThatCallsIt) {
  ObjectRecord* f = sketch_.Calculation(TokenWords("x"), {}, kFormYOfX);
  ObjectRecord* g = sketch_.Calculation(TokenWords("f0( x ) + 1"), {f}, kFormYOfX);
  ObjectRecord* k = sketch_.Calculation(TokenWords("f0( x ) * 2"), {g}, kFormYOfX);
  ASSERT_NE(k, nullptr);
  auto derivativeOf = [this](ObjectRecord* function) {
    Select(function);
    EXPECT_EQ(DerivativeCommand(0), kResultSuccess);
    return Last();
  };
  // All four are made while f is still x, so their expressions have to be derived again once f
  // becomes x ^ 3.
  ObjectRecord* fPrime = derivativeOf(f);
  ObjectRecord* fSecond = derivativeOf(fPrime);
  ObjectRecord* gPrime = derivativeOf(g);
  ObjectRecord* kPrime = derivativeOf(k);
  struct AtThree {
    const char* what;
    ObjectRecord* derivative;
    double expected;  // with f(x) = x^3
  };
  // With f = x^3, f' is 3x^2, 27 at 3, and f'' is 6x, 18. g is f + 1, so its derivative is also
  // 27; k is twice g, which gives 54.
  const AtThree cases[] = {
      {"the edited function's own derivative", fPrime, 27},
      {"the derivative of that derivative", fSecond, 18},
      {"the derivative of a function calling it", gPrime, 27},
      {"the derivative of a function calling one that calls it", kPrime, 54},
  };
  std::vector<ObjectRecord*> atThree;
  // A derivative is a function with no single value, so each gets a calculation that calls it at
  // 3. These exist before the edit and must be recomputed by it as well.
  for (const AtThree& test : cases) atThree.push_back(sketch_.Calculation(TokenWords("f0( 3 )"), {test.derivative}));
  Select(f);
  calculator_.Answer(1, Retype("x ^ 3"));
  ASSERT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    // The same object must still be a derivative afterwards: it is derived again in place, not
    // turned into an ordinary function.
    EXPECT_EQ(cases[i].derivative->constructionIndex, DerivativeConstruction);
    EXPECT_NEAR(CalculationSketch::Value(atThree[i]), cases[i].expected, 1e-9);
  }
}

TEST_F(CalculationCommandTest, ADimensionChangeResetsPrecisionsAndWarnsThroughDependentCalculationsAndFunctions) {
  // Lengths, angles and the rest get distinct default precisions.
  sketch_.sketch()->preferences.precisions[0] = 1;
  sketch_.sketch()->preferences.precisions[1] = 4;
  sketch_.sketch()->preferences.precisions[2] = 3;
  // Equals the first precision set above, the one for lengths, and differs from the other two, so
  // a reset to the wrong kind would show.
  const std::int32_t kLengthPrecision = 1;
  struct DimensionEdit {
    const char* what;
    bool editFunction;  // else the calculation p * 2
    bool withDependents;
    const char* words;
    bool warns;
  };
  // In the first case the value becomes a length, the function p0 * x built on it does too, and so
  // does the calculation calling that function. The warning must come through both steps.
  const DimensionEdit cases[] = {
      {"a calculation whose function is called by a calculation", false, true, "p0 * 3 cm", true},
      {"a function called by a calculation", true, true, "x * 3 cm", true},
      {"a calculation keeping its dimension", false, true, "p0 * 3", false},
      {"a calculation with nothing built on it", false, false, "p0 * 3 cm", false},
  };
  for (const DimensionEdit& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case looks at the last alert, so one left from the case before would count as its own.
    alerts_.Clear();
    ObjectRecord* value = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {p_});
    ObjectRecord* function = test.editFunction ? sketch_.Calculation(TokenWords("x"), {}, kFormYOfX)
                                               : sketch_.Calculation(TokenWords("p0 * x"), {value}, kFormYOfX);
    ObjectRecord* edited = test.editFunction ? function : value;
    ObjectRecord* call = test.withDependents ? sketch_.Calculation(TokenWords("f0( 1 )"), {function}) : nullptr;
    // The value made above already has the function built on it. This case therefore edits a fresh
    // calculation with no dependents, where the dimension changes without a warning.
    if (!test.withDependents) edited = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {p_});
    Select(edited);
    calculator_.Answer(1, Retype(test.words));
    ASSERT_EQ(CalculationCommand(kCalculateEdit), kResultSuccess);
    const bool warned = !alerts_.Calls().empty() && alerts_.Calls().back().code == kDimensionChangeWarning;
    EXPECT_EQ(warned, test.warns);
    // Words ending in m are the edits to centimetres. The precision is reset even where no warning
    // is due, so this check does not depend on test.warns.
    if (!test.editFunction && test.words[std::strlen(test.words) - 1] == 'm') {
      EXPECT_EQ(Calculation(edited)->measurement.precision, kLengthPrecision) << "the edited calculation";
    }
    // The calling calculation was not edited itself, yet it must take both the length dimension
    // and the length precision from the function it calls.
    if (call != nullptr && test.warns) {
      EXPECT_EQ(Calculation(call)->code.units.lengthPower, 1);
      EXPECT_EQ(Calculation(call)->measurement.precision, kLengthPrecision) << "the calculation calling the function";
    }
  }
}

}  // namespace
