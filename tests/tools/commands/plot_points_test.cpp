// Plot Points, Plot Table Data and Add Table Data through their menu rows: typed coordinates
// become points on the sketch's coordinate system (built, fitted to them, when there is none),
// switching the form converts the values, a plotted point's coordinates are edited as one step,
// a table's numeric columns become points, and a table is set to take entries as values change.
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/plot_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/files/streams.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/documents/document_record.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/dialog_value.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/dialog_commands.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/plot_table_data.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/mark_flash_double.h"
#include "tests/support/sample_documents.h"
#include "tests/support/program_constructions.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/scripted_dialogs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

PlotPointsRecord& Record(PlotPointsRecord* record) { return *record; }

// The points come in the order of the object list, so a newly plotted point is the last. Both
// constructions count, since editing a point can turn one into the other.
std::vector<ObjectRecord*> PlottedPoints(CommandSketch& sketch) {
  std::vector<ObjectRecord*> points;
  for (ObjectRecord* object : sketch.view().Objects()) {
    if (object->constructionIndex == PlotPointRectangularConstruction ||
        object->constructionIndex == PlotPointPolarConstruction) {
      points.push_back(object);
    }
  }
  return points;
}

// Where (x, y) of the sketch's coordinate system is on the screen.
RealPoint OnSystem(double x, double y) {
  // Screen v grows downwards while y grows upwards, hence the minus: at 10 pixels a unit, (3, 4)
  // is 30 right of the origin and 40 above it. The system is read at each call, so there must be a
  // current one, and a changed unit is taken into account.
  const CoordinateSystemData* system = CoordinateSystemOf(CurrentCoordinateSystem());
  return RealPoint{system->origin.h + x * system->unitH, system->origin.v - y * system->unitV};
}

void ExpectAt(CommandSketch& sketch, const ObjectRecord* point, RealPoint expected) {
  const RealPoint at = sketch.view().PositionOf(point);
  EXPECT_NEAR(at.h, expected.h, 1e-6);
  EXPECT_NEAR(at.v, expected.v, 1e-6);
}

// The point's data starts with two doubles, x and y or r and theta in radians. This points into
// the object's data and is no copy, so read it again after an edit.
const double* StoredPair(ObjectRecord* point) {
  return reinterpret_cast<const double*>(PointerListData(point->data));
}

// The record through the apply routine, as the dialog hands it over after each change.
void PlotWith(ScriptedDialogs& dialogs, PlotPointsRecord* record, std::int32_t rectangular, double first,
              double second) {
  // The form is set and applied first, then the values, then the request to plot. Were 20 and 90
  // stored before the form changed from rectangular to polar, the first apply would convert them
  // as x and y, to a radius of about 92.2.
  PlotPointsRecord& plot = Record(record);
  plot.rectangular = rectangular;
  (void)dialogs.Apply(record);  // converting is not wanted here: the values are set after
  plot.first = first;
  plot.second = second;
  plot.plotNow = 1;
  EXPECT_EQ(dialogs.Apply(record), 0);
  // The apply routine clears the request once it has plotted, so a later apply of the same record
  // does not plot the point again.
  EXPECT_EQ(plot.plotNow, 0);
  EXPECT_EQ(plot.edited, nullptr);
}

TEST(PlotPoints, SwitchingTheFormConvertsTheValuesInTheSketchsAngleUnit) {
  CommandSketch sketch;
  struct Conversion {
    std::int32_t angleUnit;
    // Zero converts x and y to r and theta, one converts back; the four numbers below are read in
    // that sense.
    std::int32_t toRectangular;
    double first, second;
    double wantFirst, wantSecond;
  };
  // For (3, 4) the radius is 5 and the angle atan(4 / 3), 53.13 degrees. Angles off the axes run
  // from 0 to 360, so (1, -1) gives 315, while (0, -2), on the vertical axis, gives -90.
  const Conversion cases[] = {
      {kAngleDegrees, 0, 3, 4, 5, 53.13010235415598},
      {kAngleRadians, 0, 3, 4, 5, 0.9272952180016122},
      {kAngleDegrees, 0, 0, -2, 2, -90},         // on the axis, by the sign of y
      {kAngleDegrees, 0, -1, 1, std::sqrt(2.0), 135},
      {kAngleDegrees, 0, 1, -1, std::sqrt(2.0), 315},
      {kAngleDegrees, 1, 5, 53.13010235415598, 3, 4},
      {kAngleDirectedDegrees, 1, 2, -90, 0, -2},
      {kAngleRadians, 1, 2, kPi, -2, 0},
  };
  for (const Conversion& test : cases) {
    SCOPED_TRACE(testing::Message() << test.angleUnit << " " << test.first << " " << test.second);
    // The unit is taken from the sketch and not from the record, so it is set there for each case.
    sketch.view().sketch()->preferences.angleUnit = test.angleUnit;
    PlotPointsRecord record{};
    record.rectangular = test.toRectangular;
    // Showing the opposite form is what makes the apply routine see a switch; with both fields
    // equal it leaves the values alone.
    record.shownForm = 1 - test.toRectangular;
    record.first = test.first;
    record.second = test.second;
    EXPECT_EQ(PlotPointsApply(&record), 1) << "the dialog shows the converted values";
    EXPECT_NEAR(record.first, test.wantFirst, 1e-9);
    EXPECT_NEAR(record.second, test.wantSecond, 1e-9);
    EXPECT_EQ(record.shownForm, test.toRectangular);
    // The first call has brought shownForm up to the chosen form. Converting again would spoil the
    // values, as (5, 53.13) would be read as x and y.
    EXPECT_EQ(PlotPointsApply(&record), 0) << "no second conversion";
  }
  // plotNow stayed zero in each record, so converting must not have left a point behind.
  EXPECT_TRUE(PlottedPoints(sketch).empty());
}

