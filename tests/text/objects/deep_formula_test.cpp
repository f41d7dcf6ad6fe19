// The formula texts of calculations as long as a definition can be (65,535 tokens), shaped as
// the deepest trees the calculator can hold: a chain such as 1+1+...+1 nests one operator in the
// next. The texts are built on a small stack, so that a walk nesting a call for each operator
// overflows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/measurements.h"
#include "core/model/sketch/object_record.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/formula_markup.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/object_label_markup.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/small_stack.h"

namespace {

constexpr std::int32_t kLongest = kMaxDefinitionTokens;

// Infix tokens "item op item op ... item", count tokens at most.
std::vector<ExpressionToken> Chain(ExpressionToken item, ExpressionToken op, std::int32_t count) {
  std::vector<ExpressionToken> tokens{item};
  while (static_cast<std::int32_t>(tokens.size()) + 2 <= count) {
    tokens.push_back(op);
    tokens.push_back(item);
  }
  return tokens;
}

// The text of the markup and its height, the markup freed; "(null)" when none was made.
struct Made {
  std::string text;
  std::int32_t height = 0;
};
Made Take(MarkupNode* root) {
  Made made{"(null)", 0};
  if (root == nullptr) return made;
  made.text = MarkupTextOf(root);
  made.height = MarkupTreeHeight(root, kMarkupMaxDepth);
  MarkupNodeFree(root);
  return made;
}

// Occurrences of a piece in a text.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The whole chain is shown, within the markup's depth limit, however deep the code nests.
TEST(DeepFormulas, TheDeepestChainsAreShownWhole) {
  struct Case {
    ExpressionToken op;
  };
  const Case cases[] = {{kTokenPlus}, {kTokenMinus}, {kTokenTimes}, {kTokenDivide}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CalculationSketch sketch;
    ObjectRecord* q = sketch.Parameter(2);
    ASSERT_EQ(SetLabelText(q, "q", false), kResultSuccess);
    Made deep;
    Made shallow;
    OnSmallStack([&] {
      ObjectRecord* calculation = sketch.Calculation(Chain(kClassParentValue, c.op, kLongest), {q});
      ASSERT_NE(calculation, nullptr);
      deep = Take(FormulaMarkup(kFormCalculation, calculation, &Calculation(calculation)->code, nullptr, nullptr));
      ObjectRecord* short_chain = sketch.Calculation(Chain(kClassParentValue, c.op, 5), {q});
      ASSERT_NE(short_chain, nullptr);
      shallow = Take(FormulaMarkup(kFormCalculation, short_chain, &Calculation(short_chain)->code, nullptr, nullptr));
    });
    ASSERT_NE(deep.text, "(null)");
    EXPECT_LE(deep.height, kMarkupMaxDepth);
    EXPECT_EQ(Count(deep.text, "q"), static_cast<std::size_t>(kLongest / 2 + 1)) << shallow.text;
  }
}

// Named by its template, a deep calculation's label is its formula, built on a small stack.
TEST(DeepFormulas, ADeepCalculationNamedByItsTemplateShowsItsFormula) {
  CalculationSketch sketch;
  Made label;
  OnSmallStack([&] {
    ObjectRecord* calculation = sketch.Calculation(Chain(2, kTokenPlus, kLongest), {});
    ASSERT_NE(calculation, nullptr);
    Calculation(calculation)->measurement.captionMode = kCaptionTemplateName;
    label = Take(ObjectLabelMarkup(calculation, nullptr, kLabelAlone, false));
  });
  ASSERT_NE(label.text, "(null)");
  EXPECT_LE(label.height, kMarkupMaxDepth);
  std::string formula = "2";
  while (formula.size() < static_cast<std::size_t>(kLongest)) formula += "+2";
  EXPECT_EQ(label.text, "<TFFFFx" + formula + ">");  // one run of 65,535 characters
}

// A deep calculation named by its formula shows it in its value text, laid out within the
// markup's depth limit and at a width that grows with the text, not with the fractions' nesting,
// recomputed on a small stack.
TEST(DeepFormulas, ADeepCalculationShowsItsFormulaWithItsValue) {
  CalculationSketch sketch;
  std::string shown;
  std::int32_t height = 0;
  std::int32_t width = 0;
  OnSmallStack([&] {
    ObjectRecord* calculation = sketch.Calculation(Chain(2, kTokenDivide, kLongest), {});
    ASSERT_NE(calculation, nullptr);
    SetValueCaptionMode(calculation, kCaptionTemplateName, nullptr);
    sketch.Recompute(calculation);
    const MarkupNode* text = Measurement(calculation)->text.markup;
    ASSERT_NE(text, nullptr);
    shown = PlainText(text, kMarkupWriteChosenOnly);
    height = MarkupTreeHeight(text, kMarkupMaxDepth);
    width = text->metrics.width;
  });
  EXPECT_LE(height, kMarkupMaxDepth);
  EXPECT_GT(width, 0);
  EXPECT_LT(width, 1 << 24);
  EXPECT_EQ(Count(shown, "2"), static_cast<std::size_t>(kLongest / 2 + 1));  // every 2, no other digit
  EXPECT_EQ(shown.substr(shown.size() - 6), "= 0.00") << shown.substr(shown.size() - 100);
}

// Memory running out while a deep formula is built gives no formula and loses nothing.
TEST(DeepFormulas, MemoryRunningOutGivesNoFormula) {
  CalculationSketch sketch;
  OnSmallStack([&] {
    ObjectRecord* calculation = sketch.Calculation(Chain(2, kTokenDivide, 4001), {});
    ASSERT_NE(calculation, nullptr);
    const CompiledExpression* code = &Calculation(calculation)->code;
    const std::string whole = Take(FormulaMarkup(kFormCalculation, calculation, code, nullptr, nullptr)).text;
    ASSERT_NE(whole, "(null)");
    for (int failing : {1, 2, 17, 1000, 4000, 8000}) {
      SCOPED_TRACE(failing);
      FailingAllocator allocator;
      allocator.FailOnlyRequest(failing);
      const std::string made = Take(FormulaMarkup(kFormCalculation, calculation, code, nullptr, nullptr)).text;
      EXPECT_EQ(made, allocator.Failures() == 0 ? whole : "(null)");
    }
    EXPECT_EQ(Take(FormulaMarkup(kFormCalculation, calculation, code, nullptr, nullptr)).text, whole);
  });
}

// A calculation named by its formula shows its parents' formulas when they are named by theirs
// too: down a chain of thousands, sixteen formulas nest and the next calculation is named by
// its label, built on a small stack.
TEST(DeepFormulas, FormulaNamesNestSixteenDeepDownAChain) {
  CalculationSketch sketch;
  std::vector<ObjectRecord*> chain{sketch.Parameter(2)};
  for (int i = 0; i < 4000; ++i) {
    ObjectRecord* next = sketch.Calculation({kClassParentValue, kTokenTimes, 2}, {chain.back()});
    ASSERT_NE(next, nullptr);
    Calculation(next)->measurement.captionMode = kCaptionTemplateName;
    chain.push_back(next);
  }
  for (ObjectRecord* shown : {chain[3], chain.back()}) {
    Made name;
    Made label;
    OnSmallStack([&] {
      name = Take(ObjectLabelMarkup(shown, nullptr, kLabelAlone, false));
      ObjectRecord* innermost = shown == chain[3] ? chain[0] : chain[chain.size() - 17];
      Calculation(innermost)->measurement.captionMode = kCaptionLabel;
      label = Take(ObjectLabelMarkup(innermost, nullptr, kLabelAlone, true));
      Calculation(innermost)->measurement.captionMode = kCaptionTemplateName;
    });
    EXPECT_EQ(Count(name.text, "<!D7><T1x2>"), shown == chain[3] ? 3u : 16u) << name.text;
    EXPECT_NE(name.text.find(label.text), std::string::npos) << name.text << " " << label.text;
    EXPECT_LE(name.height, kMarkupMaxDepth);
  }
}

// Where every formula names its parent four times, the text nests no further than a bounded
// number of tokens of code allows, instead of multiplying by four at every level.
TEST(DeepFormulas, FormulaNamesTakeInABoundedAmountOfCode) {
  CalculationSketch sketch;
  ObjectRecord* last = sketch.Parameter(2);
  for (int i = 0; i < 40; ++i) {
    const ExpressionToken p = kClassParentValue;
    ObjectRecord* next = sketch.Calculation({p, kTokenPlus, p, kTokenPlus, p, kTokenPlus, p}, {last});
    ASSERT_NE(next, nullptr);
    Calculation(next)->measurement.captionMode = kCaptionTemplateName;
    last = next;
  }
  Made name;
  OnSmallStack([&] { name = Take(ObjectLabelMarkup(last, nullptr, kLabelAlone, false)); });
  ASSERT_NE(name.text, "(null)");
  // Each formula of seven tokens shows three plus signs; at most 65,536 tokens of them nest.
  EXPECT_LE(Count(name.text, "+"), 3u * (65536 / 7 + 1));
  EXPECT_GE(Count(name.text, "+"), 3u * 4 * 4 * 4);
}

}  // namespace
