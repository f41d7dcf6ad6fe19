// Loci on the program's own tables: the ancestry rule, sampling a driver along segments and
// circles, joining the samples and the end marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/expr/curve_handles.h"
#include "core/expr/loci.h"
#include "core/foundation/idle_task.h"
#include "core/geometry/geometry_math.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/program_objects.h"
#include "tests/support/recording_alerts.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Fixture that installs the curve class, fixes the sampling preferences and makes a new page
// current. Figures are put together from program objects with Build, and TearDown takes the setup
// apart again so that nothing global leaks into the next test.
class Loci : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCurveClass();
    // The preferences are global, so they are saved before the tests set their own. The sample
    // count of 300 is what the tests later expect in a new locus.
    savedPreferences = Preferences;
    Preferences.pointLocusSamples = 300;
    Preferences.maximumSamples = 10000;
    ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
    ASSERT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultSuccess);
    SetCurrentSketch(page, nullptr);
  }
  void TearDown() override {
    // The page stops being current before its document is freed, and the curve class goes last,
    // after the curves that use it.
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
    Preferences = savedPreferences;
    UninstallCurveClass();
  }
  ObjectRecord* Point(double h, double v) { return ProgramPoint(h, v); }
  // The stored numbers are the construction's own parameters, such as the 0.25 that places a point
  // along a segment. A driver on a circle is given two of them.
  ObjectRecord* Build(std::int32_t construction, Objects parents, const std::vector<double>& stored = {}) {
    return ProgramObject(construction, parents, nullptr, stored);
  }
  // A horizontal segment from (0, 0) to (100, 0).
  ObjectRecord* Segment() {
    ObjectRecord* a = Point(0, 0);
    ObjectRecord* b = Point(100, 0);
    return Build(SegmentThroughTwoPointsConstruction, {a, b});
  }
  // Copies the samples by value, so the list stays as it was when a later recompute or resize
  // changes the curve's buffer.
  static std::vector<PointSample> Samples(ObjectRecord* curve) {
    std::vector<PointSample> samples;
    for (std::int32_t i = 0; i < CurveData(curve)->domain.sampleCount; ++i) samples.push_back(*CurvePointSample(curve, i));
    return samples;
  }

  // The midpoint of a segment from a driver on a path to a fixed point: the traced object.
  struct Figure {
    ObjectRecord* driver;
    ObjectRecord* spoke;
    ObjectRecord* traced;
  };
  // Builds from the driver outward, since each object is the parent of the next. With a driver at
  // 0.25 on the segment and the fixed point (0, 100), the driver is at (25, 0) and the traced
  // midpoint at (12.5, 50).
  Figure MidpointOfSpoke(ObjectRecord* path, const std::vector<double>& stored, double h, double v) {
    Figure figure{};
    figure.driver = Build(PointOnObjectConstruction, {path}, stored);
    ObjectRecord* fixed = Point(h, v);
    figure.spoke = Build(SegmentThroughTwoPointsConstruction, {figure.driver, fixed});
    figure.traced = Build(MidpointConstruction, {figure.spoke});
    return figure;
  }

  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
  ApplicationPreferences savedPreferences{};
};

TEST_F(Loci, DriverOnASegmentTracesAJoinedSegmentWithSquareEnds) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.25}, 0, 100);
  const RealPoint before = PointPosition(figure.traced);

  // Starts as true, so the check below shows that ConstructLocus wrote false itself.
  bool reused = true;
  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, ab, &reused);
  ASSERT_NE(locus, nullptr);
  EXPECT_FALSE(reused);
  EXPECT_EQ(locus->objectClass, kCurveClass);
  EXPECT_EQ(locus->defined, 1);
  EXPECT_TRUE(IsSelected(locus));
  EXPECT_EQ(SelectionCount(), 1u);

  const CurveRecord* data = CurveData(locus);
  EXPECT_EQ(data->domain.sampleCount, 300);
  EXPECT_EQ(data->domain.form, kLocusForm);
  EXPECT_EQ(data->domain.start, 0.0);
  EXPECT_EQ(data->domain.end, 1.0);
  const std::vector<PointSample> samples = Samples(locus);
  EXPECT_EQ(samples.front().state, kSamplePieceStart);  // an open curve starts its one piece
  for (std::size_t i = 1; i < samples.size(); ++i) ASSERT_EQ(samples[i].state, kSampleJoined) << i;
  // At driver parameter t the traced point is (50t, 50), so the samples run from (0, 50) to (50,
  // 50), half the length of the path.
  EXPECT_FLOAT_EQ(samples.front().x, 0.0f);
  EXPECT_FLOAT_EQ(samples.front().y, 50.0f);
  EXPECT_FLOAT_EQ(samples.back().x, 50.0f);
  EXPECT_FLOAT_EQ(samples.back().y, 50.0f);
  EXPECT_EQ(data->startMark, kCurveMarkSquare);
  EXPECT_EQ(data->endMark, kCurveMarkSquare);
  // The curve lies flat at v = 50, and its bounds reach one point radius beyond it.
  EXPECT_EQ(locus->bounds.top, 50 - CurrentPointRadius());

  // Sampling put the driver and the chain back.
  const RealPoint after = PointPosition(figure.traced);
  EXPECT_DOUBLE_EQ(after.h, before.h);
  EXPECT_DOUBLE_EQ(after.v, before.v);
  EXPECT_EQ(NestedEvaluationDepth, 0);
}