TEST(PlotPoints, PointsArePlottedOneAfterAnotherOnASystemBuiltToShowThem) {
  CommandSketch sketch;
  RecordingAlerts alerts;
  sketch.view().sketch()->preferences.lengthUnit = kUnitPixels;
  sketch.view().sketch()->preferences.angleUnit = kAngleDegrees;
  ScriptedDialogs dialogs;
  // The dialog is answered with 0, so the two points come from the applies inside it and closing
  // it adds none.
  dialogs.Answer(0, [&](PlotPointsRecord* record) {
    EXPECT_EQ(Record(record).rectangular, 1);
    EXPECT_EQ(Record(record).first, 1);
    EXPECT_EQ(Record(record).second, 1);
    // Far beyond the window at the usual 10 pixels a unit.
    PlotWith(dialogs, record, 1, 60, -30);
    // A radius of 20 at 90 degrees is the point (0, 20), which is where it is looked for below.
    PlotWith(dialogs, record, 0, 20, 90);
  });
  EXPECT_EQ(sketch.Run(kPlotRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kPlotPointsDialog.number);
  EXPECT_EQ(dialogs.Calls()[0].helpTopic, 29);
  ASSERT_NE(CurrentCoordinateSystem(), nullptr);
  const std::vector<ObjectRecord*> points = PlottedPoints(sketch);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->constructionIndex, PlotPointRectangularConstruction);
  EXPECT_EQ(points[1]->constructionIndex, PlotPointPolarConstruction);
  EXPECT_NEAR(StoredPair(points[1])[1], kPi / 2, 1e-12) << "theta is kept in radians";
  ExpectAt(sketch, points[0], OnSystem(60, -30));
  ExpectAt(sketch, points[1], OnSystem(0, 20));
  const ShortRect& window = sketch.view().sketch()->visibleArea;
  for (const ObjectRecord* point : points) {
    const RealPoint at = sketch.view().PositionOf(point);
    // Strictly inside, on each side. At 10 pixels a unit the first point would be 600 pixels right
    // of the origin and 300 below it.
    EXPECT_TRUE(at.h > window.left && at.h < window.right && at.v > window.top && at.v < window.bottom)
        << "the new system's unit lets the points show";
  }
  // Each plot replaces the selection, so the first point is no longer selected.
  EXPECT_EQ(sketch.view().Selection(), (std::vector<ObjectRecord*>{points[1]}));
  EXPECT_TRUE(alerts.Calls().empty());

  // Each point is a step of its own, the first one's holding the system built for it.
  EXPECT_EQ(sketch.view().UndoSteps(), 2);
  // Takes back the polar point alone; the system belongs to the first point's step and stays for
  // the next part.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(PlottedPoints(sketch).size(), 1u);

  // On the system now there, a polar grid proposes a polar point at 45 degrees.
  ObjectRecord* system = CurrentCoordinateSystem();
  CoordinateSystemData* data = ObjectClassData<CoordinateSystemData>(system);
  // Set straight on the system's data, without a step, so that the undo count and the redo list
  // play no part in what the dialog proposes.
  data->gridForm = kPolarGrid;
  // Answered with 1 and no apply, so the command itself plots the proposed values when the dialog
  // closes.
  dialogs.Answer(1, [](PlotPointsRecord* record) {
    EXPECT_EQ(Record(record).rectangular, 0);
    EXPECT_EQ(Record(record).first, 1);
    EXPECT_NEAR(Record(record).second, 45, 1e-12);
  });
  EXPECT_EQ(sketch.Run(kPlotRow), kResultSuccess);
  EXPECT_EQ(CurrentCoordinateSystem(), system) << "no second system";
  ASSERT_EQ(PlottedPoints(sketch).size(), 2u);
  // The proposed radius 1 at 45 degrees is (cos 45, sin 45), about (0.707, 0.707) on the system.
  ExpectAt(sketch, PlottedPoints(sketch)[1], OnSystem(std::cos(kPi / 4), std::sin(kPi / 4)));
}

TEST(PlotPoints, APolarPointWithoutASystemBuildsAPolarGrid) {
  CommandSketch sketch;
  // The values are the form, the pair, the form shown, the plot request and the edited point. The
  // angle is 30 degrees because the sketch's unit is set before the call; the point should land at
  // about (1.73, 1).
  PlotPointsRecord polar{0, 2, 30, 0, 0, nullptr};
  sketch.view().sketch()->preferences.angleUnit = kAngleDegrees;
  ASSERT_EQ(PlotPointsFromValues(&polar), kResultSuccess);
  ASSERT_NE(CurrentCoordinateSystem(), nullptr);
  EXPECT_EQ(CoordinateSystemOf(CurrentCoordinateSystem())->gridForm, kPolarGrid);
  ASSERT_EQ(PlottedPoints(sketch).size(), 1u);
  ExpectAt(sketch, PlottedPoints(sketch)[0], OnSystem(2 * std::cos(kPi / 6), 2 * std::sin(kPi / 6)));
}

