// Figures for a drag in a large construction: planning the motion once per gesture, and one
// replayed step of the plan. The construction holds 10,000 objects; one free point drives half
// of them (a chain of midpoints and segments hanging from it), the other half hangs from a
// second free point and must not be touched. Targets: planning under 5 ms, a step under 1 ms.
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

// A sketch of 10,000 objects, current while it lives; the driving point is dragged.
class DragScene {
 public:
  DragScene() {
    sketch_ = CreateSketch(0, nullptr);
    if (sketch_ == nullptr) return;
    SetCurrentSketch(sketch_, &previous_);
    ObjectRecord* anchor = FreePoint();
    dragged_ = FreePoint();
    ObjectRecord* other = FreePoint();
    const int half = (kObjectCount - 3) / 2;
    ok_ = anchor != nullptr && dragged_ != nullptr && other != nullptr && HangChain(dragged_, anchor, half) &&
          HangChain(other, anchor, kObjectCount - 3 - half);
    dragged_->chainLink = nullptr;
  }
  ~DragScene() {
    if (sketch_ == nullptr) return;
    FreeSketch(sketch_);
    SetCurrentSketch(previous_, nullptr);
  }
  bool ok() const { return ok_; }
  ObjectRecord* dragged() const { return dragged_; }

 private:
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previous_ = nullptr;
  ObjectRecord* dragged_ = nullptr;
  bool ok_ = false;
};

void BM_PlanDragOfHalfTheConstruction(benchmark::State& state) {
  DragScene scene;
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
  DragScene scene;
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

}  // namespace
