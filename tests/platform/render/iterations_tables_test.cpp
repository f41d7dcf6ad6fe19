// Iterated images and tables drawn into a canvas: a point image's squares at every level or at
// the last one only, its highlight, and a table's cells, frame and selection rectangles.
#include <gtest/gtest.h>

#include "core/expr/iteration.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/preferences.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/text/objects/text_object_markup.h"
#include "platform/render/draw_routines.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);

class DrawnIterations : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
  IterationClasses classes;
};

// P at (138, 50) halved toward A at (10, 50): M starts at 74, and the records, M once P took its
// place, stand at 42, 26, 18, 14 and 12.
struct Halving {
  explicit Halving(DrawnSketch& s, std::int32_t depth, bool finalOnly) {
    ObjectRecord* a = s.Free(10, 50);
    p = s.Free(138, 50);
    ObjectRecord* pa = s.Make(SegmentThroughTwoPointsConstruction, {p, a});
    m = s.Make(MidpointConstruction, {pa});
    rule = BuildIterationRule({p}, {m}, {pa, m}, 1, {depth, finalOnly});
    image = rule != nullptr ? AddIteratedImage(rule, m) : nullptr;
    if (image != nullptr) image->colour = 0x000000;
  }
  ObjectRecord* p = nullptr;
  ObjectRecord* m = nullptr;
  ObjectRecord* rule = nullptr;
  ObjectRecord* image = nullptr;
};

TEST_F(DrawnIterations, APointImageDrawsASquareForEachLevelOrOnlyTheLast) {
  for (bool finalOnly : {false, true}) {
    DrawnSketch s(160, 100);
    Halving figure(s, 5, finalOnly);
    ASSERT_NE(figure.image, nullptr);
    s.Draw(figure.image);
    for (int x : {42, 26, 18, 14}) EXPECT_EQ(s.canvas.At(x, 50) != kWhite, !finalOnly) << x << " " << finalOnly;
    EXPECT_NE(s.canvas.At(12, 50), kWhite) << finalOnly;
    EXPECT_EQ(s.canvas.At(34, 50), kWhite) << finalOnly;  // between two squares
    EXPECT_EQ(s.canvas.At(74, 50), kWhite) << finalOnly;  // the map's image itself is not drawn here
    EXPECT_EQ(IteratedImageData(figure.image)->stale, 0u);
  }
}

TEST_F(DrawnIterations, AHighlightedPointImageMarksEveryRecord) {
  DrawnSketch s(160, 100);
  Halving figure(s, 3, false);
  ASSERT_NE(figure.image, nullptr);
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 1, kSketchSelection);
  winapi::SelectObject(s.port.targetDc, pen);
  winapi::SelectObject(s.port.targetDc, winapi::GetStockObject(winapi::NULL_BRUSH));
  s.Highlight(figure.image);
  winapi::SelectObject(s.port.targetDc, winapi::GetStockObject(winapi::BLACK_PEN));
  winapi::DeleteObject(pen);
  for (int x : {42, 26, 18}) EXPECT_EQ(s.canvas.At(x - 1, 49), winapi::RGB(255, 0, 0)) << x;
  EXPECT_EQ(s.canvas.At(34, 50), kWhite);
}

TEST_F(DrawnIterations, AnArcImageDrawsTheArcOfEachLevel) {
  // The arc through A, P and B, P stepping halfway down to C: its tops at 40 and 50 are recorded.
  DrawnSketch s(160, 100);
  ObjectRecord* a = s.Free(20, 80);
  ObjectRecord* b = s.Free(120, 80);
  ObjectRecord* p = s.Free(70, 20);
  ObjectRecord* c = s.Free(70, 60);
  ObjectRecord* pc = s.Make(SegmentThroughTwoPointsConstruction, {p, c});
  ObjectRecord* q = s.Make(MidpointConstruction, {pc});
  ObjectRecord* arc = s.Make(ArcThroughThreePointsConstruction, {a, p, b});
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->defined, 1);
  ObjectRecord* rule = BuildIterationRule({p}, {q}, {pc, q, arc}, 1, {2});
  ObjectRecord* image = rule != nullptr ? AddIteratedImage(rule, arc) : nullptr;
  ASSERT_NE(image, nullptr);
  image->colour = 0x000000;
  s.Draw(image);
  EXPECT_NE(s.canvas.At(70, 40), kWhite);
  EXPECT_NE(s.canvas.At(70, 50), kWhite);
  EXPECT_EQ(s.canvas.At(70, 45), kWhite);
  EXPECT_EQ(s.canvas.At(70, 20), kWhite);  // the arc itself is not part of its image
}

TEST_F(DrawnIterations, ATableDrawsItsCellsInsideItsFrame) {
  DrawnSketch s(200, 120);
  ObjectRecord* a = s.Free(10, 10);
  ObjectRecord* b = s.Free(40, 50);
  ObjectRecord* distance = s.Make(MeasureDistanceConstruction, {a, b});
  ObjectRecord* table = s.Make(ValueTableConstruction, {distance});
  ASSERT_NE(table, nullptr);
  table->colour = 0x000000;
  const ShortRect b0 = table->bounds;
  ASSERT_GT(b0.right - b0.left, 12);
  ASSERT_GT(b0.bottom - b0.top, 8);
  ASSERT_LT(b0.right, 200);
  ASSERT_LT(b0.bottom, 120);
  s.Draw(table);
  EXPECT_EQ(s.canvas.At(b0.left, b0.top), winapi::RGB(0, 0, 0));                    // the frame's corner
  EXPECT_EQ(s.canvas.At(b0.right - 1, b0.bottom - 1), winapi::RGB(0, 0, 0));
  EXPECT_EQ(s.canvas.At(b0.right, b0.bottom - 1), winapi::RGB(127, 127, 127));      // the shadow
  bool inked = false;
  for (int x = b0.left + 3; x < b0.right - 3 && !inked; ++x) {
    for (int y = b0.top + 3; y < b0.bottom - 3 && !inked; ++y) inked = s.canvas.At(x, y) != kWhite;
  }
  EXPECT_TRUE(inked);  // the heading and the entry

  s.Highlight(table);
  EXPECT_EQ(s.canvas.At(b0.left - 2, b0.top - 2), winapi::RGB(255, 0, 0));
  EXPECT_EQ(s.canvas.At(b0.left + 2, b0.top + 2), winapi::RGB(255, 0, 0));
}

}  // namespace
