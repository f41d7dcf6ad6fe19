// Function plots on the program's own tables: sampling y = f(x) and the polar forms in a real
// coordinate system, the joining of tan at its asymptotes, the boundary bisection of sqrt, the
// default domains and the stored record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_edits.h"
#include "core/expr/calculation_objects.h"
#include "core/expr/curve_handles.h"
#include "core/expr/curve_samples.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/function_plots.h"
#include "core/expr/loci.h"
#include "core/foundation/memory.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/expr/token_words.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/program_constructions.h"
#include "tests/support/recording_drawing_port.h"

namespace {

// A square system with its origin at (300, 200) and 20 pixels a unit, radians as angle unit.
class FunctionPlots : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    InstallCurveClass();
    CurrentSketch->preferences.angleUnit = 0;
    Preferences.functionPlotSamples = 600;
    Preferences.maximumSamples = 10000;
    origin_ = ProgramFreePoint(300, 200);
    unitH_ = ProgramConstruct(HorizontalUnitPointConstruction, {origin_}, 2);
    DragPoint(unitH_, 320, 200);
    unitV_ = ProgramConstruct(VerticalUnitPointFromPointsConstruction, {unitH_}, 2);
    std::int32_t horizontal = 1;
    axisX_ = ProgramConstruct(AxisThroughOriginConstruction, {origin_, unitH_}, 0, &horizontal);
    horizontal = 0;
    axisY_ = ProgramConstruct(AxisThroughOriginConstruction, {origin_, unitV_}, 0, &horizontal);
    std::int32_t form = kSquareGrid;
    system_ = ProgramConstruct(CoordinateSystemOfAxesConstruction, {axisX_, axisY_}, 0, &form);
    ASSERT_NE(system_, nullptr);
    ASSERT_EQ(system_->defined, 1);
  }
  void TearDown() override {
    RecordingDrawingPort::SetVisibleArea(ShortRect{0, 0, 0, 0}, false);
    UninstallCurveClass();
  }

  ObjectRecord* Function(const std::string& words, ExpressionForm form = kFormYOfX) {
    return sketch_.Calculation(TokenWords(words), {}, form);
  }
  // A plot of the function over a stored domain (none: the default one).
  ObjectRecord* Plot(ObjectRecord* function, const CurveDomain* domain = nullptr) {
    CurveDomain stored = domain != nullptr ? *domain : CurveDomain{};
    ObjectRecord* plot =
        ProgramConstruct(FunctionPlotConstruction, {function, system_}, 0, domain != nullptr ? &stored : nullptr);
    if (plot != nullptr) UpdateObject(plot, nullptr, true);
    return plot;
  }
  static CurveDomain Domain(double start, double end, std::int32_t count) {
    return CurveDomain{start, end, 0, count, static_cast<std::uint32_t>(kPathNoEnds), 0};
  }
  static std::vector<PointSample> Samples(ObjectRecord* curve) {
    std::vector<PointSample> samples;
    for (std::int32_t i = 0; i < CurveData(curve)->domain.sampleCount; ++i) samples.push_back(*CurvePointSample(curve, i));
    return samples;
  }
  static std::int32_t Pieces(const std::vector<PointSample>& samples) {
    std::int32_t pieces = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const bool starts = samples[i].state == kSamplePieceStart ||
                          (samples[i].state == kSampleJoined && (i == 0 || samples[i - 1].state == kSampleUndefined));
      if (starts) ++pieces;
    }
    return pieces;
  }

  CalculationSketch sketch_;
  ObjectRecord *origin_ = nullptr, *unitH_ = nullptr, *unitV_ = nullptr;
  ObjectRecord *axisX_ = nullptr, *axisY_ = nullptr, *system_ = nullptr;
};

