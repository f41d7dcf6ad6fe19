#include "core/expr/rewrite_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/postfix_code.h"
#include "core/expr/rewrite_rules.h"
#include "core/foundation/memory.h"
#include "core/services/feedback.h"
#include "tests/expr/code_text.h"
#include "tests/expr/derivative_fixture.h"
#include "tests/support/progress_feedback_double.h"

namespace {

// Simplification alone (no derivative): folding, normal order, cancelling, and what stays.
TEST(RewriteEngineTest, SimplifiesToNormalForm) {
  struct Case {
    const char* function;
    const char* rewritten;
  };
  const Case cases[] = {
      {"3 + 4 * 2", "11"},
      {"1 / 2", "1/2"},              // exact fractions are never folded
      {"6 / 4", "3/2"},              // but reduced
      {"6 / neg 4", "-3/2"},
      {"1 / 2 + 1 / 3", "5/6"},
      {"0 . 5 * x", "x/2"},          // a reciprocal of an integer becomes a fraction
      {"1 + x ^ 2 + x", "x^2+x+1"},  // highest degree first
      {"x * 3 * p0", "3*a*x"},       // numbers first, then parents, then the variable
      {"x * x * x", "x^3"},
      {"x ^ 2 * x ^ 3", "x^5"},
      {"pi * 2 * x", "2*Pi*x"},      // pi and e stay named
      {"2 - x", "-1*x+2"},           // no binary minus survives
      {"x - x", "0"},
      {"x ^ neg 2", "1/x^2"},
      {"x ^ 0", "1"},
      {"sqrt( x )", "x^(1/2)"},
      {"( x * 2 ) / ( x * 4 )", "1/2"},
      {"( x ^ 2 + x ) / x", "x+1"},  // cancelled term by term
      {"x / ( x ^ 3 )", "1/x^2"},
      {"ln( e )", "1"},
      {"log( 10 )", "1"},
      {"abs( neg 3 )", "3"},
      {"ln( x ^ 3 )", "3*ln(x)"},
      {"- ( - x )", "x"},
      {"( x + 1 ) ^ 15", "(x+1)^15"},
      {"0 / ( x + 1 )", "0"},
      {"sqrt( x * x )", "abs(x)"},         // an even power under a root keeps its base's size
      {"( x ^ 2 ) ^ ( 3 / 2 )", "abs(x)^3"},
      {"( x ^ 3 ) ^ ( 1 / 3 )", "x"},  // an odd one keeps the sign
      {"ln( x ^ 2 )", "2*ln(abs(x))"},
      {"sqrt( p0 * x )", "(a*x)^(1/2)"},         // a factor of either sign stays under the root
      {"sqrt( 4 * x ^ 2 )", "4^(1/2)*abs(x)"},
  };
  for (const Case& c : cases) {
    DerivativeWorld w;
    ObjectRecord* a = w.Value(2, "a");
    ResultCode result = -1;
    EXPECT_EQ(w.Rewritten(w.Function(c.function, {a}), &result), c.rewritten) << c.function;
    EXPECT_EQ(result, kResultSuccess) << c.function;
  }
}

// The span of a subexpression ending at a position: operands of binary operators, unary nodes.
TEST(RewriteEngineTest, PostfixOperandSpans) {
  constexpr ExpressionToken x = kClassLiteral;
  constexpr ExpressionToken one = kClassLiteral | 1;
  const ExpressionToken code[] = {x, one, kTokenPlus, kClassFunction | kFunctionSin, x, kTokenTimes, kTokenNegate};
  struct Case {
    std::int32_t position;
    std::int32_t span;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}};
  for (const Case& c : cases) EXPECT_EQ(PostfixOperandSpan(code, c.position), c.span) << c.position;
  const ExpressionToken damaged[] = {x, kTokenPlus};
  EXPECT_EQ(PostfixOperandSpan(damaged, 1), 0);
}

TEST(RewriteEngineTest, SubexpressionOrder) {
  constexpr ExpressionToken x = kClassLiteral;
  const ExpressionToken code[] = {x, kClassLiteral | 1, kTokenPlus, kClassLiteral | 2, x, kClassLiteral | 1, kTokenPlus};
  EXPECT_LT(CompareSubexpressions(code, 0, 2), 0);  // shorter first
  EXPECT_GT(CompareSubexpressions(code, 2, 3), 0);
  EXPECT_LT(CompareSubexpressions(code, 1, 3), 0);  // equal length: the smaller token
  EXPECT_EQ(CompareSubexpressions(code, 2, 6), 0);  // equal: no order
}

TEST(RewriteEngineTest, DropsUnusedLiteralsAndRenumbers) {
  CompiledExpression code{};
  code.codeLength = 3;
  code.literalCount = 4;
  code.code = AllocCoreRecords<ExpressionToken>(3, 0);
  code.literals = AllocCoreRecords<double>(4, 0);
  const double literals[] = {0, 7, 8, 9};
  for (int i = 0; i < 4; ++i) code.literals[i] = literals[i];
  code.code[0] = kClassLiteral;
  code.code[1] = kClassAngleLiteral | 3;
  code.code[2] = kTokenTimes;
  DropUnusedLiterals(&code, true);
  ASSERT_EQ(code.literalCount, 2);
  EXPECT_EQ(code.literals[1], 9);
  EXPECT_EQ(code.code[1], kClassAngleLiteral | 1);
  EXPECT_EQ(code.code[0], kClassLiteral);
  FreeCompiledExpression(&code);
}

