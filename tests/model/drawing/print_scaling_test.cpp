/*
 * Checks how a print layout becomes a drawing scale, page tiles and display metrics, and how the
 * screen state comes back afterwards. The layout's resolution over the screen's, times its
 * percent, gives ScaledDrawing.scale; the page size divided by that scale gives tiles in sketch
 * units, and the content extent laid over the tiles gives the pages. The tests therefore set
 * contentExtent first, then fit or begin, and only then ask for pages or draw. Preferences,
 * ScaledDrawing and DisplayMetrics are globals shared by the tests, so the fixture puts them back.
 */
#include "core/model/drawing/print_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/drawing/sketch_extents.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/scaled_draw.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/recording_drawing_port.h"

namespace {

class PrintScaling : public ::testing::Test {
 protected:
  PrintScaling() {
    savedResolution = Preferences.screenResolution;
    // A screen of 100 keeps the expected ratios simple: a layout at 600 gives 6 device units per
    // screen pixel. Tests that need another screen resolution overwrite it, and the destructor
    // restores the value saved above.
    Preferences.screenResolution = 100;
    InitDisplayMetrics();
    InitPrintLayout(&layout);
  }
  ~PrintScaling() override {
    // Several tests call FitPrintScale or ApplyPrintScale without EndPrintScaling and so leave a
    // scale behind. This returns to unscaled drawing, with scale 1 and origin 0, before the next
    // test starts.
    ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}};
    Preferences.screenResolution = savedResolution;
    InitDisplayMetrics();
  }

  // Builds a layout for one page size in device units, starting from the defaults of
  // InitPrintLayout. Neither fitToPage nor percent is set here, so a test that wants fitting or
  // another size sets them on the result.
  PrintLayout Layout(std::int32_t resolution, std::int16_t width, std::int16_t height) {
    PrintLayout result{};
    InitPrintLayout(&result);
    result.resolution = resolution;
    result.pageWidth = width;
    result.pageHeight = height;
    result.pageNumber = 1;
    return result;
  }

  DrawingSketch sketch;
  RecordingDrawingPort port;
  PrintLayout layout{};
  std::int32_t savedResolution = 100;
};

TEST_F(PrintScaling, FittingToAPageKeepsAQuarterInchMarginAndCentresTheTiles) {
  PrintLayout fit = Layout(600, 4000, 5000);
  fit.fitToPage = 1;
  sketch.sketch()->contentExtent = ShortRect{0, 0, 400, 300};
  FitPrintScale(sketch.sketch(), &fit);
  // The margins take 600 / 4 = 150 units on each side, leaving 4000 - 300 = 3700 across. The
  // content needs 400 * 6 = 2400 at full size, so the width allows about 154 percent. The height
  // would allow 4700 / 1800, about 261 percent, and the smaller of the two wins.
  EXPECT_DOUBLE_EQ(fit.percent, 3700.0 * 100 / 2400);
  EXPECT_DOUBLE_EQ(ScaledDrawing.scale, 9.25);
  // Overlap and tiles are in sketch units, hence divided by the scale: 150 / 9.25 = 16.2 rounds to
  // 16, while 4000 / 9.25 = 432.4 is rounded up to 433 so that a tile is not smaller than the
  // page.
  EXPECT_EQ(fit.overlap, 16);  // 150 device units of margin
  EXPECT_EQ(fit.tileWidth, 433);
  EXPECT_EQ(fit.tileHeight, 541);
  EXPECT_EQ(fit.offsetH, 0);    // (433 - 432) / 2
  EXPECT_EQ(fit.offsetV, 104);  // (541 - 332) / 2
  EXPECT_EQ(CountPrintPages(sketch.sketch(), &fit), 1);
}

// One printer with the scale, tiles and metrics expected at full size on a screen of 100.
struct PrinterCase {
  std::int32_t resolution;
  std::int16_t pageWidth;
  std::int16_t pageHeight;
  double scale;
  std::int16_t tileWidth;
  std::int16_t tileHeight;
  std::int32_t pointRadius;
  std::int32_t arrowSize;
  std::int32_t thickLine;
  std::int32_t tickMark;
  std::int32_t valueMargin;
};