TEST_F(FunctionPlots, ALineIsSampledInPixelsAndJoinedIntoOnePiece) {
  ObjectRecord* f = Function("2 * x + 1");
  const CurveDomain domain = Domain(5, -5, 11);  // given backwards: sampled from the smaller end
  ObjectRecord* plot = Plot(f, &domain);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->objectClass, kCurveClass);
  ASSERT_EQ(plot->defined, 1);
  const CurveRecord* data = CurveData(plot);
  EXPECT_EQ(data->domain.start, -5.0);
  EXPECT_EQ(data->domain.end, 5.0);
  EXPECT_EQ(data->domain.form, kFormYOfX);
  EXPECT_EQ(data->sampleClass, kPointClass);
  EXPECT_EQ(data->drawLayer, 6u);
  const std::vector<PointSample> samples = Samples(plot);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double x = -5.0 + static_cast<double>(i);
    EXPECT_FLOAT_EQ(samples[i].x, static_cast<float>(300 + 20 * x)) << i;
    EXPECT_FLOAT_EQ(samples[i].y, static_cast<float>(200 - 20 * (2 * x + 1))) << i;
    EXPECT_DOUBLE_EQ(samples[i].parameter, x);
  }
  EXPECT_EQ(Pieces(samples), 1);
  EXPECT_EQ(data->startMark, kCurveMarkArrow);  // a plot is open at both ends
  EXPECT_EQ(data->endMark, kCurveMarkArrow);
  // The bounds take the rounded samples, the arrows and 5 pixels all round.
  EXPECT_LE(plot->bounds.left, 200 - 5);
  EXPECT_LE(plot->bounds.top, 200 - 220 - 5);
  EXPECT_GE(plot->bounds.bottom, 200 + 180 + 1 + 5);
  EXPECT_EQ(plot->drawnExtent, plot->bounds);
  // The function's variable is left at the end of the domain.
  EXPECT_EQ(Calculation(f)->code.literals[0], 5.0);
  EXPECT_EQ(NestedEvaluationDepth, 0);
}

TEST_F(FunctionPlots, TanIsSplitAtItsAsymptotes) {
  ObjectRecord* plot = Plot(Function("tan( x )"), nullptr);
  CurveData(plot)->domain = Domain(-4, 4, 600);
  UpdateObject(plot, nullptr, true);
  ASSERT_EQ(plot->defined, 1);
  const std::vector<PointSample> samples = Samples(plot);
  // Three branches over [-4, 4]: the asymptotes at -pi/2 and pi/2 cut it. Only the samples
  // right beside an asymptote may stand alone.
  std::vector<std::int32_t> lengths;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].state == kSampleUndefined) continue;
    if (samples[i].state == kSamplePieceStart || i == 0 || samples[i - 1].state == kSampleUndefined) {
      lengths.push_back(0);
    }
    ++lengths.back();
  }
  std::int32_t branches = 0;
  for (std::int32_t length : lengths) branches += length >= 10 ? 1 : 0;
  EXPECT_EQ(branches, 3);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const bool across = (samples[i - 1].parameter < -M_PI / 2 && samples[i].parameter > -M_PI / 2) ||
                        (samples[i - 1].parameter < M_PI / 2 && samples[i].parameter > M_PI / 2);
    if (across) {
      EXPECT_NE(samples[i].state, kSampleJoined) << i;
    }
  }
}

TEST_F(FunctionPlots, SqrtIsBisectedTowardWhereItBegins) {
  ObjectRecord* plot = Plot(Function("sqrt( x )"), nullptr);
  CurveData(plot)->domain = Domain(-10, 10, 21);
  UpdateObject(plot, nullptr, true);
  const std::vector<PointSample> samples = Samples(plot);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(samples[i].state, kSampleUndefined) << i;
  // The first defined sample moved from x = 0 only as far as bisection can tell: it stays at 0,
  // the mid point of a sample that is already defined.
  EXPECT_NEAR(samples[10].parameter, 0.0, 1e-9);
  EXPECT_EQ(CurveData(plot)->startMark, kCurveMarkNone);  // no arrow where the plot is undefined
  EXPECT_EQ(CurveData(plot)->endMark, kCurveMarkArrow);

  // Sampled off the boundary, the first defined sample is moved toward x = 0 by bisection.
  CurveData(plot)->domain = Domain(-10.5, 9.5, 21);
  UpdateObject(plot, nullptr, true);
  const std::vector<PointSample> shifted = Samples(plot);
  const PointSample& first = shifted[11];
  EXPECT_NE(first.state, kSampleUndefined);
  EXPECT_LT(first.parameter, 0.5);
  EXPECT_GE(first.parameter, 0.0);
  EXPECT_LT(first.parameter, 1e-3);
}

