// Figures for one tick of a mouse drag through the animation engine: a free point drives
// 10,000 objects (a chain of segments and midpoints hanging from it), and each tick restores
// the point's state at the press, moves it by the whole offset and recomputes the planned
// objects in dependency order. The hit test is not part of it. Target: under 1 ms a tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/motion/animation_engine.h"

namespace {

constexpr int kDrivenObjects = 10000;

ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  ObjectRecord* object = ConstructObject(construction, nullptr, list, 0, CreationOptions{}).object;
  if (object != nullptr) UpdateObject(object, nullptr, false);
  return object;
}

ObjectRecord* FreePointAt(double h, double v) {
  ObjectRecord* point = Make(IndependentObjectConstruction, {});
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

// The front sketch with the dragged point and its 10,000 dependents, current while it lives.
class DrivenScene {
 public:
  DrivenScene() {
    InstallMotionEngine();
    sketch_ = CreateSketch(0, nullptr);
    if (sketch_ == nullptr) return;
    SetCurrentSketch(sketch_, &previous_);
    previousFront_ = FrontSketch;
    FrontSketch = sketch_;
    ObjectRecord* anchor = FreePointAt(0, 0);
    dragged_ = FreePointAt(100, 100);
    ObjectRecord* last = dragged_;
    int built = 0;
    while (last != nullptr && built < kDrivenObjects) {
      ObjectRecord* segment = Make(SegmentThroughTwoPointsConstruction, {last, anchor});
      last = segment != nullptr ? Make(MidpointConstruction, {segment}) : nullptr;
      built += 2;
    }
    ok_ = last != nullptr;
  }
  ~DrivenScene() {
    if (sketch_ == nullptr) return;
    EndDragMotion();
    FrontSketch = previousFront_;
    FreeSketch(sketch_);
    SetCurrentSketch(previous_, nullptr);
  }
  bool ok() const { return ok_; }
  ObjectRecord* dragged() const { return dragged_; }

 private:
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previous_ = nullptr;
  SketchRecord* previousFront_ = nullptr;
  ObjectRecord* dragged_ = nullptr;
  bool ok_ = false;
};

void BM_DragTickOfAFreePointDriving10000Objects(benchmark::State& state) {
  DrivenScene scene;
  MoveRecord* moves = nullptr;
  UpdatePlanEntry* plan = nullptr;
  scene.dragged()->chainLink = nullptr;
  if (!scene.ok() || AnalyzeMotionDependencies(scene.dragged(), kDragTranslate, &moves, &plan) == 0 ||
      BeginDragMotion(RealPoint{100, 100}, moves, plan, kUndoNameTranslate) != kResultSuccess) {
    state.SkipWithError("the drag could not start");
    return;
  }
  // The first tick plans; the figures are for the ticks after it.
  UpdateDragTarget(RealPoint{101, 100});
  AnimationTick();
  std::int64_t planned = 0;
  for (ObjectRecord* object = CurrentSketch->tick.motion.plannedList; object != nullptr; object = object->motionPlanLink) {
    ++planned;
  }
  double offset = 0;
  for (auto _ : state) {
    offset = offset >= 50 ? 0 : offset + 1;
    UpdateDragTarget(RealPoint{100 + offset, 100 + offset / 2});
    benchmark::DoNotOptimize(AnimationTick());
  }
  state.counters["planned objects"] = static_cast<double>(planned);
  state.SetItemsProcessed(state.iterations() * planned);
  EndDragMotion();
}
BENCHMARK(BM_DragTickOfAFreePointDriving10000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
