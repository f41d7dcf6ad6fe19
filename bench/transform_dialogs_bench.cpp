// Figures for the transform dialogs and the Iterate command: one preview update of the Rotate
// dialog over 10,000 selected points (the old preview taken away, the new one built; target under
// 30 ms), and a rule built by the Iterate command from a point and ten dependent objects, at depth
// 1,000, recomputed after its pre-image moves (target under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/expr/iteration.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/transform_dialogs.h"
#include "core/tools/commands/iteration_building.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_constructions.h"

namespace {

// Builds an object in the current sketch and updates it at once, before anything is built on it.
// The parents keep the order of the braces, so {p, m} gives the circle P as its centre. Answers
// null when the construction fails.
ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  ObjectRecord* object = ConstructObject(construction, nullptr, list, 0, {.insert = true}).object;
  if (object != nullptr) UpdateObject(object, nullptr, false);
  return object;
}

// A point has no parents, so it is made first and given its position afterwards.
ObjectRecord* Point(double h, double v) {
  ObjectRecord* point = Make(IndependentObjectConstruction, {});
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

// The measured loop runs inside the scripted answer, because the settings it changes exist only
// while RunTransformDialog has the dialog up. The points are therefore selected and the centre
// marked before the dialog starts.
void BM_RotatePreviewUpdate(benchmark::State& state) {
  auto [document, page] = NewDocumentWithPage();
  ObjectRecord* centre = Point(0, 0);
  // The points fill rows of 400: number 401 lands at (1, 1), and 10,000 points make 25 rows. The
  // centre itself is left out of the selection.
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    ObjectRecord* point = Point(static_cast<double>(i % 400), static_cast<double>(i / 400));
    if (point != nullptr) (void)SelectObject(point);
  }
  // There is no return here: after SkipWithError the loop over the state makes no passes, and
  // control still reaches the clean-up at the end.
  if (centre == nullptr || !SetMarkedRole(0, centre, false)) state.SkipWithError("the sketch could not be built");
  ScriptedDialogs dialogs;
  std::int32_t images = 0;
  // Each step is one typed change of the angle while the dialog is up.
  dialogs.Answer(0, [&](TransformDialogSettings* settings) {
    double angle = 10;
    for (auto _ : state) {
      // The angle runs 11, 12 and so on up to 81, then starts again at 10, so each step differs
      // from the one before.
      angle = angle > 80 ? 10 : angle + 1;
      settings->values[kRotationAngle].value.real = angle;
      (void)TransformPreview(settings);
      images = 0;
      // Preview images are recognised by their draw flag among all the sketch's objects. The count
      // starts again at each step, so the counter reports the last preview only, and the walk is
      // part of the measured time.
      for (ObjectRecord* o = CurrentSketch->firstObject; o != nullptr; o = o->next) images += (o->drawFlags & kDrawFlagPreview) != 0;
    }
  });
  if (RunTransformDialog(kRotateDialog, 1) != kResultSuccess) state.SkipWithError("the dialog did not run");
  state.counters["images"] = images;
  // The current sketch is let go before its document is freed, so that the global does not point
  // into freed memory.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}
BENCHMARK(BM_RotatePreviewUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_IteratedRuleRecompute(benchmark::State& state) {
  // The preferences are global, so they are copied here and put back at the end; otherwise the
  // raised limit would reach the benchmarks that run later.
  const ApplicationPreferences saved = Preferences;
  Preferences.maximumIterationSamples = 100000;
  InstallIterationClass();
  auto [document, page] = NewDocumentWithPage();
  // P, its image M (the midpoint towards A), and objects on them: ten dependents in the rule.
  ObjectRecord* p = Point(300, 0);
  ObjectRecord* a = Point(0, 100);
  ObjectRecord* b = Point(100, 300);
  ObjectRecord* pa = Make(SegmentThroughTwoPointsConstruction, {p, a});
  // With P at (300, 0) and A at (0, 100), M falls at (150, 50). Each further depth halves the
  // distance to A, giving (75, 75) and then (37.5, 87.5), so even 1,000 levels stay within bounds.
  ObjectRecord* m = Make(MidpointConstruction, {pa});
  const std::vector<ObjectRecord*> more = {
      Make(SegmentThroughTwoPointsConstruction, {p, b}), Make(SegmentThroughTwoPointsConstruction, {m, b}),
      Make(CircleByCentreAndPointConstruction, {p, m}), Make(SegmentThroughTwoPointsConstruction, {p, m}),
      Make(LineThroughTwoPointsConstruction, {m, b}), Make(RayThroughTwoPointsConstruction, {p, b}),
      Make(CircleByCentreAndPointConstruction, {m, b}), Make(SegmentThroughTwoPointsConstruction, {a, m}),
  };
  // The pre-image comes first and its image second.
  ObjectRecord* list[] = {p, m};
  IterationRequest request{list, 1, 1, nullptr, static_cast<std::int32_t>(state.range(0)), false, false, false,
                           false, false};
  IterationContents contents{};
  ObjectRecord* rule = CreateIteration(request, &contents);
  // A rule with fewer levels than asked for would give a flattering time, so it counts as a
  // failure too.
  if (rule == nullptr || IterationData(rule)->depth != state.range(0)) {
    state.SkipWithError("the iteration could not be built");
  } else {
    double h = 300;
    for (auto _ : state) {
      // P moves on every pass: h climbs from 301 to 401, then returns to 300.
      h = h > 400 ? 300 : h + 1;
      SetPointPosition(p, RealPoint{h, 0}, 1, nullptr);
      // The rule is recomputed directly; this loop does not collect P's other descendants.
      RecomputeRuleAndChildren(rule);
    }
    state.counters["images"] = static_cast<double>(PointerListLength(rule->children));
  }
  benchmark::DoNotOptimize(more.data());
  SetCurrentSketch(nullptr, nullptr);
  // The rule goes with its document while the iteration class is still installed; only then is the
  // class removed.
  FreeDocumentRecord(document);
  UninstallIterationClass();
  Preferences = saved;
}
BENCHMARK(BM_IteratedRuleRecompute)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
