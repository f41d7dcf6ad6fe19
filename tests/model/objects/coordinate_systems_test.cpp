// Coordinate systems: grid steps through the 1-2-5 sequence, polar cells, the grid hit test,
// snapping, coordinates, the system an object is expressed in, the stream record, and systems
// built from their axes through the construction graph with a grid-form change undone and redone.
#include "core/model/objects/coordinate_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/grid_form_change.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/page_test.h"
#include "tests/support/program_constructions.h"
#include "tests/support/short_values.h"
#include "tests/support/test_constructions.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The step is scaled in place until it lies between 35 and 87.5. The upper limit is 2.5 times the
// lower, the same as the largest growth factor, so a step still below 35 cannot jump past the
// range: 34 times 2.5 is 85.
TEST(GridTickStep, GrowsAndShrinksThroughOneTwoFive) {
  struct Case {
    double unit;
    double step;
  };
  const Case cases[] = {
      {3, 60},      // 6, 15, 30, 60: the sequence is x2, x2.5, x2, not an alternation of x2 and x2.5
      {1, 50},      // 2, 5, 10, 20, 50
      {10, 50},     // 20, 50
      {20, 40},
      {35, 35},
      {40, 40},
      {87.5, 87.5},
      {100, 50},    // x0.5
      {200, 40},    // x0.5, x0.4
      {0.3, 60},    // 0.6, 1.5, 3, 6, 15, 30, 60
  };
  for (const Case& c : cases) {
    double step = c.unit;
    ASSERT_TRUE(GridTickStep(&step, 35, 87.5)) << c.unit;
    EXPECT_GE(step, 35) << c.unit;
    EXPECT_LE(step, 87.5) << c.unit;
    EXPECT_DOUBLE_EQ(step, c.step) << c.unit;
  }
}

TEST(GridTickStep, RefusesStepsThatAreNotFinitePositiveNumbers) {
  // Scaling could never bring these into the range: zero stays zero, infinity stays infinite and a
  // negative step stays negative. They must be refused before any scaling, with the value left as
  // it was.
  for (double bad : {kInfinity, -kInfinity, std::nan(""), 0.0, -5.0}) {
    double step = bad;
    EXPECT_FALSE(GridTickStep(&step, 35, 87.5)) << bad;
    // NaN is unequal even to itself, so the check for an unchanged value would fail on it.
    if (!std::isnan(bad)) {
      EXPECT_EQ(step, bad);
    }
  }
  // The extremes of the finite range still end.
  for (double extreme : {1e308, 4.9e-324}) {
    // Starting this far out takes hundreds of factors, so the lower bound is relaxed to 14, one
    // factor of 2.5 below 35, while the upper bound stays exact.
    double step = extreme;
    ASSERT_TRUE(GridTickStep(&step, 35, 87.5)) << extreme;
    EXPECT_GE(step, 35 / 2.5 - 1e-9);
    EXPECT_LE(step, 87.5);
  }
}

// Places the origin at (100, 100) and leaves both grid steps at zero until GridSpacing derives
// them from the form and units.
CoordinateSystemData SystemData(std::int32_t form, double unitH, double unitV) {
  CoordinateSystemData system{};
  system.origin = RealPoint{100, 100};
  system.unitH = unitH;
  system.unitV = unitV;
  system.gridForm = form;
  return system;
}

