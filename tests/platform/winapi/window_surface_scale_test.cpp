// A window surface of a dense screen: its DC is addressed in logical pixels while it draws at the
// screen's resolution. Shapes of the exact rasterizer are its scale-1 pixels as blocks; text is
// drawn from the font at the screen's resolution; buffers made compatible with it share its scale.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>

#include "platform/winapi/gdi.h"
#include "platform/winapi/text_out.h"
#include "tests/platform/installed_fonts.h"

using namespace winapi;

namespace {

constexpr int kWidth = 90;
constexpr int kHeight = 60;

// The window's pixels as an image, top row first.
QImage SurfacePixels(HWND window) {
  int width = 0, height = 0;
  std::ptrdiff_t step = 0;
  const std::uint32_t* pixels = WindowSurfacePixels(window, &width, &height, &step);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), pixels + step * y, static_cast<std::size_t>(width) * 4);
  return image;
}

// Draws on a white window surface of the scale and answers its pixels.
QImage Drawn(int scale, const std::function<void(HDC)>& draw, int width = kWidth) {
  HWND window = CreateWindowSurface(width, kHeight, scale);
  HDC dc = GetDC(window);
  const RECT all{0, 0, width, kHeight};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  draw(dc);
  QImage image = SurfacePixels(window);
  ReleaseDC(window, dc);
  DestroyWindowSurface(window);
  return image;
}

