// Figures for documents on disk: writing and reading a page that holds a chain of labelled
// midpoints (each the midpoint of a segment from the first point to the previous midpoint), by
// object count, so that the time per object (the per_object counter) can be compared across
// counts: it stays level when reading and writing are linear in the objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/document_file.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "tests/support/sample_documents.h"

namespace {

// range(0) objects: two points, then a midpoint and a segment per step.
void BuildChain(SampleDocument* sample, std::int64_t objects) {
  sample->BuildMidpointChain(static_cast<std::uint32_t>((objects - 2) / 2));
}

void CountPerObject(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteDocument(benchmark::State& state) {
  SampleDocument sample;
  BuildChain(&sample, state.range(0));
  std::uint32_t size = 0;
  for (auto _ : state) {
    StreamHandle stream = 0;
    StreamOpenMemory(0, &stream);
    if (WriteDocument(stream, sample.document, false) != kResultSuccess) {
      state.SkipWithError("the document was not written");
      StreamFree(stream);
      break;
    }
    StreamSize(stream, &size);
    StreamFree(stream);
  }
  state.counters["bytes"] = size;
  CountPerObject(state);
}
BENCHMARK(BM_WriteDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
  SampleDocument sample;
  BuildChain(&sample, state.range(0));
  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
  for (auto _ : state) {
    void* block = AllocCoreMemory(bytes.size(), 0);
    std::memcpy(block, bytes.data(), bytes.size());
    StreamHandle stream = 0;
    StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes.size()), &stream);
    DocumentRecord* document = nullptr;
    bool copy = false;
    result = LoadDocumentRecord(stream, &document, &copy, nullptr, nullptr, false);
    state.PauseTiming();
    StreamFree(stream);
    if (result != kResultSuccess) state.SkipWithError("the document was not read");
    SetCurrentSketch(sample.page, nullptr);
    if (document != nullptr) FreeDocumentRecord(document);
    state.ResumeTiming();
    if (result != kResultSuccess) break;
  }
  CountPerObject(state);
}
BENCHMARK(BM_ReadDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