TEST_F(FunctionPlots, SamplesBeyondThePixelRangeAreUndefined) {
  // 20 pixels a unit: 1/x beyond 1638 units up or down leaves the 16-bit range.
  ObjectRecord* plot = Plot(Function("1 / x"), nullptr);
  CurveData(plot)->domain = Domain(-0.0001, 0.0001, 3);
  CurveData(plot)->domain.sampleCount = 3;
  ASSERT_TRUE(ResizeCurveSamples(plot, 10));
  UpdateObject(plot, nullptr, true);
  for (const PointSample& sample : Samples(plot)) EXPECT_EQ(sample.state, kSampleUndefined);
  EXPECT_EQ(plot->defined, 0);
}

TEST_F(FunctionPlots, PolarFormsCarryTheirAngles) {
  // r = 2 over a full turn: a circle of 40 pixels about the origin, closed by the domain.
  ObjectRecord* circle = Plot(Function("2", kFormROfTheta), nullptr);
  ASSERT_EQ(circle->defined, 1);
  const CurveRecord* data = CurveData(circle);
  EXPECT_EQ(data->domain.start, 0.0);
  EXPECT_EQ(data->domain.end, 6.2831853071796);
  EXPECT_EQ(data->domain.sampleCount, 600);
  for (const PointSample& sample : Samples(circle)) {
    ASSERT_NEAR(std::hypot(sample.x - 300.0, sample.y - 200.0), 40.0, 1e-3);
  }
  const PointSample quarter = *CurvePointSample(circle, 150);
  EXPECT_NEAR(quarter.parameter, 150 * 6.2831853071796 / 599, 1e-9);
  EXPECT_NEAR(quarter.x, 300 + 40 * std::cos(quarter.parameter), 1e-3);
  EXPECT_NEAR(quarter.y, 200 - 40 * std::sin(quarter.parameter), 1e-3);

  // theta = r over [0, 3]: the point at r = 3 lies at angle 3 radians.
  ObjectRecord* spiral = Plot(Function("x", kFormThetaOfR), nullptr);
  CurveData(spiral)->domain = Domain(0, 3, 31);
  UpdateObject(spiral, nullptr, true);
  const PointSample last = *CurvePointSample(spiral, 30);
  EXPECT_NEAR(last.x, 300 + 60 * std::cos(3.0), 1e-3);
  EXPECT_NEAR(last.y, 200 - 60 * std::sin(3.0), 1e-3);

  // x = f(y): the variable runs up the screen.
  ObjectRecord* sideways = Plot(Function("x * x", kFormXOfY), nullptr);
  CurveData(sideways)->domain = Domain(-1, 1, 11);
  UpdateObject(sideways, nullptr, true);
  const PointSample top = *CurvePointSample(sideways, 10);
  EXPECT_FLOAT_EQ(top.x, 320.0f);
  EXPECT_FLOAT_EQ(top.y, 180.0f);
}

TEST_F(FunctionPlots, DefaultDomainsFollowTheVisibleWindow) {
  RecordingDrawingPort::SetVisibleArea(ShortRect{0, 0, 600, 400});
  struct Case {
    ExpressionForm form;
    double start;
    double end;
  };
  // The visible window spans x from -15 to 15 and y from 10 down to -10 in axis units.
  const Case cases[] = {
      {kFormYOfX, -15, 15},
      {kFormXOfY, -10, 10},  // 10 .. -10 from the window, swapped when it was sampled
      {kFormROfTheta, 0, 6.2831853071796},
      {kFormThetaOfR, 0, 15},
  };
  for (const Case& c : cases) {
    ObjectRecord* plot = ProgramConstruct(FunctionPlotConstruction, {Function("x", c.form), system_}, 0, nullptr);
    ASSERT_NE(plot, nullptr);
    const CurveDomain& domain = CurveData(plot)->domain;
    EXPECT_DOUBLE_EQ(domain.start, c.start) << c.form;
    EXPECT_DOUBLE_EQ(domain.end, c.end) << c.form;
    EXPECT_EQ(domain.form, c.form);
    EXPECT_EQ(domain.endKind, static_cast<std::uint32_t>(kPathNoEnds));
    EXPECT_EQ(domain.sampleCount, 600);
  }
  std::uint64_t bits = 0;
  const double turn = 6.2831853071796;
  std::memcpy(&bits, &turn, sizeof bits);
  EXPECT_EQ(bits, 0x401921FB54442D28u);
}