TEST(GridSpacing, TablesForEachFormAndUnit) {
  InitDisplayMetrics();
  struct Case {
    std::int32_t form;
    double unitH;
    double unitV;
    double stepH;
    double stepV;
  };
  const Case cases[] = {
      {kSquareGrid, 20, 20, 40, 40},        // a grid every two units, snapping still to one
      {kSquareGrid, 40, 40, 40, 40},
      {kSquareGrid, 3, 3, 60, 60},
      {kRectangularGrid, 10, 100, 50, 50},  // each axis on its own
      {kRectangularGrid, 20, 200, 40, 40},
      {kPolarGrid, 40, 40, 40, 40},         // halves to 20 (400 <= 500), doubles back
      {kPolarGrid, 10, 10, 50, 50},         // 20, then x2.5
      {kPolarGrid, 10, 20, 20, 40},         // the ratio kept
      {kPolarGrid, 100, 100, 50, 50},       // 50, 20, then back up by x2.5
  };
  for (const Case& c : cases) {
    CoordinateSystemData system = SystemData(c.form, c.unitH, c.unitV);
    // Reads the form and the two units and writes the two steps. On the rectangular grid the axes
    // are scaled apart, 10 up through 20 to 50 and 100 down to 50. On the polar grid one scale
    // serves both, so units 10 and 20 become 20 and 40.
    GridSpacing(&system);
    EXPECT_DOUBLE_EQ(system.gridStepH, c.stepH) << c.form << " " << c.unitH;
    EXPECT_DOUBLE_EQ(system.gridStepV, c.stepV) << c.form << " " << c.unitH;
  }
}

class HandBuiltSystem : public ::testing::Test {
 protected:
  ObjectRecord* System(std::int32_t form, double unitH, double unitV) {
    // The system is made without parents, so nothing computes its values from axes; the lines
    // below supply them.
    ObjectRecord* system = objects_.Make(kCoordinateSystemClass, 34, CoordinateSystemOfAxesConstruction, {}, nullptr,
                                         0, InitCoordinateSystem);
    // Set by hand, as no construction has worked out whether this object is defined.
    system->defined = 1;
    *ObjectClassData<CoordinateSystemData>(system) = SystemData(form, unitH, unitV);
    // Must come after the data is assigned, since that assignment replaces the whole structure and
    // leaves the steps at zero.
    GridSpacing(ObjectClassData<CoordinateSystemData>(system));
    return system;
  }
  HandBuiltObjects objects_;
};

TEST_F(HandBuiltSystem, GridHitsNearGridPoints) {
  InitDisplayMetrics();
  ObjectRecord* square = System(kSquareGrid, 40, 40);
  ObjectRecord* polar = System(kPolarGrid, 40, 40);
  struct Case {
    ObjectRecord* system;
    ShortPoint probe;
    bool hit;
  };
  // With the origin at (100, 100) and steps of 40, the probe (142, 58) is two pixels from the grid
  // point (140, 60) on both axes and hits, while (143, 100) is three away and misses. The polar
  // probe (137, 85) is about 40 from the origin but at 22 degrees, so the distance alone is not
  // enough for a hit.
  const Case cases[] = {
      {square, ShortPointOf(140, 100), true},
      {square, ShortPointOf(142, 58), true},   // within two pixels both ways
      {square, ShortPointOf(143, 100), false},
      {square, ShortPointOf(120, 100), false},
      {square, ShortPointOf(20, 180), true},   // either side of the origin
      {polar, ShortPointOf(140, 100), true},
      {polar, ShortPointOf(135, 80), true},    // 40 at 30 degrees
      {polar, ShortPointOf(128, 72), true},    // 40 at 45 degrees
      {polar, ShortPointOf(120, 100), false},  // between circles
      {polar, ShortPointOf(137, 85), false},   // on a circle, between the radial lines
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridHit(c.probe, c.system), c.hit) << c.probe.h << "," << c.probe.v;
  }
}

TEST_F(HandBuiltSystem, SnappingGoesToWholeUnits) {
  ObjectRecord* square = System(kSquareGrid, 20, 20);
  ObjectRecord* polar = System(kPolarGrid, 20, 20);
  struct Case {
    ObjectRecord* system;
    RealPoint from;
    RealPoint to;
  };
  // Offsets are rounded in units of 20. From (113, 87) both are 0.65 of a unit and round to one,
  // giving (120, 80); rounding to the 40-pixel grid step would give (100, 100). The polar point
  // (128, 85) lies 1.59 units out at about 28 degrees, which becomes 2 units at 30 degrees.
  const Case cases[] = {
      {square, {113, 87}, {120, 80}},   // whole units, not the 40-pixel grid
      {square, {100, 100}, {100, 100}},
      {square, {69, 131}, {60, 140}},
      {polar, {128, 85}, {100 + 40 * 0.8660254037844, 80}},  // radius 2 at 30 degrees
      {polar, {100, 100}, {100, 100}},
      {polar, {103, 101}, {100, 100}},  // radius 0
  };
  for (const Case& c : cases) {
    RealPoint p = c.from;
    SnapPointToGrid(&p, c.system);
    EXPECT_NEAR(p.h, c.to.h, 1e-9) << c.from.h << "," << c.from.v;
    EXPECT_NEAR(p.v, c.to.v, 1e-9) << c.from.h << "," << c.from.v;
  }
}

