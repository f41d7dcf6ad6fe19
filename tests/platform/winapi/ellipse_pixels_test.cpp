// Ellipses hold to one rule however they are worked out. Row y of the ellipse of a box grown by
// g pixels covers the columns x with |x - cx| <= a sqrt(1 - ((y - cy) / b)^2) (to within 1e-9),
// where cx, cy is the centre of the box's pixels and a, b are its half sizes plus g. A pen of
// width w outlines the pixels of the ellipse grown by (w - 1) / 2 that are not inside the one
// shrunk by as much; inside means in the ellipse with all four neighbours in it too, and that is
// what the brush fills. Without a pen the box loses its last column and row and is all fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "tests/support/platform/pixel_canvas.h"

using namespace winapi;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr COLORREF kPen = RGB(200, 30, 10);
constexpr COLORREF kBrush = RGB(20, 40, 230);

// The ellipse of a box grown by grow pixels, as a membership test.
struct ReferenceEllipse {
  double cx, cy, a, b;

  ReferenceEllipse(int left, int top, int right, int bottom, double grow)
      : cx((static_cast<double>(left) + right - 1) / 2.0),
        cy((static_cast<double>(top) + bottom - 1) / 2.0),
        a((static_cast<double>(right) - left) / 2.0 + grow),
        b((static_cast<double>(bottom) - top) / 2.0 + grow) {}

  bool Holds(int x, int y) const {
    if (a <= 0 || b <= 0) return false;
    const double dy = (y - cy) / b;
    if (dy * dy > 1) return false;
    const double half = a * std::sqrt(1 - dy * dy);
    return x >= std::ceil(cx - half - 1e-9) && x <= std::floor(cx + half + 1e-9);
  }
  bool HoldsWithNeighbours(int x, int y) const {
    return Holds(x, y) && Holds(x - 1, y) && Holds(x + 1, y) && Holds(x, y - 1) && Holds(x, y + 1);
  }
};

enum class Part { kNone, kOutline, kFill };

Part ReferencePart(int left, int top, int right, int bottom, int penWidth, int x, int y) {
  if (penWidth == 0) return ReferenceEllipse(left, top, right - 1, bottom - 1, 0).Holds(x, y) ? Part::kFill : Part::kNone;
  const double half = (penWidth - 1) / 2.0;
  const ReferenceEllipse outer(left, top, right, bottom, half);
  const ReferenceEllipse inner(left, top, right, bottom, -half);
  const bool hole = penWidth == 1 ? outer.HoldsWithNeighbours(x, y) : inner.HoldsWithNeighbours(x, y);
  if (hole) return Part::kFill;
  return outer.Holds(x, y) ? Part::kOutline : Part::kNone;
}

struct Box {
  int left, top, right, bottom;
};

// Boxes small enough for the kept shapes of points, round and long, odd and even sizes, cut by
// every edge, far outside, and bigger than the bitmap.
const Box kBoxes[] = {
    {10, 10, 11, 11},   {10, 10, 12, 12},     {5, 6, 10, 11},      {20, 8, 29, 17},       {3, 3, 19, 19},
    {30, 4, 57, 20},    {8, 20, 20, 47},      {-7, -5, 13, 15},    {50, 30, 80, 70},      {-20, 10, 30, 30},
    {2, -30, 40, 12},   {-40, -40, 104, 88},  {-300, -200, 340, 260}, {-1000, 20, 40, 30}, {500, 500, 520, 520},
    {1, 1, 63, 47},     {31, 23, 34, 26},     {0, 0, 64, 48},
    // Big boxes on either side of the size up to which rows are worked out in whole numbers,
    // tall thin ones with empty rows, and a long flat one.
    {-168, -225, 232, 274}, {-200, -208, 264, 256}, {30, -2000, 32, 2048}, {30, -3000, 32, 3048},
    {-5000, 20, 5064, 23},
};

struct PenCase {
  int style;
  int width;  // 0: the null pen
};
// Styled thin pens outline ellipses solid.
const PenCase kPens[] = {{PS_NULL, 0}, {PS_SOLID, 1}, {PS_DOT, 1}, {PS_SOLID, 2}, {PS_SOLID, 3}, {PS_SOLID, 6}};

enum class Clip { kNone, kRect };
const Clip kClips[] = {Clip::kNone, Clip::kRect};

bool InClip(Clip clip, int x, int y) {
  switch (clip) {
    case Clip::kNone: return true;
    case Clip::kRect: return x >= 9 && x < 50 && y >= 7 && y < 40;
  }
  return true;
}

