// Throughput of the intersection kernel and of point-on-path projections: one call per item,
// over a ring of varied inputs so that nothing folds into a constant. No call allocates.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "core/model/geometry_math.h"
#include "core/model/intersections.h"

namespace {

constexpr std::size_t kRing = 256;

StraightGeometry Straight(double h1, double v1, double h2, double v2) {
  return StraightGeometry{h1, v1, h2, v2, h2 - h1, v2 - v1, (v2 - v1) / (h2 - h1)};
}

struct Inputs {
  std::array<StraightGeometry, kRing> lines;
  std::array<RoundGeometry, kRing> circles;
  std::array<RealPoint, kRing> probes;
  Inputs() {
    for (std::size_t i = 0; i < kRing; ++i) {
      const double a = static_cast<double>(i);
      lines[i] = Straight(-200 + a, -90 + 0.7 * a, 180 - 0.3 * a, 120 - a);
      circles[i] = RoundGeometry{{10 + 0.5 * a, -20 + 0.25 * a}, 80 + 0.1 * a, 1, false, 0, 0};
      probes[i] = RealPoint{-150 + 1.3 * a, 75 - 0.9 * a};
    }
  }
};
const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

void BM_IntersectStraightCircle(benchmark::State& state) {
  const Inputs& in = TheInputs();
  std::size_t i = 0;
  int choice = 1;
  for (auto _ : state) {
    RealPoint point;
    benchmark::DoNotOptimize(IntersectStraightCircle(&in.lines[i], kStraightLine, &in.circles[i], choice, &point));
    benchmark::DoNotOptimize(point);
    i = (i + 1) & (kRing - 1);
    choice = -choice;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntersectStraightCircle);

void BM_IntersectCircles(benchmark::State& state) {
  const Inputs& in = TheInputs();
  std::size_t i = 0;
  int choice = 1;
  for (auto _ : state) {
    RealPoint point;
    const std::size_t j = (i + 37) & (kRing - 1);
    benchmark::DoNotOptimize(IntersectCircles(&in.circles[i], &in.circles[j], choice, &point));
    benchmark::DoNotOptimize(point);
    i = (i + 1) & (kRing - 1);
    choice = -choice;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntersectCircles);

void BM_ProjectPointOnSegment(benchmark::State& state) {
  const Inputs& in = TheInputs();
  std::size_t i = 0;
  for (auto _ : state) {
    const StraightGeometry& g = in.lines[i];
    RealPoint foot;
    benchmark::DoNotOptimize(ProjectPointOnLine(in.probes[i], &foot, {g.h1, g.v1}, g.dh, g.dv, g.slope, true, true));
    benchmark::DoNotOptimize(foot);
    i = (i + 1) & (kRing - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointOnSegment);

}  // namespace