TEST_F(Loci, DriverOnACircleTracesAClosedCurveWithoutMarks) {
  ObjectRecord* centre = Point(200, 200);
  ObjectRecord* rim = Point(300, 200);
  ObjectRecord* circle = Build(CircleByCentreAndPointConstruction, {centre, rim});
  // The spoke runs from the rim to the centre, so its midpoint traces a circle of radius 50 inside
  // the one of radius 100.
  const Figure figure = MidpointOfSpoke(circle, {1.0, 0.0}, 200, 200);

  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, circle, nullptr);
  ASSERT_NE(locus, nullptr);
  const CurveRecord* data = CurveData(locus);
  EXPECT_EQ(data->domain.endKind, 0u);
  EXPECT_EQ(data->startMark, kCurveMarkNone);
  EXPECT_EQ(data->endMark, kCurveMarkNone);
  for (const PointSample& sample : Samples(locus)) {
    // A closed curve has no first piece to start, so even its first sample is joined, unlike on
    // the open segment.
    ASSERT_EQ(sample.state, kSampleJoined);
    EXPECT_NEAR(std::hypot(sample.x - 200.0, sample.y - 200.0), 50.0, 1e-3);
  }
  EXPECT_NEAR(locus->bounds.left, 150 - CurrentPointRadius(), 1);
  // The traced circle spans 150 to 250. The right edge is counted one past its last position, and
  // the tolerance of 1 absorbs rounding.
  EXPECT_NEAR(locus->bounds.right, 251 + CurrentPointRadius(), 1);
}

TEST_F(Loci, AncestryRefusesUnrelatedPairsAndPathsThatDependOnTheDriver) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.5}, 0, 100);
  ObjectRecord* unrelated = Point(7, 7);

  // Starts at -1 so that the 0 below must have been written: an unrelated pair gives an empty
  // parent list but is no error.
  std::int32_t error = -1;
  EXPECT_EQ(BuildLocusParents(unrelated, figure.driver, ab, &error), PointerList{0});
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(LocusDriverIsAncestor(figure.driver, figure.traced, figure.spoke));  // the path hangs on the driver
  EXPECT_EQ(ConstructLocus(unrelated, figure.driver, ab, nullptr), nullptr);

  // The chain runs from the driver through the spoke to the traced point, skipping the rest.
  ASSERT_TRUE(LocusDriverIsAncestor(figure.driver, figure.traced, ab));
  EXPECT_EQ(figure.driver->chainLink, figure.spoke);
  EXPECT_EQ(figure.spoke->chainLink, figure.traced);
  EXPECT_EQ(figure.traced->chainLink, nullptr);
}

TEST_F(Loci, TheSameLocusTwiceIsReused) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.5}, 0, 100);
  ObjectRecord* first = ConstructLocus(figure.traced, figure.driver, ab, nullptr);
  // Starts as false, the opposite of the expected answer. The same three parents give back the
  // first locus itself and not an equal copy.
  bool reused = false;
  EXPECT_EQ(ConstructLocus(figure.traced, figure.driver, ab, &reused), first);
  EXPECT_TRUE(reused);
}

