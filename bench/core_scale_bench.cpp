// Figures for the core's commands at scale, by object count (10^3, 10^4, 10^5), so that their
// growth shows in the per_object counter, which stays level for a linear command: clearing
// everything or a third of a grid of (point, point, segment) triples, with the undo and redo of
// the clear; freeing pointer lists in a random order; closing the document (every list freed);
// and opening a document from a file against reading the same bytes from memory. The growth
// figures time one step at 10^3, 10^4 and 10^5 objects each and print its growth exponent from
// 10^3 to 10^5, which is 1 for a linear step: deleting many children of one point, building them,
// the reorder after many objects got later parents, the sketch invariant check, and evaluating
// a long chain of functions each calling the one before, undoing Animate of many points while
// they move, stopping the first of two Animate buttons over half the points each, and measuring the length of every segment of a grid at once,
// and Merge To of a point with many loci onto a path with many ancestors.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/loci.h"
#include "core/files/document_file.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/dependency_order.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketch_invariants.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/text/objects/text_object_markup.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/motion/animate_command.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "platform/services/tick_count.h"
#include "tests/support/abort_key_double.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/fixture_steps.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"
#include "tests/support/scripted_calculator.h"
#include "tests/support/test_constructions.h"

namespace {

void CountPerObject(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A grid of range(0) / 3 triples on a new page of the test constructions, all defined; every
// third triple is listed in thirds.
struct Grid {
  DocumentRecord* document = nullptr;
  std::vector<ObjectRecord*> objects;
  std::vector<ObjectRecord*> thirds;
};

Grid BuildGrid(std::int64_t objects) {
  Grid grid;
  SketchRecord* page = nullptr;
  std::tie(grid.document, page) = NewDocumentWithPage();
  for (std::int64_t i = 0; i < objects / 3; ++i) {
    const double h = static_cast<double>(i % 300) * 3;
    const double v = static_cast<double>(i / 300) * 3;
    ObjectRecord* a = FreePoint(h, v);
    ObjectRecord* b = FreePoint(h + 2, v + 1);
    ObjectRecord* ab = Construct(kTestSegment, {a, b});
    for (ObjectRecord* each : {a, b, ab}) {
      grid.objects.push_back(each);
      if (i % 3 == 0) grid.thirds.push_back(each);
    }
  }
  DeselectAll();
  return grid;
}

void FreeGrid(Grid& grid) {
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(grid.document);
}

// Clears the listed objects of a fresh grid each iteration, timing only the clear (and, with
// replay, its undo and redo as well).
void TimeClear(benchmark::State& state, bool third, bool replay) {
  TestConstructions constructions;
  for (auto _ : state) {
    state.PauseTiming();
    Grid grid = BuildGrid(state.range(0));
    for (ObjectRecord* each : third ? grid.thirds : grid.objects) SelectObject(each);
    state.ResumeTiming();
    if (DeleteSelection() != kResultSuccess) state.SkipWithError("the clear failed");
    if (replay && (UndoOrRedo(true) != kResultSuccess || UndoOrRedo(false) != kResultSuccess)) {
      state.SkipWithError("undo or redo failed");
    }
    state.PauseTiming();
    FreeGrid(grid);
    state.ResumeTiming();
  }
  CountPerObject(state);
}

void BM_ClearEverything(benchmark::State& state) { TimeClear(state, false, false); }
BENCHMARK(BM_ClearEverything)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ClearAThird(benchmark::State& state) { TimeClear(state, true, false); }
BENCHMARK(BM_ClearAThird)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ClearEverythingThenUndoAndRedo(benchmark::State& state) { TimeClear(state, false, true); }
BENCHMARK(BM_ClearEverythingThenUndoAndRedo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Closing an edited document: every object and list of the grid freed.
void BM_CloseDocument(benchmark::State& state) {
  TestConstructions constructions;
  for (auto _ : state) {
    state.PauseTiming();
    Grid grid = BuildGrid(state.range(0));
    state.ResumeTiming();
    FreeGrid(grid);
  }
  CountPerObject(state);
}
BENCHMARK(BM_CloseDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// range(0) lists of two to six entries made in one pool, then freed in a random order: the
// frees that merge with neighbours and those that do not.
void BM_FreeListsInRandomOrder(benchmark::State& state) {
  std::mt19937 random(7);
  for (auto _ : state) {
    state.PauseTiming();
    PointerListPool* pool = nullptr;
    RequireFixtureStep(NewPointerListPool(&pool, 0) ? kResultSuccess : kResultOutOfMemory, "NewPointerListPool");
    PointerListPool* previous = SetCurrentPointerListPool(pool);
    std::vector<PointerList> lists(static_cast<std::size_t>(state.range(0)));
    for (PointerList& list : lists) {
      RequireFixtureStep(PointerListNew(2 + random() % 5, 0, &list) ? kResultSuccess : kResultOutOfMemory, "PointerListNew");
    }
    std::shuffle(lists.begin(), lists.end(), random);
    state.ResumeTiming();
    for (PointerList& list : lists) PointerListFree(&list);
    state.PauseTiming();
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(previous);
    state.ResumeTiming();
  }
  CountPerObject(state);
}
BENCHMARK(BM_FreeListsInRandomOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A saved grid of range(0) objects of the program's own constructions, read back from its file
// or from the same bytes in memory.
class SavedGrid {
 public:
  explicit SavedGrid(std::int64_t objects) {
    for (std::int64_t i = 0; i < objects / 3; ++i) {
      const double h = static_cast<double>(i % 300) * 3;
      const double v = static_cast<double>(i / 300) * 3;
      ObjectRecord* a = sample_.Point(h, v);
      ObjectRecord* b = sample_.Point(h + 2, v + 1);
      sample_.Make(SegmentThroughTwoPointsConstruction, {a, b});
    }
    ResultCode result = -1;
    bytes_ = DocumentBytes(sample_.document, false, &result);
    RequireFixtureStep(result, "DocumentBytes");
    path_ = "/tmp/figurette_core_scale_" + std::to_string(getpid()) + ".fgt";
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes_.data(), 1, bytes_.size(), file) != bytes_.size()) RequireFixtureStep(-1, "fwrite");
    std::fclose(file);
  }
  ~SavedGrid() { std::remove(path_.c_str()); }
  SavedGrid(const SavedGrid&) = delete;
  SavedGrid& operator=(const SavedGrid&) = delete;

  // Reads the document once, from the file or from memory; frees what was read.
  ResultCode Read(bool fromFile) {
    DocumentRecord* document = nullptr;
    bool copy = false;
    ResultCode result = kResultSuccess;
    if (fromFile) {
      result = OpenDocumentFile(path_.c_str(), &document, &copy, nullptr, nullptr);
    } else {
      void* block = AllocCoreMemory(bytes_.size(), 0);
      std::memcpy(block, bytes_.data(), bytes_.size());
      StreamHandle stream = 0;
      RequireFixtureStep(StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes_.size()), &stream),
                         "StreamOpenMemoryBlock");
      result = LoadDocumentRecord(stream, &document, &copy, nullptr, nullptr, false);
      RequireFixtureStep(StreamFree(stream), "StreamFree");
    }
    SetCurrentSketch(sample_.page, nullptr);
    if (document != nullptr) FreeDocumentRecord(document);
    return result;
  }

 private:
  SampleDocument sample_;
  std::vector<std::uint8_t> bytes_;
  std::string path_;
};

void TimeOpen(benchmark::State& state, bool fromFile) {
  SavedGrid grid(state.range(0));
  for (auto _ : state) {
    if (grid.Read(fromFile) != kResultSuccess) {
      state.SkipWithError("the document was not read");
      break;
    }
  }
  CountPerObject(state);
}

void BM_OpenFromFile(benchmark::State& state) { TimeOpen(state, true); }
BENCHMARK(BM_OpenFromFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenFromMemory(benchmark::State& state) { TimeOpen(state, false); }
BENCHMARK(BM_OpenFromMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The heap in use and the resident memory of the process, after free memory went back to the
// system; 0 where the system does not tell.
void MeasureMemory(double* heap, double* resident) {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  *heap = static_cast<double>(info.uordblks + info.hblkhd);
  *resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return;
  unsigned long long size = 0;
  unsigned long long pages = 0;
  if (std::fscanf(statm, "%llu %llu", &size, &pages) == 2) *resident = static_cast<double>(pages) * sysconf(_SC_PAGESIZE);
  std::fclose(statm);
}

// Bytes an object of a grid of range(0) objects takes, heap and resident, with the undo steps
// that built it and after they were dropped. The objects are made with the program's own
// preferences, as the running program makes them (their labels then take the default style).
void BM_BytesPerObject(benchmark::State& state) {
  TestConstructions constructions;
  const ApplicationPreferences saved = Preferences;
  SetDefaultPreferences(&Preferences, 0);
  const auto objects = static_cast<double>(state.range(0));
  for (auto _ : state) {
    double heap0 = 0, resident0 = 0, heap1 = 0, resident1 = 0, heap2 = 0, resident2 = 0;
    MeasureMemory(&heap0, &resident0);
    Grid grid = BuildGrid(state.range(0));
    MeasureMemory(&heap1, &resident1);
    (void)PurgeUndoHistory(CurrentSketch, 0);
    MeasureMemory(&heap2, &resident2);
    state.counters["heap_with_undo"] = (heap1 - heap0) / objects;
    state.counters["resident_with_undo"] = (resident1 - resident0) / objects;
    state.counters["heap_without_undo"] = (heap2 - heap0) / objects;
    state.counters["resident_without_undo"] = (resident2 - resident0) / objects;
    FreeGrid(grid);
  }
  Preferences = saved;
}
BENCHMARK(BM_BytesPerObject)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One step prepared at a size: made before the clock starts, run once under it, undone after.
class ScaleStep {
 public:
  virtual ~ScaleStep() = default;
  virtual void Run() = 0;
};

// Writes over more memory than the caches hold, so that each run starts with none of its
// objects in them: a small sketch made just before its run would else be timed from the caches
// and a large one from memory, which tells the caches apart, not the growth.
void EvictCaches() {
  static std::vector<std::uint8_t> other(std::size_t{128} << 20);
  for (std::size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<std::uint8_t>(other[i] + 1);
  benchmark::ClobberMemory();
}

// The best of a few runs of the step at 10^3, 10^4 and 10^5 objects, each started with cold
// caches, in milliseconds, and the growth exponent from 10^3 to 10^5.
template <typename Step>
void BM_Growth(benchmark::State& state) {
  constexpr std::int64_t kSizes[] = {1000, 10000, 100000};
  constexpr int kRuns[] = {15, 7, 5};
  double best[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int size = 0; size < 3; ++size) {
      best[size] = 1e300;
      for (int run = 0; run < kRuns[size]; ++run) {
        auto step = std::make_unique<Step>(kSizes[size]);
        EvictCaches();
        const auto start = std::chrono::steady_clock::now();
        step->Run();
        const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
        best[size] = std::min(best[size], taken.count());
      }
    }
  }
  state.counters["ms_at_1e3"] = best[0];
  state.counters["ms_at_1e4"] = best[1];
  state.counters["ms_at_1e5"] = best[2];
  state.counters["growth_exponent"] = std::log10(best[2] / best[0]) / 2;
}

// A point with many segments, one to each of as many other points, on a page of the test
// constructions.
class PointWithSegments : public ScaleStep {
 public:
  explicit PointWithSegments(std::int64_t segments, bool build) {
    std::tie(document_, page_) = NewDocumentWithPage();
    hub_ = FreePoint(0, 0);
    for (std::int64_t i = 0; i < segments; ++i) ends_.push_back(FreePoint(1 + i % 500, static_cast<double>(i / 500)));
    if (!build) return;
    BuildSegments();
    DeselectAll();
    // The steps that built the sketch go, so that a step timed does not pay for discarding them
    // when its own record passes the history's limit.
    (void)PurgeUndoHistory(CurrentSketch, 0);
  }
  ~PointWithSegments() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

 protected:
  void BuildSegments() {
    for (ObjectRecord* end : ends_) {
      segments_.push_back(Construct(kTestSegment, {hub_, end}));
      if (segments_.back() == nullptr) RequireFixtureStep(-1, "Construct");
    }
  }

  TestConstructions constructions_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  ObjectRecord* hub_ = nullptr;
  std::vector<ObjectRecord*> ends_;
  std::vector<ObjectRecord*> segments_;
};

// Clears every third segment of the point as one selection, or the point itself, which takes
// every segment along.
class ClearSegmentsOfThePoint : public PointWithSegments {
 public:
  ClearSegmentsOfThePoint(std::int64_t segments, bool third) : PointWithSegments(segments, true) {
    if (!third) SelectObject(hub_);
    for (std::size_t i = 0; third && i < segments_.size(); i += 3) SelectObject(segments_[i]);
  }
  void Run() override { RequireFixtureStep(DeleteSelection(), "DeleteSelection"); }
};
struct ClearAThirdOfThePointsSegments : ClearSegmentsOfThePoint {
  explicit ClearAThirdOfThePointsSegments(std::int64_t segments) : ClearSegmentsOfThePoint(segments, true) {}
};
struct ClearThePointWithItsSegments : ClearSegmentsOfThePoint {
  explicit ClearThePointWithItsSegments(std::int64_t segments) : ClearSegmentsOfThePoint(segments, false) {}
};

// Builds the segments from the point, each construction looking for an equivalent one first.
class BuildThePointsSegments : public PointWithSegments {
 public:
  explicit BuildThePointsSegments(std::int64_t segments) : PointWithSegments(segments, false) {}
  void Run() override { BuildSegments(); }
};

// n / 3 pairs of a point and an offset point of it, then n / 3 free points; each offset point is
// given the free point of its pair's number as its parent, so that it now comes before its
// parent, and the reorder puts the whole list back in dependency order.
class ReorderAfterManyMoved : public ScaleStep {
 public:
  explicit ReorderAfterManyMoved(std::int64_t objects) {
    std::tie(document_, page_) = NewDocumentWithPage();
    std::vector<ObjectRecord*> moved;
    for (std::int64_t i = 0; i < objects / 3; ++i) {
      ObjectRecord* point = FreePoint(static_cast<double>(i % 300), static_cast<double>(i / 300));
      moved.push_back(Construct(kTestOffsetPoint, {point}, nullptr, {1, 1}));
    }
    for (ObjectRecord* each : moved) {
      ObjectRecord* later = FreePoint(0, 0);
      UnlinkFromParents(each);
      PointerListFree(&each->parents);
      PointerList parents = 0;
      if (!PointerListAppend(&parents, later) || !AttachParents(each, parents)) RequireFixtureStep(-1, "AttachParents");
    }
  }
  ~ReorderAfterManyMoved() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }
  void Run() override { RestoreDependencyOrder(); }

 private:
  TestConstructions constructions_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// The sketch invariant check over a grid.
class CheckGridInvariants : public ScaleStep {
 public:
  explicit CheckGridInvariants(std::int64_t objects) : grid_(BuildGrid(objects)) {}
  ~CheckGridInvariants() override { FreeGrid(grid_); }
  void Run() override {
    if (!CheckSketchInvariants().holds) RequireFixtureStep(-1, "CheckSketchInvariants");
  }

 private:
  TestConstructions constructions_;
  Grid grid_;
};

// n functions, f(x) = x and each next one 1 + the one before of x, and a calculation that calls
// the last with an argument new each run, so that every call of the chain runs.
class EvaluateFunctionChain : public ScaleStep {
 public:
  explicit EvaluateFunctionChain(std::int64_t functions) {
    ObjectRecord* last = sketch_.Calculation({kTokenVariable}, {}, kFormYOfX);
    for (std::int64_t i = 1; i < functions && last != nullptr; ++i) {
      last = sketch_.Calculation({1, kTokenPlus, kClassFunctionCall, kTokenVariable, kTokenCloseParenthesis}, {last},
                                 kFormYOfX);
    }
    call_ = last == nullptr ? nullptr : sketch_.Calculation({kClassFunctionCall, 3, kTokenCloseParenthesis}, {last});
    if (call_ == nullptr) RequireFixtureStep(-1, "Calculation");
    chainLength_ = static_cast<double>(functions - 1);
  }
  void Run() override {
    CompiledExpression* code = &Calculation(call_)->code;
    for (std::int32_t i = 0; i < code->literalCount; ++i) code->literals[i] += 0.5;
    double value = 0;
    const auto* parents = reinterpret_cast<ObjectRecord* const*>(PointerListData(call_->parents));
    if (!EvaluateExpression(code, parents, &value) || value != 3.5 + chainLength_) {
      RequireFixtureStep(-1, "EvaluateExpression");
    }
  }

 private:
  CalculationSketch sketch_;
  ObjectRecord* call_ = nullptr;
  double chainLength_ = 0;
};

// n offset points of one point, each by a vector of its own, each construction looking for an
// equivalent one first among the point's children.
class BuildOffsetsOfOnePoint : public ScaleStep {
 public:
  explicit BuildOffsetsOfOnePoint(std::int64_t offsets) : offsets_(offsets) {
    std::tie(document_, page_) = NewDocumentWithPage();
    point_ = FreePoint(100, 100);
  }
  ~BuildOffsetsOfOnePoint() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }
  void Run() override {
    for (std::int64_t i = 0; i < offsets_; ++i) {
      if (Construct(kTestOffsetPoint, {point_}, nullptr, {static_cast<double>(i), 1}) == nullptr) {
        RequireFixtureStep(-1, "Construct");
      }
    }
  }

 private:
  TestConstructions constructions_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  ObjectRecord* point_ = nullptr;
  std::int64_t offsets_;
};

// One service of the button queue with n / 2 presentations waiting ahead of n / 2 that are due.
class ServeTheButtonQueue : public ScaleStep {
 public:
  explicit ServeTheButtonQueue(std::int64_t buttons) {
    std::tie(document_, page_) = NewDocumentWithPage();
    ButtonAttributes sequence{};
    sequence.action = kButtonPresent;
    sequence.parameter = kPresentSequence;
    for (std::int64_t i = 0; i < buttons; ++i) {
      ObjectRecord* button = ConstructButton(sequence, {});
      if (button == nullptr) RequireFixtureStep(-1, "ConstructButton");
      buttons_.push_back(button);
    }
    for (std::int64_t i = 0; i < buttons; ++i) QueueButton(buttons_[static_cast<std::size_t>(i)], i < buttons / 2 ? 600 : 0);
  }
  ~ServeTheButtonQueue() override {
    for (ObjectRecord* each : buttons_) ForgetButtonRun(each);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }
  void Run() override { ServiceButtonQueue(); }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  std::vector<ObjectRecord*> buttons_;
};

// The point shared by n segments, selected: the Edit menu's item names Split Point, and the
// split gives each segment a point of its own.
class PointOfManySegmentsSelected : public PointWithSegments {
 public:
  explicit PointOfManySegmentsSelected(std::int64_t segments) : PointWithSegments(segments, true) {
    RegisterSplitMergeUndo();
    (void)SelectObject(hub_);
  }
};
struct OfferSplitForThePointOfTheSegments : PointOfManySegmentsSelected {
  using PointOfManySegmentsSelected::PointOfManySegmentsSelected;
  void Run() override {
    std::uint16_t text = 0, variant = 0, action = 0;
    std::uint32_t param = 0;
    if (SplitMergeMenuState(0, 0, &text, &variant, &action, &param) == 0 || action != kSplitPointAction) {
      RequireFixtureStep(-1, "SplitMergeMenuState");
    }
  }
};
struct SplitThePointOfTheSegments : PointOfManySegmentsSelected {
  using PointOfManySegmentsSelected::PointOfManySegmentsSelected;
  void Run() override { RequireFixtureStep(SplitPointCommand(0), "SplitPointCommand"); }
};

// The point of n segments split and the split undone, then animated: the animation's undo step
// discards the split waiting to be redone, whose n new points leave one after another.
class AnimateAfterAnUndoneSplit : public PointOfManySegmentsSelected {
 public:
  explicit AnimateAfterAnUndoneSplit(std::int64_t segments) : PointOfManySegmentsSelected(segments) {
    InstallButtonMotions(true);
    InstallMotionEngine();
    RequireFixtureStep(SplitPointCommand(0), "SplitPointCommand");
    RequireFixtureStep(UndoOrRedo(true), "UndoOrRedo");
    DeselectAll();
    (void)SelectObject(hub_);
  }
  ~AnimateAfterAnUndoneSplit() override {
    StopAllMotion(0);
    InstallButtonMotions(false);
  }
  void Run() override { RequireFixtureStep(AnimateSelection(), "AnimateSelection"); }
};

// Merge To of a free point with n / 12 loci built on it (each tracing a point that hangs on the
// free point and on a point driven round a circle) onto the end of a chain of n / 2 segments
// and midpoints: the loci are looked at against the path's ancestors, none of them is on its
// own path, and all stay. The point's slide onto the path runs on a clock of its own, the first
// poll for the abort key cutting it short.
class MergeToAPathBesideManyLoci : public ScaleStep {
 public:
  explicit MergeToAPathBesideManyLoci(std::int64_t objects) {
    InstallCurveClass();
    RegisterSplitMergeUndo();
    std::tie(document_, page_) = NewDocumentWithPage();
    ObjectRecord* centre = ProgramFreePoint(100, 100);
    ObjectRecord* circle = ProgramConstruct(CircleByCentreAndPointConstruction, {centre, ProgramFreePoint(150, 100)});
    ObjectRecord* driver = circle != nullptr ? ProgramConstruct(PointOnObjectConstruction, {circle}, 2) : nullptr;
    point_ = ProgramFreePoint(300, 300);
    if (driver == nullptr || point_ == nullptr) RequireFixtureStep(-1, "ProgramConstruct");
    for (std::int64_t i = 0; i < objects / 12; ++i) {
      ObjectRecord* far = ProgramFreePoint(400 + static_cast<double>(i % 100), 300 + static_cast<double>(i / 100));
      ObjectRecord* near = ProgramConstruct(MidpointConstruction, {ProgramConstruct(SegmentThroughTwoPointsConstruction, {point_, far})});
      ObjectRecord* traced = ProgramConstruct(MidpointConstruction, {ProgramConstruct(SegmentThroughTwoPointsConstruction, {near, driver})});
      ObjectRecord* locus = traced != nullptr ? ConstructLocus(traced, driver, circle, nullptr) : nullptr;
      if (locus == nullptr || !SetCurveSampleCount(locus, 4)) RequireFixtureStep(-1, "ConstructLocus");
    }
    ObjectRecord* anchor = ProgramFreePoint(600, 600);
    ObjectRecord* last = ProgramFreePoint(700, 500);
    for (std::int64_t i = 0; last != nullptr && i < objects / 4; ++i) {
      ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {last, anchor});
      last = segment != nullptr ? ProgramConstruct(MidpointConstruction, {segment}) : nullptr;
    }
    path_ = last != nullptr ? ProgramConstruct(SegmentThroughTwoPointsConstruction, {last, ProgramFreePoint(800, 400)}) : nullptr;
    if (path_ == nullptr) RequireFixtureStep(-1, "ProgramConstruct");
    (void)PurgeUndoHistory(CurrentSketch, 0);
    DeselectAll();
    (void)SelectObject(path_);
    (void)SelectObject(point_);
    SetManualTickCount(0);
    AbortKey = AbortKeyDouble{};
    AbortKey.escapeAtPoll = 1;
  }
  ~MergeToAPathBesideManyLoci() override {
    AbortKey = AbortKeyDouble{};
    UseSystemTickCount();
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
    UninstallCurveClass();
  }
  void Run() override {
    RequireFixtureStep(MergeCommand(1), "MergeCommand");
    if (point_->constructionIndex != PointOnObjectConstruction) RequireFixtureStep(-1, "the point is on the path");
  }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  ObjectRecord* point_ = nullptr;
  ObjectRecord* path_ = nullptr;
};

// A calculation at the root of a chain of n calculations, each one more than the one before,
// edited in the calculator and accepted as it stands: what depends on it may not be offered, and
// every calculation of the chain is recomputed.
class EditTheRootOfACalculationChain : public ScaleStep {
 public:
  explicit EditTheRootOfACalculationChain(std::int64_t calculations) {
    ObjectRecord* parameter = sketch_.Parameter(2);
    root_ = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {parameter});
    ObjectRecord* last = root_;
    for (std::int64_t i = 2; i < calculations && last != nullptr; ++i) {
      last = sketch_.Calculation({kClassParentValue, kTokenPlus, 1}, {last});
    }
    if (last == nullptr) RequireFixtureStep(-1, "Calculation");
    DeselectAll();
    (void)SelectObject(root_);
    calculator_.Answer(1);
  }
  void Run() override { RequireFixtureStep(CalculationCommand(kCalculateEdit), "CalculationCommand"); }