TEST_F(PrintScaling, PrintersAt300And600DpiGetTheirScaleTilesAndMetrics) {
  const PrinterCase cases[] = {
      // dpi  page          scale  tiles        radius arrow thick tick margin
      {300, 2400, 3300, 3.0, 800, 1100, 9, 24, 7, 15, 12},
      {600, 4800, 6600, 6.0, 800, 1100, 18, 48, 13, 30, 24},
  };
  for (const PrinterCase& c : cases) {
    PrintLayout printer = Layout(c.resolution, c.pageWidth, c.pageHeight);
    sketch.sketch()->contentExtent = ShortRect{0, 0, 400, 300};
    BeginPrintScaling(sketch.sketch(), true, &printer);
    EXPECT_EQ(ScaledDrawing.scaledDrawing, 1);
    EXPECT_EQ(ScaledDrawing.printer, 1);
    EXPECT_DOUBLE_EQ(ScaledDrawing.scale, c.scale) << c.resolution;
    EXPECT_EQ(printer.tileWidth, c.tileWidth) << c.resolution;
    EXPECT_EQ(printer.tileHeight, c.tileHeight) << c.resolution;
    // Both printers give 25: 75 / 3 at 300 dpi and 150 / 6 at 600 dpi. A quarter inch is the same
    // length in sketch units whatever the printer.
    EXPECT_EQ(printer.overlap, static_cast<std::int16_t>(c.resolution / 4 / c.scale + 0.5)) << c.resolution;
    EXPECT_EQ(DisplayMetrics.pointRadius, c.pointRadius) << c.resolution;
    EXPECT_EQ(DisplayMetrics.arrowSize, c.arrowSize) << c.resolution;
    EXPECT_EQ(DisplayMetrics.thickLineWidth, c.thickLine) << c.resolution;
    EXPECT_EQ(DisplayMetrics.tickMarkLength, c.tickMark) << c.resolution;
    EXPECT_EQ(DisplayMetrics.valueTextMargins[0], c.valueMargin) << c.resolution;
    EXPECT_EQ(DisplayMetrics.pointSampleSizes[2], 5 * static_cast<int>(c.scale)) << c.resolution;
    EndPrintScaling(sketch.sketch());
  }
}

TEST_F(PrintScaling, APictureGetsNoMarginAndItsOwnScale) {
  PrintLayout picture = Layout(200, 1000, 1000);
  picture.noMargin = 1;
  picture.percent = 50;
  sketch.sketch()->contentExtent = ShortRect{0, 0, 300, 200};
  BeginPrintScaling(sketch.sketch(), false, &picture);
  // Here the device ratio r = 200 / 100 = 2 and the drawing scale s = 2 * 50 / 100 = 1 differ, so
  // the two metrics checked below show which of them each one follows.
  EXPECT_DOUBLE_EQ(ScaledDrawing.scale, 1.0);  // 2 device pixels per screen pixel, at half size
  EXPECT_EQ(ScaledDrawing.printer, 0);
  EXPECT_EQ(picture.overlap, 0);
  EXPECT_EQ(picture.tileWidth, 1000);
  EXPECT_EQ(DisplayMetrics.arrowSize, 16);         // device size: r = 2
  EXPECT_EQ(DisplayMetrics.valueTextMargins[0], 4);  // layout size: s = 1
  EndPrintScaling(sketch.sketch());
}

// Expected metrics for a resolution and a scale given separately. Point radius, arrow size and
// thick lines follow the resolution; the margins, the polar cell area and the grid spacing follow
// the scale.
struct ScreenMetricsCase {
  std::int32_t resolution;
  double scale;
  std::int32_t pointRadius;
  std::int32_t arrowSize;
  std::int32_t thickLine;
  std::int32_t captionMargin;
  std::int32_t cellMargin;
  double polarCellArea;
  double gridSpacing;
};

