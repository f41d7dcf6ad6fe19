// The class draw and selection-draw routines, judged by their pixels: point sizes and outlines,
// arrowheads of printed rays and lines, highlight offsets of circles and segments, a selection
// hatch that scrolls with its object, and polygons of many vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/polygons.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr winapi::COLORREF kBlack = winapi::RGB(0, 0, 0);
constexpr winapi::COLORREF kBlue = winapi::RGB(0, 0, 255);

int CountColour(const PixelCanvas& canvas, winapi::COLORREF colour) {
  int count = 0;
  for (winapi::COLORREF p : canvas.Pixels()) count += p == colour;
  return count;
}

// Scaled drawing for a picture at scale 1, put back at the end of the scope.
class PicturePass {
 public:
  PicturePass() : saved_(ScaledDrawing), savedArrowheads_(Preferences.printArrowheads) {
    ScaledDrawing.scaledDrawing = 1;
    ScaledDrawing.printer = 0;
    ScaledDrawing.scale = 1.0;
    Preferences.printArrowheads = 1;
  }
  ~PicturePass() {
    ScaledDrawing = saved_;
    Preferences.printArrowheads = savedArrowheads_;
  }

 private:
  ScaledDrawState saved_;
  std::int32_t savedArrowheads_;
};

// The display metrics measure the value font, so the application and fonts come first.
class RenderedTest : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
};
class DrawPoint : public RenderedTest {};
class DrawStraight : public RenderedTest {};
class HighlightCircle : public RenderedTest {};
class HighlightStraight : public RenderedTest {};
class HighlightInterior : public RenderedTest {};
class DrawPolygon : public RenderedTest {};

TEST_F(DrawPoint, RadiusAndOutlineFollowTheDrawFlags) {
  DrawnSketch s(100, 100);
  ObjectRecord* point = s.Free(50, 50);
  s.Draw(point);
  EXPECT_EQ(s.canvas.At(50, 50), kBlue);
  EXPECT_EQ(s.canvas.At(52, 50), kBlack);  // radius 2, outlined in the contrast colour
  EXPECT_EQ(s.canvas.At(48, 50), kBlack);
  EXPECT_EQ(s.canvas.At(53, 50), kWhite);

  s.canvas.Fill(kWhite);
  s.Highlight(point);  // radius 4, outlined in the selection colour
  EXPECT_EQ(s.canvas.At(50, 50), kBlue);
  EXPECT_EQ(s.canvas.At(54, 50), winapi::RGB(255, 0, 0));
  EXPECT_EQ(s.canvas.At(46, 50), winapi::RGB(255, 0, 0));
  EXPECT_EQ(s.canvas.At(55, 50), kWhite);
  EXPECT_EQ(point->drawFlags & kDrawHighlighting, 0);

  s.canvas.Fill(kWhite);
  point->drawFlags = kDrawTraceCopy;  // no outline at all
  s.Draw(point);
  EXPECT_EQ(CountColour(s.canvas, kBlack), 0);
  EXPECT_EQ(s.canvas.At(48, 50), kBlue);

  s.canvas.Fill(kWhite);
  point->drawFlags = kDrawToolTarget;  // radius 4 with a 3-pixel outline in the target colour
  s.Draw(point);
  EXPECT_EQ(s.canvas.At(50, 50), kBlue);
  EXPECT_EQ(s.canvas.At(54, 50), winapi::RGB(0, 255, 0));
  EXPECT_EQ(s.canvas.At(50, 46), winapi::RGB(0, 255, 0));
  EXPECT_EQ(s.canvas.At(57, 50), kWhite);
}