// The hidden states of a system's grid, axes, origin and horizontal unit point.
std::vector<std::int32_t> SystemHiddenStates(ObjectRecord* system) {
  // The axes are the system's parents 0 and 1, while the origin and the unit point are parents 0
  // and 1 of the horizontal axis, so they are reached through it.
  ObjectRecord* axisX = ObjectParent(system, 0);
  return {system->hidden, axisX->hidden, ObjectParent(system, 1)->hidden, ObjectParent(axisX, 0)->hidden,
          ObjectParent(axisX, 1)->hidden};
}

TEST(PlotPoints, WithoutASystemTheSystemAndThePointAreOneStep) {
  CommandSketch sketch;
  // Counted before plotting, because a system brings several objects with it and undo must remove
  // them together with the point.
  const std::size_t objectsBefore = sketch.view().Objects().size();
  PlotPointsRecord made{1, 3, 4, 1, 0, nullptr};
  ASSERT_EQ(PlotPointsFromValues(&made), kResultSuccess);
  ASSERT_NE(CurrentCoordinateSystem(), nullptr);
  ObjectRecord* point = PlottedPoints(sketch).at(0);
  // One step, although the system is built before the point: two would leave an empty system after
  // a single undo.
  EXPECT_EQ(sketch.view().UndoSteps(), 1);
  EXPECT_EQ(UndoRecordNameId(sketch.view().sketch()->undoHead), kUndoNameConstruct);
  EXPECT_EQ(sketch.view().Selection(), (std::vector<ObjectRecord*>{point}));

  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(sketch.view().Objects().size(), objectsBefore) << "system and point gone together";
  EXPECT_EQ(CurrentCoordinateSystem(), nullptr);
  EXPECT_EQ(sketch.view().UndoSteps(), 0);

  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  ASSERT_NE(CurrentCoordinateSystem(), nullptr);
  EXPECT_TRUE(CoordinateSystemShown(CurrentCoordinateSystem()));
  // Redo brings back the very same record, not a new one like it, so a pointer held across undo
  // and redo can be compared directly.
  EXPECT_EQ(PlottedPoints(sketch), (std::vector<ObjectRecord*>{point}));
  ExpectAt(sketch, point, OnSystem(3, 4));
}

TEST(PlotPoints, OnAHiddenSystemTheSystemIsShownInThePointsStep) {
  // The two ways differ in what undo must restore: the system with its axes and points hidden, or
  // its grid alone.
  enum Hiding { kWholeSystem, kGridOnly };
  for (const Hiding hiding : {kWholeSystem, kGridOnly}) {
    SCOPED_TRACE(hiding == kWholeSystem ? "whole system hidden" : "grid hidden");
    CommandSketch sketch;
    PlotPointsRecord first{1, 1, 1, 1, 0, nullptr};
    ASSERT_EQ(PlotPointsFromValues(&first), kResultSuccess);
    ObjectRecord* system = CurrentCoordinateSystem();
    if (hiding == kWholeSystem) {
      ASSERT_EQ(SetCoordinateSystemVisible(system, false), kResultSuccess);
    } else {
      EXPECT_EQ(SetObjectHiddenAsStep(system, kHiddenByUser), kResultSuccess);
    }
    const std::vector<std::int32_t> hidden = SystemHiddenStates(system);
    // Counted after the hiding, which makes undo steps of its own.
    const std::int32_t steps = sketch.view().UndoSteps();
    // Cleared so that a flash left by the first plot or by the round before cannot satisfy the
    // check below.
    LastMarkFlash = {};

    PlotPointsRecord second{1, -2, 5, 1, 0, nullptr};
    ASSERT_EQ(PlotPointsFromValues(&second), kResultSuccess);
    EXPECT_EQ(CurrentCoordinateSystem(), system) << "no second system";
    EXPECT_TRUE(CoordinateSystemShown(system));
    // If showing the system were a step of its own, the count would rise by two and one undo would
    // leave the system shown without its point.
    EXPECT_EQ(sketch.view().UndoSteps(), steps + 1) << "shown within the point's step";
    ASSERT_EQ(PlottedPoints(sketch).size(), 2u);
    ObjectRecord* point = PlottedPoints(sketch)[1];
    ExpectAt(sketch, point, OnSystem(-2, 5));
    EXPECT_EQ(sketch.view().Selection(), (std::vector<ObjectRecord*>{point})) << "the system's pieces are not selected";
    EXPECT_EQ(LastMarkFlash.role, kCurrentCoordinateSystemMark) << "marked with a flash";
    EXPECT_EQ(LastMarkFlash.objects, (std::vector<ObjectRecord*>{system}));

    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    EXPECT_EQ(PlottedPoints(sketch).size(), 1u);
    // The states are compared one by one, so with the grid alone hidden, undo must not hide the
    // axes, the origin or the unit point too.
    EXPECT_EQ(SystemHiddenStates(system), hidden) << "hidden again, as before";
    ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
    EXPECT_TRUE(CoordinateSystemShown(system));
    EXPECT_EQ(PlottedPoints(sketch).size(), 2u);
  }
}

