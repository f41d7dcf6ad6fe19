// A sketch of every class that computes, built through the construction graph and drawn by the
// core's screen pass into an offscreen image: each object's ink stays within its own bounds, the
// whole drawing within the objects' areas, and the same sketch gives the same pixels every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/model/drawing/sketch_extents.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/draw_order.h"
#include "core/services/drawing.h"
#include "core/model/sketch/object_record.h"
#include "platform/ports/drawing_port.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/render/renderer_state.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Figure {
  std::vector<ObjectRecord*> objects;
};

// Points, a segment, a ray and a line, a circle with its interior, a quadrilateral's interior,
// two axes with their grid, arcs with a sector and an arc segment, and an arc through three points in a line.
Figure BuildFigure(DrawnSketch& s) {
  Figure f;
  ObjectRecord* a = s.Free(40, 40);
  ObjectRecord* b = s.Free(120, 60);
  ObjectRecord* c = s.Free(90, 150);
  ObjectRecord* d = s.Free(30, 120);
  ObjectRecord* centre = s.Free(230, 80);
  ObjectRecord* rim = s.Free(270, 80);
  std::int32_t horizontal[4] = {1, 0, 0, 0};
  std::int32_t vertical[4] = {0, 0, 0, 0};
  ObjectRecord* origin = s.Free(200, 190);
  f.objects = {a, b, c, d, centre, rim, origin,
               s.Make(SegmentThroughTwoPointsConstruction, {a, b}),
               s.Make(RayThroughTwoPointsConstruction, {b, c}),
               s.Make(LineThroughTwoPointsConstruction, {c, d}),
               s.Make(CircleByCentreAndPointConstruction, {centre, rim}),
               s.Make(PolygonInteriorConstruction, {a, b, c, d})};
  f.objects.push_back(s.Make(CircleInteriorConstruction, {f.objects[10]}));
  f.objects.push_back(s.Make(AxisThroughOriginConstruction, {origin, s.Free(240, 190)}, horizontal));
  f.objects.push_back(s.Make(AxisThroughOriginConstruction, {origin, s.Free(200, 150)}, vertical));
  ObjectRecord* arc = s.Make(ArcThroughThreePointsConstruction, {s.Free(130, 200), s.Free(160, 175), s.Free(190, 200)});
  f.objects.push_back(arc);
  f.objects.push_back(s.Make(ArcSectorConstruction, {arc}));
  ObjectRecord* other = s.Make(ArcThroughThreePointsConstruction, {s.Free(250, 150), s.Free(280, 130), s.Free(300, 160)});
  f.objects.push_back(other);
  f.objects.push_back(s.Make(ArcSegmentConstruction, {other}));
  // The axes' coordinate system, drawn as a rectangular grid of lines over the whole view.
  std::int32_t rectangular[4] = {2, 0, 0, 0};
  f.objects.push_back(s.Make(CoordinateSystemOfAxesConstruction, {f.objects[13], f.objects[14]}, rectangular));
  // Three points in a line: an arc that has become a segment.
  f.objects.push_back(s.Make(ArcThroughThreePointsConstruction, {s.Free(20, 200), s.Free(60, 210), s.Free(100, 220)}));
  // Solid lines: the gaps of a dotted pen take the background colour, over whatever lies below.
  for (ObjectRecord* object : f.objects) {
    object->colour = 0x804020;
    object->style = 1;
  }
  return f;
}

struct Ink {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

Ink InkOf(const PixelCanvas& canvas) {
  Ink ink;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.At(x, y) == kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class SketchDrawing : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
};

TEST_F(SketchDrawing, EachObjectDrawsWithinItsBounds) {
  DrawnSketch s(kWidth, kHeight);
  const Figure figure = BuildFigure(s);
  for (ObjectRecord* object : figure.objects) {
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->defined);
    s.canvas.Fill(kWhite);
    s.Draw(object);
    const Ink ink = InkOf(s.canvas);
    const ShortRect bounds = object->bounds;
    ASSERT_FALSE(ink.empty()) << "class " << int{object->objectClass};
    EXPECT_GE(ink.left, bounds.left - 1) << "class " << int{object->objectClass};
    EXPECT_GE(ink.top, bounds.top - 1) << "class " << int{object->objectClass};
    EXPECT_LE(ink.right, bounds.right + 1) << "class " << int{object->objectClass};
    EXPECT_LE(ink.bottom, bounds.bottom + 1) << "class " << int{object->objectClass};
  }
}

