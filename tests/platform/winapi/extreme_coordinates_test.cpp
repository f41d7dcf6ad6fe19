// Coordinates at the ends of the 32-bit range reach every drawing, text, mapping, region and
// blit call without overflowing (the sanitizers stop the test at the first overflow) and give the
// pixels that nearby coordinates would.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/text_out.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/pixel_canvas.h"

using namespace winapi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

constexpr int kExtremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 5, INT_MAX - 1, INT_MAX};

// Every call that takes coordinates, with the four given values in its coordinate places.
void DrawEverything(const PixelCanvas& canvas, HDC source, int a, int b, int c, int d) {
  HDC dc = canvas.dc;
  const RECT rect{a, b, c, d};
  const POINT points[] = {{a, b}, {c, d}, {a, d}, {c, b}};
  FillRect(dc, &rect, GetStockObject(GRAY_BRUSH).As<GdiObjectKind::kBrush>());
  FrameRect(dc, &rect, GetStockObject(BLACK_BRUSH).As<GdiObjectKind::kBrush>());
  PatBlt(dc, a, b, c, d, PATINVERT);
  BitBlt(dc, a, b, c, d, source, c, d, SRCCOPY);
  BitBlt(dc, a, b, c, d, source, c, d, SRCINVERT);
  StretchBlt(dc, a, b, c, d, source, b, a, d, c, SRCCOPY);
  Rectangle(dc, a, b, c, d);
  Ellipse(dc, a, b, c, d);
  Arc(dc, a, b, c, d, c, d, a, b);
  Pie(dc, a, b, c, d, c, b, a, d);
  Chord(dc, a, b, c, d, a, b, c, d);
  Polygon(dc, points, 4);
  Polyline(dc, points, 4);
  MoveToEx(dc, a, b, nullptr);
  LineTo(dc, c, d);
  SetPixel(dc, a, b, kBlack);
  GetPixel(dc, c, d);
  TextOut(dc, a, b, "Ag_", 3);
  RECT box = rect;
  DrawText(dc, "Ag_", 3, &box, DT_CALCRECT);
  DrawText(dc, "Ag_", 3, &box, 0);
  IntersectClipRect(dc, a, b, c, d);
  Rectangle(dc, a, b, c, d);
  IntersectClipRect(dc, c, d, a, b);
  Ellipse(dc, a, b, c, d);
  SelectClipRgn(dc, nullptr);
}

TEST(ExtremeCoordinates, EveryCallTakesTheEndsOfTheRangeWithEveryPenBrushAndOrigin) {
  UseInstalledFonts();  // text is drawn too
  PixelCanvas canvas(24, 16);
  PixelCanvas source(8, 8, RGB(10, 20, 30));
  HPEN dotted = CreatePen(PS_DOT, 0, RGB(0, 0, 255));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 128, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
  struct Tools {
    HGDIOBJ pen;
    HGDIOBJ brush;
    int rop2;
    POINT brushOrigin;
  };
  const Tools tools[] = {
      {GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH), R2_COPYPEN, {0, 0}},
      {GetStockObject(NULL_PEN), GetStockObject(BLACK_BRUSH), R2_XORPEN, {INT_MAX, INT_MIN}},
      {dotted, hatch, R2_COPYPEN, {INT_MIN, INT_MAX}},
      {wide, GetStockObject(NULL_BRUSH), R2_NOT, {INT_MAX, INT_MAX}},
  };
  for (const Tools& t : tools) {
    SelectObject(canvas.dc, t.pen);
    SelectObject(canvas.dc, t.brush);
    SetROP2(canvas.dc, t.rop2);
    SetBrushOrgEx(canvas.dc, t.brushOrigin.x, t.brushOrigin.y, nullptr);
    for (const int a : kExtremes) {
      for (const int b : kExtremes) {
        for (const int c : kExtremes) {
          for (const int d : kExtremes) DrawEverything(canvas, source.dc, a, b, c, d);
        }
      }
    }
  }
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(dotted);
  DeleteObject(wide);
  DeleteObject(hatch);
}

TEST(ExtremeCoordinates, RectanglesAcrossTheWholeRangeCoverTheBitmap) {
  PixelCanvas canvas(12, 8);
  const RECT whole{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  ASSERT_TRUE(FillRect(canvas.dc, &whole, GetStockObject(BLACK_BRUSH).As<GdiObjectKind::kBrush>()));
  EXPECT_EQ(canvas.At(0, 0), kBlack);
  EXPECT_EQ(canvas.At(11, 7), kBlack);
  ASSERT_TRUE(FillRect(canvas.dc, &whole, GetStockObject(WHITE_BRUSH).As<GdiObjectKind::kBrush>()));
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  // A box whose right edge is the lowest integer holds nothing, with or without a pen.
  SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
  for (const HGDIOBJ pen : {GetStockObject(NULL_PEN), GetStockObject(BLACK_PEN)}) {
    SelectObject(canvas.dc, pen);
    EXPECT_TRUE(Rectangle(canvas.dc, INT_MIN, INT_MIN, INT_MIN, INT_MIN));
    EXPECT_TRUE(Ellipse(canvas.dc, INT_MIN, 0, INT_MIN, 8));
  }
  EXPECT_EQ(canvas.NonWhite(), std::vector<std::uint8_t>(12 * 8, 0));
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
}

TEST(ExtremeCoordinates, ALineFromOneCornerOfTheRangeToTheOtherCrossesTheBitmapOnItsDiagonal) {
  HPEN dotted = CreatePen(PS_DOT, 0, kBlack);
  for (const HGDIOBJ pen : {GetStockObject(BLACK_PEN), HGDIOBJ(dotted)}) {
    PixelCanvas canvas(10, 10);
    SelectObject(canvas.dc, pen);
    MoveToEx(canvas.dc, INT_MIN, INT_MIN, nullptr);
    ASSERT_TRUE(LineTo(canvas.dc, INT_MAX, INT_MAX));
    int onDiagonal = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        if (x != y) ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
        else if (canvas.At(x, y) == kBlack) ++onDiagonal;
      }
    }
    // The dots alternate; the solid line has every pixel.
    EXPECT_EQ(onDiagonal, pen == HGDIOBJ(dotted) ? 5 : 10);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  }
  DeleteObject(dotted);
}