TEST_F(PrintScaling, DisplayMetricsScaleByResolutionOrByScale) {
  const ScreenMetricsCase cases[] = {
      // resolution scale  radius arrow thick caption cell  polar area  grid
      {600, 1.0, 18, 48, 13, 4, 6, 500.0, 35.0},
      {100, 2.0, 3, 8, 3, 8, 12, 2000.0, 70.0},
      {100, 1.5, 3, 8, 3, 6, 9, 1125.0, 52.5},
      {25, 1.0, 1, 2, 2, 4, 6, 500.0, 35.0},   // below the screen: never 0, thick lines at least 2
  };
  for (const ScreenMetricsCase& c : cases) {
    // The arguments act independently: at 600 and scale 1 the arrow grows to 8 * 6 = 48 while the
    // caption margin stays 4. The polar limit is an area, so it grows with the square of the
    // scale: 500 * 1.5 * 1.5 = 1125, against 35 * 1.5 = 52.5 for the grid spacing.
    ScaleDisplayMetrics(c.resolution, c.scale);
    EXPECT_EQ(DisplayMetrics.pointRadius, c.pointRadius) << c.resolution << " " << c.scale;
    EXPECT_EQ(DisplayMetrics.arrowSize, c.arrowSize) << c.resolution << " " << c.scale;
    EXPECT_EQ(DisplayMetrics.thickLineWidth, c.thickLine) << c.resolution << " " << c.scale;
    EXPECT_EQ(DisplayMetrics.captionMargins[0], c.captionMargin) << c.resolution << " " << c.scale;
    EXPECT_EQ(DisplayMetrics.cellMargins[0], c.cellMargin) << c.resolution << " " << c.scale;
    EXPECT_DOUBLE_EQ(DisplayMetrics.minPolarCellArea, c.polarCellArea) << c.resolution << " " << c.scale;
    EXPECT_DOUBLE_EQ(DisplayMetrics.minGridSpacing, c.gridSpacing) << c.resolution << " " << c.scale;
  }
}

struct RatioCase {
  std::int32_t screen;
  std::int32_t device;
  double scale;
};

// An integer quotient would turn 300 / 96 = 3.125 into 3 and 72 / 96 = 0.75 into 0. When either
// resolution is 0 there is no usable ratio, and the scale is 1.
TEST_F(PrintScaling, TheDeviceRatioIsARealQuotientNeverATruncatedOne) {
  const RatioCase cases[] = {
      {96, 300, 3.125}, {96, 600, 6.25}, {96, 72, 0.75}, {100, 50, 0.5}, {0, 300, 1.0}, {100, 0, 1.0},
  };
  for (const RatioCase& c : cases) {
    Preferences.screenResolution = c.screen;
    PrintLayout fixed = Layout(c.device, 1000, 800);
    ASSERT_TRUE(ApplyPrintScale(&fixed));
    EXPECT_DOUBLE_EQ(ScaledDrawing.scale, c.scale) << c.screen << " " << c.device;
    // A part of a sketch unit left over still needs a whole one: at 0.75, 1000 / 0.75 = 1333.3
    // gives a tile of 1334.
    EXPECT_EQ(fixed.tileWidth, static_cast<std::int16_t>(std::ceil(1000 / c.scale))) << c.screen << " " << c.device;
    EXPECT_EQ(ScaledDrawing.scaledDrawing, 1);

    PrintLayout fitted = Layout(c.device, 1000, 800);
    sketch.sketch()->contentExtent = ShortRect{0, 0, 100, 100};
    // With fitToPage left unset, FitPrintScale must reach the same scale as ApplyPrintScale,
    // whatever the content extent.
    FitPrintScale(sketch.sketch(), &fitted);
    EXPECT_DOUBLE_EQ(ScaledDrawing.scale, c.scale) << c.screen << " " << c.device;
  }
  // A null layout is accepted and means unscaled drawing: the flag is cleared and the scale
  // returns to 1.
  ASSERT_TRUE(ApplyPrintScale(nullptr));
  EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);
  EXPECT_DOUBLE_EQ(ScaledDrawing.scale, 1.0);
}

struct DegenerateCase {
  ShortRect extent;
  std::int16_t pageWidth;
  std::int16_t pageHeight;
};

// Each case leaves no usable quotient for fitting: an extent without width or height, or a page of
// 300 units used up by two margins of 150. Fitting then falls back to 100 percent.
TEST_F(PrintScaling, FittingAnEmptyOrDegenerateExtentPrintsAtOneHundredPercent) {
  const DegenerateCase cases[] = {
      {kEmptyShortRect, 4000, 5000},
      {ShortRect{10, 0, 10, 300}, 4000, 5000},   // a vertical line: no width
      {ShortRect{0, 20, 300, 20}, 4000, 5000},   // no height
      {ShortRect{0, 0, 300, 200}, 300, 5000},    // a page narrower than its margins
  };
  for (const DegenerateCase& c : cases) {
    PrintLayout fit = Layout(600, c.pageWidth, c.pageHeight);
    fit.fitToPage = 1;
    // A value other than 100 shows that the fallback overwrites the percent and does not merely
    // leave it alone.
    fit.percent = 37;
    sketch.sketch()->contentExtent = c.extent;
    FitPrintScale(sketch.sketch(), &fit);
    EXPECT_DOUBLE_EQ(fit.percent, 100.0);
    EXPECT_DOUBLE_EQ(ScaledDrawing.scale, 6.0);
    EXPECT_GT(fit.tileWidth, 0);
  }
  sketch.sketch()->contentExtent = kEmptyShortRect;
  // An empty extent has no pages at all, although fitting it still gives a usable scale and tile.
  EXPECT_EQ(CountPrintPages(sketch.sketch(), &layout), 0);
}

