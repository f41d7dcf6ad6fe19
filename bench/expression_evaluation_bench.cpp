// Evaluations per second of a compiled function of x with one parent value:
//   y = a*x^2 + 3*x - sin(x)*cos(x)/2 + sqrt(abs(x)+1) - 7
// x changes on every evaluation, as it does while a plot is sampled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/expr/expression_compiler.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_objects.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"

namespace {

// The parent: a defined value object.
struct BenchValue {
  double value;
};

bool ReadBenchValue(const ObjectRecord* object, double* value) {
  *value = reinterpret_cast<const BenchValue*>(object)->value;
  return true;
}

ExpressionObjectAccess BenchAccess() {
  ExpressionObjectAccess access = ExpressionObjects();
  access.readValue = ReadBenchValue;
  return access;
}

void BM_EvaluateFunctionOfX(benchmark::State& state) {
  const ExpressionObjectAccess access = BenchAccess();
  const ExpressionObjectAccess* savedAccess = SetExpressionObjectAccess(&access);
  PointerListPool* pool = nullptr;
  NewPointerListPool(&pool, 0);
  PointerListPool* savedPool = SetCurrentPointerListPool(pool);

  // p0 * x ^ 2 + 3 * x - sin( x ) * cos( x ) / 2 + sqrt( abs( x ) + 1 ) - 7
  const std::initializer_list<ExpressionToken> infix = {
      kClassParentValue, kTokenTimes, kTokenVariable, kTokenPower, 2, kTokenPlus, 3, kTokenTimes, kTokenVariable,
      kTokenMinus, kClassFunction + kFunctionSin, kTokenVariable, kTokenCloseParenthesis, kTokenTimes,
      kClassFunction + kFunctionCos, kTokenVariable, kTokenCloseParenthesis, kTokenDivide, 2, kTokenPlus,
      kClassFunction + kFunctionSqrt, kClassFunction + kFunctionAbs, kTokenVariable, kTokenCloseParenthesis,
      kTokenPlus, 1, kTokenCloseParenthesis, kTokenMinus, 7};
  ExpressionDefinition definition{kFormYOfX, static_cast<std::int32_t>(infix.size()),
                                  AllocCoreRecords<ExpressionToken>(infix.size(), 0)};
  std::int32_t i = 0;
  for (ExpressionToken token : infix) definition.tokens[i++] = token;

  BenchValue a{1.25};
  PointerList given = 0;
  PointerListAppend(&given, &a);
  CompiledExpression code{};
  PointerList parents = 0;
  if (CompileExpression(&definition, given, nullptr, &code, &parents, nullptr) != kCompileSuccess) {
    state.SkipWithError("the function does not compile");
    return;
  }
  auto* const* parentItems = reinterpret_cast<ObjectRecord* const*>(PointerListData(parents));

  double x = -10;
  double sum = 0;
  for (auto _ : state) {
    code.literals[0] = x;
    double y = 0;
    EvaluateExpression(&code, parentItems, &y);
    sum += y;
    x += 0.001;
    if (x > 10) x = -10;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());

  FreeCompiledExpression(&code);
  FreeCoreMemory(definition.tokens);
  PointerListFree(&given);
  PointerListFree(&parents);
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(savedPool);
  SetExpressionObjectAccess(savedAccess);
}
BENCHMARK(BM_EvaluateFunctionOfX);
// The same function written directly in C++: the figure the evaluator is measured against on
// the machine at hand.
void BM_NativeFunctionOfX(benchmark::State& state) {
  double a = 1.25;
  benchmark::DoNotOptimize(a);
  double x = -10;
  double sum = 0;
  for (auto _ : state) {
    const double y = a * x * x + 3 * x - std::sin(x) * std::cos(x) / 2 + std::sqrt(std::fabs(x) + 1) - 7;
    benchmark::DoNotOptimize(y);
    sum += y;
    x += 0.001;
    if (x > 10) x = -10;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeFunctionOfX);

}  // namespace