 private:
  CalculationSketch sketch_;
  ScriptedCalculator calculator_;
  ObjectRecord* root_ = nullptr;
};

// n free points animated together, their Animate undone while they still wander: the undo
// stops every motion it concerns before it puts the points back.
class UndoAnimateWhileItRuns : public ScaleStep {
 public:
  explicit UndoAnimateWhileItRuns(std::int64_t points) {
    InstallButtonMotions(true);
    InstallMotionEngine();
    std::tie(document_, page_) = NewDocumentWithPage();
    for (std::int64_t i = 0; i < points; ++i) {
      ObjectRecord* point = ProgramFreePoint(5.0 * static_cast<double>(i % 500), 5.0 * static_cast<double>(i / 500));
      if (point == nullptr) RequireFixtureStep(-1, "ProgramFreePoint");
      (void)SelectObject(point);
    }
    (void)PurgeUndoHistory(CurrentSketch, 0);
    RequireFixtureStep(AnimateSelection(), "AnimateSelection");
  }
  ~UndoAnimateWhileItRuns() override {
    StopAllMotion(0);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
    InstallButtonMotions(false);
  }
  void Run() override {
    RequireFixtureStep(UndoOrRedo(true), "UndoOrRedo");
    if (CurrentSketch->tick.motion.driverList != nullptr) RequireFixtureStep(-1, "motion left running");
  }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// n free points in a grid, shared out in order among the given count of Animate buttons, the
// motion code installed as the program installs it.
class AnimateButtonsOverPoints : public ScaleStep {
 public:
  AnimateButtonsOverPoints(std::int64_t points, std::int64_t buttons) {
    InstallButtonMotions(true);
    InstallMotionEngine();
    std::tie(document_, page_) = NewDocumentWithPage();
    std::vector<std::vector<ObjectRecord*>> shares(static_cast<std::size_t>(buttons));
    for (std::int64_t i = 0; i < points; ++i) {
      ObjectRecord* point = ProgramFreePoint(5.0 * static_cast<double>(i % 500), 5.0 * static_cast<double>(i / 500));
      if (point == nullptr) RequireFixtureStep(-1, "ProgramFreePoint");
      shares[static_cast<std::size_t>(i * buttons / points)].push_back(point);
    }
    ButtonAttributes animate{};
    animate.action = kButtonAnimate;
    for (const std::vector<ObjectRecord*>& share : shares) {
      buttons_.push_back(ConstructButton(animate, share));
      if (buttons_.back() == nullptr) RequireFixtureStep(-1, "ConstructButton");
    }
    (void)PurgeUndoHistory(CurrentSketch, 0);
  }
  ~AnimateButtonsOverPoints() override {
    StopAllMotion(0);
    for (ObjectRecord* each : buttons_) ForgetButtonRun(each);
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
    InstallButtonMotions(false);
  }