TEST_F(Loci, SampleCountChangesResizeTheBuffer) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.5}, 0, 100);
  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, ab, nullptr);
  ASSERT_NE(locus, nullptr);
  ASSERT_TRUE(ScaleCurveSampleCount(locus, true));
  // One step up takes the count from 300 to 399. The update that follows computes the samples
  // afresh, and the last one must still fall on the end of the domain at x = 50.
  EXPECT_EQ(CurveData(locus)->domain.sampleCount, 399);
  UpdateObject(locus, nullptr, true);
  const std::vector<PointSample> samples = Samples(locus);
  EXPECT_FLOAT_EQ(samples.back().x, 50.0f);
  ASSERT_TRUE(SetCurveSampleCount(locus, 5));
  // A request for 5 succeeds but is raised to 10, so a caller should read the count back and not
  // assume the one it asked for.
  EXPECT_EQ(CurveData(locus)->domain.sampleCount, 10);
}

TEST_F(Loci, PointsOnALocusComputeAndSnapToIt) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.25}, 0, 100);
  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, ab, nullptr);
  ASSERT_NE(locus, nullptr);

  ObjectRecord* onLocus = Build(PointOnObjectConstruction, {locus}, {0.5});
  ASSERT_NE(onLocus, nullptr);
  EXPECT_EQ(onLocus->defined, 1);
  // Halfway along the locus is (25, 50), which needs the driver at 0.5 for a moment although it
  // belongs at 0.25. The check on the traced point shows it was returned there.
  EXPECT_NEAR(PointPosition(onLocus).h, 25.0, 1e-9);
  EXPECT_NEAR(PointPosition(onLocus).v, 50.0, 1e-9);
  EXPECT_NEAR(PointPosition(figure.traced).h, 12.5, 1e-9);  // the locus's own driver is back
  EXPECT_EQ(NestedEvaluationDepth, 0);

  const PathInterfaceRow* row = PathRowOfObject(locus);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->slots.endKind(locus), kPathTwoEnds);
  RealPoint foot{};
  double unit = -1;
  row->slots.nearestParameter(locus, RealPoint{40.2, 70}, &foot, &unit, nullptr);
  // The nearest place to (40.2, 70) is (40.2, 50), and 40.2 / 50 is about 0.8. The samples are
  // about 0.17 apart, hence the loose tolerances.
  EXPECT_NEAR(unit, 0.8, 0.01);
  EXPECT_NEAR(foot.h, 40.0, 0.5);
  EXPECT_NEAR(foot.v, 50.0, 1e-6);

  double length = 0;
  const PathInterval whole{0, 1};
  row->slots.spanLength(locus, &whole, &length);
  EXPECT_NEAR(length, 50.0, 0.5);

  // A locus of a point driven along this locus: sampling a locus as a path.
  ObjectRecord* rider = Build(PointOnObjectConstruction, {locus}, {0.0});
  ObjectRecord* anchor = Point(0, 150);
  ObjectRecord* spoke = Build(SegmentThroughTwoPointsConstruction, {rider, anchor});
  ObjectRecord* middle = Build(MidpointConstruction, {spoke});
  // The rider goes from (0, 50) to (50, 50) and the anchor is at (0, 150), so the midpoint runs
  // from (0, 100) to (25, 100). Each sample of this locus needs a point on the first one, so two
  // evaluations are nested.
  ObjectRecord* second = ConstructLocus(middle, rider, locus, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<PointSample> samples = Samples(second);
  EXPECT_NEAR(samples.front().x, 0.0, 1e-3);
  EXPECT_NEAR(samples.front().y, 100.0, 1e-3);
  EXPECT_NEAR(samples.back().x, 25.0, 1e-3);
  EXPECT_NEAR(samples.back().y, 100.0, 1e-3);
}

