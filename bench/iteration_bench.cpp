// Figures for iterations: a rule of two midpoint maps at depth 12 (8,190 images of the map's
// point) recomputed after its pre-image moves, as one tick of a drag recomputes it; the target
// is well under a 16 ms tick (4 ms per update in the release build). Reports the time per
// update and images recorded per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/expr/iteration.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/test_constructions.h"

namespace {

void BM_IterationUpdate(benchmark::State& state) {
  const ApplicationPreferences saved = Preferences;
  Preferences.maximumIterationSamples = 10000;
  InstallIterationClass();
  auto [document, page] = NewDocumentWithPage();
  const auto depth = static_cast<std::int32_t>(state.range(0));
  MidpointIteration figure = BuildMidpointIteration(2, depth);
  ObjectRecord* image = figure.rule != nullptr ? AddIteratedImage(figure.rule, figure.images[0]) : nullptr;
  if (image == nullptr || IterationData(figure.rule)->depth != depth) {
    state.SkipWithError("the iteration could not be built");
  } else {
    double h = 128;
    for (auto _ : state) {
      h = h > 200 ? 100 : h + 1;
      SetPointPosition(figure.preImage, RealPoint{h, 0}, 1, nullptr);
      RecomputeRuleAndChildren(figure.rule);
      benchmark::DoNotOptimize(IteratedImageData(image)->records);
    }
    const double images = IterationData(figure.rule)->imageCount;
    state.counters["images"] = images;
    state.counters["images/s"] = benchmark::Counter(images * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  }
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
  UninstallIterationClass();
  Preferences = saved;
}
BENCHMARK(BM_IterationUpdate)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