// Arrowheads stand where the ray or line leaves the clip: at (100, 50) pointing right, at
// (0, 50) pointing left. Their barbs pass (96, 48) and (4, 48).
TEST_F(DrawStraight, ArrowheadsOnlyForPrintedRaysAndLines) {
  struct Case {
    std::int32_t construction;
    bool right;
    bool left;
  };
  const Case cases[] = {
      {SegmentThroughTwoPointsConstruction, false, false},
      {RayThroughTwoPointsConstruction, true, false},
      {LineThroughTwoPointsConstruction, true, true},
  };
  for (const Case& c : cases) {
    for (const bool scaled : {false, true}) {
      DrawnSketch s(120, 100);
      s.port.lineClip = winapi::RECT{0, 0, 100, 100};
      ObjectRecord* a = s.Free(30, 50);
      ObjectRecord* b = s.Free(70, 50);
      ObjectRecord* straight = s.Make(c.construction, {a, b});
      ASSERT_NE(straight, nullptr);
      if (scaled) {
        PicturePass pass;
        s.Draw(straight);
      } else {
        s.Draw(straight);
      }
      EXPECT_EQ(s.canvas.At(96, 48) != kWhite, scaled && c.right) << c.construction << " scaled " << scaled;
      EXPECT_EQ(s.canvas.At(4, 48) != kWhite, scaled && c.left) << c.construction << " scaled " << scaled;
      EXPECT_NE(s.canvas.At(50, 50), kWhite);
    }
  }
}

// The barb above the line is the same whether the ray is dashed or solid.
TEST_F(DrawStraight, DashedRayGetsSolidArrowhead) {
  auto barbOf = [](std::int32_t style) {
    DrawnSketch s(120, 100);
    s.port.lineClip = winapi::RECT{0, 0, 100, 100};
    ObjectRecord* ray = s.Make(RayThroughTwoPointsConstruction, {s.Free(30, 50), s.Free(70, 50)});
    ray->style = style;
    PicturePass pass;
    s.Draw(ray);
    std::vector<winapi::COLORREF> barb;
    for (int y = 44; y < 49; ++y) {
      for (int x = 88; x <= 100; ++x) barb.push_back(s.canvas.At(x, y));
    }
    return barb;
  };
  const std::vector<winapi::COLORREF> solid = barbOf(1);
  EXPECT_GE(std::count_if(solid.begin(), solid.end(), [](winapi::COLORREF c) { return c != kWhite; }), 4);
  EXPECT_EQ(barbOf(0), solid);
}

TEST_F(HighlightCircle, ThickAtThreeThinAtTwo) {
  for (const std::int32_t style : {1, 2}) {
    DrawnSketch s(120, 120);
    ObjectRecord* circle = s.Make(CircleByCentreAndPointConstruction, {s.Free(60, 60), s.Free(80, 60)});
    circle->style = style;
    s.Highlight(circle);
    const int d = style == 2 ? 3 : 2;
    const winapi::COLORREF red = winapi::RGB(255, 0, 0);
    EXPECT_EQ(s.canvas.At(80 + d, 60), red) << style;
    EXPECT_EQ(s.canvas.At(80 - d, 60), red) << style;
    EXPECT_EQ(s.canvas.At(60, 40 - d), red) << style;
    EXPECT_EQ(s.canvas.At(80, 60), kWhite) << style;  // the circle itself is not drawn
  }
}

// An arc through (40, 60), (60, 40) and (80, 60) has its centre at (60, 60) and radius 20.
TEST_F(HighlightCircle, ArcCopiesAtTwoEitherSideAndShortArcsShowNothing) {
  DrawnSketch s(120, 120);
  ObjectRecord* arc = s.Make(ArcThroughThreePointsConstruction, {s.Free(40, 60), s.Free(60, 40), s.Free(80, 60)});
  ASSERT_TRUE(arc && arc->defined);
  s.Highlight(arc);
  EXPECT_EQ(s.canvas.At(60, 38), winapi::RGB(255, 0, 0));
  EXPECT_EQ(s.canvas.At(60, 42), winapi::RGB(255, 0, 0));
  EXPECT_EQ(s.canvas.At(60, 40), kWhite);
  EXPECT_EQ(s.canvas.At(60, 82), kWhite);  // the part of the circle the arc leaves out

  DrawnSketch tiny(120, 120);
  ObjectRecord* dot = tiny.Make(ArcThroughThreePointsConstruction, {tiny.Free(60, 60), tiny.Free(60.5, 59.8), tiny.Free(61, 60)});
  ASSERT_TRUE(dot && dot->defined);
  tiny.Draw(dot);
  tiny.Highlight(dot);
  const std::vector<winapi::COLORREF> pixels = tiny.canvas.Pixels();
  EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](winapi::COLORREF c) { return c != kWhite; }), 0);
}

