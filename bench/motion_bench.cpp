// Figures for a drag in a large construction: planning the motion once per gesture, and one
// replayed step of the plan. The construction holds 10,000 objects; one free point drives half
// of them (a chain of midpoints and segments hanging from it), the other half hangs from a
// second free point and must not be touched. Targets: planning under 5 ms, a step under 1 ms.
// Then the press of a drag of one point with two dependents (or of it and the other point of
// its segment) in sketches of 2^17 to 2^22 objects: its plan, its undo step and its first
// frame, which stay level when the press costs what the points and their dependents do, not
// what the sketch does; and, beside them, the press of a drag of every free point.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/motion/animation_engine.h"

namespace {

constexpr int kObjectCount = 10000;

ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
  PointerList list = 0;
  if (!PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list)) return nullptr;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  ObjectRecord* object = ConstructObject(construction, nullptr, list, 0, {.insert = true}).object;
  if (object != nullptr) UpdateObject(object, nullptr, false);
  return object;
}

ObjectRecord* FreePoint() {
  return Build(IndependentObjectConstruction, {});
}

// Segments and their midpoints in turn, each segment from the midpoint before to the anchor:
// count objects in all.
bool HangChain(ObjectRecord* root, ObjectRecord* anchor, int count) {
  ObjectRecord* last = root;
  for (int i = 0; i < count; i += 2) {
    ObjectRecord* segment = Build(SegmentThroughTwoPointsConstruction, {last, anchor});
    ObjectRecord* midpoint = segment != nullptr ? Build(MidpointConstruction, {segment}) : nullptr;
    if (midpoint == nullptr) return false;
    last = midpoint;
  }
  return true;
}

// A sketch, current and in front while it lives, built by build, which answers the point to
// drag or null when it could not build the sketch.
class DragScene {
 public:
  template <typename Build>
  explicit DragScene(Build build) {
    InstallMotionEngine();
    sketch_ = CreateSketch(0, nullptr);
    if (sketch_ == nullptr) return;
    SetCurrentSketch(sketch_, &previous_);
    previousFront_ = FrontSketch;
    FrontSketch = sketch_;
    dragged_ = build();
    if (dragged_ != nullptr) dragged_->chainLink = nullptr;
  }
  ~DragScene() {
    if (sketch_ == nullptr) return;
    EndDragMotion();
    FrontSketch = previousFront_;
    FreeSketch(sketch_);
    SetCurrentSketch(previous_, nullptr);
  }
  bool ok() const { return dragged_ != nullptr; }
  ObjectRecord* dragged() const { return dragged_; }

 private:
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previous_ = nullptr;
  SketchRecord* previousFront_ = nullptr;
  ObjectRecord* dragged_ = nullptr;
};

// 10,000 objects; the driving point is dragged.
ObjectRecord* BuildTwoChains() {
  ObjectRecord* anchor = FreePoint();
  ObjectRecord* dragged = FreePoint();
  ObjectRecord* other = FreePoint();
  const int half = (kObjectCount - 3) / 2;
  const bool built = anchor != nullptr && dragged != nullptr && other != nullptr &&
                     HangChain(dragged, anchor, half) && HangChain(other, anchor, kObjectCount - 3 - half);
  return built ? dragged : nullptr;
}

void BM_PlanDragOfHalfTheConstruction(benchmark::State& state) {
  DragScene scene(BuildTwoChains);
  if (!scene.ok()) {
    state.SkipWithError("the construction could not be built");
    return;
  }
  std::int64_t planned = 0;
  for (auto _ : state) {
    MoveRecord* moves = nullptr;
    UpdatePlanEntry* plan = nullptr;
    if (AnalyzeMotionDependencies(scene.dragged(), kDragTranslate, &moves, &plan) == 0) {
      state.SkipWithError("out of memory");
      return;
    }
    for (const UpdatePlanEntry* entry = plan; entry->object != nullptr; ++entry) ++planned;
    FreeCoreMemory(moves);
    FreeCoreMemory(plan);
  }
  state.counters["planned objects"] = benchmark::Counter(static_cast<double>(planned) / state.iterations());
}
BENCHMARK(BM_PlanDragOfHalfTheConstruction)->Unit(benchmark::kMillisecond);

void BM_ReplayOneDragStep(benchmark::State& state) {
  DragScene scene(BuildTwoChains);
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;
  if (!scene.ok() || AnalyzeMotionDependencies(scene.dragged(), kDragTranslate, &moves, &plan) == 0) {
    state.SkipWithError("the construction could not be planned");
    return;
  }
  std::int64_t entries = 0;
  for (const UpdatePlanEntry* entry = plan; entry->object != nullptr; ++entry) ++entries;
  for (auto _ : state) {
    ShortRect area = kEmptyShortRect;
    ApplyUpdatePlan(plan, &area, false);
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations() * entries);
  FreeCoreMemory(moves);
  FreeCoreMemory(plan);
}
BENCHMARK(BM_ReplayOneDragStep)->Unit(benchmark::kMicrosecond);

// count objects: triples of two free points and the segment between them, and, in the middle,
// one whose first point is dragged, with a midpoint on its segment.
ObjectRecord* BuildTriples(std::int64_t count) {
  ObjectRecord* dragged = nullptr;
  for (std::int64_t built = 0; built + 3 <= count; built += 3) {
    ObjectRecord* a = FreePoint();
    ObjectRecord* b = FreePoint();
    ObjectRecord* ab = a != nullptr && b != nullptr ? Build(SegmentThroughTwoPointsConstruction, {a, b}) : nullptr;
    if (ab == nullptr) return nullptr;
    if (dragged == nullptr && built >= count / 2) {
      if (Build(MidpointConstruction, {ab}) == nullptr) return nullptr;
      dragged = a;
      built += 1;
    }
  }
  return dragged;
}

void BM_PressToFirstFrameOfAOnePointDrag(benchmark::State& state) {
  DragScene scene([&state] { return BuildTriples(state.range(0)); });
  if (!scene.ok()) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  for (auto _ : state) {
    MoveRecord* moves = nullptr;
    UpdatePlanEntry* plan = nullptr;
    // range(1) 1: the point alone; 2: the other point of its segment with it; 0: every free point.
    ObjectRecord* roots = scene.dragged();
    ObjectRecord* second = roots->next;
    roots->chainLink = state.range(1) == 2 ? second : nullptr;
    second->chainLink = nullptr;
    if (state.range(1) == 0) {
      ObjectRecord** tail = &roots;
      for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) {
        if (each->constructionIndex != IndependentObjectConstruction) continue;
        *tail = each;
        tail = &each->chainLink;
      }
      *tail = nullptr;
    }
    if (AnalyzeMotionDependencies(roots, kDragTranslate, &moves, &plan) == 0 ||
        BeginDragMotion(RealPoint{0, 0}, moves, plan, kUndoNameTranslate) != kResultSuccess) {
      state.SkipWithError("the drag could not start");
      return;
    }
    UpdateDragTarget(RealPoint{1, 0});
    benchmark::DoNotOptimize(AnimationTick());
    state.PauseTiming();
    EndDragMotion();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PressToFirstFrameOfAOnePointDrag)
    ->ArgsProduct({benchmark::CreateRange(1 << 17, 1 << 22, 2), {1, 2, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
