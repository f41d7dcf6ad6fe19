// A key typed into the calculator over an expression of 201 tokens: the token inserted, the key
// groups found again by test-compiling, the row laid out and drawn in its wrapped lines, and the
// preview of formula and value built, as the Calculator dialog does after every key. The key is
// taken back again outside the timing, so every run types into the same row.
//   row: 20 times "( p0 * 2 + 1 . 5 ) +", the last plus dropped, with p0 a parameter
#include <benchmark/benchmark.h>

#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/text/markup/markup_node.h"
#include "core/tools/calculator/calculator_editor.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/fixed_text_layer.h"

namespace {

std::vector<ExpressionToken> LongRow() {
  std::vector<ExpressionToken> row;
  for (int group = 0; group < 20; ++group) {
    if (group > 0) row.push_back(kTokenPlus);
    for (ExpressionToken token : {kTokenOpenParenthesis, kClassParentValue, kTokenTimes, ExpressionToken{2}, kTokenPlus,
                                  ExpressionToken{1}, kTokenDecimalPoint, ExpressionToken{5}, kTokenCloseParenthesis}) {
      row.push_back(token);
    }
  }
  row.push_back(kTokenPlus);
  row.push_back(3);
  return row;  // 201 tokens
}

void BM_CalculatorKeyWithPreview(benchmark::State& state) {
  CalculationSketch sketch;
  PointerList parents = 0;
  PointerListAppend(&parents, sketch.Parameter(3));
  std::vector<ExpressionToken> row = LongRow();
  ExpressionDefinition definition{kFormCalculation, static_cast<std::int32_t>(row.size()), row.data()};
  CalcEditorBegin(&definition, &parents, "", nullptr);
  TextDrawContext context = FixedContext(PlainStyle(12));
  const ShortRect rect{0, 0, 400, 120};
  CalcEditorDraw(&context, &rect);
  FixedTextLog().keepMeasured = false;
  for (auto _ : state) {
    CalcEditorInsertToken(7, &context);
    MarkupNode* preview = CalcEditorBuildPreview();
    benchmark::DoNotOptimize(preview);
    state.PauseTiming();
    if (preview != nullptr) MarkupNodeFree(preview);
    CalcEditorSpecialKey(kCalcKeyBackspace, false, nullptr);
    state.ResumeTiming();
  }
  state.counters["tokens"] = static_cast<double>(CalcEditorTokenCount());
  CalcEditorClose();
  PointerListFree(&parents);
}
BENCHMARK(BM_CalculatorKeyWithPreview)->Unit(benchmark::kMicrosecond);

}  // namespace
