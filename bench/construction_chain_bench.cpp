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
#include <cstdint>
#include <cstdio>

#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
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