TEST_F(FunctionPlots, StoredDomainsKeepTheirCountWithinTheMaximum) {
  Preferences.maximumSamples = 50;
  const CurveDomain big = Domain(-1, 1, 400);
  ObjectRecord* plot = Plot(Function("x"), &big);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(CurveData(plot)->domain.sampleCount, 50);
  EXPECT_EQ(CurveData(plot)->domain.start, -1.0);
  const CurveDomain tiny = Domain(-1, 1, 3);
  EXPECT_EQ(CurveData(Plot(Function("x"), &tiny))->domain.sampleCount, 10);
}

TEST_F(FunctionPlots, StoredRecordRoundTripsThroughTheClassSlot) {
  const CurveDomain domain{-2.5, 7.25, 1, 321, 3, 1};
  ObjectRecord* plot = Plot(Function("x", kFormXOfY), &domain);
  ASSERT_NE(plot, nullptr);
  CurveData(plot)->domain = domain;
  const ClassTransferRoutine transfer = ObjectClassTable[kCurveClass].streamTransfer;
  ASSERT_NE(transfer, nullptr);

  // Writing: a size query, then the 32 bytes.
  TransferSide object{};
  object.kind = kTransferSideObject;
  object.object = plot;
  TransferSide stream{};
  stream.kind = kTransferSideStream;
  stream.length = -1;
  stream.sectionVersion = kCurrentTransferFormat;
  TransferBlock query{kTransferSizeQuery, 0, object, stream};
  ASSERT_EQ(transfer(&query), kResultSuccess);
  ASSERT_EQ(query.destination.length, 32);
  std::uint8_t bytes[32];
  std::memset(bytes, 0xAA, sizeof bytes);
  stream.cursor = bytes;
  stream.length = 32;
  TransferBlock write{kTransferCopy, 0, object, stream};
  ASSERT_EQ(transfer(&write), kResultSuccess);
  std::uint8_t expected[32];
  EncodeCurveDomain(domain, expected);
  EXPECT_EQ(std::memcmp(bytes, expected, 32), 0);

  // Reading back into an init record, then writing again: the same bytes.
  alignas(CurveDomain) std::uint8_t attributes[64] = {};
  TransferSide into{};
  into.kind = kTransferSideObject;
  into.addressingMode = kAddressGiven;
  into.fieldAddress = attributes;
  TransferSide from = stream;
  from.cursor = bytes;
  TransferBlock read{kTransferCopy, 0, from, into};
  ASSERT_EQ(transfer(&read), kResultSuccess);
  CurveDomain back;
  std::memcpy(&back, attributes, sizeof back);
  EXPECT_EQ(back.start, -2.5);
  EXPECT_EQ(back.end, 7.25);
  EXPECT_EQ(back.sampleCount, 321);
  EXPECT_EQ(back.form, 1);
  EXPECT_EQ(back.endKind, 3u);
  EXPECT_EQ(back.discrete, 1u);

  // Short, long and newer records.
  struct Case {
    const char* name;
    std::int32_t length;
    std::uint16_t form;
    ResultCode result;
  };
  const Case cases[] = {
      {"short", 31, 0, kStoredRecordDamaged},
      {"long", 40, 0, kStoredRecordLonger},
      {"newer form", 32, 7, kObjectsNotRecognised},
  };
  for (const Case& c : cases) {
    std::uint8_t record[40] = {};
    std::memcpy(record, expected, 32);
    record[20] = static_cast<std::uint8_t>(c.form);
    TransferSide source = stream;
    source.cursor = record;
    source.length = c.length;
    TransferBlock block{kTransferCopy, 0, source, into};
    EXPECT_EQ(transfer(&block), c.result) << c.name;
  }
}

// A locus of a colouring keeps each sample's colour after its record, and its records stay
// aligned for their doubles.
TEST_F(FunctionPlots, ALocusOfAColouringKeepsTheColourOfEverySample) {
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(100, 0);
  ObjectRecord* ab = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {ab}, 2);
  ObjectRecord* p = sketch_.Parameter(5);
  ObjectRecord* coloured = ProgramConstruct(ParametricColourConstruction, {driver, p}, kColourRecordSize / 4);
  ASSERT_NE(coloured, nullptr);
  WriteColourRecord(ColourRecord{kColourRepeat + 16 * kColourGrey, 0, 10},
                    reinterpret_cast<std::uint8_t*>(PointerListData(coloured->data)));
  UpdateObject(coloured, nullptr, true);
  ObjectRecord* locus = ConstructLocus(coloured, driver, ab, nullptr);
  ASSERT_NE(locus, nullptr);
  const CurveRecord* data = CurveData(locus);
  EXPECT_EQ(data->perSampleColour, 1u);
  EXPECT_EQ(data->sampleSize % 8, 0);
  EXPECT_GE(data->sampleSize, sizeof(PointSample) + 4);
  for (std::int32_t i = 0; i < data->domain.sampleCount; i += 50) {
    std::uint32_t colour = 0;
    std::memcpy(&colour, data->samples + (i + 1) * data->sampleSize - 4, sizeof colour);
    EXPECT_EQ(colour, coloured->colour) << i;
    EXPECT_NE(CurvePointSample(locus, i)->state, kSampleUndefined);
  }
}

