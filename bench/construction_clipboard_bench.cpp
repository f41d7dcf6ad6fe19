// Figures for copying and pasting a construction: a chain of labelled midpoints, all selected,
// copied into a tool stream and pasted into an empty page, by object count; and points with the
// distances between them, whose value texts a paste lays out as new ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/display_metrics.h"
#include "core/text/objects/text_object_markup.h"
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

// range(0) objects: pairs of points, a third of them measured by their distance, all selected.
void BuildSelectedDistances(SampleDocument* sample, std::int64_t objects) {
  InitDisplayMetrics();
  InstallTextObjectMarkup();
  for (std::int64_t i = 0; i < objects / 3; ++i) {
    ObjectRecord* a = sample->Point(static_cast<double>(5 * (i % 100)), static_cast<double>(5 * (i / 100)));
    ObjectRecord* b = sample->Point(static_cast<double>(5 * (i % 100) + 3), static_cast<double>(5 * (i / 100) + 2));
    (void)sample->Make(MeasureDistanceConstruction, {a, b});
  }
  for (ObjectRecord* each : PageObjects(sample->page)) SelectObject(each);
}

void PasteIntoNewPages(benchmark::State& state, void (*build)(SampleDocument*, std::int64_t)) {
  SampleDocument sample;
  build(&sample, state.range(0));
  CopiedConstruction copy;
  if (CopySelectionConstruction(false, &copy) != kResultSuccess || copy.bytes == nullptr) {
    state.SkipWithError("the construction was not copied");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    sample.AddPage();
    state.ResumeTiming();
    // The paste takes a block of core memory as the clipboard hands it over, and frees it.
    auto* block = static_cast<std::uint8_t*>(AllocCoreMemory(copy.size, 0));
    if (block != nullptr) std::memcpy(block, copy.bytes, copy.size);
    const ResultCode result = block != nullptr ? PasteConstruction(block, copy.size, copy.extent) : kResultOutOfMemory;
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

void BM_PasteConstruction(benchmark::State& state) { PasteIntoNewPages(state, BuildSelectedChain); }
BENCHMARK(BM_PasteConstruction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PasteMeasuredConstruction(benchmark::State& state) { PasteIntoNewPages(state, BuildSelectedDistances); }
BENCHMARK(BM_PasteMeasuredConstruction)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
