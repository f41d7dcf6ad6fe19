// Loci and function plots written into documents and read back: their stored domains come back
// and a document read and written again has the same bytes.
#include <gtest/gtest.h>

#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

// The calculation classes are a member, so they are installed before the constructor body adds the
// curve class and removed only after the destructor body has taken it out again.
struct InstalledCurveClasses {
  InstalledCurveClasses() { InstallCurveClass(); }
  ~InstalledCurveClasses() { UninstallCurveClass(); }
  InstalledCalculationClass calculations;
};

class CurveDocuments : public ::testing::Test {
 protected:
  // A square system at (200, 150), a plot of x^2 over [-2, 3] and a locus of a midpoint driven
  // along a segment.
  void Build() {
    ObjectRecord* origin = sample_.Point(200, 150);
    ObjectRecord* unitH = sample_.Make(HorizontalUnitPointConstruction, {origin}, 2);
    DragPoint(unitH, 220, 150);  // 20 pixels a unit
    ObjectRecord* unitV = sample_.Make(VerticalUnitPointFromPointsConstruction, {unitH}, 2);
    std::int32_t horizontal = 1;
    ObjectRecord* axisX = sample_.Make(AxisThroughOriginConstruction, {origin, unitH}, 0, &horizontal);
    horizontal = 0;
    ObjectRecord* axisY = sample_.Make(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
    std::int32_t form = kSquareGrid;
    ObjectRecord* system = sample_.Make(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &form);
    ASSERT_NE(system, nullptr);
    CalculationSettings settings = CalculationSettingsOf({kTokenVariable, kTokenPower, 2}, kFormYOfX);
    ObjectRecord* f = sample_.Make(FunctionDefinitionConstruction, {}, 0, &settings);
    // Freed before the assertion below, because a failing ASSERT returns from Build at once and
    // would leave the settings allocated.
    FreeCalculationSettings(&settings);
    ASSERT_NE(f, nullptr);
    // Start -2, end 3, 123 samples and discrete 1 are the values the test looks for after reading.
    CurveDomain domain{-2, 3, 0, 123, static_cast<std::uint32_t>(kPathNoEnds), 1};
    plot_ = sample_.Make(FunctionPlotConstruction, {f, system}, 0, &domain);
    ASSERT_NE(plot_, nullptr);
    UpdateObject(plot_, nullptr, true);
    ASSERT_EQ(plot_->defined, 1);

    ObjectRecord* a = sample_.Point(10, 300);
    ObjectRecord* b = sample_.Point(110, 300);
    ObjectRecord* ab = sample_.Make(SegmentThroughTwoPointsConstruction, {a, b});
    // The driver runs along ab from (10, 300) to (110, 300). With the spoke's other end fixed at
    // (60, 400), the midpoint moves from (35, 350) to (85, 350), and that path is the locus.
    ObjectRecord* driver = sample_.Make(PointOnObjectConstruction, {ab}, 2);
    ObjectRecord* fixed = sample_.Point(60, 400);
    ObjectRecord* spoke = sample_.Make(SegmentThroughTwoPointsConstruction, {driver, fixed});
    ObjectRecord* middle = sample_.Make(MidpointConstruction, {spoke});
    locus_ = ConstructLocus(middle, driver, ab, nullptr);
    ASSERT_NE(locus_, nullptr);
    // A count unlike the plot's 123, so that domains swapped between the two curves would show.
    ASSERT_TRUE(SetCurveSampleCount(locus_, 77));
    UpdateObject(locus_, nullptr, true);
  }

  // Declared before the sample document, so the classes are installed before any object is made
  // and outlive the document when the fixture is destroyed.
  InstalledCurveClasses installed_;
  SampleDocument sample_;
  ObjectRecord* plot_ = nullptr;
  ObjectRecord* locus_ = nullptr;
};

TEST_F(CurveDocuments, DomainsComeBackAndTheBytesRoundTrip) {
  Build();
  // An ASSERT inside Build leaves only Build, so the test has to stop itself here before it uses
  // half-built objects.
  ASSERT_FALSE(HasFailure());
  const ReadBackPage back(sample_.document, false);
  ASSERT_EQ(back.written, kResultSuccess);

  ASSERT_EQ(back.loaded.result, kResultSuccess);
  SketchRecord* page = back.page;
  // Curves are told apart by list order alone: the plot was built first and must come back as
  // curves[0], the locus as curves[1].
  std::vector<ObjectRecord*> curves;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == kCurveClass) curves.push_back(each);
  }
  ASSERT_EQ(curves.size(), 2u);
  const CurveDomain& plot = CurveData(curves[0])->domain;
  // Exact comparison is right here: -2 and 3 have exact binary forms, and storing them must not
  // round.
  EXPECT_EQ(plot.start, -2.0);
  EXPECT_EQ(plot.end, 3.0);
  EXPECT_EQ(plot.sampleCount, 123);
  EXPECT_EQ(plot.discrete, 1u);
  EXPECT_EQ(CurveData(curves[0])->drawLayer, 10u);  // drawn as separate points
  const CurveDomain& locus = CurveData(curves[1])->domain;
  EXPECT_EQ(locus.sampleCount, 77);
  EXPECT_EQ(locus.form, kLocusForm);
  // The driver's path is a segment, which has two ends; the plot was given kPathNoEnds instead.
  EXPECT_EQ(locus.endKind, static_cast<std::uint32_t>(kPathTwoEnds));
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) UpdateObject(each, nullptr, true);
  EXPECT_EQ(curves[0]->defined, 1);
  EXPECT_EQ(curves[1]->defined, 1);

  ResultCode again = -1;
  // Written after every object was updated, so the equality also shows that recomputing changes
  // nothing that is stored.
  const std::vector<std::uint8_t> rewritten = DocumentBytes(back.loaded.document, false, &again);
  EXPECT_EQ(again, kResultSuccess);
  EXPECT_EQ(rewritten, back.bytes);
}

}  // namespace
