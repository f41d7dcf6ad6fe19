// One frame of a busy sketch drawn into a 1280 x 1024 back buffer: the buffer filled with the
// background, then 10,000 segments and 1,000 circles through the renderers' primitives, with the
// copy operation and with XOR. Reports milliseconds per frame, and of each part alone, and a
// checksum of the frame's pixels, so that a faster run can be seen to draw the same frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/pixel_checksum.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"
#include "platform/winapi/gdi.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kSegmentCount = 10000;
constexpr int kCircleCount = 1000;

struct Scene {
  std::vector<ShortRect> segments;  // end points as left, top, right, bottom
  struct Circle {
    double cx, cy, r;
  };
  std::vector<Circle> circles;
};

// Segments up to 120 pixels long and circles of radius 4 to 120, anywhere in the buffer, from a
// fixed seed so that runs compare.
const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), angle(0, 6.2831853), length(4, 120),
        radius(4, 120);
    for (int i = 0; i < kSegmentCount; ++i) {
      const double h = x(random), v = y(random), a = angle(random), l = length(random);
      s.segments.push_back(ShortRect{static_cast<std::int16_t>(h), static_cast<std::int16_t>(v),
                                     static_cast<std::int16_t>(h + l * std::cos(a)),
                                     static_cast<std::int16_t>(v + l * std::sin(a))});
    }
    for (int i = 0; i < kCircleCount; ++i) s.circles.push_back({x(random), y(random), radius(random)});
    return s;
  }();
  return scene;
}

enum Parts { kFill = 1, kSegments = 2, kCircles = 4, kWholeFrame = 7 };

void DrawFrame(benchmark::State& state, int rop2, int parts) {
  winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  winapi::HBITMAP buffer = winapi::CreateCompatibleBitmap(nullptr, kWidth, kHeight);
  winapi::HBITMAP previous = winapi::SelectObject(dc, buffer);
  winapi::HBRUSH background = winapi::CreateSolidBrush(winapi::RGB(255, 255, 255));
  winapi::HPEN segmentPen = winapi::CreatePen(winapi::PS_SOLID, 0, winapi::RGB(0, 0, 128));
  DrawingPort port{};
  port.targetDc = dc;
  port.lineClip = winapi::RECT{0, 0, kWidth, kHeight};
  const Scene& scene = TheScene();
  for (auto _ : state) {
    if (parts & kFill) {
      winapi::SelectObject(dc, background);
      winapi::PatBlt(dc, 0, 0, kWidth, kHeight, winapi::PATCOPY);
    }
    winapi::SetROP2(dc, rop2);
    if (parts & kSegments) {
      winapi::HPEN old = winapi::SelectObject(dc, segmentPen);
      for (const ShortRect& s : scene.segments) DrawClippedLine(&port, s.left, s.top, s.right, s.bottom);
      winapi::SelectObject(dc, old);
    }
    if (parts & kCircles) {
      for (const Scene::Circle& c : scene.circles) DrawWholeCircle(&port, c.cx, c.cy, c.r, 0x0000FF, 0, kLineThin, false);
    }
    winapi::SetROP2(dc, winapi::R2_COPYPEN);
    benchmark::DoNotOptimize(winapi::GetPixel(dc, 640, 512));
  }
  state.counters["segments"] = (parts & kSegments) ? kSegmentCount : 0;
  state.counters["circles"] = (parts & kCircles) ? kCircleCount : 0;
  // Without the fill, XOR frames undo each other: their pixels depend on the number of runs.
  if ((parts & kFill) || rop2 == winapi::R2_COPYPEN) state.SetLabel(PixelChecksumLabel(buffer, kWidth, kHeight));
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(buffer);
  winapi::DeleteObject(background);
  winapi::DeleteObject(segmentPen);
  winapi::DeleteDC(dc);
}

// The floor the circles are measured against: the same circles drawn by a textbook integer
// midpoint walk, eight pixels a step, straight into the back buffer's memory.
void DrawPlainMidpointCircles(benchmark::State& state) {
  const bool xorMode = state.range(0) == winapi::R2_XORPEN;
  winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  winapi::HBITMAP buffer = winapi::CreateCompatibleBitmap(nullptr, kWidth, kHeight);
  winapi::HBITMAP previous = winapi::SelectObject(dc, buffer);
  winapi::DcPixels pixels{};
  if (!winapi::GetDcPixels(dc, &pixels)) state.SkipWithError("no pixels");
  const std::uint32_t colour = 0xFFFF0000;
  auto plot = [&](int x, int y) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(kWidth) || static_cast<unsigned>(y) >= static_cast<unsigned>(kHeight)) return;
    std::uint32_t& p = pixels.firstRow[pixels.rowStep * y + x];
    p = xorMode ? (p ^ colour) | 0xFF000000 : colour;
  };
  for (auto _ : state) {
    for (const Scene::Circle& c : TheScene().circles) {
      const int cx = static_cast<int>(std::lround(c.cx)), cy = static_cast<int>(std::lround(c.cy));
      int x = static_cast<int>(std::lround(c.r)), y = 0, error = 1 - x;
      while (x >= y) {
        plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
        plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
        ++y;
        if (error < 0) {
          error += 2 * y + 1;
        } else {
          --x;
          error += 2 * (y - x) + 1;
        }
      }
    }
    benchmark::DoNotOptimize(pixels.firstRow[0]);
  }
  state.counters["circles"] = kCircleCount;
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(buffer);
  winapi::DeleteDC(dc);
}

void BM_FrameWithCopy(benchmark::State& state) { DrawFrame(state, winapi::R2_COPYPEN, kWholeFrame); }
void BM_FrameWithXor(benchmark::State& state) { DrawFrame(state, winapi::R2_XORPEN, kWholeFrame); }
// The parts of a frame on their own, to see where its time goes.
void BM_FillOnly(benchmark::State& state) { DrawFrame(state, winapi::R2_COPYPEN, kFill); }
void BM_SegmentsOnly(benchmark::State& state) { DrawFrame(state, static_cast<int>(state.range(0)), kSegments); }
void BM_CirclesOnly(benchmark::State& state) { DrawFrame(state, static_cast<int>(state.range(0)), kCircles); }

BENCHMARK(BM_FrameWithCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithXor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentsOnly)->Arg(winapi::R2_COPYPEN)->Arg(winapi::R2_XORPEN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirclesOnly)->Arg(winapi::R2_COPYPEN)->Arg(winapi::R2_XORPEN)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPlainMidpointCircles)
    ->Name("BM_PlainMidpointCircles")
    ->Arg(winapi::R2_COPYPEN)
    ->Arg(winapi::R2_XORPEN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
