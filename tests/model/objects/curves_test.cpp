// Curve data rules: sample counts, the sharp-step test and the stored domain record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/foundation/result_code.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_record.h"

namespace {

struct LayerCase {
  std::int32_t layer;
  bool discrete;
  std::uint32_t mapped;
};

// The discrete flag matters for the point layer alone: a discrete curve goes to the point image
// layer, a continuous one to the plain outline layer, not to the outline image layer. Other layers
// pass through unchanged.
TEST(CurveDrawLayer, MovesOutlineAndPointLayersAndLeavesTheRest) {
  const LayerCase cases[] = {
      {kOutlineLayer, false, kOutlineImageLayer},
      {kOutlineLayer, true, kOutlineImageLayer},
      {kPointLayer, true, kPointImageLayer},
      {kPointLayer, false, kOutlineLayer},
      {0, false, 0},
      {1, true, 1},
      {2, false, 2},
      {3, false, 3},
      {4, true, 4},
      {5, false, 5},
      {7, false, 7},
      {8, true, 8},
      {9, false, 9},
      {10, true, 10},
      {13, false, 13},
  };
  for (const LayerCase& c : cases) {
    EXPECT_EQ(CurveDrawLayer(c.layer, c.discrete), c.mapped) << "layer " << c.layer << " discrete " << c.discrete;
  }
}

TEST(CurveSampleCounts, ClampAndScale) {
  struct Case {
    std::int32_t requested;
    std::int32_t maximum;
    std::int32_t expected;
  };
  // The lower limit of 10 is applied last: with a maximum of 8, a request for 600 still gives 10.
  // Negative requests end at 10 too.
  const Case cases[] = {
      {5, 10000, 10}, {10, 10000, 10}, {11, 10000, 11}, {600, 10000, 600},
      {20000, 10000, 10000}, {600, 8, 10}, {-4, 10000, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampCurveSampleCount(c.requested, c.maximum), c.expected) << c.requested << " max " << c.maximum;
  }
  // The factors are 1.33 and 0.75, not exact inverses: 300 * 1.33 is 399, where 4 / 3 would give
  // 400.
  EXPECT_EQ(ScaledCurveSampleCount(300, true), 399);
  EXPECT_EQ(ScaledCurveSampleCount(300, false), 225);
}

TEST(CurveSteps, SharpTurnsJumpsAndReversals) {
  struct Case {
    // The first pair is the previous step in x and y, the second pair the step that follows it.
    double a, b, c, d;
    bool sharp;
  };
  // The limits lie between the neighbouring rows: a turn of 45 degrees still joins and one of 63
  // does not. A zero first step has neither length nor direction to compare with, so it counts as
  // sharp.
  const Case cases[] = {
      {1, 0, 2, 0, false},    // straight on
      {1, 0, 11, 0, true},    // more than ten times longer in x
      {0, 1, 0, 11, true},    // in y
      {0, 0, 1, 1, true},     // no reference step
      {1, 0, -1, 0, true},    // reversal
      {1, 0, 1, 1, false},    // 45 degrees
      {1, 0, 1, 2, true},     // about 63 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CurveStepIsSharp(c.a, c.b, c.c, c.d), c.sharp) << c.a << "," << c.b << " -> " << c.c << "," << c.d;
  }
}

TEST(CurveStreamRecord, RoundTripsAndChecksItsLength) {
  const CurveDomain domain{-1.5, 6.2831853071796, 2, 600, 3, 1};
  // The buffer is longer than the 32 bytes of a record so that a length of 40 can be tried below
  // without reading past its end. The 0xEE filling makes a byte the encoder failed to write show
  // up in the checks.
  std::vector<std::uint8_t> record(40, 0xEE);
  EncodeCurveDomain(domain, record.data());
  // This looks at the low byte only, 600 - 2 * 256 = 88; the whole count is checked after
  // decoding.
  EXPECT_EQ(record[16], 600 & 0xFF);
  EXPECT_EQ(record[20], 2);
  EXPECT_EQ(record[22], 3);
  EXPECT_EQ(record[24], 1);
  CurveDomain read{};
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kResultSuccess);
  EXPECT_EQ(read.start, domain.start);
  EXPECT_EQ(read.end, domain.end);
  EXPECT_EQ(read.sampleCount, 600);
  EXPECT_EQ(read.form, 2);
  EXPECT_EQ(read.endKind, 3u);
  EXPECT_EQ(read.discrete, 1u);

  // One byte too few and eight too many give different results, so a caller can tell a damaged
  // record from a longer one.
  EXPECT_EQ(DecodeCurveDomain(record.data(), 31, false, &read), kStoredRecordDamaged);
  EXPECT_EQ(DecodeCurveDomain(record.data(), 40, false, &read), kStoredRecordLonger);

