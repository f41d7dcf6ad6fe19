/*
 * Draws lines, arcs, fills and arrowheads into offscreen canvases and compares pixels read back,
 * and checks the rounding, arc geometry and cached pens and brushes by their return values. A
 * drawing test starts from a zeroed DrawingPort or a bare canvas dc, sets only the fields the
 * primitive needs, draws, then probes single pixels or whole images. Probe points sit where a
 * wrong clip, fill or end pixel would show. Some tests also change state outside their canvas,
 * such as DisplayMetrics, ScaledDrawing, the floating-point traps and the kept pens and brushes,
 * so the order of set, draw, read and put back matters there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/display_metrics.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/arc_stepper.h"
#include "platform/render/point_batches.h"
#include "platform/render/primitives.h"
#include "tests/support/platform/drawing_fixture.h"
#include "tests/support/platform/pixel_canvas.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr winapi::COLORREF kBlack = winapi::RGB(0, 0, 0);

// Adds up the per-pixel flags, so the sum is a pixel count as long as NonWhite gives 0 or 1 for
// each pixel.
int CountNonWhite(const PixelCanvas& canvas) {
  int count = 0;
  for (std::uint8_t p : canvas.NonWhite()) count += p;
  return count;
}

// Halves go towards positive infinity, not away from zero: -2.5 + 0.5 = -2, where std::lround
// would give -3. NaN needs an answer of its own, since converting it to an integer is undefined.
TEST(RoundToDevice, RoundsHalfUpAndClamps) {
  EXPECT_EQ(RoundToDevice(2.5), 3);
  EXPECT_EQ(RoundToDevice(-2.5), -2);
  EXPECT_EQ(RoundToDevice(1e9), 30000);
  EXPECT_EQ(RoundToDevice(-1e9), -30000);
  EXPECT_EQ(RoundToDevice(std::nan("")), 0);
}

// Every value rounds as floor(v + 0.5) clamped to the limit: whole and half values either side of
// zero, fractions just below them, the limits themselves and the infinities.
TEST(RoundToDevice, MatchesTheFloorOfHalfMoreClamped) {
  const double limit = kDeviceCoordinateLimit;
  // 0.49999999999999994 is the largest double below one half, yet adding 0.5 rounds the sum up to
  // 1.0, so the expected result is 1 and not 0. A shortcut that looks at the fraction alone would
  // differ here.
  std::vector<double> values = {0.0,    -0.0,          0.49999999999999994, -0.5000000000000001, -1.5,
                                -0.25,  -1e-300,       limit - 0.5,         limit - 0.5000001,   -limit - 0.5,
                                -limit - 0.4999999, limit + 3, -limit - 3, HUGE_VAL, -HUGE_VAL};
  // Covers -100 to 100 in quarters, each with the next double below it: 2.5 gives 3, while its
  // lower neighbour sums to just under 3 and gives 2.
  for (int i = -400; i <= 400; ++i) {
    values.push_back(i / 4.0);
    values.push_back(std::nextafter(i / 4.0, -HUGE_VAL));
  }
  for (const double v : values) {
    // The clamp comes before the conversion because an infinity or any value outside the 32-bit
    // range cannot be cast to an integer with a defined result.
    const double expected = std::clamp(std::floor(v + 0.5), -limit, limit);
    EXPECT_EQ(RoundToDevice(v), static_cast<std::int32_t>(expected)) << v;
  }
}

TEST(DrawClippedLine, DropsSegmentsOutsideTheGrownClipAndKeepsTheEdge) {
  PixelCanvas canvas(40, 40);
  DrawingPort port{};
  port.targetDc = canvas.dc;
  // The clip grows by 2 on each side, so 10..30 becomes 8..32, the range the coordinates below are
  // chosen around.
  port.lineClip = winapi::RECT{10, 10, 30, 30};
  DrawClippedLine(&port, 0, 0, 5, 39);  // wholly left of 8
  EXPECT_EQ(CountNonWhite(canvas), 0);
  DrawClippedLine(&port, 8, 0, 8, 39);  // vertical at left - 2: kept, cut to 8..32
  EXPECT_EQ(canvas.At(8, 8), kBlack);
  EXPECT_EQ(canvas.At(8, 20), kBlack);
  EXPECT_EQ(canvas.At(8, 7), kWhite);
  EXPECT_EQ(canvas.At(8, 33), kWhite);
  // The vertical line has already blackened (8, 20), which the next case probes again; without a
  // fresh canvas that check would pass whatever the horizontal line did.
  canvas.Fill(kWhite);
  DrawClippedLine(&port, 0, 20, 39, 20);  // cut to 8..32, the last pixel left out
  EXPECT_EQ(canvas.At(8, 20), kBlack);
  EXPECT_EQ(canvas.At(31, 20), kBlack);
  EXPECT_EQ(canvas.At(32, 20), kWhite);
  EXPECT_EQ(canvas.At(7, 20), kWhite);
}

// Radius 999 goes through the device's ellipse (filled by the brush), 1000 is stepped into a
// polyline (never filled).
TEST(DrawEllipseOrBigCircle, Radius999IsAnEllipseAnd1000IsStepped) {
  for (int radius : {999, 1000}) {
    // The centre lies at radius + 1, so the outline runs from 1 to 2 * radius + 1 and leaves one
    // free pixel on every side. For 999 that is 1 to 1999 on a canvas of 2001.
    PixelCanvas canvas(2 * radius + 3, 2 * radius + 3);
    // A black brush makes the two ways of drawing tell themselves apart: the centre turns black
    // only if the shape was filled.
    winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::BLACK_BRUSH));
    const std::int16_t c = static_cast<std::int16_t>(radius + 1);
    const ShortRect rect{static_cast<std::int16_t>(c - radius), static_cast<std::int16_t>(c - radius),
                         static_cast<std::int16_t>(c + radius), static_cast<std::int16_t>(c + radius)};
    DrawEllipseOrBigCircle(canvas.dc, &rect, false);
    EXPECT_EQ(canvas.At(c, c) == kBlack, radius == 999) << "radius " << radius;
    EXPECT_EQ(canvas.At(c, c - radius), kBlack) << "radius " << radius;  // the top of the outline
    EXPECT_EQ(canvas.At(c + radius, c), kBlack) << "radius " << radius;
    winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::WHITE_BRUSH));
  }
}

// The device's arc call takes two end points instead of angles and draws a whole ellipse when they
// coincide. A tiny arc passed on to it would therefore come out as a full circle, so a result of 0
// has to keep it away from that call.
TEST(ArcBoundsAndEnds, RefusesBigArcsAndArcsWhoseEndsMeet) {
  winapi::RECT rect;
  winapi::POINT start, end;
  ArcStepper arc{};
  arc.cx = 100;
  arc.cy = 100;
  arc.rx = arc.ry = 50;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn;
  EXPECT_EQ(ArcBoundsAndEnds(&arc, &rect, &start, &end), 1);  // a full turn's ends meet by right
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.bottom, 150);
  // The end lies at x = 100 + 50 * cos(0.001), about 149.99998, and within 0.05 of y = 100, so it
  // rounds to (150, 100), the same as the start.
  arc.endAngle = 0.001;  // not a full turn, but both ends round to one point
  EXPECT_EQ(ArcBoundsAndEnds(&arc, &rect, &start, &end), 0);
  arc.endAngle = 1.0;
  EXPECT_EQ(ArcBoundsAndEnds(&arc, &rect, &start, &end), 1);
  EXPECT_EQ(start.x, 150);
  EXPECT_EQ(end.x, RoundToDevice(100 + 50 * std::cos(1.0)));
  // One radius of 1000 is enough for a refusal even though ry is still 50.
  arc.rx = 1000;
  EXPECT_EQ(ArcBoundsAndEnds(&arc, &rect, &start, &end), 0);
  arc.rx = 50;
  arc.cx = 29960;  // the box reaches 30010
  EXPECT_EQ(ArcBoundsAndEnds(&arc, &rect, &start, &end), 0);
}

// The end angle is smaller than the start, so the plain difference is -4; adding one turn gives a
// sweep of about 2.283. Angles stay in radians, and the box is the centre minus the radii (10 - 3
// = 7) with twice the radii as its size.
TEST(ArcToGdiplusGeometry, GivesTheBoxAndASweepWrappedIntoOneTurn) {
  ArcStepper arc{};
  arc.cx = 10;
  arc.cy = 20;
  arc.rx = 3;
  arc.ry = 4;
  arc.startAngle = 5.0;
  arc.endAngle = 1.0;
  float corner[2], size[2], start, sweep;
  ArcToGdiplusGeometry(&arc, corner, size, &start, &sweep);
  EXPECT_FLOAT_EQ(corner[0], 7);
  EXPECT_FLOAT_EQ(size[1], 8);
  EXPECT_FLOAT_EQ(start, 5.0f);
  EXPECT_NEAR(sweep, 1.0 - 5.0 + kArcFullTurn, 1e-5);
}

TEST(ArcStepper, WalksFromStartToEndInStepCountPlusOnePoints) {
  ArcStepper arc{};
  arc.cx = 0;
  arc.cy = 0;
  arc.rx = arc.ry = 100;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn;
  int points = 0;
  double lastX = 0, lastY = 0;
  // Begin already stands on the first point and Done turns true only after the last one has been
  // visited, which is why there is one point more than there are steps.
  for (ArcStepperBegin(&arc); !ArcStepperDone(&arc); ArcStepperNext(&arc)) {
    ++points;
    lastX = arc.x;
    lastY = arc.y;
  }
  // The count is the sweep times 200 over 8, cut to a whole number: 157.08 becomes 157, giving 158
  // points.
  EXPECT_EQ(arc.stepCount, static_cast<int>(kArcFullTurn * 200 / 8));
  EXPECT_EQ(points, arc.stepCount + 1);
  // Compared exactly, not within a tolerance: rounding errors gathered over 157 steps must not
  // leave the end beside the start.
  EXPECT_EQ(lastX, 100.0);  // a full turn closes exactly
  EXPECT_EQ(lastY, 0.0);
  // The same formula would give about 157,000 steps here and none for the radius of 0.5 below; the
  // count is held between 4 and 1024.
  arc.rx = arc.ry = 100000;
  ArcStepperBegin(&arc);
  EXPECT_EQ(arc.stepCount, 1024);
  arc.rx = arc.ry = 0.5;
  ArcStepperBegin(&arc);
  EXPECT_EQ(arc.stepCount, 4);
}

// Batched polylines draw what one polyline draws, whatever the batch size.
TEST(PointBatcher, DrawsAPathOfAnyLengthInFixedBatches) {
  // An inward spiral of nearly four turns, its radius falling from 40 to about 11.5, so that a gap
  // at a batch seam is not covered by a later turn.
  std::vector<winapi::POINT> path;
  for (int i = 0; i < 500; ++i) {
    const double a = i * 0.05;
    path.push_back(winapi::POINT{50 + static_cast<int>(40 * std::cos(a) * (1 - i / 700.0)),
                         50 + static_cast<int>(40 * std::sin(a) * (1 - i / 700.0))});
  }
  PixelCanvas whole(100, 100);
  winapi::Polyline(whole.dc, path.data(), static_cast<int>(path.size()));
  // Size 2 puts a seam at nearly every point, 7 puts seams at irregular places, and 1360 exceeds
  // the 500 points. A polyline leaves out its last pixel, so a batch has to start again from the
  // point where the one before ended.
  for (int batchSize : {2, 7, 1360}) {
    PixelCanvas batched(100, 100);
    PointBatcher batcher(batched.dc, false, batchSize);
    for (const winapi::POINT& p : path) batcher.Add(p);
    // Points still waiting in an unfilled batch are drawn here; at size 1360 that is the whole
    // path.
    batcher.Finish();
    EXPECT_EQ(batched.NonWhite(), whole.NonWhite()) << "batches of " << batchSize;
  }
}

// The vertex buffer of a polygon grows with it: thousands of vertices draw whole.
TEST(FillPolygonPoints, TakesAnyNumberOfVertices) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x0000FF);
  PixelCanvas canvas(120, 120);
  DrawingPort port{};
  port.targetDc = canvas.dc;
  port.toolTargetColor = 0x00FF00;
  std::vector<ShortPoint> vertices;
  // The circle is only about 314 pixels round, so many neighbouring vertices round to the same
  // point and the fill must cope with repeats as well as with the number.
  for (int i = 0; i < 6000; ++i) {
    const double a = i * kArcFullTurn / 6000;
    vertices.push_back(ShortPoint{static_cast<std::int16_t>(60 + std::lround(50 * std::cos(a))),
                                  static_cast<std::int16_t>(60 + std::lround(50 * std::sin(a)))});
  }
  winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::BLACK_BRUSH));
  FillPolygonPoints(&port, static_cast<std::int32_t>(vertices.size()), vertices.data(), true);
  EXPECT_EQ(canvas.At(60, 60), kBlack);
  EXPECT_EQ(canvas.At(110, 60), winapi::RGB(0, 255, 0));  // the tool-target outline
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  // The fill mode belongs to the device context and would affect later polygons, so it has to be
  // ALTERNATE, the default, after the call.
  EXPECT_EQ(winapi::GetPolyFillMode(canvas.dc), winapi::ALTERNATE);
  winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::WHITE_BRUSH));
}

TEST(FillArcShape, FillsASectorFromItsCentre) {
  PixelCanvas canvas(100, 100);
  winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::BLACK_BRUSH));
  ArcStepper arc{};
  arc.cx = 50;
  arc.cy = 50;
  arc.rx = arc.ry = 40;
  arc.startAngle = 0;
  arc.endAngle = kArcFullTurn / 4;  // the lower right quarter, y growing downward
  FillArcShape(canvas.dc, 0xFF0000, &arc, true, true);
  // All three probes lie within the radius of 40, so a fill of the whole disk would blacken the
  // two white ones: (35, 35) is in the opposite quarter and (50, 20) is 30 straight above the
  // centre.
  EXPECT_EQ(canvas.At(65, 65), kBlack);
  EXPECT_EQ(canvas.At(35, 35), kWhite);
  EXPECT_EQ(canvas.At(50, 20), kWhite);
  winapi::SelectObject(canvas.dc, winapi::GetStockObject(winapi::WHITE_BRUSH));
}

TEST(DrawArrowhead, DrawsTwoStrokesEndingAtTheTip) {
  PixelCanvas canvas(40, 40);
  DrawingPort port{};
  port.targetDc = canvas.dc;
  // A size of 8 puts the strokes' far ends 8 behind the tip and 4 to either side: (22, 16) and
  // (22, 24) for a tip at (30, 20).
  DisplayMetrics.arrowSize = 8;
  DrawArrowhead(&port, ShortPoint{30, 20}, 0);  // pointing right: strokes come from the left
  EXPECT_EQ(canvas.At(22, 16), kBlack);
  EXPECT_EQ(canvas.At(22, 24), kBlack);
  EXPECT_EQ(canvas.At(30, 20), kWhite);  // the tip is each stroke's last pixel
  EXPECT_GT(CountNonWhite(canvas), 10);
}

}  // namespace

namespace {

// The renderers' primitives, like the device's own shapes, take themselves away when drawn twice
// in NOT: each touches a pixel once, also when an arc is stepped in batches.
TEST(Primitives, DrawnTwiceWithNotGiveTheImageBack) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x0000FF);
  struct Case {
    const char* name;
    void (*draw)(DrawingPort*);
  } cases[] = {
      {"clipped line", [](DrawingPort* p) { DrawClippedLine(p, -50, 5, 300, 190); }},
      {"small circle", [](DrawingPort* p) { DrawWholeCircle(p, 100, 100, 40.3, 0, 0, 1, false); }},
      {"stepped circle", [](DrawingPort* p) { DrawWholeCircle(p, 100, 1100, 1010, 0, 0, 1, false); }},
      {"thick arc", [](DrawingPort* p) {
         ArcStepper arc{};
         arc.cx = 100;
         arc.cy = 100;
         arc.rx = arc.ry = 60;
         arc.startAngle = 0.5;
         arc.endAngle = 4.0;
         DrawCircleOrArc(p, &arc, 0, 0, 2, false);
       }},
      {"disk", [](DrawingPort* p) { FillDiskShape(p, 90, 80, 33.4); }},
  };
  // Each shape is drawn twice on the same canvas. The stepped circle has its centre at y = 1100
  // and a radius of 1010, so only its top crosses the canvas, between about y = 90 and 95.
  for (const Case& c : cases) {
    PixelCanvas canvas(200, 200);
    canvas.FillRandom(17);
    const auto original = canvas.Pixels();
    DrawingPort port{};
    port.targetDc = canvas.dc;
    // The clipped line needs this: a zeroed clip grows only to -2..2, the line would be dropped
    // and the first comparison would fail.
    port.lineClip = winapi::RECT{0, 0, 200, 200};
    // NOT is its own inverse, so the second drawing restores the image only if it touches the same
    // pixels as the first and the primitive keeps this raster mode.
    winapi::SetROP2(canvas.dc, winapi::R2_NOT);
    c.draw(&port);
    // Guards the check below, which a primitive that draws nothing would also pass.
    EXPECT_NE(canvas.Pixels(), original) << c.name;
    c.draw(&port);
    EXPECT_EQ(canvas.Pixels(), original) << c.name;
  }
}

// While a scaled pass runs, drawing masks every floating-point exception, whatever the caller
// had enabled.
TEST(Primitives, ScaledPassesDrawWithFloatingPointExceptionsMasked) {
  CurrentSketchWithColours sketch(0xFFFFFF, 0x0000FF);
  PixelCanvas canvas(50, 50);
  DrawingPort port{};
  port.targetDc = canvas.dc;
  ScaledDrawing.scaledDrawing = 1;
  // With these traps enabled, a division by zero or an invalid operation raises a signal instead
  // of quietly giving an infinity or NaN.
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  DrawWholeCircle(&port, 25, 25, 10, 0, 0, 1, false);
  // Read right after drawing and before the traps are cleared by hand, so 0 shows that the drawing
  // itself left them masked on return. The scaled flag is also reset before the check, as it
  // outlives this test.
  const int trapped = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  ScaledDrawing.scaledDrawing = 0;
  EXPECT_EQ(trapped, 0);
}

// The kept brush and pen serve while they live and match; a deleted one or another colour,
// style or width gets a new object of what was asked.
TEST(KeptDrawingObjects, HandBackOnlyLiveObjectsOfTheAskedKind) {
  const winapi::HBRUSH red = KeptSolidBrush(winapi::RGB(255, 0, 0));
  EXPECT_EQ(KeptSolidBrush(winapi::RGB(255, 0, 0)), red);
  const winapi::HBRUSH blue = KeptSolidBrush(winapi::RGB(0, 0, 255));
  winapi::LOGBRUSH brush{};
  // GetObject returns 0 for a handle that no longer exists, so it serves as the test for a live
  // object throughout.
  ASSERT_NE(winapi::GetObject(blue, sizeof brush, &brush), 0);
  EXPECT_EQ(brush.lbColor, winapi::RGB(0, 0, 255));
  EXPECT_EQ(winapi::GetObject(red, sizeof brush, &brush), 0) << "the replaced brush is deleted";
  // Deletes the kept brush behind the cache's back. Its colour still matches the next request, so
  // a match on colour alone would hand back a dead handle.
  ASSERT_TRUE(winapi::DeleteObject(blue));
  const winapi::HBRUSH again = KeptSolidBrush(winapi::RGB(0, 0, 255));
  // Checks that the object is live and has the right colour, not that its handle is new, because
  // the system may reuse a handle value.
  ASSERT_NE(winapi::GetObject(again, sizeof brush, &brush), 0);
  EXPECT_EQ(brush.lbColor, winapi::RGB(0, 0, 255));

  struct PenCase {
    int style, width;
    winapi::COLORREF colour;
  };
  // Each entry differs from the one before in a single property, first width, then style, then
  // colour, so a cache that ignored one of them would fail at that entry.
  const PenCase cases[] = {{winapi::PS_SOLID, 0, winapi::RGB(0, 128, 0)},
                           {winapi::PS_SOLID, 3, winapi::RGB(0, 128, 0)},
                           {winapi::PS_DOT, 3, winapi::RGB(0, 128, 0)},
                           {winapi::PS_DOT, 3, winapi::RGB(9, 9, 9)}};
  winapi::HPEN previous{};
  for (const PenCase& c : cases) {
    const winapi::HPEN pen = KeptPen(c.style, c.width, c.colour);
    EXPECT_EQ(KeptPen(c.style, c.width, c.colour), pen);
    winapi::LOGPEN got{};
    ASSERT_NE(winapi::GetObject(pen, sizeof got, &got), 0);
    EXPECT_EQ(got.lopnStyle, static_cast<unsigned>(c.style));
    EXPECT_EQ(got.lopnWidth.x, c.width);
    EXPECT_EQ(got.lopnColor, c.colour);
    // The first round has no earlier pen; from then on the replaced pen must be gone, or each
    // change of look would leak one.
    if (previous) {
      EXPECT_EQ(winapi::GetObject(previous, sizeof got, &got), 0);
    }
    previous = pen;
  }
  // Asks again for exactly the last pen after deleting it, so that only a check for a live handle
  // can lead to a new one.
  ASSERT_TRUE(winapi::DeleteObject(previous));
  const winapi::HPEN fresh = KeptPen(winapi::PS_DOT, 3, winapi::RGB(9, 9, 9));
  winapi::LOGPEN got{};
  EXPECT_NE(winapi::GetObject(fresh, sizeof got, &got), 0);
}

// Each slot keeps its own object: asking for another colour in one slot leaves the others live.
TEST(KeptDrawingObjects, EachSlotKeepsItsOwn) {
  // The last argument picks the slot. The first pen must survive the request for the second, and
  // both handles are asked for again below.
  const winapi::HPEN first = KeptPen(winapi::PS_SOLID, 0, winapi::RGB(1, 1, 1), 1);
  const winapi::HPEN second = KeptPen(winapi::PS_SOLID, 0, winapi::RGB(2, 2, 2), 2);
  const winapi::HBRUSH brush = KeptSolidBrush(winapi::RGB(3, 3, 3), 1);
  const winapi::HBRUSH other = KeptSolidBrush(winapi::RGB(4, 4, 4), 2);
  EXPECT_NE(first, second);
  EXPECT_NE(brush, other);
  EXPECT_EQ(KeptPen(winapi::PS_SOLID, 0, winapi::RGB(1, 1, 1), 1), first);
  EXPECT_EQ(KeptSolidBrush(winapi::RGB(3, 3, 3), 1), brush);
  (void)KeptPen(winapi::PS_SOLID, 0, winapi::RGB(5, 5, 5), 0);
  (void)KeptSolidBrush(winapi::RGB(5, 5, 5), 0);
  // Checked after slot 0 has changed colour too: replacing its pen and brush must not delete those
  // held in slots 1 and 2.
  winapi::LOGPEN pen{};
  winapi::LOGBRUSH held{};
  EXPECT_NE(winapi::GetObject(first, sizeof pen, &pen), 0);
  EXPECT_NE(winapi::GetObject(second, sizeof pen, &pen), 0);
  EXPECT_NE(winapi::GetObject(brush, sizeof held, &held), 0);
  EXPECT_NE(winapi::GetObject(other, sizeof held, &held), 0);
}

}  // namespace
