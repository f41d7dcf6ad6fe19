// Thin solid lines, thinly outlined polygons and rectangles take fast paths that write their pixels without
// collecting spans first; these tests hold them to the rules the collecting paths follow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "tests/support/platform/pixel_canvas.h"

using namespace winapi;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The pixels of a one-pixel line from a to b inside the canvas, written out from the rule: one
// pixel a step along the longer axis, the last one left out, the other coordinate the nearest
// with halves going toward +infinity.
std::vector<std::uint8_t> LinePixels(POINT a, POINT b) {
  std::vector<std::uint8_t> map(static_cast<std::size_t>(kWidth) * kHeight, 0);
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t major = xMajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
  const std::int64_t minor = xMajor ? dy : dx;
  const std::int64_t step = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t m0 = xMajor ? a.x : a.y, n0 = xMajor ? a.y : a.x;
  const std::int64_t limit = xMajor ? kWidth : kHeight;
  // Only the steps whose major coordinate lies on the canvas, so that far ends cost nothing.
  const std::int64_t first = std::max<std::int64_t>(0, step > 0 ? -m0 : m0 - limit + 1);
  const std::int64_t end = std::min<std::int64_t>(major, step > 0 ? limit - m0 : m0 + 1);
  for (std::int64_t t = first; t < end; ++t) {
    const std::int64_t m = m0 + step * t;
    const std::int64_t n = n0 + FloorDivide(2 * t * minor + major, 2 * major);
    const std::int64_t x = xMajor ? m : n, y = xMajor ? n : m;
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) map[static_cast<std::size_t>(y * kWidth + x)] = 1;
  }
  return map;
}

std::vector<std::uint8_t> Differing(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after) {
  std::vector<std::uint8_t> map(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) map[i] = before[i] != after[i] ? 1 : 0;
  return map;
}

// Random ends: mostly near the canvas, so that lines cross its edges; some far out, and a few
// beyond the range the fast path solves exactly.
std::vector<std::pair<POINT, POINT>> SomeLines(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> nearX(-40, kWidth + 40), nearY(-40, kHeight + 40), far(-3000000, 3000000);
  std::vector<std::pair<POINT, POINT>> lines;
  for (int i = 0; i < 300; ++i) {
    POINT a{nearX(random), nearY(random)}, b{nearX(random), nearY(random)};
    if (i % 10 == 0) b = POINT{far(random), far(random)};
    if (i % 50 == 0) a = POINT{-40000000, a.y};
    lines.push_back({a, b});
  }
  lines.push_back({POINT{5, 5}, POINT{5, 5}});             // nothing
  lines.push_back({POINT{-10, 20}, POINT{kWidth + 9, 21}});  // through, almost flat
  lines.push_back({POINT{60, -5}, POINT{59, kHeight + 5}}); // through, almost upright
  return lines;
}