  record[20] = 7;  // a form this program does not know
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kObjectsNotRecognised);
  // The same bytes with the flag set are accepted, and the unknown form is replaced by the locus
  // form instead of being kept as 7.
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, true, &read), kResultSuccess);
  EXPECT_EQ(read.form, kLocusForm);
  // The form is made valid again so that the end kind of 9 is the one reason left for refusing the
  // record.
  record[20] = 0;
  record[22] = 9;
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kObjectsNotRecognised);
  record[22] = 0;
  record[24] = 5;  // any non-zero discrete reads back as 1
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kResultSuccess);
  EXPECT_EQ(read.discrete, 1u);
}

TEST(PlotDomains, DefaultsByForm) {
  const PlotAxes axes{{200, 150}, 50, 25};
  const ShortRect visible{0, 0, 600, 400};
  struct Case {
    std::int32_t form;
    const PlotAxes* axes;
    double start;
    double end;
  };
  // With the origin at (200, 150) and units of 50 and 25, form 0 runs from (0 - 200) / 50 = -4 to
  // (600 - 200) / 50 = 8, and form 1 from 150 / 25 = 6 to (150 - 400) / 25 = -10. Form 2 needs no
  // axes, so its range is the same with a null pointer.
  const Case cases[] = {
      {0, &axes, -4, 8},         // the visible width in x units
      {1, &axes, 6, -10},        // the visible height in y units, top first
      {2, &axes, 0, 6.2831853071796},
      {2, nullptr, 0, 6.2831853071796},
      {3, &axes, 0, 8},
      {0, nullptr, 10, -10},     // no coordinate system
  };
  for (const Case& c : cases) {
    CurveDomain domain{};
    DefaultPlotDomain(c.form, c.axes, &visible, &domain);
    EXPECT_EQ(domain.form, c.form);
    EXPECT_DOUBLE_EQ(domain.start, c.start) << c.form;
    EXPECT_DOUBLE_EQ(domain.end, c.end) << c.form;
  }
  CurveDomain turn{};
  DefaultPlotDomain(2, &axes, &visible, &turn);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &turn.end, sizeof bits);
  // The bits are compared because the end is the decimal 6.2831853071796, sixteen representable
  // steps above the double nearest to two pi. A constant computed from pi would fail here.
  EXPECT_EQ(bits, 0x401921FB54442D28u);
  // Form 3 with the origin right of the window: half the window's width.
  const PlotAxes right{{700, 150}, 50, 25};
  CurveDomain polar{};
  DefaultPlotDomain(3, &right, &visible, &polar);
  // The window is 600 / 50 = 12 units wide, and half of that is 6.
  EXPECT_DOUBLE_EQ(polar.end, 6.0);
}

// A curve record of its own, sampled from a function of the parameter given in pixels, with the
// sampler installed for the refinement the joining pass does.
using PixelFunction = bool (*)(double parameter, RealPoint* point);

// The evaluate routine receives no context but the curve, so the function under test reaches it
// through this variable. Sample sets it before the joining pass, which may evaluate again between
// samples.
PixelFunction CurrentFunction = nullptr;

void EvaluateByFunction(ObjectRecord*, double parameter, RealPoint* point, bool* defined) {
  *defined = CurrentFunction(parameter, point);
}

// Builds one curve in raw memory, fills its samples by hand and runs BuildCurvePolyline over them.
// The sampler routines and the arrow size are shared by the whole program, so both are put back
// after each test.
class JoiningPass : public ::testing::Test {
 protected:
  void SetUp() override {
    routines.evaluate = EvaluateByFunction;
    saved = SetCurveSamplerRoutines(&routines);
    // One zeroed block holds the object record and its curve data. It must not be resized
    // afterwards, because curve points into it.
    storage.assign(sizeof(ObjectRecord) + sizeof(CurveRecord), 0);
    curve = reinterpret_cast<ObjectRecord*>(storage.data());
    CurveData(curve)->sampleSize = sizeof(PointSample);
    CurveData(curve)->sampleClass = 1;
    savedArrowSize = DisplayMetrics.arrowSize;
    DisplayMetrics.arrowSize = 10;
  }
  void TearDown() override {
    DisplayMetrics.arrowSize = savedArrowSize;
    // The samples are released while storage still exists, since they are reached through the
    // curve inside it.
    FreeCurveSamples(curve);
    SetCurveSamplerRoutines(saved);
  }
  // Samples like a plot: one per parameter step, undefined where the function is.
  void Sample(PixelFunction function, double start, double end, std::int32_t count, std::uint32_t endKind) {
    CurrentFunction = function;
    // The sample count starts at 0 here and is filled in by ResizeCurveSamples; States relies on
    // it afterwards.
    CurveData(curve)->domain = CurveDomain{start, end, 0, 0, endKind, 0};
    ASSERT_TRUE(ResizeCurveSamples(curve, count));
    // Both ends are sampled, so count samples span count - 1 steps, and count must be at least 2.
    const double step = (end - start) / (count - 1);
    for (std::int32_t i = 0; i < count; ++i) {
      PointSample* sample = CurvePointSample(curve, i);
      RealPoint point{};
      sample->parameter = start + i * step;
      // Each defined sample starts as a piece of its own; the joining pass turns those that
      // continue their predecessor into joined ones.
      sample->state = function(sample->parameter, &point) ? kSamplePieceStart : kSampleUndefined;
      sample->x = static_cast<float>(point.h);
      sample->y = static_cast<float>(point.v);
    }
    // A test may call Sample several times, so the bounds start empty each time and keep nothing
    // of the previous curve.
    ShortRectSetEmpty(&bounds);
    BuildCurvePolyline(curve, 0, count - 1, &bounds);
  }
  std::vector<std::int32_t> States() {
    std::vector<std::int32_t> states;
    for (std::int32_t i = 0; i < CurveData(curve)->domain.sampleCount; ++i) states.push_back(CurvePointSample(curve, i)->state);
    return states;
  }

