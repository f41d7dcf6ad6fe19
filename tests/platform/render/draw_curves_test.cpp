// Loci drawn from their sample records, judged by their pixels: a connected curve with square
// end marks, gaps where samples are undefined, separate squares for a discrete locus, the
// selection band on both sides of the curve, and collinear runs collapsed into one line.
#include <gtest/gtest.h>

#include <vector>

#include "core/expr/loci.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "platform/render/sample_runs.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"
#include "tests/support/program_constructions.h"

namespace {

constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr winapi::COLORREF kBlue = winapi::RGB(0, 0, 255);
constexpr winapi::COLORREF kRed = winapi::RGB(255, 0, 0);

// The midpoint of a spoke from a driver on the segment (20, 50)-(180, 50) to (100, 150) traces
// the horizontal segment from (60, 100) to (140, 100).
class DrawCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    UseInstalledFonts();
    InstallCurveClass();
    saved_ = Preferences;
    Preferences.pointLocusSamples = 300;
    Preferences.maximumSamples = 10000;
  }
  void TearDown() override {
    Preferences = saved_;
    UninstallCurveClass();
  }
  ApplicationPreferences saved_{};

  ObjectRecord* HorizontalLocus(DrawnSketch& s) {
    ObjectRecord* a = s.Free(20, 50);
    ObjectRecord* b = s.Free(180, 50);
    ObjectRecord* ab = s.Make(SegmentThroughTwoPointsConstruction, {a, b});
    ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {ab}, 2);
    ObjectRecord* fixed = s.Free(100, 150);
    ObjectRecord* spoke = s.Make(SegmentThroughTwoPointsConstruction, {driver, fixed});
    ObjectRecord* middle = s.Make(MidpointConstruction, {spoke});
    ObjectRecord* locus = ConstructLocus(middle, driver, ab, nullptr);
    if (locus == nullptr) return nullptr;
    locus->colour = 0xFF0000;  // blue
    locus->style = 1;          // thin
    return locus;
  }
  static std::int32_t SampleX(std::int32_t index, std::int32_t count) { return 60 + 80 * index / (count - 1); }
};

TEST_F(DrawCurves, AConnectedCurveWithSquareEnds) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  s.Draw(locus);
  for (std::int32_t x = 60; x <= 140; x += 5) EXPECT_EQ(s.canvas.At(x, 100), kBlue) << x;
  EXPECT_EQ(s.canvas.At(100, 99), kWhite);
  EXPECT_EQ(s.canvas.At(59, 100), kBlue);  // the 3-pixel end squares
  EXPECT_EQ(s.canvas.At(60, 99), kBlue);
  EXPECT_EQ(s.canvas.At(140, 101), kBlue);
  EXPECT_EQ(s.canvas.At(142, 100), kWhite);
}

TEST_F(DrawCurves, UndefinedSamplesLeaveAGapAndAPieceStartsAfresh) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  const std::int32_t count = CurveData(locus)->domain.sampleCount;
  for (std::int32_t i = count / 3; i < 2 * count / 3; ++i) CurvePointSample(locus, i)->state = kSampleUndefined;
  CurvePointSample(locus, 2 * count / 3)->state = kSamplePieceStart;
  s.Draw(locus);
  EXPECT_EQ(s.canvas.At(70, 100), kBlue);
  EXPECT_EQ(s.canvas.At(100, 100), kWhite);
  EXPECT_EQ(s.canvas.At(130, 100), kBlue);
}

TEST_F(DrawCurves, ADiscreteLocusDrawsSeparateSquares) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  CurveData(locus)->domain.discrete = 1;
  ASSERT_TRUE(SetCurveSampleCount(locus, 10));
  UpdateObject(locus, nullptr, true);
  s.Draw(locus);
  for (std::int32_t i = 0; i < 10; ++i) {
    const std::int32_t x = SampleX(i, 10);
    EXPECT_EQ(s.canvas.At(x, 100), kBlue) << i;
    EXPECT_EQ(s.canvas.At(x + 4, 100), kWhite) << i;  // nothing joins the squares
  }
}

