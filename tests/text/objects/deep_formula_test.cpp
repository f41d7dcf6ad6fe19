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
#include "core/text/objects/object_label_markup.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/labelled_sketch.h"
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
    std::size_t named = 0;
    for (std::size_t at = deep.text.find('q'); at != std::string::npos; at = deep.text.find('q', at + 1)) ++named;
    EXPECT_EQ(named, static_cast<std::size_t>(kLongest / 2 + 1)) << shallow.text;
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

}  // namespace