// A run stopped at its first node frees what it was given and answers 134.
TEST(RewriteEngineTest, StoppedRunFreesItsCode) {
  DerivativeWorld w;
  ObjectRecord* f = w.Function("x ^ 3");
  ProgressFeedback.Reset();
  ProgressFeedback.cancelAtStep = 1;
  ProgressRecord* progress = nullptr;
  ASSERT_TRUE(BeginProgressFeedback(0, 0, true, &progress));
  ExpressionDefinition definition{};
  PointerList parents = 0;
  EXPECT_EQ(CalculationToInfixTokens(&definition, &parents, f, true, progress), kResultDifferentiationStopped);
  EXPECT_EQ(definition.tokens, nullptr);
  EXPECT_EQ(parents, 0u);
  EndProgressFeedback(progress);
  EXPECT_EQ(ProgressFeedback.steps, 1);
  ProgressFeedback.Reset();
}

// A run that needs a literal when the table is full of used ones gives up; one entry of room is
// enough. The code: (2 + 3) + x^e1 + x^e2 + ..., exponents distinct and already in order.
TEST(RewriteEngineTest, FullLiteralTableGivesUp) {
  for (const std::int32_t exponents : {kMaxRewriteLiterals - 3, kMaxRewriteLiterals - 4}) {
    FakeExpressionWorld world;
    CompiledExpression code{};
    code.literalCount = 3 + exponents;
    code.literals = AllocCoreRecords<double>(static_cast<std::size_t>(code.literalCount), 0);
    code.code = AllocCoreRecords<ExpressionToken>(static_cast<std::size_t>(3 + 4 * exponents), 0);
    code.literals[0] = 0;
    code.literals[1] = 2;
    code.literals[2] = 3;
    const ExpressionToken start[] = {kClassLiteral | 1, kClassLiteral | 2, kTokenPlus};
    for (ExpressionToken token : start) code.code[code.codeLength++] = token;
    for (std::int32_t k = 0; k < exponents; ++k) {
      code.literals[3 + k] = 10 + k / 1000.0;
      const ExpressionToken term[] = {kClassLiteral, static_cast<ExpressionToken>(kClassLiteral | (3 + k)), kTokenPower,
                                      kTokenPlus};
      for (ExpressionToken token : term) code.code[code.codeLength++] = token;
    }
    PointerList parents = 0;
    const ResultCode result = RunRewriteEngine(&code, &parents, true, nullptr);
    if (exponents == kMaxRewriteLiterals - 3) {
      EXPECT_EQ(result, kResultTooComplexToDifferentiate);
      EXPECT_EQ(code.code, nullptr);
      EXPECT_EQ(code.literals, nullptr);
    } else {
      ASSERT_EQ(result, kResultSuccess);
      EXPECT_EQ(code.literalCount, 2 + exponents);  // the variable, 5 and the exponents
      EXPECT_EQ(code.literals[2 + exponents - 1], 5);
      FreeCompiledExpression(&code);
    }
  }
}

// Every rule has a known mask and one separator, and the lists are found by their node.
TEST(RewriteRulesTest, ListsAreWellFormed) {
  const ExpressionToken nodes[] = {kTokenPlus, kTokenMinus, kTokenTimes, kTokenDivide, kTokenPower,
                                   kTokenNegate, kTokenDerivative, kClassFunction | kFunctionSin, kClassLiteral};
  for (ExpressionToken node : nodes) {
    const RuleList& list = RuleListForOperator(node);
    EXPECT_EQ(list.operatorImplied, node != kClassFunction + kFunctionSin && node != kClassLiteral) << node;
    EXPECT_GT(list.count, 0);
    for (int i = 0; i < list.count; ++i) {
      const RuleWord* rule = list.words + list.starts[i];
      EXPECT_TRUE(rule[0] == kMaskBottomUp || rule[0] == kMaskEveryVisit || rule[0] == kMaskLeafOnly ||
                  rule[0] == kMaskNever)
          << node << " rule " << i;
      int separators = 0;
      for (const RuleWord* word = rule + 1; *word != kRuleEnd; ++word) separators += *word == kReplaceWith ? 1 : 0;
      EXPECT_EQ(separators, 1) << node << " rule " << i;
    }
    const RuleWord* closing = list.words + list.starts[list.count - 1];
    while (*closing != kRuleEnd) ++closing;
    EXPECT_EQ(closing[1], 0) << node;
    EXPECT_EQ(closing[2], kRuleEnd) << node;
  }
  EXPECT_EQ(&RuleListForOperator(kClassFunctionCall), &RuleListForOperator(kClassLiteral | 5));
}

}  // namespace