void SetClip(HDC dc, Clip clip) {
  if (clip == Clip::kRect) IntersectClipRect(dc, 9, 7, 50, 40);
}

COLORREF Combined(int rop2, COLORREF ink, COLORREF before) { return rop2 == R2_XORPEN ? (ink ^ before) & 0xFFFFFF : ink; }

// Ellipse with a pen of the colour kPen, style and width (PS_NULL: the null pen) and a solid
// kBrush brush (or none) selected, in the mode and clip given; the DC's objects and whole clip
// are put back after.
void SelectedEllipse(HDC dc, const Box& box, int penStyle, int penWidth, bool filled, int rop2, Clip clip) {
  HPEN pen = penStyle == PS_NULL ? GetStockObject(NULL_PEN).As<GdiObjectKind::kPen>() : CreatePen(penStyle, penWidth, kPen);
  HBRUSH brush = filled ? CreateSolidBrush(kBrush) : GetStockObject(NULL_BRUSH).As<GdiObjectKind::kBrush>();
  const HPEN oldPen = SelectObject(dc, pen);
  const HBRUSH oldBrush = SelectObject(dc, brush);
  SetROP2(dc, rop2);
  SetClip(dc, clip);
  const BOOL drawn = Ellipse(dc, box.left, box.top, box.right, box.bottom);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (penStyle != PS_NULL) DeleteObject(pen);
  if (filled) DeleteObject(brush);
  ASSERT_TRUE(drawn);
}

// The parts of the bitmap's pixels, row by row.
std::vector<Part> ReferenceParts(const Box& box, int penWidth) {
  std::vector<Part> parts;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) parts.push_back(ReferencePart(box.left, box.top, box.right, box.bottom, penWidth, x, y));
  }
  return parts;
}