TEST_F(PrintScaling, CoordinatesBeyondTheLimitAreClampedWhenPrinting) {
  PrintLayout huge = Layout(600, 30000, 30000);
  huge.percent = 1000;
  sketch.sketch()->contentExtent = ShortRect{0, 0, 100, 100};
  FitPrintScale(sketch.sketch(), &huge);
  // The scale is 6 * 10 = 60, so 100 becomes 6000 within the limit, while 600 would become 36000
  // and stops at 30000. That keeps the result inside the range of a 16-bit coordinate.
  EXPECT_EQ(ScaleCoordinate(100, 0), 6000);
  EXPECT_EQ(ScaleCoordinate(600, 0), 30000);
  EXPECT_EQ(ScaleCoordinate(-600, 0), -30000);
}

TEST_F(PrintScaling, PagesTileTheAreaRowByRowOverlappingByTheMargin) {
  PrintLayout pages = Layout(100, 200, 100);  // one device unit per pixel
  pages.noMargin = 1;
  sketch.sketch()->contentExtent = ShortRect{0, 0, 500, 150};
  FitPrintScale(sketch.sketch(), &pages);
  PrintPageGrid grid{};
  GetPrintPageGrid(sketch.sketch(), &pages, &grid);
  // 500 / 200 and 150 / 100 are rounded up to 3 columns and 2 rows. The tiles cover 600 by 200,
  // and the spare 100 and 50 are split evenly, which gives the offsets 50 and 25 and puts the
  // first page at -50, -25.
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.rows, 2);
  EXPECT_EQ(CountPrintPages(sketch.sketch(), &pages), 6);
  EXPECT_EQ(pages.offsetH, 50);
  EXPECT_EQ(pages.offsetV, 25);

  const ShortRect expected[] = {
      {-50, -25, 150, 75}, {150, -25, 350, 75}, {350, -25, 550, 75},
      {-50, 75, 150, 175}, {150, 75, 350, 175}, {350, 75, 550, 175},
  };
  for (int page = 1; page <= 6; ++page) {
    pages.pageNumber = page;
    ShortRect rect;
    ASSERT_TRUE(GetPrintPageRect(sketch.sketch(), &pages, &rect));
    EXPECT_EQ(rect, expected[page - 1]) << "page " << page;
  }

  PrintLayout margined = Layout(100, 200, 100);  // a quarter inch: 25 pixels of overlap
  sketch.sketch()->contentExtent = ShortRect{0, 0, 500, 150};
  FitPrintScale(sketch.sketch(), &margined);
  EXPECT_EQ(margined.overlap, 25);
  margined.pageNumber = 2;
  ShortRect second;
  ASSERT_TRUE(GetPrintPageRect(sketch.sketch(), &margined, &second));
  // The area (-25, -25, 525, 175) is centred in 3 x 2 tiles; the next page starts 175 further.
  EXPECT_EQ(margined.offsetH, 25);
  EXPECT_EQ(margined.offsetV, 0);
  // The first page starts at -25 - 25 = -50, the grown area's left less the offset. Pages advance
  // by the tile less the overlap, 200 - 25 = 175, so the second starts at 125 and repeats the last
  // 25 units of the first.
  EXPECT_EQ(second, (ShortRect{125, -25, 325, 75}));
}

