// Axis numbers, axis labels and printed grids.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/render/axis_numbers.h"
#include "platform/render/draw_routines.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);

// 9999999 still prints plainly, while 12345678 is split into a mantissa and a power of ten:
// 1.2345678 is rounded to 1.234568 and the exponent is 7. The exponent comes back in a buffer of
// its own, which is empty for a plain number.
TEST(FormatAxisNumber, PlainWhileOrdinaryElseAPowerOfTen) {
  struct Case {
    double value;
    const char* text;
    const char* exponent;
  };
  // The string literals break off before "10" because a hex escape takes in every hex digit after
  // it, so the 1 and 0 would become part of the \xB7 character.
  const Case cases[] = {
      {1234.5, "1234.5", ""},
      {0.5, "0.5", ""},
      {2.0, "2", ""},
      {-40, "-40", ""},
      {9999999, "9999999", ""},
      {0.0000005, "5\xB7" "10", "-7"},
      {12345678, "1.234568\xB7" "10", "7"},
      {-2.5e-9, "-2.5\xB7" "10", "-9"},
  };
  for (const Case& c : cases) {
    char text[kAxisTextSize], exponent[kAxisExponentSize];
    FormatAxisNumber(text, exponent, c.value);
    EXPECT_EQ(std::string(text), c.text) << c.value;
    EXPECT_EQ(std::string(exponent), c.exponent) << c.value;
  }
}

class AxesAndGrids : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }

  // Axes through (originH, 100) with units of 40 pixels; horizontal first.
  struct Axes {
    ObjectRecord* horizontal;
    ObjectRecord* vertical;
  };
  // Each axis is built from the shared origin and a unit point 40 pixels away. The vertical one's
  // unit point is at y = 60, above the origin at y = 100, since canvas rows count downward.
  static Axes MakeAxes(DrawnSketch& s, double originH = 150) {
    ObjectRecord* origin = s.Free(originH, 100);
    std::int32_t horizontal[4] = {1, 0, 0, 0};
    std::int32_t vertical[4] = {0, 0, 0, 0};
    ObjectRecord* h = s.Make(AxisThroughOriginConstruction, {origin, s.Free(originH + 40, 100)}, horizontal);
    ObjectRecord* v = s.Make(AxisThroughOriginConstruction, {origin, s.Free(originH, 60)}, vertical);
    return {h, v};
  }

  // The columns of a box of the canvas that hold ink.
  struct Ink {
    // Stays -1 until a pixel that isn't white is found, which is what isEmpty tests.
    int first = -1;
    int last = -1;
    bool isEmpty() const { return first < 0; }
    int width() const { return last - first + 1; }
  };
  // Left and top are inside the box, right and bottom are not. Columns are scanned from left to
  // right, so the first hit fixes the left edge and the latest hit is the right edge.
  static Ink InkIn(const PixelCanvas& canvas, int left, int top, int right, int bottom) {
    Ink ink;
    for (int x = left; x < right; ++x) {
      for (int y = top; y < bottom; ++y) {
        if (canvas.At(x, y) == kWhite) continue;
        if (ink.first < 0) ink.first = x;
        ink.last = x;
      }
    }
    return ink;
  }
};

TEST_F(AxesAndGrids, NoNumberAtTheOrigin) {
  DrawnSketch s(300, 200);
  const Axes axes = MakeAxes(s);
  ASSERT_TRUE(axes.vertical && axes.vertical->defined);
  s.Draw(axes.vertical);
  const AxisData& a = *ObjectClassData<AxisData>(axes.vertical);
  // With a period of 0 the labelled tick would fall on the origin, and the two checks below would
  // contradict each other over the same box.
  ASSERT_GT(a.labelPeriod, 0);
  // Numbers stand left of the ticks of a vertical axis.
  const int labelled = static_cast<int>(100 - a.labelPeriod * a.tickStep);
  // The box ends at column 142, short of the axis at x = 150, so the axis line itself isn't taken
  // for a number.
  EXPECT_FALSE(InkIn(s.canvas, 100, labelled - 5, 143, labelled + 6).isEmpty());
  EXPECT_TRUE(InkIn(s.canvas, 100, 95, 143, 106).isEmpty());
}