TEST_F(HandBuiltSystem, TheSystemAnObjectIsExpressedIn) {
  ObjectRecord* first = System(kSquareGrid, 20, 20);
  ObjectRecord* second = System(kSquareGrid, 20, 20);
  ObjectRecord* p = objects_.FreePoint(0, 0);
  ObjectRecord* abscissa = objects_.Make(kMeasurementClass, 46, MeasureAbscissaConstruction, {p, first}, nullptr);
  // Two measurements of the same construction, one over two different systems and one naming the
  // same system twice, separate the number of system parents from whether they agree.
  ObjectRecord* mixed = objects_.Make(kMeasurementClass, 46, MeasureCoordinateDistanceConstruction, {p, first, second},
                                      nullptr);
  ObjectRecord* same = objects_.Make(kMeasurementClass, 46, MeasureCoordinateDistanceConstruction, {p, first, first},
                                     nullptr);
  EXPECT_EQ(FindObjectCoordinateSystem(first), first);
  EXPECT_EQ(FindObjectCoordinateSystem(abscissa), first);
  EXPECT_EQ(FindObjectCoordinateSystem(same), first);
  // Coordinates from two systems have no single system to be expressed in, so the answer is null,
  // as it is for a point with no system among its parents.
  EXPECT_EQ(FindObjectCoordinateSystem(mixed), nullptr);
  EXPECT_EQ(FindObjectCoordinateSystem(p), nullptr);
}

TEST_F(HandBuiltSystem, CoordinatesFollowTheUpwardAxis) {
  const CoordinateSystemData system = SystemData(kRectangularGrid, 10, 20);
  double x = 0;
  double y = 0;
  // Vertical positions grow downward while y grows upward, so the vertical offset changes sign:
  // (130 - 100) / 10 is 3 and (100 - 60) / 20 is 2.
  ToCoordinates(RealPoint{130, 60}, &x, &y, &system);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 2);
}

TEST_F(HandBuiltSystem, StreamRecordIsTheGridForm) {
  ObjectRecord* system = System(kRectangularGrid, 20, 20);
  struct Case {
    std::int32_t version;
    std::int32_t form;
    ResultCode result;
  };
  // The last case holds a form the writer does not accept. It returns 10, yet the two bytes are
  // still expected to be written.
  const Case writes[] = {{4, kRectangularGrid, kResultSuccess}, {1, kPolarGrid, kResultSuccess}, {1, 7, 10}};
  for (const Case& c : writes) {
    ObjectClassData<CoordinateSystemData>(system)->gridForm = c.form;
    // Filled with 0xEE so that the zero in the second byte can only come from the writer.
    std::uint8_t bytes[2] = {0xEE, 0xEE};
    TransferBlock block{};
    block.operation = kTransferCopy;
    block.source.kind = kTransferSideObject;
    block.source.object = system;
    block.destination.kind = kTransferSideStream;
    block.destination.cursor = bytes;
    block.destination.length = -1;
    block.destination.sectionVersion = c.version;
    EXPECT_EQ(TransferCoordinateSystemRecord(&block), c.result) << c.form;
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(c.form));
    EXPECT_EQ(bytes[1], 0);
  }
  // The second case stores the form 9, which must come back with notice 9.
  const Case reads[] = {{4, kSquareGrid, kResultSuccess}, {4, 9, 9}};
  for (const Case& c : reads) {
    std::uint8_t bytes[2] = {static_cast<std::uint8_t>(c.form), 0};
    TransferBlock block{};
    block.operation = kTransferCopy;
    block.source.kind = kTransferSideStream;
    block.source.cursor = bytes;
    block.source.length = 2;
    block.destination.kind = kTransferSideObject;
    block.destination.object = system;
    EXPECT_EQ(TransferCoordinateSystemRecord(&block), c.result);
    // The form is checked even after the notice: a stored number out of range must not reach the
    // object, where later code would use it as a grid form. Which valid form it ends up with is
    // left open.
    const std::int32_t form = ObjectClassData<CoordinateSystemData>(system)->gridForm;
    EXPECT_TRUE(form >= 0 && form < kGridFormCount) << form;
    if (c.result == kResultSuccess) {
      EXPECT_EQ(form, c.form);
    }
  }
  // A record of the wrong size is damaged.
  std::uint8_t one = 1;
  // The record is two bytes long, so a single byte is reported as damage and not read as a form.
  TransferBlock block{};
  block.source.kind = kTransferSideStream;
  block.source.cursor = &one;
  block.source.length = 1;
  block.destination.kind = kTransferSideObject;
  block.destination.object = system;
  EXPECT_EQ(TransferCoordinateSystemRecord(&block), kStoredRecordDamaged);
}