TEST_F(Loci, DraggingTheArrowOfARayLocusStretchesItsDomainAndUndoSwapsItBack) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* ray = Build(RayThroughTwoPointsConstruction, {a, b});
  const Figure figure = MidpointOfSpoke(ray, {0.5}, 0, 100);
  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, ray, nullptr);
  ASSERT_NE(locus, nullptr);
  CurveRecord* data = CurveData(locus);
  ASSERT_EQ(data->domain.endKind, 2u);
  ASSERT_EQ(data->endMark, kCurveMarkArrow);
  const double start = data->domain.start;
  const double end = data->domain.end;
  const PointSample* last = CurvePointSample(locus, data->domain.sampleCount - 1);
  // Rounds the last sample to the nearest whole position, with halves going up. The result is a
  // copy, so it stays the original handle while the drags below move the sample.
  const ShortPoint handle{static_cast<std::int16_t>(std::floor(last->x + 0.5)),
                          static_cast<std::int16_t>(std::floor(last->y + 0.5))};
  ShortPoint position{};
  // Four units from the handle is still a hit and five is a miss. The result 2 names the far end,
  // and 0 means no handle.
  EXPECT_EQ(CurveEndHandleAt(locus, ShortPoint{static_cast<std::int16_t>(handle.h + 4), handle.v}, &position), 2);
  EXPECT_EQ(CurveEndHandleAt(locus, ShortPoint{static_cast<std::int16_t>(handle.h + 5), handle.v}, &position), 0);

  ASSERT_EQ(BeginCurveHandleDrag(locus, handle), kResultSuccess);
  DragCurveHandle(ShortPoint{static_cast<std::int16_t>(handle.h + 20), handle.v});
  EXPECT_GT(data->domain.end, end);
  // The drag searches for the end of the domain that puts the last sample under the mouse, so the
  // arrow follows to within one unit.
  EXPECT_NEAR(CurvePointSample(locus, data->domain.sampleCount - 1)->x, handle.h + 20, 1.0);
  const double stretched = data->domain.end;
  // Dragged back past the start, a ray's locus collapses onto its start, and its recompute
  // widens it again to take in where the driver stands (0.5).
  DragCurveHandle(ShortPoint{static_cast<std::int16_t>(handle.h - 2000), handle.v});
  EXPECT_EQ(data->domain.start, 0.0);
  EXPECT_EQ(data->domain.end, 0.5);
  EXPECT_NEAR(PointPosition(figure.driver).h, 50.0, 1e-9);  // finding the handle's direction moved nothing
  // The mouse is back where the first drag step left it, so the domain must come out the same as
  // before the collapse, which the redo check below relies on.
  DragCurveHandle(ShortPoint{static_cast<std::int16_t>(handle.h + 20), handle.v});
  EndCurveHandleDrag();

  // One undo takes back the whole drag with all its steps, and passing false redoes it.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(data->domain.start, start);
  EXPECT_EQ(data->domain.end, end);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(data->domain.end, stretched);
}

TEST_F(Loci, OutOfMemoryLeavesTheCurveAndTheSketchAsTheyWere) {
  ObjectRecord* ab = Segment();
  const Figure figure = MidpointOfSpoke(ab, {0.5}, 0, 100);
  ObjectRecord* locus = ConstructLocus(figure.traced, figure.driver, ab, nullptr);
  ASSERT_NE(locus, nullptr);
  const std::uint8_t* buffer = CurveData(locus)->samples;
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    // The larger buffer is refused, so the call returns false. The checks below make sure that the
    // old count and the very same buffer are kept.
    EXPECT_FALSE(SetCurveSampleCount(locus, 5000));
  }
  EXPECT_EQ(CurveData(locus)->domain.sampleCount, 300);
  EXPECT_EQ(CurveData(locus)->samples, buffer);

  ObjectRecord* other = Point(3, 3);
  // The new spoke and midpoint are built before memory is made to fail, so only the requests made
  // by ConstructLocus itself are refused.
  ObjectRecord* spoke = Build(SegmentThroughTwoPointsConstruction, {figure.driver, other});
  ObjectRecord* middle = Build(MidpointConstruction, {spoke});
  ObjectRecord* lastBefore = CurrentSketch->lastObject;
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(ConstructLocus(middle, figure.driver, ab, nullptr), nullptr);
  }
  // The sketch's last object is unchanged, so the failed attempt left no half-made locus at the
  // end of the list.
  EXPECT_EQ(CurrentSketch->lastObject, lastBefore);
  EXPECT_NE(ConstructLocus(middle, figure.driver, ab, nullptr), nullptr);  // and it works once memory is back
}