TEST(ThinLines, EveryLineHasExactlyThePixelsOfItsWalkOnce) {
  for (const auto& [a, b] : SomeLines(17)) {
    const std::vector<std::uint8_t> expected = LinePixels(a, b);
    // Not drawn twice gives the image back, so each pixel is touched once.
    PixelCanvas canvas(kWidth, kHeight);
    canvas.FillRandom(3);
    const auto original = canvas.Pixels();
    SetROP2(canvas.dc, R2_NOT);
    MoveToEx(canvas.dc, a.x, a.y, nullptr);
    LineTo(canvas.dc, b.x, b.y);
    ASSERT_EQ(Differing(original, canvas.Pixels()), expected) << a.x << "," << a.y << " to " << b.x << "," << b.y;
    // The same segment as a polyline of three points (its second piece empty) goes through the
    // collecting path.
    PixelCanvas collected(kWidth, kHeight);
    collected.FillRandom(3);
    SetROP2(collected.dc, R2_NOT);
    const POINT path[] = {a, b, b};
    Polyline(collected.dc, path, 3);
    ASSERT_EQ(Differing(original, collected.Pixels()), expected) << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
}

// Under a clip rectangle the fast path walks only the steps inside it: a line has the pixels of
// its walk that lie in the clip, each once.
TEST(ThinLines, ClippedLinesHaveThePixelsOfTheirWalkInsideTheClip) {
  struct Clip {
    const char* what;
    RECT first;
  };
  const Clip clips[] = {
      {"inner rectangle", RECT{17, 11, 83, 64}},
      {"reaching past the canvas", RECT{-20, 30, 70, kHeight + 20}},
      {"one column", RECT{40, 0, 41, kHeight}},
  };
  for (const Clip& clip : clips) {
    auto inside = [&clip](std::size_t i) {
      const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
      auto in = [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
      return in(clip.first);
    };
    for (const auto& [a, b] : SomeLines(29)) {
      std::vector<std::uint8_t> expected = LinePixels(a, b);
      for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = expected[i] && inside(i);
      PixelCanvas canvas(kWidth, kHeight);
      canvas.FillRandom(5);
      const auto original = canvas.Pixels();
      IntersectClipRect(canvas.dc, clip.first.left, clip.first.top, clip.first.right, clip.first.bottom);
      SetROP2(canvas.dc, R2_NOT);
      MoveToEx(canvas.dc, a.x, a.y, nullptr);
      LineTo(canvas.dc, b.x, b.y);
      ASSERT_EQ(Differing(original, canvas.Pixels()), expected)
          << clip.what << ": " << a.x << "," << a.y << " to " << b.x << "," << b.y;
    }
  }
}

// Several segments handed over at once paint, in turn, what each paints through LineTo with the
// pen selected, in the DC's mode and clip rectangle; a pen or a DC the fast path does not cover
// (a wide pen, a picture) refuses them all with nothing drawn.
TEST(ThinLines, SegmentsHandedOverTogetherPaintWhatEachPaintsSelected) {
  const std::vector<std::pair<POINT, POINT>> lines = SomeLines(41);
  for (const bool clipped : {false, true}) {
    for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
      for (std::size_t first = 0; first + 3 <= lines.size(); first += 3) {
        PixelCanvas selected(kWidth, kHeight), handed(kWidth, kHeight);
        selected.FillRandom(static_cast<std::uint32_t>(first + 7));
        handed.FillRandom(static_cast<std::uint32_t>(first + 7));
        for (PixelCanvas* canvas : {&selected, &handed}) {
          SetROP2(canvas->dc, rop2);
          if (clipped) IntersectClipRect(canvas->dc, 17, 11, 83, 64);
        }
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        const HPEN old = SelectObject(selected.dc, pen);
        POINT ends[6];
        for (std::size_t i = 0; i < 3; ++i) {
          const auto& [a, b] = lines[first + i];
          MoveToEx(selected.dc, a.x, a.y, nullptr);
          LineTo(selected.dc, b.x, b.y);
          ends[2 * i] = a;
          ends[2 * i + 1] = b;
        }
        SelectObject(selected.dc, old);
        DeleteObject(pen);
        ASSERT_TRUE(SolidSegments(handed.dc, ends, 3, 1, kRed));
        ASSERT_EQ(handed.Pixels(), selected.Pixels()) << "lines from " << first << " clipped " << clipped << " rop " << rop2;
      }
    }
  }
  PixelCanvas canvas(kWidth, kHeight);
  canvas.FillRandom(9);
  const auto before = canvas.Pixels();
  const POINT ends[] = {{1, 1}, {50, 40}, {3, 80}, {100, 2}};
  EXPECT_FALSE(SolidSegments(canvas.dc, ends, 2, 3, kRed));  // a wide pen
  EXPECT_FALSE(SolidSegments(HDC{}, ends, 2, 1, kRed));
  EXPECT_EQ(canvas.Pixels(), before);
  // A picture records the selected pen, so its lines go through Polyline.
  HDC picture = CreateMetaFile(nullptr);
  ASSERT_NE(picture, HDC{});
  EXPECT_FALSE(SolidSegments(picture, ends, 2, 1, kRed));
  DeleteMetaFile(CloseMetaFile(picture));
}

// A polygon drawn with a red one-pixel pen and a blue brush, on white.
std::vector<COLORREF> OutlinedPolygon(const std::vector<POINT>& points, int fillMode, const RECT* clip) {
  PixelCanvas canvas(kWidth, kHeight);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(canvas.dc, pen);
  SelectObject(canvas.dc, brush);
  SetPolyFillMode(canvas.dc, fillMode);
  if (clip) IntersectClipRect(canvas.dc, clip->left, clip->top, clip->right, clip->bottom);
  Polygon(canvas.dc, points.data(), static_cast<int>(points.size()));
  auto pixels = canvas.Pixels();
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
  return pixels;
}

// What it should be, from the other paths: the fill alone (no pen) less the closed outline drawn
// as a polyline, in blue, and that outline in red.
std::vector<COLORREF> ExpectedPolygon(const std::vector<POINT>& points, int fillMode, const RECT* clip) {
  PixelCanvas fill(kWidth, kHeight);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(fill.dc, GetStockObject(NULL_PEN));
  SelectObject(fill.dc, brush);
  SetPolyFillMode(fill.dc, fillMode);
  Polygon(fill.dc, points.data(), static_cast<int>(points.size()));
  SelectObject(fill.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);

  PixelCanvas outline(kWidth, kHeight);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  SelectObject(outline.dc, pen);
  std::vector<POINT> closed = points;
  closed.push_back(points.front());
  Polyline(outline.dc, closed.data(), static_cast<int>(closed.size()));
  SelectObject(outline.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);

  std::vector<COLORREF> expected = fill.Pixels();
  const std::vector<COLORREF> line = outline.Pixels();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (line[i] == kRed) expected[i] = kRed;
    const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
    if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) expected[i] = kWhite;
  }
  return expected;
}