TEST(PlotPoints, WithoutMemoryNeitherASystemNorAPointStays) {
  // The starts cover two kinds of work to take back: a system built for the point, and a hidden
  // system that was shown for it.
  enum Start { kNoSystem, kHiddenSystem };
  for (const Start start : {kNoSystem, kHiddenSystem}) {
    SCOPED_TRACE(start == kNoSystem ? "no system" : "hidden system");
    CommandSketch sketch;
    if (start == kHiddenSystem) {
      PlotPointsRecord first{1, 1, 1, 1, 0, nullptr};
      ASSERT_EQ(PlotPointsFromValues(&first), kResultSuccess);
      ASSERT_EQ(SetCoordinateSystemVisible(CurrentCoordinateSystem(), false), kResultSuccess);
    }
    const std::vector<ObjectRecord*> objects = sketch.view().Objects();
    std::vector<std::int32_t> hidden;
    for (const ObjectRecord* object : objects) hidden.push_back(object->hidden);
    const std::int32_t steps = sketch.view().UndoSteps();
    bool plotted = false;
    int refused = 0;
    // Each round lets one more memory request succeed before the rest fail, so the plot is broken
    // off at each point in turn until it gets through. The bound ends the loop if it never does,
    // and the check after it reports that.
    for (int request = 1; request < 400 && !plotted; ++request) {
      SCOPED_TRACE(request);
      // An x of 300 would lie 3000 pixels from the origin at 10 pixels a unit, so without a system
      // the new one must also be fitted.
      PlotPointsRecord record{1, 300, 2, 1, 0, nullptr};
      ResultCode result = kResultSuccess;
      {
        // The allocator lives for this block alone, so the checks that follow run with memory as
        // usual.
        FailingAllocator allocator;
        allocator.FailFromRequest(request);
        result = PlotPointsFromValues(&record);
      }
      plotted = result == kResultSuccess;
      if (plotted) break;
      ++refused;
      EXPECT_EQ(result, kResultOutOfMemory);
      // The same records in the same order, which also shows that an earlier refused round left
      // nothing for this one to trip over.
      EXPECT_EQ(sketch.view().Objects(), objects) << "nothing made stays";
      std::vector<std::int32_t> now;
      for (const ObjectRecord* object : objects) now.push_back(object->hidden);
      EXPECT_EQ(now, hidden) << "a system shown for the point is hidden again";
      EXPECT_EQ(sketch.view().UndoSteps(), steps);
    }
    // Guards the test itself: without a refused round, the checks in the loop would never have
    // run.
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(plotted) << "enough memory plots";
    // One step for the plot that succeeded and none for the refused rounds before it.
    EXPECT_EQ(sketch.view().UndoSteps(), steps + 1);
  }
}

// How many units each axis of the sketch's system shows in the window.
RealPoint UnitsShown(CommandSketch& sketch) {
  const ShortRect& window = sketch.view().sketch()->visibleArea;
  const CoordinateSystemData* system = CoordinateSystemOf(CurrentCoordinateSystem());
  // Half the window, since the units are counted from the middle outwards: a window 600 pixels
  // wide at 10 pixels a unit shows 30 each way.
  return RealPoint{(window.right - window.left) / 2.0 / system->unitH,
                   (window.bottom - window.top) / 2.0 / system->unitV};
}

TEST(PlotPoints, TheFittedGridTurnsRectangularWhenOneAxisWouldShowTenTimesTheOther) {
  CommandSketch sketch;
  sketch.view().sketch()->preferences.lengthUnit = kUnitPixels;
  const ShortRect& window = sketch.view().sketch()->visibleArea;
  const double halfH = (window.right - window.left) / 2.0;
  const double halfV = (window.bottom - window.top) / 2.0;
  ASSERT_GT(halfH, 0);
  ASSERT_GT(halfV, 0);
  // At ten pixels a unit the window shows halfH / 10 and halfV / 10 units; an axis that must show
  // more asks for a tenth more than its value.
  const double shownH = halfH / 10;
  const double shownV = halfV / 10;
  // The grid stays square until 1.1 * x exceeds ten times what y shows. For a window of 600 by
  // 400, x shows 30 units and y 20, so the limit is 200 / 1.1, about 181.8; the limit for y is 300
  // / 1.1, about 272.7.
  const double squareLimitX = 10 * shownV / 1.1;  // x asking for ten times what y shows
  const double squareLimitY = 10 * shownH / 1.1;
  struct Fit {
    const char* what;
    double x, y;
    std::int32_t form;
    double unitH, unitV;  // pixels per unit
  };
  // In that 600 by 400 window an x of 60 asks for 66 units, 4.55 pixels each, and a y of 80 for
  // 88, 2.27 each; a square grid takes the smaller for both axes. Past the limit each axis has its
  // own unit, and the one that needs no more room keeps its 10 pixels.
  const Fit cases[] = {
      {"inside the window", 2, 3, kSquareGrid, 10, 10},
      {"x beyond it", 3 * shownH, 1, kSquareGrid, halfH / (3.3 * shownH), halfH / (3.3 * shownH)},
      {"both beyond it, y more", 2 * shownH, 4 * shownV, kSquareGrid, halfV / (4.4 * shownV), halfV / (4.4 * shownV)},
      {"x just under ten times y", squareLimitX - 1, 1, kSquareGrid, halfH / (1.1 * (squareLimitX - 1)),
       halfH / (1.1 * (squareLimitX - 1))},
      {"x just over ten times y", squareLimitX + 1, 1, kRectangularGrid, halfH / (1.1 * (squareLimitX + 1)), 10},
      {"y twice over ten times x", 0, 2 * squareLimitY, kRectangularGrid, 10, halfV / (2.2 * squareLimitY)},
  };
  for (const Fit& test : cases) {
    SCOPED_TRACE(test.what);
    PlotPointsRecord record{1, test.x, test.y, 1, 0, nullptr};
    ASSERT_EQ(PlotPointsFromValues(&record), kResultSuccess);
    ASSERT_NE(CurrentCoordinateSystem(), nullptr);
    const CoordinateSystemData* system = CoordinateSystemOf(CurrentCoordinateSystem());
    EXPECT_EQ(system->gridForm, test.form);
    // The tolerance is a fraction of the expected unit, since the units range from 10 pixels down
    // to fractions of that.
    EXPECT_NEAR(system->unitH, test.unitH, 1e-9 * test.unitH);
    EXPECT_NEAR(system->unitV, test.unitV, 1e-9 * test.unitV);
    const RealPoint units = UnitsShown(sketch);
    // No case has a negative coordinate, so the values can be compared without taking their size.
    EXPECT_GE(units.h, test.x);
    EXPECT_GE(units.v, test.y);
    ExpectAt(sketch, PlottedPoints(sketch).at(0), OnSystem(test.x, test.y));
    // The system goes with the point's step, for the next case to build its own.
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    // A system left over would be used as it is, and the next case would then measure this case's
    // fit.
    ASSERT_EQ(CurrentCoordinateSystem(), nullptr);
  }
}

