// Figures for copying and pasting a construction: a chain of labelled midpoints, all selected,
// copied into a tool stream and pasted into an empty page, by object count.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/constructions/construction_copy.h"
#include "core/tools/constructions/construction_paste.h"
#include "tests/support/sample_documents.h"

namespace {

// range(0) objects: two points, then a midpoint and a segment per step, all selected.
void BuildSelectedChain(SampleDocument* sample, std::int64_t objects) {
  sample->BuildMidpointChain(static_cast<std::uint32_t>((objects - 2) / 2));
  for (ObjectRecord* each : PageObjects(sample->page)) SelectObject(each);
}

void BM_CopyConstruction(benchmark::State& state) {
  SampleDocument sample;
  BuildSelectedChain(&sample, state.range(0));
  std::uint32_t size = 0;
  for (auto _ : state) {
    CopiedConstruction copy;
    if (CopySelectionConstruction(false, &copy) != kResultSuccess || copy.bytes == nullptr) {
      state.SkipWithError("the construction was not copied");
      break;
    }
    size = copy.size;
    FreeCopiedConstruction(&copy);
  }
  state.counters["bytes"] = size;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyConstruction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PasteConstruction(benchmark::State& state) {
  SampleDocument sample;
  BuildSelectedChain(&sample, state.range(0));
  CopiedConstruction copy;
  if (CopySelectionConstruction(false, &copy) != kResultSuccess || copy.bytes == nullptr) {
    state.SkipWithError("the construction was not copied");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    sample.AddPage();
    state.ResumeTiming();
    const ResultCode result = PasteConstruction(copy.bytes, copy.size, copy.extent);
    state.PauseTiming();
    if (result != kResultSuccess) state.SkipWithError("the construction was not pasted");
    SetCurrentSketch(nullptr, nullptr);
    DocumentRemoveEntry(sample.document, static_cast<std::int32_t>(DocumentPageCount(sample.document) - 1),
                        kEntryPages, true);
    sample.page = nullptr;
    state.ResumeTiming();
    if (result != kResultSuccess) break;
  }
  FreeCopiedConstruction(&copy);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteConstruction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