// A pattern anchored at an end of the range falls where an anchor a whole number of patterns
// nearer puts it: 2^31 is a multiple of the 8-pixel hatch.
TEST(ExtremeCoordinates, BrushOriginsAtTheEndsOfTheRangeAnchorPatternsAsNearOnesDo) {
  HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, kBlack);
  struct Case {
    POINT far;
    POINT near;
  };
  const Case cases[] = {
      {{INT_MIN, INT_MIN}, {0, 0}},
      {{INT_MAX, INT_MAX}, {-1, -1}},
      {{INT_MIN, INT_MAX}, {0, 7}},
  };
  const RECT area{0, 0, 20, 12};
  for (const Case& c : cases) {
    std::vector<COLORREF> images[2];
    for (int k = 0; k < 2; ++k) {
      PixelCanvas canvas(20, 12);
      const POINT origin = k == 0 ? c.far : c.near;
      SetBrushOrgEx(canvas.dc, origin.x, origin.y, nullptr);
      FillRect(canvas.dc, &area, hatch);  // through the blits
      SelectObject(canvas.dc, hatch);
      SelectObject(canvas.dc, GetStockObject(NULL_PEN));
      Ellipse(canvas.dc, 2, 2, 18, 11);  // through the span painter
      SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
      SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
      images[k] = canvas.Pixels();
    }
    EXPECT_EQ(images[0], images[1]) << c.far.x << "," << c.far.y;
  }
  DeleteObject(hatch);
}

// A blit whose areas reach across the whole range once mapped copies the pixels that lie under
// one another.
TEST(ExtremeCoordinates, ABlitAcrossTheWholeRangeCopiesThePixelsUnderEachOther) {
  PixelCanvas canvas(10, 10);
  PixelCanvas source(4, 4, RGB(1, 2, 3));
  for (HDC dc : {canvas.dc, source.dc}) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 4, 4, nullptr);
  }
  ASSERT_TRUE(BitBlt(canvas.dc, -INT_MAX / 2, -INT_MAX / 2, INT_MAX, INT_MAX, source.dc, -INT_MAX / 2, -INT_MAX / 2,
                     SRCCOPY));
  SetMapMode(canvas.dc, MM_TEXT);
  EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(4, 4), kWhite);  // no source pixel there: left alone
}

// Each thread's shape memory starts empty: a polygon all of whose corners are one point, drawn
// on a fresh thread, sorts rows that hold nothing and draws nothing.
// A filled star whose points reach millions of pixels out is worked out only where it crosses
// the bitmap: its pixels are those of the same star reaching further still, which takes the
// general path.
TEST(ExtremeCoordinates, APolygonReachingFarOutPaintsWhatTheSameShapeReachingFurtherPaints) {
  const auto star = [](double reach) {
    std::vector<POINT> points;
    for (int i = 0; i < 20; ++i) {
      const double angle = i * 3.14159265358979 / 10;
      const double radius = i % 2 == 0 ? reach : 12;
      points.push_back(POINT{static_cast<int>(std::lround(32 + radius * std::cos(angle))),
                             static_cast<int>(std::lround(24 + radius * std::sin(angle)))});
    }
    PixelCanvas canvas(64, 48);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    HGDIOBJ old = SelectObject(canvas.dc, blue);
    EXPECT_TRUE(Polygon(canvas.dc, points.data(), static_cast<int>(points.size())));
    SelectObject(canvas.dc, old);
    DeleteObject(blue);
    return canvas.Pixels();
  };
  const std::vector<COLORREF> far = star(10000000);  // within the exact walk of the outline
  EXPECT_EQ(far, star(1000000000));
  EXPECT_NE(std::count(far.begin(), far.end(), RGB(0, 0, 200)), 0);
}

TEST(ExtremeCoordinates, APointLikePolygonOnAFreshThreadDrawsNothing) {
  PixelCanvas canvas(8, 8);
  SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
  const POINT point[] = {{3, 3}, {3, 3}, {3, 3}};
  BOOL drawn = FALSE;
  std::thread([&] { drawn = Polygon(canvas.dc, point, 3); }).join();
  EXPECT_TRUE(drawn);
  EXPECT_EQ(canvas.NonWhite(), std::vector<std::uint8_t>(8 * 8, 0));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
}

}  // namespace