TEST_F(SketchDrawing, TheScreenPassDrawsEveryObjectAndTheSamePixelsEachTime) {
  std::vector<winapi::COLORREF> first;
  for (int run = 0; run < 2; ++run) {
    DrawnSketch s(kWidth, kHeight);
    const Figure figure = BuildFigure(s);
    s.Select(figure.objects[7]);  // the segment, highlighted under the straight objects
    s.DrawArea(ShortRect{0, 0, kWidth, kHeight});
    const std::vector<winapi::COLORREF> pixels = s.canvas.Pixels();
    if (run == 0) {
      first = pixels;
      // Every object's own pixels are in the full drawing, except where a later layer covers them.
      for (ObjectRecord* object : figure.objects) {
        PixelCanvas alone(kWidth, kHeight);
        std::swap(s.port.targetDc, const_cast<winapi::HDC&>(alone.dc));
        s.Draw(object);
        std::swap(s.port.targetDc, const_cast<winapi::HDC&>(alone.dc));
        const std::vector<winapi::COLORREF> own = alone.Pixels();
        int shared = 0, drawn = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
          if (own[i] == kWhite) continue;
          ++drawn;
          shared += pixels[i] != kWhite;
        }
        EXPECT_EQ(shared, drawn) << "class " << int{object->objectClass};
      }
    } else {
      EXPECT_EQ(pixels, first);
    }
  }
}

// Points and thin solid lines hand their colours to the device; drawn instead with every pen and
// brush selected, the same mixed sketch (selected and plain points and lines of each style, ends
// past the canvas's edges, the whole view and a part of it) gives the same pixels.
TEST_F(SketchDrawing, HandedOverLooksPaintWhatSelectedPensPaint) {
  struct Restore {
    ~Restore() { Renderer.handOverLooks = true; }
  } restore;
  for (const ShortRect area : {ShortRect{0, 0, kWidth, kHeight}, ShortRect{50, 30, 200, 170}}) {
    std::vector<winapi::COLORREF> pixels[2];
    for (const bool handOver : {true, false}) {
      Renderer.handOverLooks = handOver;
      DrawnSketch s(kWidth, kHeight);
      Figure figure = BuildFigure(s);
      ObjectRecord* edge = s.Free(-1, 120);
      ObjectRecord* corner = s.Free(kWidth - 2, kHeight + 1);
      ObjectRecord* inside = s.Free(160, 110);
      ObjectRecord* steep = s.Free(165, 20);
      std::vector<ObjectRecord*> added = {edge, corner, inside, steep,
                                          s.Make(SegmentThroughTwoPointsConstruction, {edge, inside}),
                                          s.Make(SegmentThroughTwoPointsConstruction, {inside, corner}),
                                          s.Make(SegmentThroughTwoPointsConstruction, {inside, steep}),
                                          s.Make(LineThroughTwoPointsConstruction, {edge, steep})};
      for (std::size_t i = 0; i < added.size(); ++i) {
        ASSERT_NE(added[i], nullptr);
        added[i]->colour = i % 2 == 0 ? 0x2060C0 : 0x108010;
        added[i]->style = static_cast<std::int32_t>(i % 3);  // dashed, thin and thick lines
      }
      for (ObjectRecord* object : {figure.objects[0], figure.objects[7], figure.objects[9], figure.objects[10], edge,
                                   corner, added[4], added[5], added[7]}) {
        s.Select(object);
      }
      s.DrawArea(area);
      pixels[handOver ? 0 : 1] = s.canvas.Pixels();
    }
    EXPECT_EQ(pixels[0], pixels[1]) << "area " << area.left << "," << area.top;
  }
}

// A selection larger than the few the pass looks through has its highlights drawn as the pass
// scans each layer: still every highlight of a layer, in the layer's order and with a hidden
// selected object's among them, goes under every object of the layer, and a layer none of whose
// objects is drawn shows no highlight. Drawn by hand the same way, the picture is the same.
TEST_F(SketchDrawing, ALargeSelectionHighlightsUnderEveryObjectOfItsLayer) {
  struct Scene {
    std::vector<ObjectRecord*> points, segments;
  };
  // Points 4 pixels apart, so that highlights reach over neighbours, and segments between them.
  auto build = [](DrawnSketch& s, bool allHidden) {
    Scene scene;
    for (int i = 0; i < 60; ++i) {
      scene.points.push_back(s.Free(20 + i % 20 * 4, 30 + i / 20 * 5));
      scene.points.back()->colour = i % 3 == 0 ? 0x2060C0 : 0x108010;
    }
    for (int i = 0; i + 1 < 60; i += 2) {
      scene.segments.push_back(s.Make(SegmentThroughTwoPointsConstruction, {scene.points[i], scene.points[i + 1]}));
    }
    for (ObjectRecord* point : scene.points) s.Select(point);
    for (ObjectRecord* segment : scene.segments) s.Select(segment);
    // The first two in the layer's order hidden (their highlights come before any drawn object's),
    // or every point.
    int hidden = 0;
    ForEachInDrawLayer(s.sketch, kPointLayer, [&](ObjectRecord* point) {
      if (allHidden || hidden < 2) point->hidden = kHiddenByUser;
      ++hidden;
    });
    return scene;
  };
  // The layer's objects in its own order: highlights of the selected ones, then the shown ones.
  auto byHand = [](DrawnSketch& s, std::int32_t layer) {
    std::vector<ObjectRecord*> objects;
    ForEachInDrawLayer(s.sketch, layer, [&](ObjectRecord* object) { objects.push_back(object); });
    bool anyShown = false;
    for (const ObjectRecord* object : objects) anyShown = anyShown || object->hidden == kShown;
    if (!anyShown) return;
    SetupHighlightPass(&s.port, layer, true);
    for (ObjectRecord* object : objects) {
      if (IsSelected(object)) s.Highlight(object);
    }
    SetupHighlightPass(&s.port, layer, false);
    for (ObjectRecord* object : objects) {
      if (object->hidden == kShown) s.Draw(object);
    }
  };
  for (const bool allHidden : {false, true}) {
    DrawnSketch drawn(kWidth, kHeight);
    (void)build(drawn, allHidden);
    drawn.DrawArea(ShortRect{0, 0, kWidth, kHeight});
    DrawnSketch expected(kWidth, kHeight);
    (void)build(expected, allHidden);
    byHand(expected, kOutlineLayer);
    byHand(expected, kPointLayer);
    EXPECT_EQ(drawn.canvas.Pixels(), expected.canvas.Pixels()) << "all points hidden " << allHidden;
  }
}