// Each case: the segment, then a pixel of each copy and the pixel between them.
TEST_F(HighlightStraight, CopiesShiftAcrossTheNearerAxis) {
  struct Case {
    const char* what;
    double h1, v1, h2, v2;
    std::int32_t style;
    int copies[2][2];
    int between[2];
  };
  const Case cases[] = {
      {"near horizontal", 10, 50, 90, 52, 1, {{10, 48}, {10, 52}}, {10, 50}},
      {"steep", 50, 10, 52, 90, 1, {{48, 10}, {52, 10}}, {50, 10}},
      {"thick", 10, 50, 90, 50, 2, {{30, 47}, {30, 53}}, {30, 50}},
  };
  for (const Case& c : cases) {
    DrawnSketch s(100, 100);
    ObjectRecord* segment = s.Make(SegmentThroughTwoPointsConstruction, {s.Free(c.h1, c.v1), s.Free(c.h2, c.v2)});
    segment->style = c.style;
    s.Highlight(segment);
    for (const auto& copy : c.copies) EXPECT_EQ(s.canvas.At(copy[0], copy[1]), winapi::RGB(255, 0, 0)) << c.what;
    EXPECT_EQ(s.canvas.At(c.between[0], c.between[1]), kWhite) << c.what;
  }
}

// A segment and its highlight drawn with their looks handed over paint what the selected pens
// paint, for ends inside the clip, on the edge it is grown to, just past it, and far out, both
// ways round and along either axis.
TEST_F(HighlightStraight, HandedOverCopiesPaintWhatTheSelectedPenPaints) {
  struct Restore {
    ~Restore() { Renderer.handOverLooks = true; }
  } restore;
  // The clip is 10..90 by 10..70; grown by 2 it reaches 8..92 by 8..72.
  const double ends[][4] = {
      {20, 30, 60, 34},  {60, 34, 20, 30},  {8, 40, 92, 44},  {92, 44, 8, 40},  {7, 40, 93, 44},
      {50, 8, 54, 72},   {54, 72, 50, 8},   {50, 7, 54, 73},  {30, 20, 30, 60}, {30, 60, 30, 20},
      {8, 8, 92, 72},    {92, 72, 8, 8},    {-400, 50, 500, 52}, {40, 50, 40, 5000}, {91, 71, 93, 73},
      {8, 72, 92, 8},    {20, 9, 70, 9},    {20, 6, 70, 6},
  };
  for (const auto& e : ends) {
    for (const std::int32_t style : {1, 2}) {
      std::vector<winapi::COLORREF> pixels[2];
      for (const bool handOver : {true, false}) {
        Renderer.handOverLooks = handOver;
        DrawnSketch s(110, 90);
        s.port.lineClip = winapi::RECT{10, 10, 90, 70};
        ObjectRecord* segment = s.Make(SegmentThroughTwoPointsConstruction, {s.Free(e[0], e[1]), s.Free(e[2], e[3])});
        ASSERT_NE(segment, nullptr);
        segment->style = style;
        s.Highlight(segment);
        s.Draw(segment);
        pixels[handOver ? 0 : 1] = s.canvas.Pixels();
      }
      EXPECT_EQ(pixels[0], pixels[1]) << e[0] << "," << e[1] << " to " << e[2] << "," << e[3] << " style " << style;
    }
  }
}

