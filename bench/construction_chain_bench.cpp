// Figures for the construction graph: a chain of dependent constructions (two free points, then
// alternately a segment between the last two points and its midpoint, the next point)
// recomputed after its free point moves (collecting its descendants each time, or once as a drag
// does before its ticks); and building such a chain.
// Reports objects updated per second and the time per object, the memory of one midpoint with
// its lists as allocated, and the resident memory per object of the chain as built (with the
// undo record each construction makes), chains up to a million objects.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/sample_documents.h"
#include "tests/support/test_constructions.h"

namespace {

struct Chain {
  DocumentRecord* document = nullptr;
  ObjectRecord* start = nullptr;
  ObjectRecord* midpoint = nullptr;
  bool complete = false;
};

// count constructions after the two free points, alternating segments and midpoints.
Chain BuildChain(std::int64_t count) {
  Chain chain;
  SketchRecord* page = nullptr;
  std::tie(chain.document, page) = NewDocumentWithPage();
  chain.start = FreePoint(0, 0);
  ObjectRecord* previous = FreePoint(1000, 500);
  ObjectRecord* current = chain.start;
  for (std::int64_t i = 0; i + 1 < count; i += 2) {
    ObjectRecord* segment = Construct(kTestSegment, {current, previous});
    ObjectRecord* next = segment != nullptr ? Construct(kTestMidpoint, {segment}) : nullptr;
    if (next == nullptr) return chain;
    previous = current;
    current = next;
    chain.midpoint = current;
  }
  chain.complete = true;
  return chain;
}

void FreeChain(Chain& chain) {
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(chain.document);
}

// The resident memory of the process, after the allocator gave free memory back to the system
// (so that a chain built where an earlier one was freed is measured all the same); 0 when the
// system does not tell.
double ResidentBytes() {
  malloc_trim(0);
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0;
  unsigned long long resident = 0;
  const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

// Builds a chain and reports the resident memory it took, per object.
Chain BuildMeasuredChain(benchmark::State& state, std::int64_t count) {
  const double before = ResidentBytes();
  Chain chain = BuildChain(count);
  const double after = ResidentBytes();
  state.counters["resident_bytes_per_object"] = before > 0 && after > before ? (after - before) / count : 0;
  return chain;
}

// The time per object of all the objects the benchmark went through.
void ReportTimePerObject(benchmark::State& state, std::int64_t objects) {
  state.counters["time_per_object"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::size_t ListBytes(PointerList list) {
  std::uint32_t count = 0;
  const std::uint32_t capacity = PointerListCount(list, &count);
  return list == 0 ? 0 : (capacity + 1) * sizeof(PoolWord);
}

// The test constructions with update recording off, as every benchmark here runs them; the
// recording comes back on every way out of a benchmark.
class QuietConstructions {
 public:
  QuietConstructions() { RecordingUpdates = false; }
  ~QuietConstructions() { RecordingUpdates = true; }
  QuietConstructions(const QuietConstructions&) = delete;
  QuietConstructions& operator=(const QuietConstructions&) = delete;

 private:
  TestConstructions constructions_;
};

void BM_RecomputeChainAfterMove(benchmark::State& state) {
  QuietConstructions constructions;
  Chain chain = BuildMeasuredChain(state, state.range(0));
  if (!chain.complete) {
    state.SkipWithError("no memory for the chain");
    FreeChain(chain);
    return;
  }
  double h = 0;
  std::int64_t updated = 0;
  for (auto _ : state) {
    h += 1.0;
    MovePoint(chain.start, h, 0);
    ObjectRecord* descendants = chain.start;
    chain.start->chainLink = nullptr;
    updated += CollectDescendants(&descendants, true);
    UpdateAndRedrawEach(descendants, true, nullptr);
    benchmark::DoNotOptimize(chain.midpoint->bounds);
  }
  state.SetItemsProcessed(updated);
  state.counters["updates_per_second"] = benchmark::Counter(static_cast<double>(updated), benchmark::Counter::kIsRate);
  ReportTimePerObject(state, updated);
  const ObjectRecord* m = chain.midpoint;
  state.counters["midpoint_bytes"] = static_cast<double>(ActiveRules->objectClass(m->objectClass).objectSize +
                                                         ListBytes(m->parents) + ListBytes(m->children) +
                                                         ListBytes(m->data));
  FreeChain(chain);
}
BENCHMARK(BM_RecomputeChainAfterMove)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The mean milliseconds of one recompute of a chain of count objects after its free point moves,
// over rounds of them, as BM_RecomputeChainAfterMove times it; negative without memory.
double MillisecondsPerChainRecompute(std::int64_t count, int rounds) {
  QuietConstructions constructions;
  Chain chain = BuildChain(count);
  double milliseconds = -1;
  if (chain.complete) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 1; round <= rounds; ++round) {
      MovePoint(chain.start, round, 0);
      ObjectRecord* descendants = chain.start;
      chain.start->chainLink = nullptr;
      (void)CollectDescendants(&descendants, true);
      UpdateAndRedrawEach(descendants, true, nullptr);
      benchmark::DoNotOptimize(chain.midpoint->bounds);
    }
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
  }
  FreeChain(chain);
  return milliseconds;
}

// The same figure from a process of its own that has done nothing before: this program run again
// with only BM_RecomputeChainAfterMove of that count; negative when it cannot be had.
double FreshProcessMillisecondsPerChainRecompute(std::int64_t count) {
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  const std::string name = "BM_RecomputeChainAfterMove/" + std::to_string(count);
  const std::string command = std::string(self) + " --benchmark_filter='^" + name + "$' --benchmark_format=csv 2>/dev/null";
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double microseconds = -1;
  char line[4096];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    // "name",iterations,real_time,cpu_time,time_unit,...
    const std::string row(line);
    if (row.rfind("\"" + name + "\",", 0) != 0) continue;
    const std::size_t iterations = row.find(',');
    const std::size_t real = row.find(',', iterations + 1);
    if (real != std::string::npos) microseconds = std::atof(row.c_str() + real + 1);
  }
  pclose(child);
  return microseconds > 0 ? microseconds / 1000 : -1;
}

// Recomputing a chain in a process that has just written and read documents of 10^5 objects (as
// BM_WriteDocument and BM_ReadDocument do, several times over), against the same recompute in a
// fresh process: the ratio is the slowdown that the document work leaves behind (limit 1.2).
void BM_RecomputeChainAfterDocumentReadAndWrite(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const int rounds = count >= 1000000 ? 20 : 200;
  // Fresh and after are taken in turn, three times, and the least of each kept, so that a burst
  // of load on the machine during one of them does not pass for a slowdown.
  double fresh = -1;
  double after = -1;
  for (auto _ : state) {
    for (int trial = 0; trial < 3; ++trial) {
      const double freshNow = FreshProcessMillisecondsPerChainRecompute(count);
      if (freshNow > 0 && (fresh <= 0 || freshNow < fresh)) fresh = freshNow;
      SampleDocument sample;
      sample.BuildMidpointChain(50000);
      for (int pass = 0; pass < 5; ++pass) {
        ResultCode result = -1;
        const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
        if (result != kResultSuccess) {
          state.SkipWithError("the document was not written");
          return;
        }
        void* block = AllocCoreMemory(bytes.size(), 0);
        if (block == nullptr) {
          state.SkipWithError("no memory for the document");
          return;
        }
        std::memcpy(block, bytes.data(), bytes.size());
        StreamHandle stream = 0;
        if (StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes.size()), &stream) != kResultSuccess) {
          FreeCoreMemory(block);
          state.SkipWithError("the stream was not opened");
          return;
        }
        DocumentRecord* document = nullptr;
        bool copy = false;
        result = LoadDocumentRecord(stream, &document, &copy, nullptr, nullptr, false);
        (void)StreamFree(stream);
        SetCurrentSketch(sample.page, nullptr);
        if (document != nullptr) FreeDocumentRecord(document);
        if (result != kResultSuccess) {
          state.SkipWithError("the document was not read");
          return;
        }
      }
      const double afterNow = MillisecondsPerChainRecompute(count, rounds);
      if (afterNow > 0 && (after <= 0 || afterNow < after)) after = afterNow;
    }
  }
  if (fresh <= 0 || after <= 0) {
    state.SkipWithError("a recompute could not be timed");
    return;
  }
  state.counters["ms_fresh_process"] = fresh;
  state.counters["ms_after_documents"] = after;
  state.counters["ratio"] = after / fresh;
  std::printf("\nchain of %lld: %.3f ms a recompute after the documents, %.3f ms in a fresh process (least of 3 each), ratio %.2f (limit 1.2)\n",
              static_cast<long long>(count), after, fresh, after / fresh);
}
BENCHMARK(BM_RecomputeChainAfterDocumentReadAndWrite)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The drag's case: the descendants are collected once when the drag starts, and every tick
// recomputes them after the point moves.
void BM_RecomputeCollectedChain(benchmark::State& state) {
  QuietConstructions constructions;
  Chain chain = BuildMeasuredChain(state, state.range(0));
  if (!chain.complete) {
    state.SkipWithError("no memory for the chain");
    FreeChain(chain);
    return;
  }
  ObjectRecord* descendants = chain.start;
  chain.start->chainLink = nullptr;
  const std::int32_t count = CollectDescendants(&descendants, true);
  double h = 0;
  for (auto _ : state) {
    h += 1.0;
    MovePoint(chain.start, h, 0);
    UpdateAndRedrawEach(descendants, true, nullptr);
    benchmark::DoNotOptimize(chain.midpoint->bounds);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["updates_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
  ReportTimePerObject(state, state.iterations() * count);
  FreeChain(chain);
}
BENCHMARK(BM_RecomputeCollectedChain)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A free point with one dependent, built before a chain of range(0) objects: moving it costs
// the same whatever the chain's length, since the cost follows the descendants.
void BM_RecomputeFewDescendantsBeforeALongChain(benchmark::State& state) {
  QuietConstructions constructions;
  SketchRecord* page = nullptr;
  Chain chain;
  std::tie(chain.document, page) = NewDocumentWithPage();
  ObjectRecord* moved = FreePoint(0, 0);
  ObjectRecord* offset = Construct(kTestOffsetPoint, {moved}, nullptr, {5, 5});
  ObjectRecord* previous = FreePoint(1000, 500);
  ObjectRecord* current = FreePoint(0, 500);
  for (std::int64_t i = 0; i + 1 < state.range(0) && offset != nullptr; i += 2) {
    ObjectRecord* segment = Construct(kTestSegment, {current, previous});
    ObjectRecord* next = segment != nullptr ? Construct(kTestMidpoint, {segment}) : nullptr;
    if (next == nullptr) offset = nullptr;
    previous = current;
    current = next;
  }
  if (offset == nullptr) {
    state.SkipWithError("no memory for the chain");
    FreeChain(chain);
    return;
  }
  double h = 0;
  std::int64_t updated = 0;
  for (auto _ : state) {
    h += 1.0;
    MovePoint(moved, h, 0);
    ObjectRecord* descendants = moved;
    moved->chainLink = nullptr;
    updated += CollectDescendants(&descendants, true);
    UpdateAndRedrawEach(descendants, true, nullptr);
    benchmark::DoNotOptimize(offset->bounds);
  }
  state.SetItemsProcessed(updated);
  FreeChain(chain);
}
BENCHMARK(BM_RecomputeFewDescendantsBeforeALongChain)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);

void BM_BuildChain(benchmark::State& state) {
  QuietConstructions constructions;
  double resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = ResidentBytes();
    state.ResumeTiming();
    Chain chain = BuildChain(state.range(0));
    state.PauseTiming();
    if (!chain.complete) state.SkipWithError("no memory for the chain");
    resident = std::max(resident, ResidentBytes() - before);
    FreeChain(chain);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ReportTimePerObject(state, state.iterations() * state.range(0));
  state.counters["resident_bytes_per_object"] = resident / static_cast<double>(state.range(0));
}
BENCHMARK(BM_BuildChain)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