TEST_F(DrawCurves, SamplesThatCarryColoursDrawEachSegmentInItsEndSamplesColour) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  ObjectRecord* traced = ObjectParent(locus, 0);
  traced->colour = 0x808080;  // grey samples on a blue locus
  CurveRecord* data = CurveData(locus);
  data->perSampleColour = 1;
  FreeCurveSamples(locus);  // a buffer of the wider records
  data->sampleSize = static_cast<std::uint32_t>(sizeof(PointSample) + 8);  // as a colouring's locus has it
  ASSERT_TRUE(SetCurveSampleCount(locus, 50));
  UpdateObject(locus, nullptr, true);
  s.Draw(locus);
  EXPECT_EQ(s.canvas.At(100, 100), winapi::RGB(128, 128, 128));
  EXPECT_EQ(s.canvas.At(80, 100), winapi::RGB(128, 128, 128));
  // A tool target is drawn in the target colour, not in its samples' colours.
  s.canvas.Fill(kWhite);
  locus->drawFlags = kDrawToolTarget;
  s.Draw(locus);
  EXPECT_EQ(s.canvas.At(100, 100), winapi::RGB(0, 255, 0));
}

TEST_F(DrawCurves, TheSelectionBandRunsOnBothSidesOfTheCurve) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  s.Highlight(locus);
  EXPECT_EQ(s.canvas.At(100, 99), kRed);
  EXPECT_EQ(s.canvas.At(100, 101), kRed);
  EXPECT_EQ(s.canvas.At(100, 100), kWhite);
  EXPECT_EQ(s.canvas.At(100, 97), kWhite);
}

// About one sample in (count / 10) of a locus drawn as points is highlighted: a closed locus of
// 161 samples shows about 10 marks, fewer when its bounds are small.
TEST_F(DrawCurves, ADiscreteLocusHighlightsASubsetOfItsSamples) {
  struct Case {
    double radius;  // of the driver's circle; the locus has half of it
    int least;
    int most;
  };
  const Case cases[] = {{150, 9, 12}, {30, 4, 6}, {10, 1, 3}};
  for (const Case& c : cases) {
    DrawnSketch s(400, 400);
    ObjectRecord* centre = s.Free(200, 200);
    ObjectRecord* rim = s.Free(200 + c.radius, 200);
    ObjectRecord* circle = s.Make(CircleByCentreAndPointConstruction, {centre, rim});
    ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {circle}, 2);
    ObjectRecord* spoke = s.Make(SegmentThroughTwoPointsConstruction, {driver, centre});
    ObjectRecord* middle = s.Make(MidpointConstruction, {spoke});
    ObjectRecord* locus = ConstructLocus(middle, driver, circle, nullptr);
    ASSERT_NE(locus, nullptr);
    CurveData(locus)->domain.discrete = 1;
    ASSERT_TRUE(SetCurveSampleCount(locus, 161));
    UpdateObject(locus, nullptr, true);
    s.Highlight(locus);  // 3 x 3 squares outlined in the context's pen, black here
    int black = 0;
    for (winapi::COLORREF p : s.canvas.Pixels()) black += p == winapi::RGB(0, 0, 0);
    EXPECT_GE(black, 8 * c.least) << c.radius;
    EXPECT_LE(black, 8 * c.most + 8) << c.radius;
  }
}