// Left of the origin a horizontal axis counts negative; over a polar grid its numbers are the
// distances, so the number left of the origin looks like the one right of it.
TEST_F(AxesAndGrids, PolarNumbersArePositive) {
  for (const bool polar : {false, true}) {
    DrawnSketch s(700, 200);
    const Axes axes = MakeAxes(s, 350);
    ObjectRecord* system = s.Make(CoordinateSystemOfAxesConstruction, {axes.horizontal, axes.vertical});
    ASSERT_NE(system, nullptr);
    // The form is set before the axis is drawn, because the axis takes the sign of its numbers
    // from the system built on it.
    ObjectClassData<CoordinateSystemData>(system)->gridForm = polar ? 0 : 2;
    s.Draw(axes.horizontal);
    const AxisData& a = *ObjectClassData<AxisData>(axes.horizontal);
    const int offset = static_cast<int>(a.labelPeriod * a.tickStep);
    const Ink right = InkIn(s.canvas, 350 + offset - 15, 106, 350 + offset + 16, 125);
    const Ink left = InkIn(s.canvas, 350 - offset - 15, 106, 350 - offset + 16, 125);
    ASSERT_FALSE(right.isEmpty());
    // A minus sign makes the left number wider than its mirror image on the right, so equal widths
    // mean that no sign was drawn.
    EXPECT_EQ(left.width() == right.width(), polar) << "polar " << polar;
  }
}

// Printed, a grid in the default grid colour turns dotted grey; one the user coloured keeps it.
TEST_F(AxesAndGrids, DefaultColouredGridPrintsGrey) {
  for (const bool recoloured : {false, true}) {
    DrawnSketch s(200, 200);
    const Axes axes = MakeAxes(s);
    ObjectRecord* grid = s.Make(CoordinateSystemOfAxesConstruction, {axes.horizontal, axes.vertical});
    ASSERT_NE(grid, nullptr);
    auto& data = *ObjectClassData<CoordinateSystemData>(grid);
    // Overwriting the data fixes the grid at a spacing of 20 pixels around the axes' origin,
    // whatever the axes' own units are.
    data = CoordinateSystemData{{150, 100}, 20, 20, 20, 20, 2, 0, 1};
    grid->style = 1;
    grid->colour = recoloured ? 0xFF0000 : s.sketch->preferences.colours[8];
    ASSERT_EQ(s.sketch->preferences.colours[8], Preferences.document.colours[8]);
    const ScaledDrawState saved = ScaledDrawing;
    // A scale of 1 without an offset keeps the grid at its screen position, so only the colour
    // handling differs from a screen drawing.
    ScaledDrawing = ScaledDrawState{1, 1, 1.0, ShortPoint{0, 0}};
    s.Draw(grid);
    // The state is global: left in place, it would make later drawings count as printed ones.
    ScaledDrawing = saved;
    int grey = 0, own = 0;
    for (winapi::COLORREF p : s.canvas.Pixels()) {
      grey += p == winapi::RGB(0x60, 0x60, 0x60);
      // Only the low three bytes of the grid's colour are compared with the pixel.
      own += p == (grid->colour & 0xFFFFFF);
    }
    EXPECT_EQ(grey > 0, !recoloured);
    EXPECT_EQ(own > 0, recoloured);
  }
}

TEST_F(AxesAndGrids, DottedGridOnlyDotsThickLinesAndDots) {
  for (const std::int32_t style : {0, 1, 2}) {
    DrawnSketch s(200, 200);
    const Axes axes = MakeAxes(s);
    ObjectRecord* grid = s.Make(CoordinateSystemOfAxesConstruction, {axes.horizontal, axes.vertical});
    *ObjectClassData<CoordinateSystemData>(grid) = CoordinateSystemData{{150, 100}, 20, 20, 20, 20, 2, 0, 1};
    grid->style = style;
    grid->colour = 0xFF0000;
    s.Draw(grid);
    // Grid points lie at x = 150 and 170 on row 100, so x = 160 is inked only by a line.
    const bool line = s.canvas.At(160, 100) != kWhite;  // halfway between two grid points
    // The nearest grid point is (130, 80), one spacing left of and above the origin; a dot must be
    // larger than one pixel to reach (131, 81).
    const bool dot = s.canvas.At(131, 81) != kWhite;    // beside a grid point, off its lines
    // Style 0 draws dots alone, 1 lines alone and 2 both.
    EXPECT_EQ(line, style != 0) << style;
    EXPECT_EQ(dot, style != 1) << style;
  }
}

}  // namespace