// Adds the idle-time search for a locus to the fixture. The page is also made the front sketch,
// and a hook notes the binding passed when a search fails.
class LocusSearchTest : public Loci {
 protected:
  void SetUp() override {
    Loci::SetUp();
    FrontSketch = page;
    SetLocusSearchFailedHook([](std::uint16_t binding) { FailedBinding = binding; });
    FailedBinding = 0;
  }
  void TearDown() override {
    // The search is switched off first, while its hook, the front sketch and the objects it may
    // refer to still exist.
    StartLocusSearchTask(0, false);
    SetLocusSearchFailedHook(nullptr);
    FrontSketch = nullptr;
    Loci::TearDown();
  }
  // Starts from an empty selection and adds the objects in the order given. That order counts, as
  // the test on changing the selection shows.
  static void Select(const Objects& objects) {
    DeselectAll();
    for (ObjectRecord* object : objects) SelectObject(object);
  }
  static void RunSearch() {
    // The search runs in slices of idle time, so it needs several turns. The limit of 10 keeps a
    // search that does not end from hanging the test.
    for (int i = 0; i < 10 && LocusSearch.task.active != 0; ++i) RunIdleTasks();
  }
  // A driver on a circle and the midpoint of a spoke from it.
  Figure CircleFigure() {
    ObjectRecord* centre = Point(200, 200);
    ObjectRecord* rim = Point(300, 200);
    circle = Build(CircleByCentreAndPointConstruction, {centre, rim});
    return MidpointOfSpoke(circle, {0.0, 1.0}, 200, 200);
  }
  // Static because the hook is a lambda without captures and has no test object to write to.
  static inline std::uint16_t FailedBinding = 0;
  ObjectRecord* circle = nullptr;
};

TEST_F(LocusSearchTest, FindsTheDriverItsPathAndTheTracedPointAndTheCommandBuildsTheLocus) {
  const Figure figure = CircleFigure();
  Select({figure.driver, figure.traced});
  // Starting only makes the task active; the results are there after the idle turns that RunSearch
  // gives it.
  StartLocusSearchTask(7, true);
  EXPECT_EQ(LocusSearch.task.active, 1);
  RunSearch();
  ASSERT_EQ(LocusSearch.found, 1);
  EXPECT_EQ(LocusSearch.traced[0], figure.traced);
  EXPECT_EQ(LocusSearch.drivers[0], figure.driver);
  EXPECT_EQ(LocusSearch.paths[0], circle);

  RecordingAlerts alerts;
  ConstructLocusCommand(0);
  EXPECT_TRUE(alerts.Calls().empty());
  ASSERT_EQ(SelectionCount(), 1u);
  ObjectRecord* locus = CurrentSketch->selectionHead;
  EXPECT_EQ(locus->constructionIndex, LocusConstruction);
  // The parents are stored as traced point, path, driver, while ConstructLocus takes the driver
  // before the path.
  EXPECT_EQ(ObjectParent(locus, 0), figure.traced);
  EXPECT_EQ(ObjectParent(locus, 1), circle);
  EXPECT_EQ(ObjectParent(locus, 2), figure.driver);
}

TEST_F(LocusSearchTest, AnUnrelatedPairGivesMessage109) {
  ObjectRecord* a = Point(1, 1);
  ObjectRecord* b = Point(2, 2);
  Select({a, b});
  StartLocusSearchTask(7, true);
  RunSearch();
  EXPECT_EQ(LocusSearch.found, 0);
  // The failed search hands back the binding it was started with, here 7, and raises no message
  // itself. The message comes from the command that follows.
  EXPECT_EQ(FailedBinding, 7);
  RecordingAlerts alerts;
  ConstructLocusCommand(0);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, 109);
  EXPECT_EQ(alerts.Calls()[0].caption, "Locus");
}

TEST_F(LocusSearchTest, ChangingTheSelectionEndsTheSearch) {
  const Figure figure = CircleFigure();
  Select({figure.driver, figure.traced});
  StartLocusSearchTask(3, true);
  // The same two objects in the other order already count as a changed selection. The search ends
  // with nothing found, although this pair would have given a locus.
  Select({figure.traced, figure.driver});
  RunSearch();
  EXPECT_EQ(LocusSearch.task.active, 0);
  EXPECT_EQ(LocusSearch.found, 0);
  EXPECT_EQ(FailedBinding, 3);
}

TEST_F(LocusSearchTest, OneSelectedObjectNeedsAColouringOfAPointOnAPath) {
  const Figure figure = CircleFigure();
  Select({figure.driver});
  ConstructLocusCommand(1);
  ASSERT_EQ(SelectionCount(), 1u);
  // The selection still holds the driver alone, where a new locus would have taken its place.
  EXPECT_EQ(CurrentSketch->selectionHead, figure.driver);  // nothing colours it: no locus
}

}  // namespace