TEST_F(PrintScaling, AHugeGridOrAPageNumberBeyondItNeitherOverflowsNorRunsAway) {
  PrintLayout tiny = Layout(100, 10, 10);
  tiny.noMargin = 1;
  tiny.percent = 1000;  // ten device units per pixel: one-pixel tiles
  sketch.sketch()->contentExtent = ShortRect{-30000, -30000, 30000, 30000};
  FitPrintScale(sketch.sketch(), &tiny);
  EXPECT_EQ(tiny.tileWidth, 1);
  // One-pixel tiles over 60000 by 60000 units make 3.6 billion pages, more than a 32-bit signed
  // count can hold, so the count stops at its maximum.
  EXPECT_EQ(CountPrintPages(sketch.sketch(), &tiny), std::numeric_limits<std::int32_t>::max());
  tiny.pageNumber = std::numeric_limits<std::int32_t>::max();
  ShortRect page;
  ASSERT_TRUE(GetPrintPageRect(sketch.sketch(), &tiny, &page));
  EXPECT_EQ(page.bottom - page.top, 1);
  tiny.pageNumber = -5;  // before the first page: the first page
  ASSERT_TRUE(GetPrintPageRect(sketch.sketch(), &tiny, &page));
  EXPECT_EQ(page, (ShortRect{-30000, -30000, -29999, -29999}));
}

TEST_F(PrintScaling, APrintedPageDrawsScaledThroughItsOriginAndEndsUnscaled) {
  ObjectRecord* inPage = sketch.FreeObject(kPointClass, ShortRect{60, 100, 66, 106});
  ObjectRecord* elsewhere = sketch.FreeObject(kPointClass, ShortRect{400, 10, 406, 16});
  PrintLayout pages = Layout(200, 400, 200);  // 2 device units per pixel
  pages.noMargin = 1;
  sketch.sketch()->contentExtent = ShortRect{0, 0, 500, 150};
  BeginPrintScaling(sketch.sketch(), true, &pages);
  // Set after BeginPrintScaling has computed the tiles and offsets. Page 4 covers -50, 75 to 150,
  // 175, which takes in the point at 60, 100 but not the one at 400, 10.
  pages.pageNumber = 4;  // second row, first column
  DrawPrintPage(sketch.sketch(), port.get(), &pages);

  using K = DrawCallKind;
  EXPECT_EQ(RecordingDrawingPort::Kinds(), (std::vector<K>{K::kPageSetUp, K::kScaledDraw, K::kPageEnd}));
  const std::vector<DrawCall>& log = DrawingLog();
  EXPECT_EQ(log[1].object, inPage);
  EXPECT_TRUE(log[1].scaledDrawing);
  EXPECT_DOUBLE_EQ(log[1].drawingScale, 2.0);
  EXPECT_EQ(log[2].value, 4);
  // DrawPrintPage switches scaled drawing off when the page ends but leaves the page's origin in
  // place; EndPrintScaling clears the origin.
  EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);
  EXPECT_EQ(ScaledDrawing.origin.h, 50);   // the page starts at -50, 75
  EXPECT_EQ(ScaledDrawing.origin.v, -75);
  // The origin is added before scaling: (60 + 50) * 2 = 220.
  EXPECT_EQ(ScaleCoordinate(inPage->bounds.left, ScaledDrawing.origin.h), 220);
  (void)elsewhere;
  EndPrintScaling(sketch.sketch());
}

TEST_F(PrintScaling, EndingRestoresTheScreenStateWhateverTheScale) {
  DisplayMetricsRecord screen{};
  InitDisplayMetrics();
  // Copies the raw bytes of the screen metrics, so the comparison below covers the whole record,
  // including fields no test names.
  std::memcpy(&screen, &DisplayMetrics, sizeof screen);
  ObjectRecord* point = sketch.FreeObject(kPointClass, ShortRect{0, 0, 6, 6});
  ObjectRecord* other = sketch.FreeObject(kPointClass, ShortRect{40, 0, 46, 6});
  ObjectRecord* segment = sketch.Construct(kFixtureSegment, {point, other});
  // A class without a text refresh routine must be passed over, which the count of 0 for the
  // segment checks at the end.
  DrawingSketch::ClassRowOf(kStraightObjectClass).textRefresh = nullptr;

  for (std::int32_t resolution : {72, 300, 600, 1200}) {
    PrintLayout printer = Layout(resolution, 4000, 4000);
    printer.fitToPage = 1;
    sketch.sketch()->contentExtent = ShortRect{0, 0, 46, 6};
    sketch.ResetRecomputations();
    BeginPrintScaling(sketch.sketch(), true, &printer);
    // Moves the origin as drawing a page would, so that its return to 0, 0 is really tested.
    ScaledDrawing.origin = ShortPoint{-30, 12};
    EndPrintScaling(sketch.sketch());
    EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);
    EXPECT_EQ(ScaledDrawing.printer, 0);
    EXPECT_DOUBLE_EQ(ScaledDrawing.scale, 1.0);
    EXPECT_EQ(ScaledDrawing.origin, (ShortPoint{0, 0}));
    EXPECT_EQ(std::memcmp(&screen, &DisplayMetrics, sizeof screen), 0) << resolution;
    // The counter is reset in each round, so this means one recomputation per printing. Text
    // refreshes are not reset and add up to 4 over the four resolutions.
    EXPECT_EQ(sketch.Recomputations(segment), 1);
  }
  EXPECT_EQ(sketch.TextRefreshes(point), 4);
  EXPECT_EQ(sketch.TextRefreshes(segment), 0);
}

