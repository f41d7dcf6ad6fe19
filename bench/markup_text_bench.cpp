// Markup text of a caption of 1,000 runs: parse plus serialize, and the re-layout after one
// character of it changes (which must measure only the changed run and lay out its ancestors);
// and the copy of a text of many runs, which the editor takes for each undo step (linear in the
// runs).
#include <benchmark/benchmark.h>

#include <string>

#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/fixture_steps.h"

namespace {

// 500 plain runs and 500 bold ones, alternating, so that normalizing keeps all 1,000.
std::string CaptionOfThousandRuns() {
  std::string text = "<H";
  for (int i = 0; i < 500; ++i) text += "<T6xword" + std::to_string(i % 10) + " ><SW2<T5xbold >>";
  return text + ">";
}

void BM_ParseAndSerializeCaption(benchmark::State& state) {
  const std::string text = CaptionOfThousandRuns();
  std::string output(text.size() * 2, '\0');
  for (auto _ : state) {
    MarkupNode* root = nullptr;
    RequireFixtureStep(MarkupParse(&root, text.c_str(), nullptr), "MarkupParse");
    const std::int32_t count = MarkupSerialize(root, nullptr, nullptr);
    MarkupSerialize(root, output.data(), nullptr);
    benchmark::DoNotOptimize(count);
    MarkupNodeFree(root);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseAndSerializeCaption)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterOneCharacter(benchmark::State& state) {
  MarkupNode* root = nullptr;
  RequireFixtureStep(MarkupParse(&root, CaptionOfThousandRuns().c_str(), nullptr), "MarkupParse");
  root = MarkupNormalize(root, nullptr);
  TextDrawContext context = FixedContext(PlainStyle(12));
  ResetFixedTextLayer();
  MarkupLayout(root, &context);
  MarkupNode* run = root->firstChild;
  for (int i = 0; i < 500; ++i) run = run->next;  // a run in the middle
  std::size_t measured = 0;
  char letter = 'a';
  for (auto _ : state) {
    letter = letter == 'a' ? 'b' : 'a';
    TextRunSetText(run, &letter, 1);
    FixedTextLog().measured.clear();
    MarkupLayout(root, &context);
    measured += FixedTextLog().measured.size();
  }
  state.counters["runs measured per layout"] =
      benchmark::Counter(static_cast<double>(measured), benchmark::Counter::kAvgIterations);
  MarkupNodeFree(root);
}
BENCHMARK(BM_RelayoutAfterOneCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

// A copy of a sequence of `runs` runs (the parser links them at the tail, so building is linear).
void BM_CopyTextOfManyRuns(benchmark::State& state) {
  const auto runs = static_cast<int>(state.range(0));
  std::string text = "<H";
  for (int i = 0; i < runs; ++i) text += i % 2 == 0 ? "<T1xa>" : "<SW2<T1xb>>";
  text += ">";
  MarkupNode* root = nullptr;
  RequireFixtureStep(MarkupParse(&root, text.c_str(), nullptr), "MarkupParse");
  for (auto _ : state) {
    MarkupNode* copy = MarkupCopyTree(root);
    benchmark::DoNotOptimize(copy);
    MarkupNodeFree(copy);
  }
  state.SetComplexityN(runs);
  MarkupNodeFree(root);
}
BENCHMARK(BM_CopyTextOfManyRuns)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