// The view scrolls by moving the DC's window origin; the hatch must move with the object.
TEST_F(HighlightInterior, HatchStaysWithTheObjectWhenScrolling) {
  auto hatchOf = [](bool polygon, int scrollH, int scrollV) {
    DrawnSketch s(120, 120);
    winapi::SetWindowOrgEx(s.canvas.dc, scrollH, scrollV, nullptr);
    s.port.scrollOrigin = ShortPoint{static_cast<std::int16_t>(scrollH), static_cast<std::int16_t>(scrollV)};
    s.port.lineClip = winapi::RECT{scrollH, scrollV, scrollH + 120, scrollV + 120};
    ObjectRecord* interior =
        polygon ? s.Make(PolygonInteriorConstruction, {s.Free(33, 31), s.Free(91, 37), s.Free(61, 95)})
                : s.Make(CircleInteriorConstruction, {s.Make(CircleByCentreAndPointConstruction, {s.Free(61, 59), s.Free(91, 59)})});
    interior->colour = 0xFF0000;  // blue: the hatch is red over white
    s.Highlight(interior);
    std::vector<winapi::COLORREF> window;  // the object's neighbourhood, in sketch coordinates
    for (int y = 25; y < 100; ++y) {
      for (int x = 25; x < 100; ++x) window.push_back(s.canvas.At(x, y));  // logical: sketch
    }
    return window;
  };
  for (const bool polygon : {false, true}) {
    const std::vector<winapi::COLORREF> still = hatchOf(polygon, 0, 0);
    EXPECT_GT(std::count(still.begin(), still.end(), winapi::RGB(255, 0, 0)), 50) << polygon;
    EXPECT_EQ(hatchOf(polygon, 3, 5), still) << polygon;
    EXPECT_EQ(hatchOf(polygon, 13, 2), still) << polygon;
  }
}

// A polygon of more vertices than a fixed buffer of 400 would hold keeps every vertex.
TEST_F(DrawPolygon, ManyVerticesDrawTheWholePolygon) {
  constexpr int kVertices = 450;
  DrawnSketch s(220, 220);
  std::vector<winapi::POINT> reference;
  PointerList parents = 0;
  for (int i = 0; i < kVertices; ++i) {
    // A star, so that every vertex matters to the outline.
    const double angle = 2 * 3.14159265358979 * i / kVertices;
    const double radius = (i % 2 == 0) ? 100 : 70;
    const double h = std::round(110 + radius * std::cos(angle)), v = std::round(110 + radius * std::sin(angle));
    PointerListAppend(&parents, s.Free(h, v));
    reference.push_back(winapi::POINT{static_cast<int>(h), static_cast<int>(v)});
  }
  const CreatedObject made = ConstructObject(PolygonInteriorConstruction, nullptr, parents, 0, {.insert = true});
  ASSERT_NE(made.object, nullptr);
  UpdateObject(made.object, nullptr, true);
  ASSERT_EQ(ObjectClassData<PolygonData>(made.object)->vertexCount, kVertices);
  s.Draw(made.object);

  PixelCanvas expected(220, 220);
  const std::uint32_t colour = made.object->colour & 0xFFFFFF;
  winapi::HBRUSH brush = winapi::CreateSolidBrush(colour);
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 0, colour);
  winapi::SelectObject(expected.dc, brush);
  winapi::SelectObject(expected.dc, pen);
  winapi::SetROP2(expected.dc, winapi::R2_MASKPEN);
  winapi::Polygon(expected.dc, reference.data(), kVertices);
  EXPECT_EQ(s.canvas.Pixels(), expected.Pixels());
  winapi::SelectObject(expected.dc, winapi::GetStockObject(winapi::BLACK_PEN));
  winapi::SelectObject(expected.dc, winapi::GetStockObject(winapi::WHITE_BRUSH));
  winapi::DeleteObject(pen);
  winapi::DeleteObject(brush);
}

}  // namespace
