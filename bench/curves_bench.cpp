// Figures for curves: one recompute of a function plot of sin(1/x) over [-1, 1] at the most
// samples a plot may have (sampling, joining, refining the samples near 0 and the end arrows),
// and one recompute of a locus of 1,000 samples whose traced point hangs on its driver through
// a chain of 100 constructions. Both must stay well inside a 16 ms drag tick. Reports the time
// per sample besides the time per recompute.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/program_constructions.h"

namespace {

// The calculation and curve classes for the life of a benchmark, in a page of their own.
class CurveSketch {
 public:
  CurveSketch() { InstallCurveClass(); }
  ~CurveSketch() { UninstallCurveClass(); }
  CurveSketch(const CurveSketch&) = delete;
  CurveSketch& operator=(const CurveSketch&) = delete;
  CalculationSketch& page() { return page_; }

 private:
  CalculationSketch page_;
};

void ReportTimePerSample(benchmark::State& state, std::int32_t samples) {
  state.counters["time_per_sample"] = benchmark::Counter(static_cast<double>(samples) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A square system at (400, 300) with 200 pixels a unit.
ObjectRecord* WideSystem() {
  ObjectRecord* origin = ProgramFreePoint(400, 300);
  ObjectRecord* unitH = ProgramConstruct(HorizontalUnitPointConstruction, {origin}, 2);
  DragPoint(unitH, 600, 300);
  ObjectRecord* unitV = ProgramConstruct(VerticalUnitPointFromPointsConstruction, {unitH}, 2);
  std::int32_t horizontal = 1;
  ObjectRecord* axisX = ProgramConstruct(AxisThroughOriginConstruction, {origin, unitH}, 0, &horizontal);
  horizontal = 0;
  ObjectRecord* axisY = ProgramConstruct(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
  std::int32_t form = kSquareGrid;
  return ProgramConstruct(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &form);
}

void BM_PlotSinOfReciprocal(benchmark::State& state) {
  CurveSketch sketch;
  CurrentSketch->preferences.angleUnit = 0;
  ObjectRecord* system = WideSystem();
  // sin(1 / x)
  ObjectRecord* f = sketch.page().Calculation({0x2000, 1, kTokenDivide, kTokenVariable, kTokenCloseParenthesis}, {},
                                              kFormYOfX);
  CurveDomain domain{-1, 1, 0, Preferences.maximumSamples, 3, 0};
  ObjectRecord* plot =
      system != nullptr && f != nullptr ? ProgramConstruct(FunctionPlotConstruction, {f, system}, 0, &domain) : nullptr;
  if (plot == nullptr || CurveData(plot)->domain.sampleCount != Preferences.maximumSamples) {
    state.SkipWithError("the plot could not be built");
    return;
  }
  for (auto _ : state) {
    CurveData(plot)->domain.start = -1;
    CurveData(plot)->domain.end = 1;
    UpdateObject(plot, nullptr, false);
    benchmark::DoNotOptimize(plot->bounds);
  }
  if (plot->defined == 0) state.SkipWithError("the plot is undefined");
  ReportTimePerSample(state, CurveData(plot)->domain.sampleCount);
}
BENCHMARK(BM_PlotSinOfReciprocal)->Unit(benchmark::kMillisecond);

void BM_LocusThroughChain(benchmark::State& state) {
  CurveSketch sketch;
  const auto chainLength = static_cast<std::int32_t>(state.range(0));
  ObjectRecord* a = ProgramFreePoint(50, 400);
  ObjectRecord* b = ProgramFreePoint(750, 420);
  ObjectRecord* path = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {path}, 2);
  // Each link: a segment from the last point to a fixed point, then its midpoint.
  ObjectRecord* last = driver;
  for (std::int32_t i = 0; last != nullptr && i < chainLength / 2; ++i) {
    ObjectRecord* fixed = ProgramFreePoint(400 + (i % 7) * 10, 100 + (i % 5) * 20);
    ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {last, fixed});
    last = segment != nullptr ? ProgramConstruct(MidpointConstruction, {segment}) : nullptr;
  }
  ObjectRecord* locus = last != nullptr ? ConstructLocus(last, driver, path, nullptr) : nullptr;
  if (locus == nullptr || !SetCurveSampleCount(locus, 1000)) {
    state.SkipWithError("the locus could not be built");
    return;
  }
  for (auto _ : state) {
    UpdateObject(locus, nullptr, false);
    benchmark::DoNotOptimize(locus->bounds);
  }
  if (locus->defined == 0) state.SkipWithError("the locus is undefined");
  ReportTimePerSample(state, CurveData(locus)->domain.sampleCount);
}
BENCHMARK(BM_LocusThroughChain)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