TEST(EllipsePixels, EveryBoxPenBrushClipAndModeFollowsTheRule) {
  for (const Box& box : kBoxes) {
    for (const PenCase& penCase : kPens) {
      const std::vector<Part> parts = ReferenceParts(box, penCase.width);
      for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
        for (const bool filled : {false, true}) {
          for (const Clip clip : kClips) {
            PixelCanvas canvas(kWidth, kHeight);
            canvas.FillRandom(static_cast<std::uint32_t>(box.left * 7 + box.top));
            const std::vector<COLORREF> before = canvas.Pixels();
            ASSERT_NO_FATAL_FAILURE(SelectedEllipse(canvas.dc, box, penCase.width == 0 ? PS_NULL : penCase.style,
                                                    penCase.width, filled, rop2, clip));
            const std::vector<COLORREF> after = canvas.Pixels();
            for (int y = 0; y < kHeight; ++y) {
              for (int x = 0; x < kWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
                const Part part = InClip(clip, x, y) ? parts[at] : Part::kNone;
                COLORREF expected = before[at];
                if (part == Part::kOutline) expected = Combined(rop2, kPen, before[at]);
                if (part == Part::kFill && filled) expected = Combined(rop2, kBrush, before[at]);
                ASSERT_EQ(after[at], expected) << "box " << box.left << "," << box.top << "," << box.right << ","
                                               << box.bottom << " pen " << penCase.style << "/" << penCase.width
                                               << " clip " << static_cast<int>(clip) << " filled " << filled
                                               << " rop " << rop2 << " pixel " << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
}

// Boxes of every size and place, outlined and filled, one pixel at a time against the rule.
TEST(EllipsePixels, RandomBoxesFollowTheRule) {
  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> size(1, 520), place(-300, 300);
  for (int trial = 0; trial < 300; ++trial) {
    const int w = trial < 150 ? size(random) % 40 + 1 : size(random);
    const int h = trial < 150 ? size(random) % 40 + 1 : size(random);
    const int left = place(random) % (w + kWidth) + kWidth / 2 - w / 2;
    const int top = place(random) % (h + kHeight) + kHeight / 2 - h / 2;
    const Box box{left, top, left + w, top + h};
    const std::vector<Part> parts = ReferenceParts(box, 1);
    PixelCanvas canvas(kWidth, kHeight);
    HBRUSH brush = CreateSolidBrush(kBrush);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    const HBRUSH oldBrush = SelectObject(canvas.dc, brush);
    const HPEN oldPen = SelectObject(canvas.dc, pen);
    ASSERT_TRUE(Ellipse(canvas.dc, box.left, box.top, box.right, box.bottom));
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    const std::vector<COLORREF> after = canvas.Pixels();
    for (std::size_t at = 0; at < after.size(); ++at) {
      const COLORREF expected = parts[at] == Part::kOutline ? kPen : parts[at] == Part::kFill ? kBrush : RGB(255, 255, 255);
      ASSERT_EQ(after[at], expected) << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom
                                     << " pixel " << at % kWidth << "," << at / kWidth;
    }
  }
}

// A small ellipse inside the bitmap takes rows worked out once for its size: the same size at
// other places, and again after more sizes than are kept came between, in both modes, filled or
// not, still holds to the rule.
TEST(EllipsePixels, RowsKeptForASizeServeEveryPlace) {
  const int sizes[][2] = {{5, 5}, {9, 9}, {6, 4}, {1, 3}, {12, 7}, {2, 2}, {15, 16}, {5, 5}, {9, 9}, {64, 48}, {3, 1}};
  const int places[][2] = {{0, 0}, {3, 11}, {40, 2}, {17, 29}, {1, 1}};
  for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
   for (const bool filled : {true, false}) {
    for (const auto& place : places) {
      for (const auto& size : sizes) {
        const Box box{place[0], place[1], place[0] + size[0], place[1] + size[1]};
        const std::vector<Part> parts = ReferenceParts(box, 1);
        PixelCanvas canvas(kWidth, kHeight);
        canvas.FillRandom(static_cast<std::uint32_t>(box.left * 13 + box.top * 3 + size[0]));
        const std::vector<COLORREF> before = canvas.Pixels();
        ASSERT_NO_FATAL_FAILURE(SelectedEllipse(canvas.dc, box, PS_SOLID, 1, filled, rop2, Clip::kNone));
        const std::vector<COLORREF> after = canvas.Pixels();
        for (std::size_t at = 0; at < after.size(); ++at) {
          COLORREF expected = before[at];
          if (parts[at] == Part::kOutline) expected = Combined(rop2, kPen, before[at]);
          if (parts[at] == Part::kFill && filled) expected = Combined(rop2, kBrush, before[at]);
          ASSERT_EQ(after[at], expected) << "box " << box.left << "," << box.top << "," << box.right << ","
                                         << box.bottom << " rop " << rop2 << " filled " << filled << " pixel "
                                         << at % kWidth << "," << at / kWidth;
        }
      }
    }
   }
  }
}

// A hatched brush paints every pixel of the fill, in the hatch or the background colour, and no
// other.
TEST(EllipsePixels, APatternedFillCoversTheSamePixels) {
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBrush);
  for (const Box& box : kBoxes) {
    const std::vector<Part> parts = ReferenceParts(box, 1);
    PixelCanvas canvas(kWidth, kHeight, kGreen);
    SetBkColor(canvas.dc, RGB(250, 250, 0));
    SelectObject(canvas.dc, hatch);
    ASSERT_TRUE(Ellipse(canvas.dc, box.left, box.top, box.right, box.bottom));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Part part = parts[static_cast<std::size_t>(y) * kWidth + x];
        const COLORREF p = canvas.At(x, y);
        if (part == Part::kFill) ASSERT_TRUE(p == kBrush || p == RGB(250, 250, 0)) << x << "," << y;
        else if (part == Part::kOutline) ASSERT_EQ(p, RGB(0, 0, 0)) << x << "," << y;
        else ASSERT_EQ(p, kGreen) << x << "," << y;
      }
    }
  }
  DeleteObject(hatch);
}

// An ellipse drawn with its colours handed over paints what Ellipse paints with the same pen and
// brush selected, and leaves the DC's pen, brush and mode as they were; a shape it does not
// cover (a wide pen, a clip region, a picture) is refused with nothing drawn.
TEST(EllipsePixels, AHandedOverLookPaintsWhatTheSelectedOnesPaint) {
  const Box moved[] = {{-3, 40, 6, 49}, {58, -2, 67, 7}, {0, 0, 5, 5}};
  std::vector<Box> boxes(std::begin(kBoxes), std::end(kBoxes));
  boxes.insert(boxes.end(), std::begin(moved), std::end(moved));
  for (const Box& box : boxes) {
    for (const int penWidth : {0, 1}) {
      for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
        for (const bool filled : {false, true}) {
          for (const Clip clip : kClips) {
            PixelCanvas selected(kWidth, kHeight), handed(kWidth, kHeight);
            const std::uint32_t seed = static_cast<std::uint32_t>(box.left * 5 + box.bottom);
            selected.FillRandom(seed);
            handed.FillRandom(seed);
            ASSERT_NO_FATAL_FAILURE(SelectedEllipse(selected.dc, box, PS_SOLID, penWidth, filled, rop2, clip));

            SetClip(handed.dc, clip);
            const HGDIOBJ penBefore = GetCurrentObject(handed.dc, GdiObjectKind::kPen);
            const HGDIOBJ brushBefore = GetCurrentObject(handed.dc, GdiObjectKind::kBrush);
            const int ropBefore = GetROP2(handed.dc);
            ASSERT_TRUE(SolidEllipse(handed.dc, box.left, box.top, box.right, box.bottom,
                                     SolidShapeLook{penWidth, kPen, filled, kBrush, rop2}));
            EXPECT_EQ(GetCurrentObject(handed.dc, GdiObjectKind::kPen), penBefore);
            EXPECT_EQ(GetCurrentObject(handed.dc, GdiObjectKind::kBrush), brushBefore);
            EXPECT_EQ(GetROP2(handed.dc), ropBefore);
            ASSERT_EQ(handed.Pixels(), selected.Pixels()) << "box " << box.left << "," << box.top << "," << box.right
                                                          << "," << box.bottom << " pen " << penWidth << " rop "
                                                          << rop2 << " filled " << filled << " clip "
                                                          << static_cast<int>(clip);
          }
        }
      }
    }
  }
}

// A run of ellipses paints what each painted alone paints, in turn and in its own colours:
// every box here, the small ones several times over in changing colours (where the row
// patterns are made again), each kind of look and clip; a look one ellipse refuses is refused
// for the run with nothing drawn.
TEST(EllipsePixels, ARunPaintsWhatEachEllipseAlonePaints) {
  std::vector<SolidEllipseItem> items;
  for (const Box& box : kBoxes) {
    const COLORREF pen = RGB(box.left & 0xFF, 20, 200), brush = RGB(90, box.top & 0xFF, 30);
    items.push_back({box.left, box.top, box.right, box.bottom, pen, brush});
    if (box.right - box.left <= 16) {
      items.push_back({box.left + 2, box.top + 1, box.right + 2, box.bottom + 1, pen, brush});
      items.push_back({box.left + 1, box.top + 3, box.right + 1, box.bottom + 3, brush, pen});
    }
  }
  for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
    for (const bool filled : {false, true}) {
      for (const Clip clip : kClips) {
        PixelCanvas alone(kWidth, kHeight), run(kWidth, kHeight);
        alone.FillRandom(11);
        run.FillRandom(11);
        SetClip(alone.dc, clip);
        SetClip(run.dc, clip);
        for (const SolidEllipseItem& item : items) {
          ASSERT_TRUE(SolidEllipse(alone.dc, item.left, item.top, item.right, item.bottom,
                                   SolidShapeLook{0, item.penColor, filled, item.brushColor, rop2}));
        }
        ASSERT_TRUE(SolidEllipses(run.dc, items.data(), static_cast<int>(items.size()),
                                  SolidShapeLook{0, 0, filled, 0, rop2}));
        ASSERT_EQ(run.Pixels(), alone.Pixels()) << "rop " << rop2 << " filled " << filled << " clip "
                                                << static_cast<int>(clip);
      }
    }
  }
  PixelCanvas canvas(kWidth, kHeight);
  canvas.FillRandom(5);
  const std::vector<COLORREF> before = canvas.Pixels();
  EXPECT_FALSE(SolidEllipses(canvas.dc, items.data(), static_cast<int>(items.size()),
                             SolidShapeLook{3, 0, true, 0, R2_COPYPEN}));
  EXPECT_EQ(canvas.Pixels(), before);
}

TEST(EllipsePixels, AHandedOverLookRefusesWhatItDoesNotCover) {
  PixelCanvas canvas(kWidth, kHeight);
  canvas.FillRandom(3);
  const std::vector<COLORREF> before = canvas.Pixels();
  EXPECT_FALSE(SolidEllipse(canvas.dc, 4, 4, 20, 20, SolidShapeLook{3, kPen, true, kBrush, R2_COPYPEN}));
  EXPECT_EQ(canvas.Pixels(), before);
  EXPECT_FALSE(SolidEllipse(HDC{}, 4, 4, 20, 20, SolidShapeLook{1, kPen, true, kBrush, R2_COPYPEN}));
  // A picture records the selected objects, so the shape goes through Ellipse there.
  HDC picture = CreateMetaFile(nullptr);
  ASSERT_NE(picture, HDC{});
  EXPECT_FALSE(SolidEllipse(picture, 4, 4, 20, 20, SolidShapeLook{1, kPen, true, kBrush, R2_COPYPEN}));
  DeleteMetaFile(CloseMetaFile(picture));
}

}  // namespace