// A square system built the way the program builds one: an origin, a horizontal unit point
// at a stored distance, the vertical unit point derived from it, the two axes and the system.
class ProgramSystem : public PageTest {
 protected:
  // The page has to exist before the grid, because the program's constructions are added to the
  // current sketch.
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document, sketch) = NewDocumentWithPage();
    const ProgramGrid grid = ProgramSquareGrid(100, 200, 20);  // a unit of 20 pixels
    origin_ = grid.origin;
    unitH_ = grid.unitH;
    unitV_ = grid.unitV;
    axisX_ = grid.axisX;
    axisY_ = grid.axisY;
    system_ = grid.system;
  }
  // Looks the data up through the object at each call, so a check after a drag or an undo sees the
  // values as they are then.
  const CoordinateSystemData& Data() const { return *ObjectClassData<CoordinateSystemData>(system_); }

  ObjectRecord *origin_ = nullptr, *unitH_ = nullptr, *unitV_ = nullptr;
  ObjectRecord *axisX_ = nullptr, *axisY_ = nullptr, *system_ = nullptr;
};

TEST_F(ProgramSystem, FollowsItsAxes) {
  ASSERT_TRUE(system_->defined);
  EXPECT_DOUBLE_EQ(Data().origin.h, 100);
  EXPECT_DOUBLE_EQ(Data().origin.v, 200);
  EXPECT_DOUBLE_EQ(Data().unitH, 20);
  EXPECT_DOUBLE_EQ(Data().unitV, 20);
  // The unit of 20 is below the smallest step of 35, so it is doubled to 40.
  EXPECT_DOUBLE_EQ(Data().gridStepH, 40);
  // A grid has no edges of its own, so its bounds are a fixed large rectangle that does not depend
  // on the origin.
  EXPECT_EQ(system_->bounds, ShortRectOf(-20000, -20000, 20000, 20000));
  // The unit point is held at a distance from the origin and moves along with it, so the units
  // stay 20 after this drag.
  DragPoint(origin_, 50, 60);
  EXPECT_DOUBLE_EQ(Data().origin.h, 50);
  EXPECT_DOUBLE_EQ(Data().unitV, 20);
  // The origin is now at (50, 60), so a unit point at 90 makes a unit of 40. The vertical unit is
  // still derived from it and changes too, and 40 already serves as the grid step.
  DragPoint(unitH_, 90, 60);  // the unit follows along its axis
  EXPECT_DOUBLE_EQ(Data().unitH, 40);
  EXPECT_DOUBLE_EQ(Data().unitV, 40);
  EXPECT_DOUBLE_EQ(Data().gridStepV, 40);
}

