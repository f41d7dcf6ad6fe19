/*
 * Drives the GDI layer through its drawing calls on off-screen canvases and checks the outcome in
 * handles, return values and single pixels. Most tests follow one path: build a PixelCanvas,
 * select objects into its dc, draw, then read back through At or Pixels. Expected pixels come from
 * positions worked out by hand, from a formula that maps a pixel back to its origin, or from a
 * second drawing that must match. State stays in the dc between calls, so viewport and window
 * origins go back to zero before pixels are read, and created objects are deselected before they
 * are deleted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/winapi/gdi.h"
#include "tests/support/platform/pixel_canvas.h"

using namespace winapi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A handle is a slot index plus a generation. Deleting the first pen frees its slot, and the
// second pen takes the same index with another generation, so calls have to compare both. If the
// index alone counted, the old handle would select, describe or delete the second pen.
TEST(GdiHandles, AStaleHandleFindsNothingEvenWhenItsSlotIsReused) {
  PixelCanvas canvas(4, 4);
  HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(first));
  HPEN second = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  EXPECT_EQ(second.index, first.index);  // the slot was given out again
  EXPECT_NE(second.generation, first.generation);
  EXPECT_FALSE(SelectObject(canvas.dc, first));
  EXPECT_FALSE(DeleteObject(first));
  LOGPEN pen{};
  // GetObject answers with the number of bytes it wrote, so 0 means the handle was not found,
  // while the live pen gives the full size of LOGPEN.
  EXPECT_EQ(GetObject(first, sizeof pen, &pen), 0);
  ASSERT_EQ(GetObject(second, sizeof pen, &pen), static_cast<int>(sizeof pen));
  EXPECT_EQ(pen.lopnColor, RGB(4, 5, 6));
  EXPECT_TRUE(DeleteObject(second));
}

TEST(GdiHandles, SelectedAndStockObjectsAreNotDeleted) {
  PixelCanvas canvas(4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HBRUSH previous = SelectObject(canvas.dc, brush);
  // A brush is refused for as long as a dc holds it. Selecting the previous brush back releases
  // it, and the same call then succeeds.
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(canvas.dc, previous);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(GetStockObject(NULL_BRUSH)));
  EXPECT_FALSE(DeleteObject(canvas.bitmap));  // selected into the canvas
}

TEST(DeviceContext, RestoreBringsBackTheSavedObjectsAndModes) {
  PixelCanvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  const HGDIOBJ original = GetCurrentObject(canvas.dc, GdiObjectKind::kPen);
  // The returned level names this saved state absolutely, whereas a negative argument to RestoreDC
  // counts back from the newest one. Both forms are used below.
  const int level = SaveDC(canvas.dc);
  SelectObject(canvas.dc, pen);
  SetROP2(canvas.dc, R2_XORPEN);
  SetBkMode(canvas.dc, TRANSPARENT);
  // This second save holds the XOR mode and the red pen, so the R2_NOT set next is what the
  // restore by -1 has to throw away.
  SaveDC(canvas.dc);
  SetROP2(canvas.dc, R2_NOT);
  EXPECT_TRUE(RestoreDC(canvas.dc, -1));
  EXPECT_EQ(GetROP2(canvas.dc), R2_XORPEN);
  // Goes back to the state before the pen was selected and removes that save too, which leaves the
  // stack empty for the failing restore below.
  EXPECT_TRUE(RestoreDC(canvas.dc, level));
  EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(canvas.dc, GdiObjectKind::kPen), original);
  EXPECT_FALSE(RestoreDC(canvas.dc, -1));  // nothing saved any more
  // Succeeds only because the restore took the pen out of the dc; a pen still selected would be
  // refused.
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(DeviceContext, MappingMovesDrawingByTheOrigins) {
  PixelCanvas canvas(20, 20);
  SetViewportOrgEx(canvas.dc, 5, 6, nullptr);
  SetWindowOrgEx(canvas.dc, 1, 1, nullptr);
  // A logical point loses the window origin and gains the viewport origin: x is 3 - 1 + 5 = 7 and
  // y is 4 - 1 + 6 = 9.
  SetPixel(canvas.dc, 3, 4, kBlack);
  SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
  SetWindowOrgEx(canvas.dc, 0, 0, nullptr);
  EXPECT_EQ(canvas.At(7, 9), kBlack);
}

TEST(DeviceContext, LinesLeaveOutTheirLastPixel) {
  PixelCanvas canvas(10, 10);
  MoveToEx(canvas.dc, 1, 2, nullptr);
  LineTo(canvas.dc, 6, 2);
  // The line from 1 to 6 blackens columns 1 to 5. Column 6 must stay white, because the next check
  // relies on the second line being the one that paints it.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.At(x, 2) == kBlack, x >= 1 && x < 6) << "x " << x;
  // The next line starts where the last one ended.
  LineTo(canvas.dc, 6, 5);
  EXPECT_EQ(canvas.At(6, 2), kBlack);
  // A diagonal reaches its end's neighbour and not the end.
  MoveToEx(canvas.dc, 0, 4, nullptr);
  // Steps through (0, 4), (1, 5), (2, 6) and (3, 7), and stops short of (4, 8).
  LineTo(canvas.dc, 4, 8);
  EXPECT_EQ(canvas.At(3, 7), kBlack);
  EXPECT_EQ(canvas.At(4, 8), kWhite);
}

struct BoxCase {
  const char* name;
  std::function<BOOL(HDC, int, int, int, int)> draw;
};

// The box of the pixels a shape touched: [left, right) x [top, bottom).
RECT TouchedBox(const PixelCanvas& canvas) {
  // Starts inside out, so the first touched pixel sets all four sides. If nothing was touched,
  // left stays at the width and right at 0, which reads as an empty box. White drawing does not
  // count as a touch.
  RECT box{canvas.width, canvas.height, 0, 0};
  const auto map = canvas.NonWhite();
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (!map[static_cast<std::size_t>(y * canvas.width + x)]) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      // The right side is exclusive, so a last touched column of 22 gives 23.
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

TEST(DeviceContext, BoxRulesOfRectanglesAndEllipsesWithAndWithoutAPen) {
  const BoxCase shapes[] = {{"rectangle", Rectangle}, {"ellipse", Ellipse}};
  for (const BoxCase& shape : shapes) {
    PixelCanvas canvas(40, 30);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
    HBRUSH oldBrush = SelectObject(canvas.dc, brush);
    // The outline of the canvas's own pen lies inside the box: columns 3 to 22 and rows 4 to 16
    // are touched, and the exclusive sides come out equal to the arguments.
    shape.draw(canvas.dc, 3, 4, 23, 17);
    RECT box = TouchedBox(canvas);
    EXPECT_EQ(box.left, 3) << shape.name;
    EXPECT_EQ(box.top, 4) << shape.name;
    EXPECT_EQ(box.right, 23) << shape.name;
    EXPECT_EQ(box.bottom, 17) << shape.name;
    // Outline in the pen, inside in the brush.
    EXPECT_EQ(canvas.At(13, 4), kBlack) << shape.name;
    EXPECT_EQ(canvas.At(13, 10), RGB(0, 0, 200)) << shape.name;

    // Wipes the outlined shape, which would otherwise still be counted in the second box.
    canvas.Fill(kWhite);
    HPEN oldPen = SelectObject(canvas.dc, GetStockObject(NULL_PEN).As<GdiObjectKind::kPen>());
    shape.draw(canvas.dc, 3, 4, 23, 17);
    box = TouchedBox(canvas);
    EXPECT_EQ(box.left, 3) << shape.name << " without a pen";
    EXPECT_EQ(box.top, 4) << shape.name << " without a pen";
    // Without a pen the fill gives up the last column and row, ending at column 21 and row 15, so
    // both exclusive sides drop by one.
    EXPECT_EQ(box.right, 22) << shape.name << " without a pen";
    EXPECT_EQ(box.bottom, 16) << shape.name << " without a pen";
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(brush);
  }
}

// An ellipse is the same shape wherever its box lies: moved inside the bitmap, or cut by its
// edges, each pixel is the one the first placement has at the same offset in the box.
TEST(DeviceContext, EllipsesOfOneSizeAreTheSameShapeWhereverTheyLie) {
  struct Case {
    const char* what;
    int width, height, penWidth;
    bool nullPen;
  };
  const Case cases[] = {
      {"a point's disk", 5, 5, 0, false}, {"a selected point's disk", 9, 9, 0, false},
      {"wider than high", 13, 7, 1, false}, {"a thick outline", 12, 12, 3, false},
      {"no pen", 6, 6, 0, true},
  };
  constexpr int kWidth = 60, kHeight = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first place is the reference and must hold each shape whole. The next two also lie
    // inside; the fourth is cut at the left and top, and the last overhangs by 3 columns and 2
    // rows. A width of 5 gives left = 60 - 5 + 3 = 58, so the box ends at 63 in a bitmap 60 wide.
    const POINT places[] = {{5, 5}, {31, 22}, {40, 6}, {-3, -2}, {kWidth - c.width + 3, kHeight - c.height + 2}};
    std::vector<COLORREF> first;
    for (const POINT at : places) {
      PixelCanvas canvas(kWidth, kHeight);
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
      HPEN pen = c.nullPen ? GetStockObject(NULL_PEN).As<GdiObjectKind::kPen>() : CreatePen(PS_SOLID, c.penWidth, kBlack);
      HBRUSH oldBrush = SelectObject(canvas.dc, brush);
      HPEN oldPen = SelectObject(canvas.dc, pen);
      Ellipse(canvas.dc, at.x, at.y, at.x + c.width, at.y + c.height);
      SelectObject(canvas.dc, oldPen);
      SelectObject(canvas.dc, oldBrush);
      DeleteObject(brush);
      // For the null pen this call is refused, as stock objects are, so the case needs no branch
      // here.
      DeleteObject(pen);
      const std::vector<COLORREF> pixels = canvas.Pixels();
      if (first.empty()) {
        first = pixels;
        continue;
      }
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // Moves a pixel back to the reference placement. With the box at (31, 22), pixel (33,
          // 24) is offset (2, 2) and is compared with (7, 7) there. A position that falls off the
          // reference bitmap cannot belong to the shape, since the shape lies wholly inside it, so
          // white is expected.
          const int fx = x - at.x + places[0].x, fy = y - at.y + places[0].y;
          const COLORREF expected = fx >= 0 && fx < kWidth && fy >= 0 && fy < kHeight
                                        ? first[static_cast<std::size_t>(fy * kWidth + fx)]
                                        : kWhite;
          ASSERT_EQ(pixels[static_cast<std::size_t>(y * kWidth + x)], expected)
              << "box at " << at.x << ", " << at.y << ", pixel " << x << ", " << y;
        }
      }
    }
  }
}

struct PrimitiveCase {
  const char* name;
  int penWidth;
  std::function<void(HDC)> draw;
};

// Inverting is its own inverse, which makes R2_NOT a counter of touches: a pixel hit twice within
// one call looks untouched. Comparing one inverted drawing with a separate map of covered pixels
// finds such double hits; drawing again must then restore the image.
TEST(DeviceContext, EveryPrimitiveDrawnTwiceWithNotGivesTheImageBackAndCoversEachPixelOnce) {
  const POINT star[] = {{5, 30}, {25, 2}, {45, 30}, {2, 12}, {48, 12}};  // crosses itself
  const POINT backtrack[] = {{4, 4}, {40, 20}, {10, 10}, {44, 34}};
  const PrimitiveCase cases[] = {
      {"line", 0, [](HDC dc) { MoveToEx(dc, 3, 3, nullptr); LineTo(dc, 44, 31); }},
      {"self-crossing polyline", 0, [&](HDC dc) { Polyline(dc, star, 5); }},
      {"backtracking polyline", 0, [&](HDC dc) { Polyline(dc, backtrack, 4); }},
      {"wide polyline", 5, [&](HDC dc) { Polyline(dc, backtrack, 4); }},
      {"even-width polyline", 4, [&](HDC dc) { Polyline(dc, star, 5); }},
      {"polygon", 0, [&](HDC dc) { Polygon(dc, star, 5); }},
      {"wide polygon", 3, [&](HDC dc) { Polygon(dc, star, 5); }},
      {"rectangle", 0, [](HDC dc) { Rectangle(dc, 4, 5, 40, 30); }},
      {"wide rectangle", 6, [](HDC dc) { Rectangle(dc, 8, 8, 40, 30); }},
      {"ellipse", 0, [](HDC dc) { Ellipse(dc, 2, 3, 47, 33); }},
      {"wide ellipse", 5, [](HDC dc) { Ellipse(dc, 6, 6, 44, 30); }},
      {"arc", 0, [](HDC dc) { Arc(dc, 2, 2, 46, 34, 40, 2, 2, 30); }},
      {"pie", 0, [](HDC dc) { Pie(dc, 2, 2, 46, 34, 46, 18, 24, 0); }},
      {"chord", 0, [](HDC dc) { Chord(dc, 2, 2, 46, 34, 46, 30, 2, 4); }},
  };
  constexpr int kWidth = 50, kHeight = 36;
  for (const PrimitiveCase& c : cases) {
    // Takes the width from the current case, so the coverage map and the inverted drawings use the
    // same pen geometry and differ in colour and mode alone.
    auto withPen = [&](HDC dc, COLORREF color, const std::function<void(HDC)>& draw) {
      HPEN pen = CreatePen(PS_SOLID, c.penWidth, color);
      HPEN old = SelectObject(dc, pen);
      draw(dc);
      SelectObject(dc, old);
      DeleteObject(pen);
    };
    // White pen and white brush on black build the coverage map. A pixel hit several times is
    // still just white, so repeated hits do not disturb it.
    PixelCanvas white(kWidth, kHeight, kBlack);
    SelectObject(white.dc, GetStockObject(WHITE_BRUSH));
    withPen(white.dc, kWhite, c.draw);
    const auto covered = white.Pixels();

    PixelCanvas canvas(kWidth, kHeight);
    canvas.FillRandom(11);
    const auto original = canvas.Pixels();
    // This mode ignores the ink, so neither the pen colour nor the brush matters from here on.
    // What counts is which pixels are touched, and how often.
    SetROP2(canvas.dc, R2_NOT);
    withPen(canvas.dc, kBlack, c.draw);
    const auto once = canvas.Pixels();
    int changed = 0;
    for (std::size_t i = 0; i < once.size(); ++i) {
      const bool expected = covered[i] == kWhite;
      changed += expected ? 1 : 0;
      // The mask clears the top byte, which the inversion sets and a colour read back does not
      // have: 0x123456 becomes 0xEDCBA9.
      ASSERT_EQ(once[i], expected ? (~original[i] & 0xFFFFFF) : original[i])
          << c.name << " at " << i % kWidth << "," << i / kWidth;
    }
    // A shape that drew nothing would agree with an empty coverage map and pass the loop above, so
    // a minimum of touched pixels is asked for.
    EXPECT_GT(changed, 20) << c.name;
    withPen(canvas.dc, kBlack, c.draw);
    EXPECT_EQ(canvas.Pixels(), original) << c.name;
  }
}

TEST(DeviceContext, HatchesFollowTheBrushOriginAndTheBackgroundMode) {
  PixelCanvas canvas(16, 8);
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(255, 0, 0));
  SetBkColor(canvas.dc, RGB(0, 255, 0));
  SetBrushOrgEx(canvas.dc, 3, 0, nullptr);
  const RECT all{0, 0, 16, 8};
  FillRect(canvas.dc, &all, hatch);
  // The hatch repeats every 8 pixels and the brush origin shifts it by 3, so red falls on columns
  // 3 and 11. The gaps take the background colour because the mode is still opaque.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.At(x, 5), x % 8 == 3 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << x;
  // With a transparent background only the hatch lines are drawn.
  canvas.Fill(kWhite);
  SetBkMode(canvas.dc, TRANSPARENT);
  HBRUSH old = SelectObject(canvas.dc, hatch);
  SelectObject(canvas.dc, GetStockObject(NULL_PEN).As<GdiObjectKind::kPen>());
  // Without a pen the last column and row are lost, so 17 by 9 is needed to cover the 16 by 8
  // canvas.
  Rectangle(canvas.dc, 0, 0, 17, 9);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.At(x, 2), x % 8 == 3 ? RGB(255, 0, 0) : kWhite) << x;
  SelectObject(canvas.dc, old);
  DeleteObject(hatch);
}

TEST(DeviceContext, ClippingKeepsDrawingInsideTheRegion) {
  PixelCanvas canvas(20, 20);
  IntersectClipRect(canvas.dc, 0, 0, 10, 10);
  // Clips narrow each other: [0, 10) and [5, 15) leave [5, 10) on both axes. The pixel (2, 2) lies
  // only in the first rectangle and (12, 12) only in the second, so a call that replaced the clip
  // would blacken one of them.
  IntersectClipRect(canvas.dc, 5, 5, 15, 15);
  RECT box{};
  GetClipBox(canvas.dc, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  PatBlt(canvas.dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(canvas.At(7, 7), kBlack);
  EXPECT_EQ(canvas.At(2, 2), kWhite);
  EXPECT_EQ(canvas.At(12, 12), kWhite);
  SelectClipRgn(canvas.dc, nullptr);
  PatBlt(canvas.dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(canvas.At(12, 12), kBlack);  // no clip any more
}

TEST(DeviceContext, ABlitWithinOneBitmapReadsBeforeItWrites) {
  PixelCanvas canvas(12, 4);
  canvas.FillRandom(5);
  const auto before = canvas.Pixels();
  // Source and destination overlap. Copying column by column in place from the left would feed
  // moved pixels back in: column 4 would get the old column 0 instead of the old column 2.
  BitBlt(canvas.dc, 2, 0, 10, 4, canvas.dc, 0, 0, SRCCOPY);  // scroll right by 2
  for (int y = 0; y < 4; ++y) {
    for (int x = 2; x < 12; ++x) EXPECT_EQ(canvas.At(x, y), before[static_cast<std::size_t>(y * 12 + x - 2)]);
  }
}

// A copy from another bitmap: every destination pixel inside the clip takes the source pixel at
// the same offset, and pixels whose source lies outside the source bitmap stay as they were.
TEST(DeviceContext, ACopyFromAnotherBitmapTakesThePixelAtTheSameOffset) {
  struct Case {
    const char* what;
    RECT to;       // x, y, width, height of the copy in the destination's logical units
    POINT from;    // the source's top-left in its logical units
    POINT origin;  // both contexts' viewport origins
    RECT clip;     // device clip of the destination, empty for none
  };
  const Case cases[] = {
      {"inside both", {3, 2, 8, 6}, {1, 1}, {0, 0}, {}},
      {"the source's left and top lie outside it", {0, 0, 10, 10}, {-3, -2}, {0, 0}, {}},
      {"the source's right and bottom lie outside it", {0, 0, 14, 12}, {5, 4}, {0, 0}, {}},
      {"the destination starts before its bitmap", {-4, -3, 12, 9}, {0, 0}, {0, 0}, {}},
      {"scroll origins on both contexts", {20, 15, 10, 8}, {22, 16}, {-18, -12}, {}},
      {"clipped to a rectangle", {0, 0, 16, 12}, {0, 0}, {0, 0}, {2, 3, 9, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelCanvas source(12, 10);
    source.FillRandom(11);
    PixelCanvas canvas(16, 12);
    // A different seed from the source's, so that a copied pixel can be told from one left alone.
    canvas.FillRandom(12);
    const std::vector<COLORREF> sourcePixels = source.Pixels();
    const std::vector<COLORREF> before = canvas.Pixels();
    // The clip in device pixels: set while the origins are still the device's.
    const bool clipped = c.clip.right > c.clip.left;
    if (clipped) IntersectClipRect(canvas.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    SetViewportOrgEx(source.dc, c.origin.x, c.origin.y, nullptr);
    SetViewportOrgEx(canvas.dc, c.origin.x, c.origin.y, nullptr);
    // Success is expected even where part of the source rectangle lies outside its bitmap; those
    // pixels are skipped and the call does not fail.
    EXPECT_TRUE(BitBlt(canvas.dc, c.to.left, c.to.top, c.to.right, c.to.bottom, source.dc, c.from.x, c.from.y, SRCCOPY));
    SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
    SelectClipRgn(canvas.dc, nullptr);
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        // Device pixel (x, y) is logical (x - origin); its source is that plus the offset.
        const int lx = x - c.origin.x, ly = y - c.origin.y;
        // In the scrolled case, device pixel (2, 3) is logical (20, 15), the copy's corner. Its
        // source is logical (22, 16), and adding the origin (-18, -12) gives source pixel (4, 4).
        const int sx = lx - c.to.left + c.from.x + c.origin.x, sy = ly - c.to.top + c.from.y + c.origin.y;
        const bool inCopy = lx >= c.to.left && lx < c.to.left + c.to.right && ly >= c.to.top && ly < c.to.top + c.to.bottom;
        const bool inClip = !clipped || (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
        // With the source starting at (-3, -2), destination (0, 0) has no source pixel and keeps
        // its old colour, while (3, 2) takes source pixel (0, 0).
        const bool inSource = sx >= 0 && sx < source.width && sy >= 0 && sy < source.height;
        const COLORREF expected = inCopy && inClip && inSource ? sourcePixels[static_cast<std::size_t>(sy * source.width + sx)]
                                                               : before[static_cast<std::size_t>(y * canvas.width + x)];
        ASSERT_EQ(canvas.At(x, y), expected) << "at " << x << ", " << y;
      }
    }
  }
}

TEST(DeviceContext, MonochromeSourcesTakeTheTextAndBackgroundColours) {
  const std::uint8_t rows[] = {0xA0, 0x00};  // one 4-pixel row, padded to 16 bits: 1 0 1 0
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, rows);
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(source, mono);
  PixelCanvas canvas(4, 1);
  SetTextColor(canvas.dc, RGB(10, 20, 30));
  SetBkColor(canvas.dc, RGB(200, 100, 50));
  BitBlt(canvas.dc, 0, 0, 4, 1, source, 0, 0, SRCCOPY);
  // A 1 bit takes the destination's background colour and a 0 bit its text colour. The first two
  // bits are 1 and 0, so these two pixels cover both.
  EXPECT_EQ(canvas.At(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(canvas.At(1, 0), RGB(10, 20, 30));
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(mono);
}

// Big bitmaps take their memory another way than small ones; what is drawn must not differ.
TEST(DeviceContext, BigAndSmallBitmapsDrawTheSamePixels) {
  PixelCanvas small(24, 24);
  PixelCanvas big(1280, 1024);
  for (PixelCanvas* canvas : {&small, &big}) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    HPEN oldPen = SelectObject(canvas->dc, pen);
    HBRUSH oldBrush = SelectObject(canvas->dc, brush);
    // XOR makes the result depend on what is read from the bitmap as well as what is written,
    // above all where the rectangle overlaps the ellipse.
    SetROP2(canvas->dc, R2_XORPEN);
    Ellipse(canvas->dc, 2, 3, 21, 20);
    Rectangle(canvas->dc, 5, 5, 12, 18);
    SelectObject(canvas->dc, oldPen);
    SelectObject(canvas->dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) ASSERT_EQ(big.At(x, y), small.At(x, y)) << x << "," << y;
  }
  // Both pixels lie outside the shapes, so this compares plain background and shows that the big
  // bitmap is usable up to its last pixel.
  EXPECT_EQ(big.At(1279, 1023), big.At(23, 23));
}

TEST(DeviceContext, BitmapCreationCanBeMadeToFail) {
  // The count is used up by the next creation, so the one after it succeeds and no failure is left
  // over for other tests.
  FailBitmapCreations(1);
  EXPECT_FALSE(CreateCompatibleBitmap(nullptr, 10, 10));
  HBITMAP made = CreateCompatibleBitmap(nullptr, 10, 10);
  EXPECT_TRUE(made);
  DeleteObject(made);
  EXPECT_FALSE(CreateBitmap(0, 10, 1, 32, nullptr));
}

}  // namespace

namespace {

// Shapes are worked out only where they can be seen: a dotted line from far outside gives the
// same pixels as when its whole length lies inside a big bitmap, and shapes with coordinates at
// the ends of the integer range draw at once without growing memory.
TEST(DeviceContext, FarCoordinatesCostNothingAndChangeNoVisiblePixel) {
  // The dash pattern runs on along the hidden part of a line, so skipping that part must still
  // advance the pattern by the length skipped.
  HPEN dotted = CreatePen(PS_DASHDOT, 0, RGB(0, 0, 0));
  PixelCanvas small(40, 30);
  PixelCanvas big(700, 400);
  for (PixelCanvas* c : {&small, &big}) SelectObject(c->dc, dotted);
  const POINT far[] = {{-300, -150}, {340, 170}, {-250, 160}};
  Polyline(small.dc, far, 3);
  // Moves the three points to (0, 0), (640, 320) and (50, 310), all within 700 by 400, so this
  // drawing needs no cutting. Pixel (x, y) of the small canvas is then (x + 300, y + 150) here.
  // The first segment enters that window at its corner, 300 columns into the pattern.
  SetViewportOrgEx(big.dc, 300, 150, nullptr);
  Polyline(big.dc, far, 3);
  SetViewportOrgEx(big.dc, 0, 0, nullptr);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(small.At(x, y), big.At(x + 300, y + 150)) << x << "," << y;
  }
  // The pen is selected in both canvases and has to leave both before it can be deleted.
  for (PixelCanvas* c : {&small, &big}) SelectObject(c->dc, GetStockObject(BLACK_PEN));
  DeleteObject(dotted);

  PixelCanvas canvas(30, 20);
  SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
  // Each coordinate fits in 32 bits, but the distance from -kFar to kFar is 4000000000 and does
  // not, so a width held in an int would overflow.
  constexpr int kFar = 2000000000;
  EXPECT_TRUE(Rectangle(canvas.dc, -kFar, -kFar, kFar, kFar));
  EXPECT_EQ(canvas.At(15, 10), RGB(0, 0, 0));
  // Clears the rectangle's black, so that the next check sees the ellipse's own fill.
  canvas.Fill(RGB(255, 255, 255));
  EXPECT_TRUE(Ellipse(canvas.dc, -kFar, -kFar, kFar, kFar));
  EXPECT_EQ(canvas.At(15, 10), RGB(0, 0, 0));
  const POINT huge[] = {{-kFar, -kFar}, {kFar, 0}, {0, kFar}};
  EXPECT_TRUE(Polygon(canvas.dc, huge, 3));
  HPEN wide = CreatePen(PS_SOLID, 9, RGB(0, 0, 255));
  HPEN old = SelectObject(canvas.dc, wide);
  MoveToEx(canvas.dc, -kFar, 10, nullptr);
  EXPECT_TRUE(LineTo(canvas.dc, kFar, 10));
  EXPECT_EQ(canvas.At(15, 10), RGB(0, 0, 255));
  EXPECT_TRUE(Arc(canvas.dc, -kFar, -kFar, kFar, kFar, 0, 0, 10, 10));
  SelectObject(canvas.dc, old);
  DeleteObject(wide);
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
}

}  // namespace

namespace {

TEST(DeviceContext, BlitsOfFarAreasTouchOnlyTheBitmap) {
  PixelCanvas canvas(10, 10);
  constexpr int kFar = 2000000000;
  EXPECT_TRUE(PatBlt(canvas.dc, -kFar, -kFar, kFar, kFar, BLACKNESS));  // ends at -1: nothing
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
  // The right end is now 2147483647 - 2000000000 = 147483647, far past the canvas, so the same
  // start covers the whole bitmap.
  EXPECT_TRUE(PatBlt(canvas.dc, -kFar, -kFar, INT32_MAX, INT32_MAX, BLACKNESS));
  EXPECT_EQ(canvas.At(9, 9), RGB(0, 0, 0));
  PixelCanvas source(4, 4, RGB(1, 2, 3));
  EXPECT_TRUE(StretchBlt(canvas.dc, 0, 0, 10, 10, source.dc, -kFar, -kFar, INT32_MAX, INT32_MAX, SRCCOPY));
  // From (2, 2) a 4 by 4 source has just 2 by 2 pixels left, so (1, 1) is the last destination
  // pixel with a source: it takes (3, 3).
  EXPECT_TRUE(BitBlt(canvas.dc, 0, 0, 10, 10, source.dc, 2, 2, SRCCOPY));
  EXPECT_EQ(canvas.At(1, 1), RGB(1, 2, 3));
}

}  // namespace
