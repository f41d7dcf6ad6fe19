// Functions and their derivatives in a fake expression world, for the rewriting and derivative
// tests: functions from token words, derivative objects made as the Derivative command makes
// them (approximate first, parent 0 the source), their formula texts and values.
//
//   DerivativeWorld w;
//   ObjectRecord* f = w.Function("x ^ 3");
//   ObjectRecord* g = w.DerivativeOf(f);             // approximate, category 59
//   CreateDerivativeFunction(g, true, nullptr);      // now exact
//   EXPECT_EQ(w.Body(g), "3*x^2");
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/expr/derivatives.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/formula_text.h"
#include "core/expr/infix_from_code.h"
#include "core/expr/rewrite_engine.h"
#include "core/foundation/memory.h"
#include "tests/expr/token_words.h"
#include "tests/support/fake_expression_objects.h"

class DerivativeWorld {
 public:
  ObjectRecord* Function(const std::string& words, std::initializer_list<ObjectRecord*> parents = {},
                         const char* label = "f") {
    ObjectRecord* function = world.Calculation(kFormYOfX, TokenWords(words), parents);
    if (function != nullptr) FakeExpressionWorld::Of(function).label = label;
    return function;
  }
  ObjectRecord* Value(double value, const char* label) {
    ObjectRecord* object = world.Value(value);
    FakeExpressionWorld::Of(object).label = label;
    return object;
  }
  // A derivative object of source with the approximate definition, as the command builds it.
  ObjectRecord* DerivativeOf(ObjectRecord* source, const char* label = "g") {
    ExpressionDefinition definition{};
    PointerList parents = 0;
    if (CalculationToInfixTokens(&definition, &parents, source, false, nullptr) != kResultSuccess) return nullptr;
    std::vector<std::uint16_t> tokens(definition.tokens, definition.tokens + definition.tokenCount);
    FreeCoreMemory(definition.tokens);
    PointerListFree(&parents);
    ObjectRecord* derivative = world.Calculation(FakeExpressionWorld::Of(source).definition.form, tokens, {source});
    if (derivative == nullptr) return nullptr;
    FakeExpressionWorld::Of(derivative).label = label;
    FakeExpressionWorld::Of(derivative).category = kCategoryApproximateDerivative;
    return derivative;
  }
  // The function's own code run through the engine (no derivative), written back as its body
  // text; "" when the engine failed, with its code in *result.
  std::string Rewritten(ObjectRecord* function, ResultCode* result = nullptr) {
    ResultCode run = kResultSuccess;
    ObjectRecord* rewritten = RewrittenFunction(function, &run);
    if (result != nullptr) *result = run;
    if (run != kResultSuccess) return "";
    return rewritten != nullptr ? Body(rewritten) : "(does not compile)";
  }
  // The same as a function object of its own; null when the engine failed or the result does
  // not compile.
  ObjectRecord* RewrittenFunction(ObjectRecord* function, ResultCode* result) {
    FakeExpressionObject& fake = FakeExpressionWorld::Of(function);
    CompiledExpression code{};
    code.codeLength = fake.code.codeLength;
    code.literalCount = fake.code.literalCount;
    code.code = AllocCoreRecords<ExpressionToken>(static_cast<std::size_t>(code.codeLength), 0);
    code.literals = AllocCoreRecords<double>(static_cast<std::size_t>(code.literalCount), 0);
    for (int i = 0; i < code.codeLength; ++i) code.code[i] = fake.code.code[i];
    for (int i = 0; i < code.literalCount; ++i) code.literals[i] = fake.code.literals[i];
    PointerList parents = 0;
    for (ObjectRecord* parent : Parents(function)) PointerListAppend(&parents, parent);
    *result = RunRewriteEngine(&code, &parents, true, nullptr);
    if (*result != kResultSuccess) return nullptr;
    ExpressionDefinition definition{fake.definition.form, 0, nullptr};
    EXPECT_EQ(CodeToInfixTokens(&definition, code), kResultSuccess);
    FreeCompiledExpression(&code);
    std::vector<std::uint16_t> tokens(definition.tokens, definition.tokens + definition.tokenCount);
    FreeCoreMemory(definition.tokens);
    std::vector<ObjectRecord*> parentObjects;
    for (std::uint32_t i = 0; i < PointerListLength(parents); ++i) {
      parentObjects.push_back(static_cast<ObjectRecord*>(PointerListAt(parents, i)));
    }
    PointerListFree(&parents);
    ObjectRecord* rewritten = world.Calculation(fake.definition.form, tokens, parentObjects);
    if (rewritten != nullptr) FakeExpressionWorld::Of(rewritten).label = "r";
    return rewritten;
  }
  static std::string Formula(ObjectRecord* object, bool bodyOnly) {
    char text[4096];
    FormatCalculationFormula(object, sizeof text, text, bodyOnly);
    return text;
  }
  static std::string Body(ObjectRecord* object) { return Formula(object, true); }
  static std::vector<ObjectRecord*> Parents(ObjectRecord* object) {
    std::uint32_t count = 0;
    void** items = PointerListItems(FakeExpressionWorld::Of(object).parents, &count);
    std::vector<ObjectRecord*> parents;
    for (std::uint32_t i = 0; i < count; ++i) parents.push_back(static_cast<ObjectRecord*>(items[i]));
    return parents;
  }
  // The function's value at x; NaN when undefined.
  static double At(ObjectRecord* function, double x) {
    FakeExpressionObject& fake = FakeExpressionWorld::Of(function);
    fake.code.literals[0] = x;
    fake.cache = FunctionCallCache{};
    ObjectRecord* const* parents = nullptr;
    if (PointerListLength(fake.parents) > 0) {
      parents = reinterpret_cast<ObjectRecord* const*>(PointerListData(fake.parents));
    }
    double value = 0;
    return EvaluateExpression(&fake.code, parents, &value) ? value : NAN;
  }
  // The derivative of a function at x by a fourth-order central difference.
  static double NumericDerivative(ObjectRecord* function, double x) {
    const double h = 1e-3;
    return (8 * (At(function, x + h) - At(function, x - h)) - (At(function, x + 2 * h) - At(function, x - 2 * h))) /
           (12 * h);
  }

  FakeExpressionWorld world;
};