void LineWith(HDC dc, int style, int width, POINT from, POINT to) {
  HPEN pen = CreatePen(style, width, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST(WindowSurfaceScale, ShapesAreTheirScaleOnePixelsAsBlocks) {
  const struct {
    const char* what;
    std::function<void(HDC)> draw;
  } cases[] = {
      {"a one-pixel line", [](HDC dc) { MoveToEx(dc, 5, 7, nullptr); LineTo(dc, 80, 41); }},
      {"a dotted line", [](HDC dc) { LineWith(dc, PS_DOT, 1, POINT{3, 50}, POINT{85, 12}); }},
      {"a wide line", [](HDC dc) { LineWith(dc, PS_SOLID, 3, POINT{10, 10}, POINT{70, 30}); }},
      {"an ellipse, filled", [](HDC dc) {
         HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
         HGDIOBJ old = SelectObject(dc, green);
         Ellipse(dc, 12, 6, 61, 47);
         SelectObject(dc, old);
         DeleteObject(green);
       }},
      {"a polygon through a clip rectangle", [](HDC dc) {
         IntersectClipRect(dc, 20, 0, 60, 40);
         const POINT points[] = {{2, 2}, {88, 20}, {30, 58}};
         Polygon(dc, points, 3);
         SelectClipRgn(dc, nullptr);
       }},
      {"an exclusive-or rectangle", [](HDC dc) {
         SetROP2(dc, R2_XORPEN);
         Rectangle(dc, 15, 15, 50, 45);
         Rectangle(dc, 30, 5, 70, 35);
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const QImage single = Drawn(1, test.draw);
    const QImage dense = Drawn(2, test.draw);
    ASSERT_EQ(dense.size(), QSize(2 * kWidth, 2 * kHeight));
    EXPECT_EQ(dense, single.scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
}

TEST(WindowSurfaceScale, TextIsDrawnAtTheScreensResolution) {
  UseInstalledFonts();
  LOGFONT description{};
  description.lfHeight = -14;
  description.lfWeight = 400;
  const auto text = [&description](HDC dc) {
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 6, 20, "Angle ABC", 9);
    SelectObject(dc, old);
    DeleteObject(font);
  };
  const QImage single = Drawn(1, text);
  const QImage dense = Drawn(2, text);
  // Where the glyphs' ink lies, the same place at both scales; inside it, more than blocks.
  auto inkBox = [](const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  };
  const QRect small = inkBox(single), large = inkBox(dense);
  ASSERT_FALSE(small.isEmpty());
  EXPECT_NEAR(large.left(), 2 * small.left(), 3);
  EXPECT_NEAR(large.top(), 2 * small.top(), 3);
  EXPECT_NEAR(large.width(), 2 * small.width(), 6);
  EXPECT_NEAR(large.height(), 2 * small.height(), 4);
  EXPECT_NE(dense, single.scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// A long run drawn at scale 2 ends where its measured extent says, as it does at scale 1: the
// glyphs are spaced by the logical advances the layout measured, so that the next run (a unit,
// the degree sign) follows without a gap or an overlap.
TEST(WindowSurfaceScale, ARunAtScaleTwoEndsWhereItsMeasuredExtentSays) {
  UseInstalledFonts();
  constexpr char kRun[] = "m=1234567890.12345 cm";
  constexpr int kLength = static_cast<int>(sizeof kRun) - 1;
  constexpr int kLeft = 4;
  for (const int height : {-11, -13, -16}) {
    SCOPED_TRACE(height);
    LOGFONT description{};
    description.lfHeight = height;
    description.lfWeight = 400;
    int measured = 0;
    const auto text = [&](HDC dc) {
      HFONT font = CreateFontIndirect(&description);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SIZE size{};
      ASSERT_TRUE(GetTextExtentPoint32(dc, kRun, kLength, &size));
      measured = size.cx;
      TextOut(dc, kLeft, 20, kRun, kLength);
      SelectObject(dc, old);
      DeleteObject(font);
    };
    auto inkRight = [](const QImage& image) {
      int right = -1;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) right = std::max(right, x);
        }
      }
      return right;
    };
    constexpr int kWide = 320;
    const int single = inkRight(Drawn(1, text, kWide));
    const int singleMeasured = measured;
    const int dense = inkRight(Drawn(2, text, kWide));
    ASSERT_LT(single, kWide - 4);
    ASSERT_GT(single, kLeft);
    EXPECT_EQ(measured, singleMeasured) << "the layout measures the same at both scales";
    // The last glyph's ink ends within a logical pixel or so of where it does at scale 1.
    EXPECT_NEAR(dense, 2 * single + 1, 3) << "measured " << measured;
  }
}

TEST(WindowSurfaceScale, TheWindowIsAddressedInLogicalPixelsAndItsBuffersShareItsScale) {
  HWND window = CreateWindowSurface(kWidth, kHeight, 2);
  HDC dc = GetDC(window);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  // A back buffer made for the window has its resolution; drawn into and copied, it arrives whole.
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP pixels = CreateCompatibleBitmap(dc, kWidth, kHeight);
  BITMAP size{};
  GetObject(pixels, sizeof size, &size);
  EXPECT_EQ(size.bmWidth, 2 * kWidth);
  EXPECT_EQ(size.bmHeight, 2 * kHeight);
  HGDIOBJ old = SelectObject(buffer, pixels);
  const RECT spot{10, 10, 13, 12};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(buffer, &spot, red);
  ASSERT_TRUE(BitBlt(dc, 0, 0, kWidth, kHeight, buffer, 0, 0, SRCCOPY));
  const QImage shown = SurfacePixels(window);
  EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(25, 23) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(shown.pixel(26, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(shown.pixel(20, 24) & 0xFFFFFF, 0xFF0000u);
  // A device pixel maps back to the logical pixel whose block holds it.
  POINT points[] = {{25, 23}, {26, 24}};
  DPtoLP(dc, points, 2);
  EXPECT_EQ(points[0].x, 12);
  EXPECT_EQ(points[0].y, 11);
  EXPECT_EQ(points[1].x, 13);
  EXPECT_EQ(points[1].y, 12);
  SelectObject(buffer, old);
  DeleteObject(red);
  DeleteObject(pixels);
  DeleteDC(buffer);
  ReleaseDC(window, dc);
  DestroyWindowSurface(window);
}

}  // namespace