TEST(PlotPoints, APlottedPointIsEditedAsOneStepAndFollowsItsSystem) {
  CommandSketch sketch;
  // Editing coordinates makes its own kind of undo step, and its handler has to be known before
  // that step is undone below.
  RegisterPlotPointsUndo();
  sketch.view().sketch()->preferences.angleUnit = kAngleDegrees;
  PlotPointsRecord made{1, 3, 4, 1, 0, nullptr};
  ASSERT_EQ(PlotPointsFromValues(&made), kResultSuccess);
  ObjectRecord* point = PlottedPoints(sketch).at(0);
  // Takes the selection before the undo, so that finding the plotted point selected afterwards
  // shows the undo did it.
  ObjectRecord* other = sketch.Point(300, 40);
  sketch.Select({point});
  ScriptedDialogs dialogs;
  dialogs.Answer(0, [&](PlotPointsRecord* record) {
    EXPECT_EQ(Record(record).edited, point);
    EXPECT_EQ(Record(record).rectangular, 1);
    EXPECT_EQ(Record(record).first, 3);
    EXPECT_EQ(Record(record).second, 4);
    // The shown form is set together with the form, so the apply takes 2 and 180 as they stand.
    // With shownForm left at 1 they would be converted as x and y, giving a radius near 180.
    Record(record).rectangular = 0;
    Record(record).first = 2;
    Record(record).second = 180;
    Record(record).shownForm = 0;
    Record(record).plotNow = 1;
    (void)dialogs.Apply(record);  // no conversion: the form was given with its values
    EXPECT_EQ(Record(record).edited, nullptr) << "further plots make new points";
  });
  EXPECT_EQ(sketch.Run(kEditDefinitionRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].helpTopic, 30);
  EXPECT_EQ(PlottedPoints(sketch).size(), 1u) << "edited, not added";
  EXPECT_EQ(point->constructionIndex, PlotPointPolarConstruction);
  // A radius of 2 at 180 degrees is (-2, 0). The point keeps its record; its construction and its
  // pair are what changed.
  ExpectAt(sketch, point, OnSystem(-2, 0));
  EXPECT_EQ(UndoRecordNameId(sketch.view().sketch()->undoHead), kUndoNameEditCoordinates);

  // Undo and redo swap the form and the values back and forth, and select the point.
  sketch.Select({other});
  // The step keeps the values not in use, so undo puts (3, 4) back and leaves the polar pair for
  // redo.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(point->constructionIndex, PlotPointRectangularConstruction);
  ExpectAt(sketch, point, OnSystem(3, 4));
  EXPECT_EQ(sketch.view().Selection(), (std::vector<ObjectRecord*>{point}));
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  EXPECT_EQ(point->constructionIndex, PlotPointPolarConstruction);
  ExpectAt(sketch, point, OnSystem(-2, 0));

  // A polar point shows its angle in the sketch's unit.
  sketch.Select({point});
  dialogs.Answer(0, [](PlotPointsRecord* record) {
    EXPECT_EQ(Record(record).rectangular, 0);
    // The point holds pi, and the dialog turns it back into degrees, so the tolerance allows for
    // the round trip.
    EXPECT_NEAR(Record(record).second, 180, 1e-9);
  });
  EXPECT_EQ(sketch.Run(kEditDefinitionRow), kResultSuccess);

  // The unit point dragged further out: the point keeps its coordinates on the system.
  ObjectRecord* system = CurrentCoordinateSystem();
  // The horizontal axis is the system's parent 0, and the unit point that axis's parent 1.
  ObjectRecord* unitPoint = ObjectParent(ObjectParent(system, 0), 1);
  const RealPoint unit = sketch.view().PositionOf(unitPoint);
  sketch.view().ChooseTool(kToolTranslateArrow);
  // The plotted point is still selected and would be dragged along; with nothing selected, the
  // drag takes hold of the unit point alone.
  DeselectAll();
  sketch.view().Drag(ShortPoint{static_cast<std::int16_t>(unit.h), static_cast<std::int16_t>(unit.v)},
                     ShortPoint{static_cast<std::int16_t>(unit.h + 20), static_cast<std::int16_t>(unit.v)});
  // The expected place is worked out from the system after the drag. With each unit some 20 pixels
  // longer, the point has to move about 40 pixels further left of the origin to stay at (-2, 0).
  ExpectAt(sketch, point, OnSystem(-2, 0));
}

