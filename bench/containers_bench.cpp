// Figures for the core's two containers on their hot paths: element access in a paged array
// whose pages exist, and appending to and removing from a pointer list.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/foundation/paged_array.h"
#include "core/foundation/pointer_list.h"

namespace {

void* Entry(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Every element of an array of range(0) elements of 16 bytes, 256 to a page, all pages made.
void BM_PagedArrayAtExistingPages(benchmark::State& state) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  PagedArray* array = NewPagedArray(16, count, 256, 0);
  if (array == nullptr || PagedArrayAt(array, count - 1) == nullptr) {
    state.SkipWithError("no memory for the array");
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) PagedArrayAt(array, i);
  for (auto _ : state) {
    for (std::int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(PagedArrayAt(array, i));
  }
  state.SetItemsProcessed(state.iterations() * count);
  FreePagedArray(array);
}
BENCHMARK(BM_PagedArrayAtExistingPages)->Arg(256)->Arg(4096)->Arg(65536);

// A pool of its own for each benchmark, current while it runs.
class CurrentPool {
 public:
  CurrentPool() : ok_(NewPointerListPool(&pool_, 0)) {
    if (ok_) saved_ = SetCurrentPointerListPool(pool_);
  }
  ~CurrentPool() {
    if (!ok_) return;
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(saved_);
  }
  bool ok() const { return ok_; }

 private:
  PointerListPool* pool_ = nullptr;
  PointerListPool* saved_ = nullptr;
  bool ok_;
};

// Builds a list of range(0) entries from empty, then frees it: the growth path.
void BM_PointerListAppend(benchmark::State& state) {
  CurrentPool pool;
  if (!pool.ok()) {
    state.SkipWithError("no memory for the pool");
    return;
  }
  const auto count = static_cast<std::uintptr_t>(state.range(0));
  for (auto _ : state) {
    PointerList list = 0;
    for (std::uintptr_t i = 1; i <= count; ++i) {
      if (!PointerListAppend(&list, Entry(i))) state.SkipWithError("append failed");
    }
    benchmark::DoNotOptimize(list);
    PointerListFree(&list);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_PointerListAppend)->Arg(4)->Arg(64)->Arg(1024);

// Removes every entry of a list of range(0) entries, first to last, keeping or not keeping the
// order (range(1)); the list is rebuilt outside the timing, which costs too much against lists
// much shorter than these.
void BM_PointerListRemove(benchmark::State& state) {
  CurrentPool pool;
  if (!pool.ok()) {
    state.SkipWithError("no memory for the pool");
    return;
  }
  const auto count = static_cast<std::uintptr_t>(state.range(0));
  const bool keepOrder = state.range(1) != 0;
  PointerList list = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::uintptr_t i = 1; i <= count; ++i) {
      if (!PointerListAppend(&list, Entry(i))) state.SkipWithError("append failed");
    }
    state.ResumeTiming();
    for (std::uintptr_t i = 1; i <= count; ++i) PointerListRemove(list, Entry(i), keepOrder);
    benchmark::DoNotOptimize(list);
  }
  PointerListFree(&list);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_PointerListRemove)->Args({64, 0})->Args({64, 1})->Args({1024, 0})->Args({1024, 1});

}  // namespace
