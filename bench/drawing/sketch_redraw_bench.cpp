// A sketch of 10,000 objects built through the construction graph (points, segments, circles and
// triangle interiors) drawn by the core's screen pass into a 1280 x 1024 back buffer: the whole
// buffer, and the update rectangle a single point's move leaves behind. Then a frame of a drag of
// everything: 100,000 objects (point, point, segment triples on 4-pixel cells, all in the
// buffer), all selected, each drawn with its highlight. Milliseconds per redraw, and for the full
// redraws a checksum of their pixels, so that a faster run can be seen to draw the same picture.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/pixel_checksum.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/winapi/gdi.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kPoints = 4000;
constexpr int kSegments = 3000;
constexpr int kCircles = 2000;
constexpr int kTriangles = 1000;

struct BusySketch {
  DrawnSketch sketch{kWidth, kHeight};
  std::vector<ObjectRecord*> points;
  winapi::HBRUSH background = winapi::CreateSolidBrush(winapi::RGB(255, 255, 255));

  // Points in groups of four within 40 pixels of each other, and segments, circles and
  // triangles over the points of one group; from a fixed seed so that runs compare.
  BusySketch() {
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> x(50, kWidth - 50), y(50, kHeight - 50), near(-40, 40);
    for (int group = 0; group < kPoints / 4; ++group) {
      const double h = x(random), v = y(random);
      for (int i = 0; i < 4; ++i) {
        ObjectRecord* point = sketch.Free(i == 0 ? h : h + near(random), i == 0 ? v : v + near(random));
        point->style = 1;
        points.push_back(point);
      }
    }
    std::uniform_int_distribution<int> pickGroup(0, kPoints / 4 - 1), pickMember(0, 3);
    auto member = [&](int group, int offset) { return points[static_cast<std::size_t>(4 * group + offset % 4)]; };
    int made = 0;
    for (int i = 0; i < kSegments + kCircles; ++i) {
      const int group = pickGroup(random), first = pickMember(random);
      const std::int32_t construction = i < kSegments ? SegmentThroughTwoPointsConstruction : CircleByCentreAndPointConstruction;
      made += Styled(sketch.Make(construction, {member(group, first), member(group, first + 1)}));
    }
    for (int i = 0; i < kTriangles; ++i) {
      const int group = pickGroup(random), first = pickMember(random);
      made += Styled(sketch.Make(PolygonInteriorConstruction,
                                 {member(group, first), member(group, first + 1), member(group, first + 2)}));
    }
    objects = kPoints + made;
  }
  ~BusySketch() { winapi::DeleteObject(background); }

  static int Styled(ObjectRecord* object) {
    if (object == nullptr) return 0;
    object->style = 1;
    return 1;
  }

  void Erase(const ShortRect& area) {
    winapi::HDC dc = sketch.port.targetDc;
    winapi::SelectObject(dc, background);
    winapi::PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, winapi::PATCOPY);
  }

  int objects = 0;
};

BusySketch& TheSketch() {
  static BusySketch* sketch = new BusySketch;  // lives to the end of the run
  return *sketch;
}

void BM_FullRedraw(benchmark::State& state) {
  BusySketch& busy = TheSketch();
  SetCurrentSketch(busy.sketch.sketch, nullptr);
  const ShortRect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    busy.Erase(all);
    busy.sketch.DrawArea(all);
    benchmark::DoNotOptimize(winapi::GetPixel(busy.sketch.port.targetDc, 640, 512));
  }
  state.counters["objects"] = busy.objects;
  state.SetLabel(PixelChecksumLabel(busy.sketch.canvas.bitmap, kWidth, kHeight));
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// One point moves back and forth by 30 pixels; what it and its dependants covered before and
// after is redrawn, clipped to that rectangle, as a view redraws its update rectangle.
void BM_UpdateRectangleRedraw(benchmark::State& state) {
  BusySketch& busy = TheSketch();
  SetCurrentSketch(busy.sketch.sketch, nullptr);
  ObjectRecord* point = busy.points[17];
  static const RealPoint home = PointPosition(point);  // every repetition starts from the same place
  winapi::HDC dc = busy.sketch.port.targetDc;
  std::int64_t area = 0;
  int step = 0;
  for (auto _ : state) {
    SketchRecord* sketch = busy.sketch.sketch;
    sketch->updateRect = kEmptyShortRect;
    const double shift = (++step % 2) != 0 ? 30 : 0;
    busy.sketch.MovePoint(point, home.h + shift, home.v);
    ShortRect update = sketch->updateRect;
    ShortRectIntersect(&busy.sketch.sketch->visibleArea, &update);
    area += static_cast<std::int64_t>(update.right - update.left) * (update.bottom - update.top);
    const int level = winapi::SaveDC(dc);
    winapi::IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    busy.Erase(update);
    busy.sketch.DrawArea(update);
    winapi::RestoreDC(dc, level);
    sketch->updateRect = kEmptyShortRect;
  }
  busy.sketch.MovePoint(point, home.h, home.v);
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateRectangleRedraw)->Unit(benchmark::kMillisecond);

// Triples on 4-pixel cells, 200 to a row, as the program's in-view drag grid: every object
// selected, so that each is drawn over its highlight.
struct SelectedGrid {
  static constexpr int kObjects = 100000;
  DrawnSketch sketch{kWidth, kHeight};
  winapi::HBRUSH background = winapi::CreateSolidBrush(winapi::RGB(255, 255, 255));
  int objects = 0;

  SelectedGrid() {
    for (int cell = 0; 3 * cell + 3 <= kObjects; ++cell) {
      const double h = 12 + cell % 200 * 4, v = 12 + cell / 200 * 4;
      ObjectRecord* a = sketch.Free(h, v);
      ObjectRecord* b = sketch.Free(h + 4, v + 5);
      ObjectRecord* ab = sketch.Make(SegmentThroughTwoPointsConstruction, {a, b});
      for (ObjectRecord* object : {a, b, ab}) {
        if (object != nullptr) {
          sketch.Select(object);
          ++objects;
        }
      }
    }
  }
  ~SelectedGrid() { winapi::DeleteObject(background); }
};

void BM_SelectedGridRedraw(benchmark::State& state) {
  static SelectedGrid* grid = new SelectedGrid;  // lives to the end of the run
  SetCurrentSketch(grid->sketch.sketch, nullptr);
  const ShortRect all{0, 0, kWidth, kHeight};
  winapi::HDC dc = grid->sketch.port.targetDc;
  for (auto _ : state) {
    winapi::SelectObject(dc, grid->background);
    winapi::PatBlt(dc, 0, 0, kWidth, kHeight, winapi::PATCOPY);
    grid->sketch.DrawArea(all);
    benchmark::DoNotOptimize(winapi::GetPixel(dc, 640, 512));
  }
  state.counters["objects"] = grid->objects;
  state.SetLabel(PixelChecksumLabel(grid->sketch.canvas.bitmap, kWidth, kHeight));
}
BENCHMARK(BM_SelectedGridRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