// A draw routine receives only the port and the object, so the bounds it sees are handed to the
// test through this variable.
ShortRect BoundsWhenDrawn{};
void RecordBounds(DrawingPort*, ObjectRecord* object) { BoundsWhenDrawn = object->bounds; }

TEST_F(PrintScaling, APictureIsDrawnIntoItsScaledRectangleAndKeepsItsBounds) {
  ClassDrawRoutines routines[kObjectClassCount] = {};
  routines[kPictureClass].draw = RecordBounds;
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines);
  ObjectRecord* picture = sketch.FreeObject(kPictureClass, ShortRect{10, 10, 60, 40});
  ScaledDrawing.scale = 2.0;
  ScaledDrawing.origin = ShortPoint{-10, -10};
  ScaledDrawPicture(port.get(), picture);
  // The table is put back right after the draw, so that later tests do not draw pictures through
  // RecordBounds.
  InstallClassDrawRoutines(previous);
  // The edges are moved by the origin, then doubled: (10 - 10) * 2 = 0, (60 - 10) * 2 = 100 and
  // (40 - 10) * 2 = 60. The routine sees this rectangle only during the call; the object has its
  // own bounds again afterwards.
  EXPECT_EQ(BoundsWhenDrawn, (ShortRect{0, 0, 100, 60}));
  EXPECT_EQ(picture->bounds, (ShortRect{10, 10, 60, 40}));
}

TEST_F(PrintScaling, AnEmptyPrintExtentFallsBackToTheCoordinateSystemsPoints) {
  ObjectRecord* origin = sketch.FreeObject(kPointClass, ShortRect{100, 100, 106, 106});
  ObjectRecord* unit = sketch.FreeObject(kPointClass, ShortRect{200, 100, 206, 106});
  ObjectRecord* system = sketch.Construct(kFixtureCoordinateSystem, {origin, unit});
  origin->hidden = kHiddenByUser;
  unit->hidden = kHiddenByUser;
  // With both points hidden and the system's own rectangles empty, nothing shown contributes an
  // extent. The fallback then joins the bounds of the two points, hidden or not.
  system->bounds = kEmptyShortRect;
  system->drawnExtent = kEmptyShortRect;

  EXPECT_TRUE(ComputePrintExtent(false));
  EXPECT_EQ(sketch.sketch()->contentExtent, (ShortRect{100, 100, 206, 106}));
  EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);

  // The fallback depends on a coordinate system that is shown; with it hidden too, there is
  // nothing to print and the result is false.
  system->hidden = kHiddenByUser;
  EXPECT_FALSE(ComputePrintExtent(false));
}

TEST_F(PrintScaling, LargePlotsChangeTheExtentOnlyWhenClipped) {
  sketch.FreeObject(kPointClass, ShortRect{100, 100, 106, 106});
  // An arbitrary extent that matches no object, so that any change left behind in the sketch would
  // show.
  const ShortRect kept{1, 2, 3, 4};
  sketch.sketch()->contentExtent = kept;
  ShortRect whole;
  ShortRect clipped;
  EXPECT_TRUE(CompareExtentWithLargePlots(sketch.sketch(), &whole, &clipped));
  EXPECT_EQ(sketch.sketch()->contentExtent, kept);

  sketch.FreeObject(kCurveClass, ShortRect{-3000, 50, 3000, 60});
  // The result says whether the two extents agree. The curve reaches from -3000 to 3000 and is cut
  // to 0 to 640 in the clipped one, so they differ; both come back through the arguments, and the
  // sketch keeps its own extent.
  EXPECT_FALSE(CompareExtentWithLargePlots(sketch.sketch(), &whole, &clipped));
  EXPECT_EQ(whole, (ShortRect{-3000, 50, 3000, 106}));
  EXPECT_EQ(clipped, (ShortRect{0, 50, 640, 106}));
  EXPECT_EQ(sketch.sketch()->contentExtent, kept);
}

}  // namespace