TEST_F(ProgramSystem, GridFormChangesAreUndoneAndRedone) {
  // Polar only changes the form.
  ASSERT_TRUE(ChangeGridForm(system_, kPolarGrid, true));
  ASSERT_TRUE(ChangeGridForm(system_, kPolarGrid, false));
  EXPECT_EQ(Data().gridForm, kPolarGrid);
  EXPECT_EQ(UndoRecordNameId(sketch->undoHead), 12);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Data().gridForm, kSquareGrid);

  // Rectangular frees the vertical unit point, shows and selects it.
  const RealPoint derived = PointPosition(unitV_);
  ASSERT_TRUE(ChangeGridForm(system_, kRectangularGrid, false));
  EXPECT_EQ(Data().gridForm, kRectangularGrid);
  // The form change replaces the unit point's construction while the object stays the same, so its
  // children, the axis and the system, keep their parent.
  EXPECT_EQ(unitV_->constructionIndex, VerticalUnitPointAlongPointsConstruction);
  EXPECT_EQ(unitV_->hidden, kShown);
  EXPECT_TRUE(IsSelected(unitV_));
  EXPECT_EQ(UndoRecordNameId(sketch->undoHead), 14);
  // The origin is at v = 200, so dragging to 140 makes a vertical unit of 60. The horizontal unit
  // keeps its 20, which shows that the two are no longer tied.
  DragPoint(unitV_, 100, 140);  // now the vertical unit is its own
  EXPECT_DOUBLE_EQ(Data().unitV, 60);
  EXPECT_DOUBLE_EQ(Data().unitH, 20);

  // One undo takes back the form change although the point was dragged after it: the old
  // construction returns, and with it the derived position and the unit of 20.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(Data().gridForm, kSquareGrid);
  EXPECT_EQ(unitV_->constructionIndex, VerticalUnitPointFromPointsConstruction);
  EXPECT_EQ(unitV_->hidden, kHiddenReplacedByImage);
  EXPECT_DOUBLE_EQ(PointPosition(unitV_).v, derived.v);
  EXPECT_DOUBLE_EQ(Data().unitV, 20);

  // The redo has to restore the dragged position, not the one from the moment of the form change,
  // so the undo must have kept what it replaced.
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(Data().gridForm, kRectangularGrid);
  EXPECT_EQ(unitV_->constructionIndex, VerticalUnitPointAlongPointsConstruction);
  EXPECT_EQ(unitV_->hidden, kShown);
  EXPECT_DOUBLE_EQ(PointPosition(unitV_).v, 140);  // where it was dragged before the undo
  EXPECT_DOUBLE_EQ(Data().unitV, 60);

  // And back to square, which derives the vertical unit again.
  ASSERT_TRUE(ChangeGridForm(system_, kSquareGrid, false));
  EXPECT_EQ(unitV_->constructionIndex, VerticalUnitPointFromPointsConstruction);
  EXPECT_EQ(unitV_->hidden, kHiddenReplacedByImage);
  // The dragged unit of 60 is lost here, because the vertical unit is again taken from the
  // horizontal one.
  EXPECT_DOUBLE_EQ(Data().unitV, 20);
}

TEST_F(ProgramSystem, FreePointsSnapToTheCurrentSystem) {
  ObjectRecord* p = ProgramFreePoint(127, 188);
  SnapFreePointToGrid(p, 100);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 127);  // no current system yet
  // The mark is written straight into its slot, which makes the system current without going
  // through SetMarkedRole or its undo handling.
  sketch->marks.roles[kCurrentCoordinateSystemMark] = MarkSlot{system_, kMarkSet};
  // The nearest whole-unit point to (127, 188) is (120, 180), 7 pixels off across and 8 down, so a
  // tolerance of 5 leaves the point alone and one of 100 moves it.
  SnapFreePointToGrid(p, 5);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 127);  // 7 pixels away is beyond the tolerance
  SnapFreePointToGrid(p, 100);
  EXPECT_DOUBLE_EQ(PointPosition(p).h, 120);
  EXPECT_DOUBLE_EQ(PointPosition(p).v, 180);
  // The bounds must be worked out again after the move; they begin three pixels left of the point.
  EXPECT_EQ(p->bounds.left, 120 - 3);
  const RealPoint unit = PointPosition(unitH_);
  SnapFreePointToGrid(unitH_, 100);  // not a free point
  EXPECT_DOUBLE_EQ(PointPosition(unitH_).h, unit.h);
  // Emptied the same way it was filled, so that the slot does not keep pointing at this test's
  // system.
  sketch->marks.roles[kCurrentCoordinateSystemMark] = MarkSlot{nullptr, kMarkEmpty};
}