TEST(ThinlyOutlinedPolygons, PaintTheirFillLessTheirOutlineThenTheOutline) {
  std::mt19937 random(29);
  std::uniform_int_distribution<int> x(-30, kWidth + 30), y(-30, kHeight + 30), vertices(2, 9);
  const RECT clip{20, 15, 90, 70};
  for (int i = 0; i < 120; ++i) {
    std::vector<POINT> points(static_cast<std::size_t>(vertices(random)));
    for (POINT& p : points) p = POINT{x(random), y(random)};
    if (i % 7 == 0) points[0] = points[1];  // a repeated vertex
    if (i % 11 == 0) points.push_back(POINT{points[0].x + 40, points[0].y});  // a flat edge
    const int fillMode = i % 2 == 0 ? ALTERNATE : WINDING;
    const RECT* clipped = i % 5 == 0 ? &clip : nullptr;
    ASSERT_EQ(OutlinedPolygon(points, fillMode, clipped), ExpectedPolygon(points, fillMode, clipped)) << "polygon " << i;
  }
}

TEST(ThinlyOutlinedPolygons, TouchEachPixelOnce) {
  // Crossing and backtracking edges meet in many pixels; with NOT for pen and brush alike,
  // drawing twice must give the image back.
  const std::vector<std::vector<POINT>> shapes = {
      {{5, 80}, {60, 2}, {115, 80}, {2, 30}, {118, 30}},
      {{10, 10}, {100, 50}, {20, 20}, {110, 80}},
      {{-20, 40}, {140, 45}, {60, -30}, {62, 120}},
  };
  for (const auto& points : shapes) {
    PixelCanvas canvas(kWidth, kHeight);
    canvas.FillRandom(8);
    const auto original = canvas.Pixels();
    SetROP2(canvas.dc, R2_NOT);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    Polygon(canvas.dc, points.data(), static_cast<int>(points.size()));
    EXPECT_NE(canvas.Pixels(), original);
    Polygon(canvas.dc, points.data(), static_cast<int>(points.size()));
    EXPECT_EQ(canvas.Pixels(), original);
  }
}

// The pixels of a rectangle written out from the rule: in a one-pixel pen its edge rows and
// columns in the pen and the rest in the brush; without a pen the box less its right column and
// bottom row in the brush. Outside the clip (when given) nothing changes.
std::vector<COLORREF> ExpectedRectangle(const RECT& box, bool pen, const RECT* clip) {
  std::vector<COLORREF> expected(static_cast<std::size_t>(kWidth) * kHeight, kWhite);
  const std::int64_t right = pen ? box.right : std::int64_t{box.right} - 1;
  const std::int64_t bottom = pen ? box.bottom : std::int64_t{box.bottom} - 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x < box.left || x >= right || y < box.top || y >= bottom) continue;
      if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) continue;
      const bool edge = x == box.left || x == right - 1 || y == box.top || y == bottom - 1;
      expected[static_cast<std::size_t>(y * kWidth + x)] = pen && edge ? kRed : kBlue;
    }
  }
  return expected;
}

TEST(ThinlyOutlinedRectangles, HaveTheirRulePixelsOnceInsideTheBitmapAndTheClip) {
  const RECT boxes[] = {
      {10, 8, 60, 40},      {-20, -15, 30, 25},        {100, 70, 150, 130},       {5, 5, 6, 50},
      {5, 5, 50, 6},        {7, 7, 9, 9},              {7, 7, 8, 8},              {-5, 30, kWidth + 5, 31},
      {40, -50, 41, kHeight + 50}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {30, 30, 30, 40}, {-3000000, 20, 3000000, 50},
  };
  const RECT clip{20, 15, 90, 70};
  for (const bool pen : {true, false}) {
    for (const bool clipped : {false, true}) {
      for (const RECT& box : boxes) {
        PixelCanvas canvas(kWidth, kHeight);
        HPEN red = CreatePen(PS_SOLID, 0, kRed);
        HBRUSH blue = CreateSolidBrush(kBlue);
        SelectObject(canvas.dc, pen ? red : GetStockObject(NULL_PEN).As<GdiObjectKind::kPen>());
        SelectObject(canvas.dc, blue);
        if (clipped) IntersectClipRect(canvas.dc, clip.left, clip.top, clip.right, clip.bottom);
        EXPECT_TRUE(Rectangle(canvas.dc, box.left, box.top, box.right, box.bottom));
        EXPECT_EQ(canvas.Pixels(), ExpectedRectangle(box, pen, clipped ? &clip : nullptr))
            << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom << (pen ? " pen" : "")
            << (clipped ? " clipped" : "");
        // Drawn again with NOT for pen and brush alike, each pixel changed once gives the image back.
        SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
        canvas.Fill(kWhite);
        const auto original = canvas.Pixels();
        SetROP2(canvas.dc, R2_NOT);
        Rectangle(canvas.dc, box.left, box.top, box.right, box.bottom);
        Rectangle(canvas.dc, box.left, box.top, box.right, box.bottom);
        EXPECT_EQ(canvas.Pixels(), original);
        SetROP2(canvas.dc, R2_COPYPEN);
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN).As<GdiObjectKind::kPen>());
        DeleteObject(red);
        DeleteObject(blue);
      }
    }
  }
}

}  // namespace