// A locus of arcs through three points, one of them driven along a segment, draws its arcs;
// its highlight draws some of them in the context's pen.
TEST_F(DrawCurves, ALocusOfArcsDrawsItsArcs) {
  DrawnSketch s(200, 200);
  ObjectRecord* a = s.Free(60, 150);
  ObjectRecord* b = s.Free(140, 150);
  ObjectRecord* ab = s.Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {ab}, 2);
  ObjectRecord* top = s.Free(100, 60);
  ObjectRecord* right = s.Free(170, 100);
  ObjectRecord* arc = s.Make(ArcThroughThreePointsConstruction, {driver, top, right});
  ASSERT_NE(arc, nullptr);
  ObjectRecord* locus = ConstructLocus(arc, driver, ab, nullptr);
  ASSERT_NE(locus, nullptr);
  locus->colour = 0xFF0000;
  locus->style = 1;
  ASSERT_EQ(locus->defined, 1);
  s.Draw(locus);
  int blue = 0;
  for (winapi::COLORREF p : s.canvas.Pixels()) blue += p == kBlue;
  EXPECT_GT(blue, 200);
  // Every arc passes through the fixed top point.
  EXPECT_EQ(s.canvas.At(100, 60), kBlue);
  s.canvas.Fill(kWhite);
  s.Highlight(locus);
  int black = 0;
  for (winapi::COLORREF p : s.canvas.Pixels()) black += p == winapi::RGB(0, 0, 0);
  EXPECT_GT(black, 50);
}

// Runs are cut where the curve leaves the redrawn area (grown by 5 pixels): a curve out along
// y = 100 to x = 140 and back along y = 110 draws in full over the whole canvas, but with the
// area's right edge at 100 only the parts up to just past 105 are drawn: the leaving and the
// entering segment, nothing of the stretch that stays outside on the same side.
TEST_F(DrawCurves, RunsAreCutWhereTheCurveLeavesTheArea) {
  DrawnSketch s(200, 200);
  ObjectRecord* locus = HorizontalLocus(s);
  ASSERT_NE(locus, nullptr);
  CurveData(locus)->startMark = kCurveMarkNone;
  CurveData(locus)->endMark = kCurveMarkNone;
  const std::int32_t count = CurveData(locus)->domain.sampleCount;
  ASSERT_GE(count, 100);
  const std::int32_t half = count / 2;
  for (std::int32_t i = 0; i < count; ++i) {
    PointSample* sample = CurvePointSample(locus, i);
    const bool out = i < half;
    const std::int32_t k = out ? i : i - half;
    const std::int32_t n = out ? half : count - half;
    const float along = 80.0f * static_cast<float>(k) / static_cast<float>(n - 1);
    sample->x = out ? 60 + along : 140 - along;
    sample->y = out ? 100 : 110;
    sample->state = i == 0 ? kSamplePieceStart : kSampleJoined;
  }
  struct Case {
    winapi::RECT clip;
    bool beyondDrawn;  // whether the stretch beyond x = 110 is drawn
  };
  const Case cases[] = {{winapi::RECT{0, 0, 200, 200}, true}, {winapi::RECT{0, 0, 100, 200}, false}};
  for (const Case& c : cases) {
    s.canvas.Fill(kWhite);
    s.port.lineClip = c.clip;
    s.Draw(locus);
    const winapi::COLORREF beyond = c.beyondDrawn ? kBlue : kWhite;
    for (std::int32_t y : {100, 110}) {
      for (std::int32_t x = 64; x <= 104; x += 4) EXPECT_EQ(s.canvas.At(x, y), kBlue) << x << "," << y;
      for (std::int32_t x = 112; x <= 136; x += 4) EXPECT_EQ(s.canvas.At(x, y), beyond) << x << "," << y;
    }
    EXPECT_EQ(s.canvas.At(140, 105), beyond);  // the turn, outside on the same side throughout
  }
}

TEST_F(DrawCurves, CollinearRunsBecomeOneLineWithBothEnds) {
  DrawnSketch s(50, 50);
  const winapi::POINT flat[] = {{10, 20}, {30, 20}, {15, 20}};
  PolylineOrSpan(s.canvas.dc, flat, 3);
  EXPECT_EQ(s.canvas.At(10, 20), winapi::RGB(0, 0, 0));
  EXPECT_EQ(s.canvas.At(30, 20), winapi::RGB(0, 0, 0));  // the far end pixel too
  EXPECT_EQ(s.canvas.At(31, 20), kWhite);
  const winapi::POINT one[] = {{5, 5}};
  PolylineOrSpan(s.canvas.dc, one, 1);
  EXPECT_EQ(s.canvas.At(5, 5), kWhite);
}

}  // namespace
