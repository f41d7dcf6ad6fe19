// Figures for a drag that many measurements follow: 10,000 distance measurements from one
// dragged point, each recomputed and its displayed value written again into its markup on
// every step of the drag. Target: a step under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/objects/text_objects.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {


class MeasuredScene {
 public:
  explicit MeasuredScene(int count) {
    InitDisplayMetrics();
    InstallTextObjectMarkup();
    std::tie(document_, sketch_) = NewDocumentWithPage();
    dragged_ = ProgramFreePoint(0, 0);
    if (dragged_ == nullptr) return;
    for (int i = 0; i < count; ++i) {
      ObjectRecord* other = ProgramFreePoint(5.0 * (i % 100), 5.0 * (i / 100));
      ObjectRecord* distance = other != nullptr ? ProgramConstruct(MeasureDistanceConstruction, {dragged_, other}) : nullptr;
      if (distance == nullptr || Measurement(distance)->text.markup == nullptr) return;
      measurements_.push_back(distance);
    }
    dragged_->chainLink = nullptr;
    ok_ = AnalyzeMotionDependencies(dragged_, kDragTranslate, &moves_, &plan_) != 0;
  }
  ~MeasuredScene() {
    FreeCoreMemory(moves_);
    FreeCoreMemory(plan_);
    SetCurrentSketch(nullptr, nullptr);
    if (document_ != nullptr) FreeDocumentRecord(document_);
  }
  bool ok() const { return ok_; }
  ObjectRecord* dragged() const { return dragged_; }
  const UpdatePlanEntry* plan() const { return plan_; }
  const std::vector<ObjectRecord*>& measurements() const { return measurements_; }

 private:
  DocumentRecord* document_ = nullptr;
  SketchRecord* sketch_ = nullptr;
  ObjectRecord* dragged_ = nullptr;
  std::vector<ObjectRecord*> measurements_;
  MoveRecord* moves_ = nullptr;
  UpdatePlanEntry* plan_ = nullptr;
  bool ok_ = false;
};

// One drag step; with text false the values are recomputed but their texts are left alone,
// which shows what the formatting costs. The point moves by step pixels (back to the start
// after 400): a step too small to change any shown hundredth leaves every text as it is.
void DragSteps(benchmark::State& state, bool text, double step = 0.37) {
  // The fixed-metrics layer would keep every text measured, a log the program does not have.
  struct MeasuredTextsDropped {
    MeasuredTextsDropped() { FixedTextLog().keepMeasured = false; }
    ~MeasuredTextsDropped() { FixedTextLog().keepMeasured = true; }
  } dropped;
  MeasuredScene scene(static_cast<int>(state.range(0)));
  const TextObjectMarkupHooks* routines = text ? nullptr : SetTextObjectMarkupHooks(nullptr);
  if (!scene.ok()) {
    state.SkipWithError("the construction could not be built");
    return;
  }
  std::int64_t entries = 0;
  for (const UpdatePlanEntry* entry = scene.plan(); entry->object != nullptr; ++entry) ++entries;
  double h = 0;
  for (auto _ : state) {
    h = h > 400 ? 0 : h + step;
    SetPointPosition(scene.dragged(), RealPoint{h, 0.5 * h}, 1, nullptr);
    ShortRect area = kEmptyShortRect;
    ApplyUpdatePlan(scene.plan(), &area, false);
    benchmark::DoNotOptimize(area);
  }
  benchmark::DoNotOptimize(Measurement(scene.measurements().back())->value);
  state.counters["recomputed objects"] = static_cast<double>(entries);
  state.SetItemsProcessed(state.iterations() * entries);
  if (!text) SetTextObjectMarkupHooks(routines);
}

void BM_DragStepWithTenThousandMeasurements(benchmark::State& state) { DragSteps(state, true); }
BENCHMARK(BM_DragStepWithTenThousandMeasurements)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DragStepWithTenThousandValuesOnly(benchmark::State& state) { DragSteps(state, false); }
BENCHMARK(BM_DragStepWithTenThousandValuesOnly)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DragStepWithTenThousandUnchangedTexts(benchmark::State& state) { DragSteps(state, true, 1e-7); }
BENCHMARK(BM_DragStepWithTenThousandUnchangedTexts)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