TEST(PlotPoints, ADamagedEditStepIsRefusedAndChangesNothing) {
  CommandSketch sketch;
  PlotPointsRecord made{1, 3, 4, 1, 0, nullptr};
  ASSERT_EQ(PlotPointsFromValues(&made), kResultSuccess);
  ObjectRecord* point = PlottedPoints(sketch).at(0);
  ObjectRecord* free = sketch.Point(10, 10);
  // Has the layout of the data in an edit step: the point, its other construction and the other
  // pair of values. It must be kept in step with what SwapPlottedPointValues reads.
  struct Chunk {
    ObjectRecord* point;
    std::int32_t construction;
    std::int32_t reserved;
    double first, second;
  };
  struct Damage {
    const char* what;
    Chunk chunk;
    // Given apart from the chunk, so that a case can claim a length that differs from the data's
    // own.
    std::uint32_t length;
  };
  const Damage cases[] = {
      {"short", {point, PlotPointPolarConstruction, 0, 1, 1}, sizeof(Chunk) - 1},
      {"long", {point, PlotPointPolarConstruction, 0, 1, 1}, sizeof(Chunk) + 8},
      {"another construction", {point, MidpointConstruction, 0, 1, 1}, sizeof(Chunk)},
      {"not a plotted point", {free, PlotPointPolarConstruction, 0, 1, 1}, sizeof(Chunk)},
  };
  for (const Damage& test : cases) {
    SCOPED_TRACE(test.what);
    // Eight bytes more than the chunk, so the length claimed by the long case still lies within
    // the buffer.
    std::uint8_t bytes[sizeof(Chunk) + 8] = {};
    std::memcpy(bytes, &test.chunk, sizeof(Chunk));
    EXPECT_EQ(SwapPlottedPointValues(true, test.length, bytes), kResultDamagedUndoRecord);
    // Checked in each case, for the first three name this point: a refusal must come before either
    // the construction or the values are written.
    EXPECT_EQ(point->constructionIndex, PlotPointRectangularConstruction);
    EXPECT_EQ(StoredPair(point)[0], 3);
  }
}

TEST(PlotPoints, PlottedPointsAreKeptBySaving) {
  CommandSketch sketch;
  PlotPointsRecord rectangular{1, 3, -4.5, 1, 0, nullptr};
  // No angle unit is set in this test, and the check below expects the 0.5 to be kept unchanged,
  // as radians.
  PlotPointsRecord polar{0, 2, 0.5, 0, 0, nullptr};
  ASSERT_EQ(PlotPointsFromValues(&rectangular), kResultSuccess);
  ASSERT_EQ(PlotPointsFromValues(&polar), kResultSuccess);
  ASSERT_EQ(PlottedPoints(sketch).size(), 2u);
  // The streams must be up before the document is written and read back.
  ASSERT_TRUE(StreamsInit());
  ResultCode saved = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(CurrentDocument, false, &saved);
  ASSERT_EQ(saved, kResultSuccess);
  const LoadedDocument reread(bytes);
  ASSERT_EQ(reread.result, kResultSuccess);
  struct Kept {
    std::int32_t construction;
    double first, second;
    // The comparison is exact on purpose: 3, -4.5, 2 and 0.5 have exact binary forms, so a
    // difference would come from the saving and not from rounding.
    bool operator==(const Kept&) const = default;
  };
  std::vector<Kept> kept;
  std::vector<ObjectRecord*> systems;
  // Walked in list order, so the kept points come in the order they were plotted, as the expected
  // list has them.
  for (ObjectRecord* object = DocumentPages(reread.document)[0]->firstObject; object != nullptr; object = object->next) {
    if (object->objectClass == kCoordinateSystemClass) systems.push_back(object);
    if (object->constructionIndex != PlotPointRectangularConstruction &&
        object->constructionIndex != PlotPointPolarConstruction) {
      continue;
    }
    kept.push_back({object->constructionIndex, StoredPair(object)[0], StoredPair(object)[1]});
    // A plotted point's parent 0 is its system, which must be a record of the reread page, or the
    // point could not be placed there.
    EXPECT_EQ(ObjectParent(object, 0)->objectClass, kCoordinateSystemClass) << "on the system read back";
  }
  EXPECT_EQ(kept, (std::vector<Kept>{{PlotPointRectangularConstruction, 3, -4.5}, {PlotPointPolarConstruction, 2, 0.5}}));
  StreamsShutdown();
}

// A value table of two distances, b from a and c from b, in pixels; entries are taken with b at
// further places.
struct TableSketch {
  CommandSketch sketch;
  IterationClasses classes;
  // A member just for its side effect: it sets the units after the sketch is made and before the
  // distances below are. It must stay between them.
  bool inPixels = InPixels(sketch);
  ObjectRecord* a = sketch.Point(100, 100);
  // B stays between A and C, which are 300 apart, so the two distances add up to 300: 30 and 270
  // here, 60 and 240 with B at 160.
  ObjectRecord* b = sketch.Point(130, 100);
  ObjectRecord* c = sketch.Point(400, 100);
  ObjectRecord* ab = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ObjectRecord* bc = ProgramConstruct(MeasureDistanceConstruction, {b, c});
  ObjectRecord* table = ProgramConstruct(ValueTableConstruction, {ab, bc});

