// A small picture from outside played as at every redraw: one 20-point filled and outlined
// polygon, once with its points reaching sixteen million units out (the bounds of a hostile
// file) and once the same shape within the picture's frame. Both are played into a 64 x 48
// bitmap; the far one may cost no more than the pixels it can touch. Reports the time of a play
// and a checksum of the bitmap's pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/pixel_checksum.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "tests/support/platform/hand_built_metafile.h"

using namespace winapi;

namespace {

constexpr std::uint32_t kPolygonRecord = 3;
constexpr std::int32_t kFarReach = 16318238;

// A star of 20 points about (50, 50), its outer points `reach` units out.
std::vector<std::uint8_t> StarPicture(std::int32_t reach) {
  HandBuiltMetafile picture;
  picture.Pen(1, RGB(0, 0, 0)).Select(1).Brush(2, RGB(0, 0, 200)).Select(2);
  std::vector<std::uint32_t> words{0, 0, 0, 0, 20};
  for (int i = 0; i < 20; ++i) {
    const double angle = i * 3.14159265358979 / 10;
    const double radius = i % 2 == 0 ? reach : 30;
    words.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(50 + radius * std::cos(angle)))));
    words.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(50 + radius * std::sin(angle)))));
  }
  picture.Record(kPolygonRecord, words);
  return picture.Bytes();
}

void PlayInto64By48(benchmark::State& state, std::int32_t reach) {
  const std::vector<std::uint8_t> bytes = StarPicture(reach);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
  HBITMAP old = SelectObject(dc, bitmap);
  const RECT rect{0, 0, 64, 48};
  for (auto _ : state) {
    PatBlt(dc, 0, 0, 64, 48, WHITENESS);
    benchmark::DoNotOptimize(PlayEnhMetaFileBits(dc, bytes.data(), static_cast<unsigned>(bytes.size()), &rect));
  }
  state.SetLabel(PixelChecksumLabel(bitmap, 64, 48));
  state.counters["bytes"] = static_cast<double>(bytes.size());
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

void BM_MetafilePolygonWithFarPoints(benchmark::State& state) { PlayInto64By48(state, kFarReach); }
void BM_MetafilePolygonWithinItsFrame(benchmark::State& state) { PlayInto64By48(state, 45); }
// Points beyond the reach of the exact line walk: the polygon takes the general path.
void BM_MetafilePolygonWithFartherPoints(benchmark::State& state) { PlayInto64By48(state, 1000000000); }

BENCHMARK(BM_MetafilePolygonWithFarPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetafilePolygonWithinItsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetafilePolygonWithFartherPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