// The renderer's routines with the run routines taken out, for as long as it lives: every
// object is then drawn by its class's routine alone.
class RunsTakenOut {
 public:
  RunsTakenOut() {
    for (std::int32_t c = 0; c < kObjectClassCount; ++c) {
      table_[c] = InstalledClassDrawRoutines(c);
      table_[c].drawRun = nullptr;
      table_[c].highlightRun = nullptr;
    }
    previous_ = InstallClassDrawRoutines(table_);
  }
  ~RunsTakenOut() { InstallClassDrawRoutines(previous_); }
  RunsTakenOut(const RunsTakenOut&) = delete;
  RunsTakenOut& operator=(const RunsTakenOut&) = delete;

 private:
  ClassDrawRoutines table_[kObjectClassCount];
  const ClassDrawRoutines* previous_ = nullptr;
};

// Points and lines drawn in runs paint what they paint one at a time: more of them than a run
// holds, in changing colours, with tool targets (a wider outline, past the two held back),
// flashing and ghost points among them, lines of each style, ends past the canvas's edges,
// most of them selected or none, with and without the looks handed over, the whole view and a part of it.
TEST_F(SketchDrawing, RunsOfPointsAndLinesPaintWhatOneAtATimePaints) {
  struct Restore {
    ~Restore() { Renderer.handOverLooks = true; }
  } restore;
  auto build = [](DrawnSketch& s, bool selected) {
    std::vector<ObjectRecord*> points;
    for (int i = 0; i < 150; ++i) {
      points.push_back(s.Free(-4 + i % 30 * 11, -3 + i / 30 * 50 + i % 4));
      points.back()->colour = i % 7 < 4 ? 0x2060C0 : 0x108010 + static_cast<std::uint32_t>(i);
      if (i % 13 == 5) points.back()->drawFlags |= kDrawToolTarget;
      if (i % 17 == 3) points.back()->drawFlags |= kDrawFlashing;
      if (i % 19 == 7) points.back()->drawFlags |= kDrawGhost;
    }
    for (int i = 0; i + 1 < 150; ++i) {
      ObjectRecord* segment = s.Make(SegmentThroughTwoPointsConstruction, {points[i], points[(i * 7 + 3) % 150]});
      if (segment == nullptr) continue;
      segment->colour = i % 5 < 3 ? 0x804020 : 0x204080;
      segment->style = i % 11 == 4 ? 2 : i % 9 == 2 ? 0 : 1;  // thick, dashed, thin
      if (i % 23 == 6) segment->drawFlags |= kDrawToolTarget;
    }
    if (!selected) return;
    // All but every fifth: the highlighted and the plain interleave in each layer.
    int n = 0;
    for (ObjectRecord* object = s.sketch->firstObject; object != nullptr; object = object->next) {
      if (n++ % 5 != 0) s.Select(object);
    }
  };
  for (const bool selected : {false, true}) {
    for (const bool handOver : {true, false}) {
      for (const ShortRect area : {ShortRect{0, 0, kWidth, kHeight}, ShortRect{50, 30, 200, 170}}) {
        Renderer.handOverLooks = handOver;
        std::vector<winapi::COLORREF> pixels[2];
        for (const bool inRuns : {true, false}) {
          DrawnSketch s(kWidth, kHeight);
          build(s, selected);
          if (inRuns) {
            s.DrawArea(area);
          } else {
            RunsTakenOut alone;
            s.DrawArea(area);
          }
          pixels[inRuns ? 0 : 1] = s.canvas.Pixels();
        }
        EXPECT_EQ(pixels[0], pixels[1]) << "selected " << selected << " handed over " << handOver << " area "
                                        << area.left;
      }
    }
  }
}

}  // namespace
