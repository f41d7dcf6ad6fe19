// Exact differentiation of a function of 201 tokens: the rewriting run over D(f(x)), the
// result written back as tokens and compiled, as the Derivative command does for one function.
//   f(x) = sum over k = 2..5 of k*x^k + sin(k*x)*x + ln(x+k)/k + sqrt(x^2+k) + e^(x/k) + Arctan(k*x)
//          - cos(x), then + 7*x^3 - x/9
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/expr/derivatives.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/expression_objects.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"

namespace {

// Passed to the expression code by address as if it were an ObjectRecord. It has no object header,
// so its parts can be reached only through an accessor that knows the real type, which is
// BenchParts here.
struct BenchFunction {
  ExpressionDefinition definition{};
  CompiledExpression code{};
  FunctionCallCache cache{};
  double value = 0;
  std::int32_t defined = 1;
};

// Undoes the cast made on the source function. This is valid only while each object handed to it
// is a BenchFunction, since nothing here checks the type. The parts point into the struct itself,
// so it must outlive their use.
bool BenchParts(ObjectRecord* object, CalculationParts* parts) {
  auto* function = reinterpret_cast<BenchFunction*>(object);
  *parts = CalculationParts{&function->definition, &function->code, &function->cache,
                            &function->value, &function->defined, 0};
  return true;
}

void Append(std::vector<ExpressionToken>* tokens, std::initializer_list<ExpressionToken> more) {
  tokens->insert(tokens->end(), more);
}

// One term group for k (a digit): about 50 tokens.
void AppendTerms(std::vector<ExpressionToken>* t, ExpressionToken k) {
  const ExpressionToken x = kTokenVariable;
  const ExpressionToken open = kTokenOpenParenthesis;
  const ExpressionToken close = kTokenCloseParenthesis;
  // A function token also opens its argument list, so each fn(...) below is matched by a close
  // without an open of its own.
  auto fn = [](ExpressionFunction function) { return static_cast<ExpressionToken>(kClassFunction | function); };
  // Joins this group to the one before. The first group gets no leading plus.
  if (!t->empty()) t->push_back(kTokenPlus);
  // k goes in directly as a digit token, so k = 2 gives 2*x^2 here. A group comes to 47 tokens.
  Append(t, {k, kTokenTimes, x, kTokenPower, k, kTokenPlus});
  Append(t, {fn(kFunctionSin), k, kTokenTimes, x, close, kTokenTimes, x, kTokenPlus});
  Append(t, {fn(kFunctionLn), x, kTokenPlus, k, close, kTokenDivide, k, kTokenPlus});
  Append(t, {fn(kFunctionSqrt), x, kTokenPower, 2, kTokenPlus, k, close, kTokenPlus});
  Append(t, {kTokenE, kTokenPower, open, x, kTokenDivide, k, close, kTokenPlus});
  Append(t, {fn(kFunctionArctan), k, kTokenTimes, x, close, kTokenMinus, fn(kFunctionCos), x, close});
}

void BM_ExactDerivativeOf200Tokens(benchmark::State& state) {
  ExpressionObjectAccess access = ExpressionObjects();
  // Only this accessor is replaced; the others keep the values copied from the current table.
  access.calculationParts = BenchParts;
  const ExpressionObjectAccess* savedAccess = SetExpressionObjectAccess(&access);
  PointerListPool* pool = nullptr;
  NewPointerListPool(&pool, 0);
  PointerListPool* savedPool = SetCurrentPointerListPool(pool);

  std::vector<ExpressionToken> infix;
  for (ExpressionToken k = 2; k <= 5; ++k) AppendTerms(&infix, k);
  // Four groups of 47 and three joining pluses make 191 tokens; these ten bring the function to
  // 201.
  Append(&infix, {kTokenPlus, 7, kTokenTimes, kTokenVariable, kTokenPower, 3, kTokenMinus, kTokenVariable,
                  kTokenDivide, 9});
  BenchFunction source;
  source.definition = ExpressionDefinition{kFormYOfX, static_cast<std::int32_t>(infix.size()),
                                           AllocCoreRecords<ExpressionToken>(infix.size(), 0)};
  for (std::size_t i = 0; i < infix.size(); ++i) source.definition.tokens[i] = infix[i];
  PointerList sourceParents = 0;
  // Compiled once, ahead of the loop, so the timing covers only the work on the derivative.
  if (CompileExpression(&source.definition, 0, nullptr, &source.code, &sourceParents, nullptr) != kCompileSuccess) {
    state.SkipWithError("the function does not compile");
    return;
  }
  auto* sourceObject = reinterpret_cast<ObjectRecord*>(&source);

  std::int64_t derivativeTokens = 0;
  for (auto _ : state) {
    ExpressionDefinition derivative{};
    PointerList parents = 0;
    if (CalculationToInfixTokens(&derivative, &parents, sourceObject, true, nullptr) != kResultSuccess) {
      state.SkipWithError("no exact derivative");
      // Leaves the loop rather than the function, so the cleanup below still runs.
      break;
    }
    CompiledExpression code{};
    PointerList compiledParents = 0;
    if (CompileExpression(&derivative, parents, sourceObject, &code, &compiledParents, nullptr) != kCompileSuccess) {
      state.SkipWithError("the derivative does not compile");
      break;
    }
    // Saved for the counter after the loop, because the definition is local to one pass.
    derivativeTokens = derivative.tokenCount;
    // Each pass releases what it built, and this is timed along with the rest.
    FreeCompiledExpression(&code);
    PointerListFree(&compiledParents);
    PointerListFree(&parents);
    FreeCoreMemory(derivative.tokens);
  }
  state.counters["function_tokens"] = static_cast<double>(infix.size());
  state.counters["derivative_tokens"] = static_cast<double>(derivativeTokens);

  FreeCompiledExpression(&source.code);
  FreeCoreMemory(source.definition.tokens);
  // Acts on the current pool, so it must come before the saved one is put back.
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(savedPool);
  SetExpressionObjectAccess(savedAccess);
}
BENCHMARK(BM_ExactDerivativeOf200Tokens)->Unit(benchmark::kMillisecond);

}  // namespace