// Printing and pictures draw a plot from five times its samples, taken in device coordinates,
// and leave it with its own count.
std::int32_t DrawnSampleCount = 0;
float DrawnFirstX = 0;
void RecordCurveDraw(DrawingPort*, ObjectRecord* curve) {
  DrawnSampleCount = CurveData(curve)->domain.sampleCount;
  DrawnFirstX = CurvePointSample(curve, 0)->x;
}

TEST_F(FunctionPlots, ScaledDrawingResamplesAtTheExportQuality) {
  ObjectRecord* plot = Plot(Function("x"), nullptr);
  CurveData(plot)->domain = Domain(-5, 5, 101);
  ASSERT_TRUE(ResizeCurveSamples(plot, 100));
  UpdateObject(plot, nullptr, true);
  ClassDrawRoutines routines[kObjectClassCount] = {};
  routines[kCurveClass].draw = RecordCurveDraw;
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines);
  const ScaledDrawState saved = ScaledDrawing;
  Preferences.exportQuality = 5;
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, {10, 0}};
  ObjectClassTable[kCurveClass].scaledDraw(nullptr, plot);
  ScaledDrawing = saved;
  InstallClassDrawRoutines(previous);
  EXPECT_EQ(DrawnSampleCount, 500);
  EXPECT_FLOAT_EQ(DrawnFirstX, (300 - 5 * 20 + 10) * 2.0f);  // (x + offset) * scale
  EXPECT_EQ(CurveData(plot)->domain.sampleCount, 100);
}

// Before a function changes its form, each of its plots gets an undo chunk holding the domain of
// the new form, while the plot keeps its own domain until the chunk is played.
TEST_F(FunctionPlots, EditingAFunctionPreparesTheDomainsOfItsPlots) {
  ObjectRecord* f = Function("x");
  const CurveDomain domain = Domain(-3, 4, 50);
  ObjectRecord* plot = Plot(f, &domain);
  ASSERT_NE(plot, nullptr);
  // The same plot again is the one there is; the stored domain it came with is let go.
  EXPECT_EQ(Plot(f, &domain), plot);
  // A second plot of the function, in a system of its own.
  ObjectRecord* origin = ProgramFreePoint(50, 50);
  ObjectRecord* unitH = ProgramConstruct(HorizontalUnitPointConstruction, {origin}, 2);
  DragPoint(unitH, 60, 50);
  ObjectRecord* unitV = ProgramConstruct(VerticalUnitPointFromPointsConstruction, {unitH}, 2);
  std::int32_t horizontal = 1;
  ObjectRecord* axisX = ProgramConstruct(AxisThroughOriginConstruction, {origin, unitH}, 0, &horizontal);
  horizontal = 0;
  ObjectRecord* axisY = ProgramConstruct(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
  std::int32_t grid = kSquareGrid;
  ObjectRecord* other = ProgramConstruct(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &grid);
  CurveDomain stored = domain;
  ObjectRecord* second = ProgramConstruct(FunctionPlotConstruction, {f, other}, 0, &stored);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, plot);
  std::uint32_t bytes = 0;
  EXPECT_EQ(PrepareFunctionPlotDomains(f, nullptr, kFormROfTheta, &bytes), 2);
  EXPECT_EQ(bytes, 2 * CurveDomainChunkSize());

  std::vector<std::uint8_t> chunks(1024);
  std::uint8_t* cursor = chunks.data();
  EXPECT_EQ(PrepareFunctionPlotDomains(f, &cursor, kFormROfTheta, nullptr), 2);
  const std::size_t chunkBytes = static_cast<std::size_t>(cursor - chunks.data()) / 2;
  ASSERT_GE(chunkBytes, CurveDomainChunkSize());
  for (int i = 1; i <= 2; ++i) {
    double start = 0;
    double end = 0;
    std::memcpy(&start, chunks.data() + i * chunkBytes - 16, sizeof start);
    std::memcpy(&end, chunks.data() + i * chunkBytes - 8, sizeof end);
    EXPECT_EQ(start, 0.0) << i;
    EXPECT_EQ(end, 6.2831853071796) << i;
  }
  EXPECT_EQ(CurveData(plot)->domain.start, -3.0);
  EXPECT_EQ(CurveData(second)->domain.end, 4.0);
}