  // Returns a value so that it can serve as a member's initialiser.
  static bool InPixels(CommandSketch& sketch) {
    sketch.view().sketch()->preferences.lengthUnit = kUnitPixels;
    sketch.view().sketch()->preferences.angleUnit = kAngleDegrees;
    return true;
  }
  void EntryAt(double h) {
    // Moving B changes both distances, so both are brought up to date before the entry is taken;
    // with one left out, a row would pair lengths from different places of B.
    SetPointPosition(b, RealPoint{h, 100}, 1, nullptr);
    UpdateObjectAndRedraw(ab);
    UpdateObjectAndRedraw(bc);
    ASSERT_EQ(AddTableEntry(table), kResultSuccess);
  }
};

// The plain text of a tree, which is freed.
std::string PlainText(MarkupNode* tree) {
  if (tree == nullptr) return "(null)";
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
  // The first call has no buffer and gives the length; the second fills the string made to that
  // size. Both need the same options, or the length would not fit.
  std::string text(static_cast<std::size_t>(MarkupSerialize(tree, nullptr, &plain)), '\0');
  MarkupSerialize(tree, text.data(), &plain);
  MarkupNodeFree(tree);
  return text;
}

TEST(PlotTableData, TheMarkedObjectTextOfATableNamesItsTwoChosenColumns) {
  TableSketch t;
  ASSERT_NE(t.table, nullptr);
  const std::string first = PlainText(TableColumnHeading(t.table, 1));
  const std::string second = PlainText(TableColumnHeading(t.table, 2));
  // With equal headings the two cases below would expect the same caption, and a swap of the
  // columns would go unnoticed.
  ASSERT_NE(first, second);
  struct Columns {
    std::int32_t x, y;
    std::string caption;
  };
  const Columns cases[] = {
      {1, 2, "(" + first + ", " + second + ")"},
      {2, 1, "(" + second + ", " + first + ")"},
  };
  for (const Columns& test : cases) {
    const MarkedTextRequest request{t.table, nullptr, test.x, test.y};
    EXPECT_EQ(PlainText(MarkedObjectMarkup(0, &request)), test.caption);
    // The dialog's items stand one above the column numbers, so columns 1 and 2 are items 2 and 3,
    // and the last item is 3.
    const PlotTableDataRecord record{t.table, test.x + 1, test.y + 1, 0, 3};
    EXPECT_EQ(PlainText(PlotTableCaptionMarkup(&record)), test.caption) << "the dialog's sample";
  }
  // Without a table there is no text at all, not an empty one.
  const MarkedTextRequest noTable{nullptr, nullptr, 1, 2};
  EXPECT_EQ(PlainText(MarkedObjectMarkup(0, &noTable)), "(null)");
}

TEST(PlotTableData, TheTablesNumericRowsBecomePointsAsOneStep) {
  TableSketch t;
  ASSERT_NE(t.table, nullptr);
  t.EntryAt(160);
  t.EntryAt(190);
  const std::int32_t rows = TableData(t.table)->rows;
  ASSERT_EQ(rows, 5) << "headings, two entries and the tracked row";
  t.sketch.Select({t.table});
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](PlotTableDataRecord* record) {
    // The dialog opens with the first two columns chosen, as items 2 and 3; with two columns the
    // second is also the last item.
    EXPECT_EQ(record->firstItem, 2);
    EXPECT_EQ(record->secondItem, 3);
    EXPECT_EQ(record->lastItem, 3);
    EXPECT_EQ(record->polar, 0);
    // Starts as true so that the check shows the routine clearing it for a numeric column.
    bool disabled = true;
    MarkupNode* item = PlotTableColumnItem(record, 2, &disabled);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(disabled);
    // The caller owns the item's tree and has to free it, as with the caption below.
    MarkupNodeFree(item);
    EXPECT_EQ(PlotTableColumnItem(record, 4, &disabled), nullptr) << "past the last column";
    MarkupNode* caption = PlotTableCaptionMarkup(record);
    ASSERT_NE(caption, nullptr);
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
    std::string text(static_cast<std::size_t>(MarkupSerialize(caption, nullptr, &plain)), '\0');
    MarkupSerialize(caption, text.data(), &plain);
    MarkupNodeFree(caption);
    EXPECT_NE(text.find(", "), std::string::npos) << text;
  });
  EXPECT_EQ(t.sketch.Run(kPlotRow), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kPlotTableDataDialog.number);
  const std::vector<ObjectRecord*> points = PlottedPoints(t.sketch);
  ASSERT_EQ(points.size(), 3u) << "one for each row of numbers";
  // B was at 130, 160 and 190, so the rows are (30, 270), (60, 240) and (90, 210), the second
  // length being 300 less the first.
  const double lengths[] = {30, 60, 90};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i]->constructionIndex, PlotPointRectangularConstruction);
    EXPECT_NEAR(StoredPair(points[i])[0], lengths[i], 0.01);
    EXPECT_NEAR(StoredPair(points[i])[1], 300 - lengths[i], 0.01);
  }
  const std::int32_t steps = t.sketch.view().UndoSteps();
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_TRUE(PlottedPoints(t.sketch).empty()) << "all in one step";
  EXPECT_EQ(CurrentCoordinateSystem(), nullptr) << "with the system built for them";
  // The whole table came and went as a single step, system included, so the run that follows
  // starts without a system again.
  EXPECT_EQ(t.sketch.view().UndoSteps(), steps - 1);

  // Polar: the second column is an angle in the sketch's unit.
  t.sketch.Select({t.table});
  dialogs.Answer(1, [](PlotTableDataRecord* record) { record->polar = 1; });
  EXPECT_EQ(t.sketch.Run(kPlotRow), kResultSuccess);
  ASSERT_EQ(PlottedPoints(t.sketch).size(), 3u);
  EXPECT_EQ(PlottedPoints(t.sketch)[0]->constructionIndex, PlotPointPolarConstruction);
  // The first row is (30, 270): a radius of 30 at 270 degrees, stored as about 4.712 radians.
  EXPECT_NEAR(StoredPair(PlottedPoints(t.sketch)[0])[1], 270 * kRadiansPerDegree, 1e-4);

  // Cancel plots nothing.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  t.sketch.Select({t.table});
  dialogs.Answer(0);
  EXPECT_EQ(t.sketch.Run(kPlotRow), kResultSuccess);
  // Shows that the dialog did open, so the missing points are due to the cancel and not to a
  // command that stopped earlier.
  EXPECT_EQ(dialogs.Calls().back().kind, kPlotTableDataDialog.number);
  EXPECT_TRUE(PlottedPoints(t.sketch).empty());
}

