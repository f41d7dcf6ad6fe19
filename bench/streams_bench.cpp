// Figures for the stream layer's hot paths: writing a run of chunks into a memory stream (growth
// adds blocks and never copies) and walking them back through the scratch buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/files/chunks.h"
#include "tests/support/fixture_steps.h"

namespace {

// range(0) chunks of 40 bytes, as a sketch's object records are.
void BM_WriteChunksToMemory(benchmark::State& state) {
  StreamsInit();
  const std::vector<std::uint8_t> data(40, 7);
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    StreamHandle stream = 0;
    if (StreamOpenMemory(0, &stream) != 0) {
      state.SkipWithError("no memory for the stream");
      break;
    }
    for (int chunk = 0; chunk < count; ++chunk) RequireFixtureStep(WriteChunk(stream, 40, 2000, data.data()), "WriteChunk");
    RequireFixtureStep(StreamFree(stream), "StreamFree");
  }
  state.SetBytesProcessed(state.iterations() * count * 48);
  StreamsShutdown();
}
BENCHMARK(BM_WriteChunksToMemory)->Arg(100)->Arg(10000);

void BM_ReadChunksFromMemory(benchmark::State& state) {
  StreamsInit();
  const std::vector<std::uint8_t> data(40, 7);
  const auto count = static_cast<int>(state.range(0));
  StreamHandle stream = 0;
  if (StreamOpenMemory(0, &stream) != 0) {
    state.SkipWithError("no memory for the stream");
    return;
  }
  for (int chunk = 0; chunk < count; ++chunk) RequireFixtureStep(WriteChunk(stream, 40, 2000, data.data()), "WriteChunk");
  for (auto _ : state) {
    RequireFixtureStep(StreamSeek(stream, 0, 0), "StreamSeek");
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint8_t* read = nullptr;
    for (int chunk = 0; chunk < count; ++chunk) RequireFixtureStep(ReadChunk(stream, &tag, &length, &read), "ReadChunk");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * count * 48);
  RequireFixtureStep(StreamFree(stream), "StreamFree");
  StreamsShutdown();
}
BENCHMARK(BM_ReadChunksFromMemory)->Arg(100)->Arg(10000);

}  // namespace
