// Evaluations per second of a compiled function of x with one parent value:
//   y = a*x^2 + 3*x - sin(x)*cos(x)/2 + sqrt(abs(x)+1) - 7
// x runs through the same sweep of [-10, 10] in both benchmarks, as it does while a plot is
// sampled. BM_NativeFunctionOfX is the same formula compiled as C++ in a plain loop: it is the
// floor the evaluator is measured against, so that one run gives both figures and their ratio
// (the time_per_evaluation counters) on the machine at hand.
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

// The sweep of x: one benchmark iteration evaluates the function at every value.
constexpr int kSweep = 1000;

struct Sweep {
  double x[kSweep];
  Sweep() {
    for (int i = 0; i < kSweep; ++i) x[i] = -10 + 20.0 * i / (kSweep - 1);
  }
};

void ReportEvaluations(benchmark::State& state) {
  const auto evaluations = static_cast<double>(state.iterations()) * kSweep;
  state.SetItemsProcessed(static_cast<std::int64_t>(evaluations));
  state.counters["time_per_evaluation"] =
      benchmark::Counter(evaluations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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

// The same function written directly in C++, over the same sweep: only the sum of a sweep
// leaves the loop, so the figure is the formula's and not the benchmark's own overhead. It is
// registered first so that it runs first: run after the evaluator, the same loop read up to
// twice as slow on one machine, and moving its frame a page down the stack cured that (an
// effect of where its spilled values lie, not of the formula), which made the evaluator look
// closer to it than it is.
void BM_NativeFunctionOfX(benchmark::State& state) {
  double a = 1.25;
  benchmark::DoNotOptimize(a);
  const Sweep sweep;
  for (auto _ : state) {
    double sum = 0;
    for (const double x : sweep.x) {
      sum += a * x * x + 3 * x - std::sin(x) * std::cos(x) / 2 + std::sqrt(std::fabs(x) + 1) - 7;
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportEvaluations(state);
}
BENCHMARK(BM_NativeFunctionOfX);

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

  const Sweep sweep;
  for (auto _ : state) {
    double sum = 0;
    for (const double x : sweep.x) {
      code.literals[0] = x;
      double y = 0;
      EvaluateExpression(&code, parentItems, &y);
      sum += y;
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportEvaluations(state);

  FreeCompiledExpression(&code);
  FreeCoreMemory(definition.tokens);
  PointerListFree(&given);
  PointerListFree(&parents);
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(savedPool);
  SetExpressionObjectAccess(savedAccess);
}
BENCHMARK(BM_EvaluateFunctionOfX);

}  // namespace