TEST_F(ProgramSystem, ImpossibleFormsAreRefused) {
  // Two axes through a unit circle allow no rectangular grid; a hidden grid shown again by
  // choosing its own form.
  SetObjectHidden(system_, kHiddenByUser);
  // The grid already has this form, so the visible effect of the call is that the hidden system is
  // shown again.
  ASSERT_TRUE(ChangeGridForm(system_, kSquareGrid, false));
  EXPECT_EQ(system_->hidden, kShown);
  // Neither a number outside the grid forms nor an object that is not a coordinate system may be
  // accepted.
  EXPECT_FALSE(ChangeGridForm(system_, 5, true));
  ObjectRecord* lone = ProgramFreePoint(0, 0);
  EXPECT_FALSE(ChangeGridForm(lone, kPolarGrid, true));
}

TEST_F(ProgramSystem, TheMarkMovesToAnotherSystemWhileTheMarkedOneIsOutAndComesBackWithIt) {
  ASSERT_TRUE(SetMarkedRole(kCurrentCoordinateSystemMark, system_, false));
  ObjectRecord* hidden = ProgramSquareGrid(300, 200, 10).system;
  ObjectRecord* shown = ProgramSquareGrid(500, 200, 10).system;
  ObjectRecord* later = ProgramSquareGrid(700, 200, 10).system;
  ASSERT_NE(later, nullptr);
  // The hidden system was built before the shown ones, so picking simply the first one left would
  // choose it. The first two cases expect it to be passed over, and the third expects it when
  // nothing else remains.
  hidden->hidden = kHiddenByUser;
  struct Leaving {
    const char* what;
    std::int32_t event;
    std::vector<ObjectRecord*> others;  // the other systems left in the sketch
    ObjectRecord* standIn;              // null: the mark stays on the leaving system, waiting
  };
  const Leaving cases[] = {
      {"out for undo: the first shown system", kMarkEventOutForUndo, {hidden, shown, later}, shown},
      {"out for redo: the first shown system", kMarkEventOutForRedo, {hidden, shown, later}, shown},
      {"only a hidden system left", kMarkEventOutForUndo, {hidden}, hidden},
      {"no other system", kMarkEventOutForUndo, {}, nullptr},
  };
  // A reference into the sketch, so the checks below see the slot as it stands after each step and
  // not a copy.
  const MarkSlot& slot = sketch->marks.roles[kCurrentCoordinateSystemMark];
  for (const Leaving& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* other : {hidden, shown, later}) {
      if (std::find(test.others.begin(), test.others.end(), other) != test.others.end()) continue;
      // The unwanted systems leave first, while the mark is still on system_, so that when system_
      // goes only the listed ones can take its place.
      TakeOutForUndo(other, kMarkEventOutForUndo);
      out.push_back(other);
    }
    TakeOutForUndo(system_, test.event);
    if (test.standIn != nullptr) {
      EXPECT_EQ(slot.object, test.standIn);
      EXPECT_EQ(slot.state, kMarkSet);
    } else {
      EXPECT_EQ(slot.object, system_);
      EXPECT_EQ(slot.state, test.event);
    }
    ASSERT_EQ(RestoreDeletedObject(system_), kResultSuccess);
    EXPECT_EQ(slot.object, system_) << "the system back in the sketch is marked again";
    EXPECT_EQ(slot.state, kMarkSet);
    // The others return in reverse order, last out first back, so that the next case starts with
    // the full set of systems.
    for (auto each = out.rbegin(); each != out.rend(); ++each) ASSERT_EQ(RestoreDeletedObject(*each), kResultSuccess);
  }
}

}  // namespace