  CurveSamplerRoutines routines{};
  const CurveSamplerRoutines* saved = nullptr;
  std::vector<std::uint8_t> storage;
  ObjectRecord* curve = nullptr;
  ShortRect bounds{};
  std::int32_t savedArrowSize = 0;
};

// Reports itself defined everywhere, so the breaks at the asymptotes can only be found from the
// positions of the samples.
bool Tangent(double x, RealPoint* point) {
  *point = RealPoint{300 + 50 * x, 300 - 50 * std::tan(x)};
  return true;
}

bool RootOfX(double x, RealPoint* point) {
  if (x < 0) return false;
  *point = RealPoint{300 + 10 * x, 300 - 10 * std::sqrt(x)};
  return true;
}

bool Horizontal(double u, RealPoint* point) {
  *point = RealPoint{100 + 100 * u, 50};
  return true;
}

// Between samples 14 and 15, at x = -1.6 and -1.5, the vertical position leaps from about -1412 to
// 1005 pixels, against the curve's upward course. That leap has to start a new piece, while the
// steep steps within a branch stay joined.
TEST_F(JoiningPass, TangentSplitsAtItsAsymptotesAndJoinsElsewhere) {
  Sample(Tangent, -3, 3, 61, 3);
  const std::vector<std::int32_t> states = States();
  std::vector<std::int32_t> pieceStarts;
  for (std::size_t i = 0; i < states.size(); ++i) {
    ASSERT_NE(states[i], kSampleUndefined) << i;
    if (states[i] == kSamplePieceStart) pieceStarts.push_back(static_cast<std::int32_t>(i));
  }
  // x = -3 + i/10: the asymptotes at -pi/2 and pi/2 lie between samples 14, 15 and 45, 46.
  EXPECT_EQ(pieceStarts, (std::vector<std::int32_t>{0, 15, 46}));
}

TEST_F(JoiningPass, TheFirstDefinedSampleIsBisectedTowardTheBoundary) {
  // The step is 20 / 19, so sample 9 lies at -0.526 and sample 10 at 0.526, with the boundary at 0
  // between them.
  Sample(RootOfX, -10, 10, 20, 3);
  const std::vector<std::int32_t> states = States();
  ASSERT_EQ(states[9], kSampleUndefined);
  ASSERT_EQ(states[10], kSamplePieceStart);
  const PointSample* first = CurvePointSample(curve, 10);
  EXPECT_GE(first->parameter, 0.0);
  EXPECT_LT(first->parameter, 0.001);  // from 0.526 at sampling
  EXPECT_NEAR(first->x, 300.0, 0.01);
  // Unrefined, the curve would begin at 300 + 5.26 pixels, so this holds only if the bounds take
  // in the moved sample.
  EXPECT_LE(bounds.left, 300);
  for (std::size_t i = 11; i < states.size(); ++i) EXPECT_EQ(states[i], kSampleJoined) << i;
}

TEST_F(JoiningPass, EndMarksFollowTheEndKind) {
  struct Case {
    std::uint32_t endKind;
    double start;
    std::uint32_t startMark;
    std::uint32_t endMark;
  };
  // A ray gets the square mark only while its domain starts at 0; started at 0.1 it has an arrow
  // at both ends.
  const Case cases[] = {
      {0, 0, kCurveMarkNone, kCurveMarkNone},     // closed
      {1, 0, kCurveMarkSquare, kCurveMarkSquare},  // segment
      {2, 0, kCurveMarkSquare, kCurveMarkArrow},   // ray from its origin
      {2, 0.1, kCurveMarkArrow, kCurveMarkArrow},  // ray widened past its origin
      {3, 0, kCurveMarkArrow, kCurveMarkArrow},    // line
  };
  for (const Case& c : cases) {
    Sample(Horizontal, c.start, 1, 20, c.endKind);
    EXPECT_EQ(CurveData(curve)->startMark, c.startMark) << c.endKind << " from " << c.start;
    EXPECT_EQ(CurveData(curve)->endMark, c.endMark) << c.endKind << " from " << c.start;
    if (c.endMark == kCurveMarkArrow) {
      // The curve ends at 200 pixels, and the bounds must leave room for an arrow of size 10
      // beyond it.
      EXPECT_GE(bounds.right, 200 + 10) << c.endKind;
    }
  }
}

}  // namespace