 protected:
  std::vector<ObjectRecord*> buttons_;

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// Two Animate buttons each over half of n free points, both running, the first-made button's
// drivers then stopped: they lie behind the second button's in the list, and each stop unlinks
// its driver and asks whether its button still drives anything.
class StopTheFirstOfTwoAnimateButtons : public AnimateButtonsOverPoints {
 public:
  explicit StopTheFirstOfTwoAnimateButtons(std::int64_t points) : AnimateButtonsOverPoints(points, 2) {
    for (ObjectRecord* button : buttons_) RequireFixtureStep(RunActionButton(button), "RunActionButton");
  }
  void Run() override {
    StopDriversOfButton(buttons_[0]);
    if (CurrentSketch->tick.motion.driverList == nullptr || CurrentSketch->tick.motion.driverList->button != buttons_[1]) {
      RequireFixtureStep(-1, "the second button's motion left running");
    }
  }
};

// An Animate button over n free points pressed: each of its drivers starts, looking first for a
// driver of its point already running.
struct PressALargeAnimateButton : AnimateButtonsOverPoints {
  explicit PressALargeAnimateButton(std::int64_t points) : AnimateButtonsOverPoints(points, 1) {}
  void Run() override { RequireFixtureStep(RunActionButton(buttons_[0]), "RunActionButton"); }
};

// The point shared by n segments chosen for Iterate with all its segments: every segment hangs
// on the point, so each is a conflicting pre-image that leaves the selection before the dialog
// (which the bench has none of) would open.
class IterateThePointWithItsSegments : public PointWithSegments {
 public:
  explicit IterateThePointWithItsSegments(std::int64_t segments) : PointWithSegments(segments, true) {
    (void)SelectObject(hub_);
    for (ObjectRecord* segment : segments_) (void)SelectObject(segment);
  }
  void Run() override {
    (void)RunIterateCommand(0);
    if (SelectionCount() != 1) RequireFixtureStep(-1, "the segments left the selection");
  }
};

// Measure > Length of every segment of a grid of (point, point, segment) triples at once, in a
// window that the value texts fill many times over: each value text is placed clear of all the
// others, and once the window is full at its corner.
class MeasureTheLengthsOfEverySegment : public ScaleStep {
 public:
  explicit MeasureTheLengthsOfEverySegment(std::int64_t objects) {
    InitDisplayMetrics();
    InstallTextObjectMarkup();
    InstallObjectLabelHooks();
    std::tie(document_, page_) = NewDocumentWithPage();
    page_->windowRect = ShortRect{0, 0, 1000, 700};
    for (std::int64_t i = 0; i + 3 <= objects; i += 3) {
      const double h = 12 + 8.0 * static_cast<double>(i / 3 % 500);
      const double v = 12 + 8.0 * static_cast<double>(i / 3 / 500);
      ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction,
                                               {ProgramFreePoint(h, v), ProgramFreePoint(h + 4, v + 5)});
      if (segment == nullptr) RequireFixtureStep(-1, "ProgramConstruct");
      (void)SelectObject(segment);
      ++segments_;
    }
    (void)PurgeUndoHistory(CurrentSketch, 0);
  }
  ~MeasureTheLengthsOfEverySegment() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }
  void Run() override {
    RequireFixtureStep(ConstructByRecipe(RecipeParam(kRecipeLengths)), "ConstructByRecipe");
    std::int64_t lengths = 0;
    for (ObjectRecord* each = CurrentSketch->lastObject; each != nullptr && each->objectClass == kMeasurementClass;
         each = each->previous) {
      ++lengths;
    }
    if (lengths != segments_) RequireFixtureStep(-1, "a length per segment");
  }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  std::int64_t segments_ = 0;
};

