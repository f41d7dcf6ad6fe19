// Figures for the stream layer's hot paths: writing a run of chunks into a memory stream (growth
// adds blocks and never copies) and walking them back through the scratch buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/files/chunks.h"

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
    for (int chunk = 0; chunk < count; ++chunk) WriteChunk(stream, 40, 2000, data.data());
    StreamFree(stream);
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
  for (int chunk = 0; chunk < count; ++chunk) WriteChunk(stream, 40, 2000, data.data());
  for (auto _ : state) {
    StreamSeek(stream, 0, 0);
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint8_t* read = nullptr;
    for (int chunk = 0; chunk < count; ++chunk) ReadChunk(stream, &tag, &length, &read);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * count * 48);
  StreamFree(stream);
  StreamsShutdown();
}
BENCHMARK(BM_ReadChunksFromMemory)->Arg(100)->Arg(10000);

}  // namespace