// Editing a function through the undoable edit: a change of form gives its plot the default
// domain of the new form in the same step, undo and redo carry the domain with the definition,
// and an edit that keeps the form leaves the domain alone.
TEST_F(FunctionPlots, EditingAFunctionsFormCarriesItsPlotsDomain) {
  ObjectRecord* f = Function("x");
  const CurveDomain domain = Domain(-3, 4, 50);
  ObjectRecord* plot = Plot(f, &domain);
  ASSERT_NE(plot, nullptr);
  auto edit = [&](const std::string& words, ExpressionForm form) {
    const std::vector<std::uint16_t> tokens = TokenWords(words);
    const auto count = static_cast<std::int32_t>(tokens.size());
    ExpressionDefinition definition{form, count, AllocCoreRecords<ExpressionToken>(tokens.size(), 0)};
    std::memcpy(definition.tokens, tokens.data(), tokens.size() * sizeof(ExpressionToken));
    CompiledExpression code{};
    PointerList parents = 0;
    if (CompileExpression(&definition, 0, nullptr, &code, &parents, nullptr) != kCompileSuccess) {
      FreeCoreMemory(definition.tokens);
      return kResultOutOfMemory;
    }
    return ApplyCalculationEdit(f, &definition, &code, &parents, kFunctionCategory);
  };
  auto range = [&] { return std::vector<double>{CurveData(plot)->domain.start, CurveData(plot)->domain.end}; };
  const std::vector<double> before{-3, 4};
  const std::vector<double> polar{0, 6.2831853071796};

  ASSERT_EQ(edit("x", kFormROfTheta), kResultSuccess);
  EXPECT_EQ(Calculation(f)->definition.form, kFormROfTheta);
  EXPECT_EQ(range(), polar);
  EXPECT_EQ(plot->defined, 1);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Calculation(f)->definition.form, kFormYOfX);
  EXPECT_EQ(range(), before);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(Calculation(f)->definition.form, kFormROfTheta);
  EXPECT_EQ(range(), polar);

  // Same form, new definition: the domain the plot has stays.
  CurveData(plot)->domain.start = 1;
  CurveData(plot)->domain.end = 2;
  ASSERT_EQ(edit("x * 2", kFormROfTheta), kResultSuccess);
  EXPECT_EQ(range(), (std::vector<double>{1, 2}));
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(range(), (std::vector<double>{1, 2}));
}

TEST_F(FunctionPlots, OutOfMemoryMakesNoPlot) {
  ObjectRecord* f = Function("x");
  FailingAllocator failing;
  failing.FailFromRequest(1);
  EXPECT_EQ(ProgramConstruct(FunctionPlotConstruction, {f, system_}, 0, nullptr), nullptr);
}

TEST_F(FunctionPlots, HitAndRectangleTestsReadTheSamples) {
  ObjectRecord* plot = Plot(Function("x"), nullptr);
  CurveData(plot)->domain = Domain(-5, 5, 101);
  ASSERT_TRUE(ResizeCurveSamples(plot, 101));
  UpdateObject(plot, nullptr, true);
  const ObjectClassRow& row = ObjectClassTable[kCurveClass];
  EXPECT_TRUE(row.hitTest(ShortPoint{300, 200}, plot));
  EXPECT_TRUE(row.hitTest(ShortPoint{340, 160}, plot));
  EXPECT_FALSE(row.hitTest(ShortPoint{340, 240}, plot));
  const ShortRect around{150, 50, 450, 350};
  const ShortRect beside{0, 0, 100, 100};
  EXPECT_TRUE(row.rectangleTest(&around, plot));
  EXPECT_FALSE(row.rectangleTest(&beside, plot));
  EXPECT_TRUE(row.labelAllowed(plot));
}

}  // namespace