// Placing as many value texts as objects in one batch, each appended where it was placed, as
// a command that measures many objects at once places them: the window fills many times over,
// and the texts pile up at its corner. Their widths fall in runs, wide to narrow, as the values
// of a row of measured objects shorten, so that a wide text is followed by several narrower ones
// that leave it uncovered.
class PlaceValueTextsInAFullWindow : public ScaleStep {
 public:
  explicit PlaceValueTextsInAFullWindow(std::int64_t objects) : texts_(objects) {
    std::tie(document_, page_) = NewDocumentWithPage();
    page_->windowRect = ShortRect{0, 0, 1000, 700};
  }
  ~PlaceValueTextsInAFullWindow() override {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }
  void Run() override {
    const CaptionPlacementScope scope;
    for (std::int64_t i = 0; i < texts_; ++i) {
      ShortPoint position{0, 0};
      PlaceNewCaption(&position, kMeasurementClass);
      ObjectTemplate objectTemplate{};
      ObjectRecord* text = AllocObjectRecord(kMeasurementClass, &objectTemplate);
      if (text == nullptr) RequireFixtureStep(-1, "AllocObjectRecord");
      InsertObjectInSketch(text, kInsertAtEnd);
      const auto width = static_cast<std::int16_t>(110 - 10 * (i % 8));
      text->bounds = ShortRect{position.h, position.v, static_cast<std::int16_t>(position.h + width),
                               static_cast<std::int16_t>(position.v + 15)};
    }
  }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  std::int64_t texts_ = 0;
};

// growth_exponent: 1 for a linear step.
BENCHMARK_TEMPLATE(BM_Growth, ClearAThirdOfThePointsSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, ClearThePointWithItsSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, BuildThePointsSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, ReorderAfterManyMoved)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, CheckGridInvariants)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, EvaluateFunctionChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, BuildOffsetsOfOnePoint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, ServeTheButtonQueue)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, OfferSplitForThePointOfTheSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, SplitThePointOfTheSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, MergeToAPathBesideManyLoci)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, AnimateAfterAnUndoneSplit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, EditTheRootOfACalculationChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, UndoAnimateWhileItRuns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, StopTheFirstOfTwoAnimateButtons)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, PressALargeAnimateButton)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, IterateThePointWithItsSegments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, MeasureTheLengthsOfEverySegment)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Growth, PlaceValueTextsInAFullWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