TEST(PlotTableData, ATableWithoutNumbersIsToldAndNothingIsMade) {
  TableSketch t;
  // Tracking is turned off so that the last row keeps the text put into it below instead of
  // following the distances.
  TableData(t.table)->tracksLastRow = 0;
  // Row 2 is the one row under the headings here. Its text holds a digit but is no number, so
  // neither column has anything to plot. The 5 is the length of the text.
  for (std::int32_t c = 1; c <= 2; ++c) SetTableCell(t.table, 2, c, MarkupFromPlainText("x = 4", 5, false));
  t.sketch.Select({t.table});
  RecordingAlerts alerts;
  ScriptedDialogs dialogs;
  // The refusal is returned as the command's result as well as told in the alert.
  EXPECT_EQ(t.sketch.Run(kPlotRow), 413);
  EXPECT_TRUE(dialogs.Calls().empty()) << "no columns to offer";
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].caption, "Plot Table Data");
  EXPECT_TRUE(PlottedPoints(t.sketch).empty());
}

TEST(AddTableData, TheDialogStartsEntriesAsValuesChangeOrAddsOneNow) {
  TableSketch t;
  t.sketch.Select({t.table});
  const std::int32_t rows = TableData(t.table)->rows;
  ScriptedDialogs dialogs;
  struct Choice {
    // The choices run in turn on one table, so what a case expects to be shown depends on the
    // settings left by those before it. Moving one means changing its neighbours.
    const char* what;
    std::int32_t answer;
    std::int64_t mode;
    std::int64_t count;
    double seconds;
    // What the dialog shows on opening, and what the table has after.
    std::int64_t shownCount;
    double shownSeconds;
    std::int32_t rowsAdded;
    std::int32_t autoCount;
    // Kept in milliseconds, while the dialog shows and takes seconds.
    std::int32_t autoInterval;
  };
  // Adding one now ignores the typed 4 and 3, so the next opening still shows 10 and 1. Three
  // every two seconds leaves 3 and 2000, which the fourth opens with; its 0.25 seconds become 250,
  // and 0 seconds become 1, not 0.
  const Choice choices[] = {
      {"one now", 1, 0, 4, 3, 10, 1, 1, 0, 1000},
      {"cancelled", 0, 1, 4, 3, 10, 1, 0, 0, 1000},
      {"three every two seconds", 1, 1, 3, 2, 10, 1, 0, 3, 2000},
      {"opens with what is left", 1, 1, 5, 0.25, 3, 2, 0, 5, 250},
      {"no wait is the shortest", 1, 1, 2, 0, 5, 0.25, 0, 2, 1},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.what);
    const std::int32_t before = TableData(t.table)->rows;
    dialogs.Answer(choice.answer, [&choice](DialogValue* values) {
      // The mode is not remembered: it opens on adding one entry now even after automatic entries
      // were started.
      EXPECT_EQ(values[kAddTableMode].value.integer, 0);
      EXPECT_EQ(values[kAddTableCount].value.integer, choice.shownCount);
      EXPECT_EQ(values[kAddTableCount].minimum, 2);
      EXPECT_EQ(values[kAddTableCount].limit, 25);
      EXPECT_DOUBLE_EQ(values[kAddTableSeconds].value.real, choice.shownSeconds);
      values[kAddTableMode].value.integer = choice.mode;
      values[kAddTableCount].value.integer = choice.count;
      values[kAddTableSeconds].value.real = choice.seconds;
    });
    EXPECT_EQ(t.sketch.Run(kAddTableDataRow), kResultSuccess);
    EXPECT_EQ(dialogs.Calls().back().kind, kAddTableDataDialog.number);
    // Starting automatic entries adds no row by itself; rows are to come as the values change, and
    // none change here.
    EXPECT_EQ(TableData(t.table)->rows, before + choice.rowsAdded);
    EXPECT_EQ(TableData(t.table)->autoCount, choice.autoCount);
    EXPECT_EQ(TableData(t.table)->autoInterval, choice.autoInterval);
  }
  // Over the five choices the single row is the one added at once by the first.
  EXPECT_EQ(TableData(t.table)->rows, rows + 1);
}

}  // namespace
