// The plotting and table dialogs of the running program, opened by their menu commands: points
// plotted one after another from typed coordinates, a plotted point edited, a table's columns
// plotted, and a table taking entries as a drag changes its values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <functional>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/plot_table_data.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/plot_points_dialog.h"
#include "shell/dialogs/plot_table_data_dialog.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/smart_edit.h"
#include "shell/dialogs/style_sample_button.h"
#include "shell/dialogs/table_data_dialogs.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/popup_menu_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// Looks a control up by its id and gives it the wanted type. The dialog must really be a
// CFGTDialog, because that cast is unchecked. A control of another type comes back as null.
template <typename T>
T* ControlOf(QWidget* dialog, int id) {
  return dynamic_cast<T*>(static_cast<CFGTDialog*>(dialog)->Control(id));
}

// Collects the points of both plotting constructions in page order, so with plots made one after
// another the first entry is the oldest. Points drawn with the point tool are left out.
std::vector<ObjectRecord*> PlottedPoints(const SketchViewDriver& view) {
  std::vector<ObjectRecord*> points;
  for (ObjectRecord* object : view.PageObjects()) {
    if (object->constructionIndex == PlotPointRectangularConstruction ||
        object->constructionIndex == PlotPointPolarConstruction) {
      points.push_back(object);
    }
  }
  return points;
}

// The point's (x, y) on the sketch's coordinate system.
RealPoint Coordinates(const SketchViewDriver& view, const ObjectRecord* point) {
  // The current coordinate system is looked up in the current sketch, so the scope must come
  // before it.
  CurrentSketchScope scope(view.sketch);
  const CoordinateSystemData* system = CoordinateSystemOf(CurrentCoordinateSystem());
  const RealPoint at = PointPosition(point);
  // The vertical difference is turned round because positions grow downwards while y grows
  // upwards. With the origin at (200, 150) and both units 30, a point at (290, 30) gives 90 / 30 =
  // 3 and 120 / 30 = 4.
  return RealPoint{(at.h - system->origin.h) / system->unitH, (system->origin.v - at.v) / system->unitV};
}

void ExpectCoordinates(const SketchViewDriver& view, const ObjectRecord* point, double x, double y) {
  const RealPoint at = Coordinates(view, point);
  // A small tolerance is needed because the positions pass through divisions and, for polar
  // points, sines and cosines: 2 at 90 degrees need not give an x of exactly 0.
  EXPECT_NEAR(at.h, x, 1e-9);
  EXPECT_NEAR(at.v, y, 1e-9);
}

// The key goes to the dialog and not to the focused field, so the dialog's default button decides
// what Enter does.
void PressEnter(QWidget* dialog) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dialog, &press);
}

// Makes the given objects the whole selection, which the next menu command then works on. An empty
// list leaves nothing selected.
void SelectOnly(SketchRecord* sketch, const std::vector<ObjectRecord*>& objects) {
  CurrentSketchScope scope(sketch);
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

// The members are built in the order written, so the program is started before the view is made
// from it. The result is kept in a field because a constructor cannot use ASSERT; each test checks
// it first.
struct PlotProgram {
  RunningProgram program;
  bool started = program.Start() == CFGTApp::StartResult::kStarted;
  SketchViewDriver view{program};

  PlotProgram() {
    CurrentSketchScope scope(view.sketch);
    // Lengths in pixels and angles in degrees fix what the numbers in the tests mean: points 30
    // pixels apart measure 30, and a typed 90 is a right angle.
    view.sketch->preferences.lengthUnit = kUnitPixels;
    view.sketch->preferences.angleUnit = kAngleDegrees;
  }
  // A destructor's body runs before its members are destroyed, so the bindings are freed while the
  // program still exists.
  ~PlotProgram() { FreeMenuBindings(); }  // the bindings the commands were chosen through
};

TEST(PlotPointsDialog, PointsArePlottedOneAfterAnotherUntilDoneAndEnterFollowsTheFields) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  // The work has to be waiting before the command is chosen, and it must end by closing the dialog
  // so that the command can return.
  ModalDialogWork modal([](QWidget* dialog) {
    ASSERT_NE(dynamic_cast<PlotPointsDialog*>(dialog), nullptr);
    auto* first = ControlOf<SmartEdit>(dialog, kPlotFirstField);
    auto* second = ControlOf<SmartEdit>(dialog, kPlotSecondField);
    auto* plot = ControlOf<QPushButton>(dialog, kPlotButton);
    auto* closing = ControlOf<QLabel>(dialog, kPlotClosingLabel);
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, kPlotRectangularRadio)->isChecked());
    EXPECT_EQ(plot->text(), "Plo&t");
    EXPECT_EQ(closing->text(), ")");
    // It opens to typing: a key replaces the first coordinate's value.
    EXPECT_EQ(dialog->focusWidget(), first);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(dialog->focusWidget(), &key);
    EXPECT_EQ(first->text(), "3");
    first->setText("3");
    second->setText("4");
    // Plot is enabled and the default button while both fields hold text. The presses of Enter
    // further down depend on this.
    EXPECT_TRUE(plot->isEnabled() && plot->isDefault());
    plot->click();
    EXPECT_TRUE(first->text().isEmpty() && second->text().isEmpty()) << "ready for the next point";
    EXPECT_EQ(dialog->focusWidget(), first);
    EXPECT_FALSE(plot->isEnabled());

    // Polar: the last point's values converted, the angle in degrees.
    ControlOf<QRadioButton>(dialog, kPlotPolarRadio)->click();
    EXPECT_EQ(closing->text(), QStringLiteral("\u00B0 )"));
    double r = 0;
    double theta = 0;
    ASSERT_TRUE(first->GetValue(&r, false));
    ASSERT_TRUE(second->GetValue(&theta, false));
    // The point (3, 4) lies at the root of 9 + 16, which is 5, and its angle is the arctangent of
    // 4 / 3, about 53.13 degrees. The typed text was cleared by the plot, so the values come from
    // the point last plotted.
    EXPECT_NEAR(r, 5, 1e-9);
    EXPECT_NEAR(theta, 53.130102354, 1e-6);
    first->setText("2");
    second->setText("90");
    PressEnter(dialog);  // Plot is the default while both fields hold text
    EXPECT_TRUE(first->text().isEmpty());

    // One coordinate missing: Plot is off and Enter closes the dialog.
    first->setText("7");
    // With Plot disabled, Enter no longer plots. The lone 7 is given up when the dialog closes,
    // which is why two points are expected below and not three.
    EXPECT_FALSE(plot->isEnabled());
    PressEnter(dialog);
  });
  ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
  ASSERT_TRUE(modal.done);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed by Enter";
  const std::vector<ObjectRecord*> points = PlottedPoints(t.view);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->constructionIndex, PlotPointRectangularConstruction);
  EXPECT_EQ(points[1]->constructionIndex, PlotPointPolarConstruction);
  ExpectCoordinates(t.view, points[0], 3, 4);
  // The polar pair (2, 90 degrees) points straight up, so it lands at x = 0, y = 2.
  ExpectCoordinates(t.view, points[1], 0, 2);
  EXPECT_EQ(t.program.alerts.Alerts().size(), 0u);
}

// After a point was plotted, with both fields emptied, Done closes the dialog at once.
TEST(PlotPointsDialog, DoneClosesTheDialogAfterAPlot) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  bool closed = false;
  ModalDialogWork modal([&](QWidget* dialog) {
    auto* first = ControlOf<SmartEdit>(dialog, kPlotFirstField);
    auto* second = ControlOf<SmartEdit>(dialog, kPlotSecondField);
    // Focus is moved and keys are sent, where other tests call setText, so the fields are entered,
    // typed into and left as they would be by a user.
    first->setFocus();
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(first, &three);
    second->setFocus();
    QKeyEvent four(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, "4");
    QApplication::sendEvent(second, &four);
    ClickWithMouse(ControlOf<QPushButton>(dialog, kPlotButton));
    // The form changed with both fields empty asks for nothing either.
    ClickWithMouse(ControlOf<QRadioButton>(dialog, kPlotPolarRadio));
    ClickWithMouse(ControlOf<QRadioButton>(dialog, kPlotRectangularRadio));
    // Focus is put in an empty field just before Done is clicked, so the click has to take it from
    // a field with no value to give.
    first->setFocus();
    ClickWithMouse(static_cast<CFGTDialog*>(dialog)->Control(kCancelButtonId));
    // The events are run before looking, so that a close still waiting in the queue counts as
    // closed.
    PumpEvents(20);
    closed = !dialog->isVisible();
    // If Done did not close the dialog, it is rejected here, so the test reports a failure and
    // does not wait forever in the command.
    if (!closed) static_cast<QDialog*>(dialog)->reject();
  });
  ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
  ASSERT_TRUE(modal.done);
  EXPECT_TRUE(closed) << "Done closed the dialog";
  // The message reads the first alert when there is one, since indexing an empty list would be
  // undefined.
  EXPECT_EQ(t.program.alerts.Alerts().size(), 0u)
      << "and asked for no value: " << (t.program.alerts.Alerts().empty() ? "" : t.program.alerts.Alerts()[0].text);
  EXPECT_EQ(PlottedPoints(t.view).size(), 1u);
}

// Plots (x, y) through the dialog's Plot button and closes it.
std::function<void(QWidget*)> PlotOnePoint(const char* x, const char* y) {
  // The pointers are captured, not the characters, so the strings must live until the dialog has
  // run. String literals do.
  return [x, y](QWidget* dialog) {
    ControlOf<SmartEdit>(dialog, kPlotFirstField)->setText(x);
    ControlOf<SmartEdit>(dialog, kPlotSecondField)->setText(y);
    ControlOf<QPushButton>(dialog, kPlotButton)->click();
    // The cancel id belongs to the button that closes the dialog. A point already plotted stays.
    ControlOf<QPushButton>(dialog, kCancelButtonId)->click();
  };
}

// Tells whether the sketch's current coordinate system is shown. The scope is needed because that
// system is looked up in the current sketch.
bool SystemShown(const SketchViewDriver& view) {
  CurrentSketchScope scope(view.sketch);
  return CoordinateSystemShown(CurrentCoordinateSystem());
}

TEST(PlotPointsDialog, UndoTakesBackThePointAndTheSystemBuiltOrShownForIt) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  // Counted before the first plot, so that the undo can be compared with the whole page and not
  // just with its plotted points.
  const std::size_t objects = t.view.PageObjects().size();
  {
    ModalDialogWork plotting(PlotOnePoint("3", "4"));
    ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
    ASSERT_TRUE(plotting.done);
  }
  ASSERT_EQ(PlottedPoints(t.view).size(), 1u);
  EXPECT_TRUE(SystemShown(t.view));
  ASSERT_EQ(ChooseCoreCommand(kUndoRow), 0);
  // The same count as at the start means that a single Undo removed the point together with the
  // coordinate system built for it.
  EXPECT_EQ(t.view.PageObjects().size(), objects) << "no system left without its point";
  ASSERT_EQ(ChooseCoreCommand(kRedoRow), 0);
  ASSERT_EQ(PlottedPoints(t.view).size(), 1u);
  ExpectCoordinates(t.view, PlottedPoints(t.view)[0], 3, 4);

  // The system hidden, a new point shows it; one Undo hides it again with the point gone.
  {
    CurrentSketchScope scope(t.view.sketch);
    // The system is hidden by a direct call, which must succeed or the next plot would have
    // nothing to show again.
    ASSERT_EQ(SetCoordinateSystemVisible(CurrentCoordinateSystem(), false), kResultSuccess);
  }
  ASSERT_FALSE(SystemShown(t.view));
  {
    ModalDialogWork plotting(PlotOnePoint("-1", "2"));
    ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
    ASSERT_TRUE(plotting.done);
  }
  ASSERT_EQ(PlottedPoints(t.view).size(), 2u);
  EXPECT_TRUE(SystemShown(t.view));
  ExpectCoordinates(t.view, PlottedPoints(t.view)[1], -1, 2);
  ASSERT_EQ(ChooseCoreCommand(kUndoRow), 0);
  // The count goes from 2 to 1: the first point stays, and the same Undo that removes the second
  // also hides the system.
  EXPECT_EQ(PlottedPoints(t.view).size(), 1u);
  EXPECT_FALSE(SystemShown(t.view));
  EXPECT_EQ(t.program.alerts.Alerts().size(), 0u);
}

TEST(PlotPointsDialog, APlottedPointIsEditedFromItsMenuAndTheEditUndoes) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  ModalDialogWork plotting([](QWidget* dialog) {
    ControlOf<SmartEdit>(dialog, kPlotFirstField)->setText("3");
    ControlOf<SmartEdit>(dialog, kPlotSecondField)->setText("4");
    ControlOf<QPushButton>(dialog, kPlotButton)->click();
    ControlOf<QPushButton>(dialog, kCancelButtonId)->click();
  });
  ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
  ASSERT_EQ(PlottedPoints(t.view).size(), 1u);
  // The record is kept across the edit and its undo. With the count still 1 afterwards, this shows
  // that the point was changed in place and not replaced by another.
  ObjectRecord* point = PlottedPoints(t.view)[0];
  // Edit Definition works on the selection, so the point is selected alone.
  SelectOnly(t.view.sketch, {point});

  ModalDialogWork editing([](QWidget* dialog) {
    auto* plot = ControlOf<QPushButton>(dialog, kPlotButton);
    auto* first = ControlOf<SmartEdit>(dialog, kPlotFirstField);
    auto* second = ControlOf<SmartEdit>(dialog, kPlotSecondField);
    // The button that plots new points has another text here, which shows that the dialog opened
    // to edit. The fields start from the point's own coordinates.
    EXPECT_EQ(plot->text(), "Edi&t");
    double x = 0;
    ASSERT_TRUE(first->GetValue(&x, false));
    EXPECT_EQ(x, 3);
    first->setText("-6");
    second->setText("8");
    plot->click();
    EXPECT_EQ(plot->text(), "Plo&t") << "the next plot makes a new point";
    // Closing without another plot matters: from here on Plot would add a second point.
    ControlOf<QPushButton>(dialog, kCancelButtonId)->click();
  });
  ASSERT_EQ(ChooseCoreCommand(kEditDefinitionRow), 0);
  ASSERT_TRUE(editing.done);
  ASSERT_EQ(PlottedPoints(t.view).size(), 1u);
  ExpectCoordinates(t.view, point, -6, 8);
  ASSERT_EQ(ChooseCoreCommand(kUndoRow), 0);
  ExpectCoordinates(t.view, point, 3, 4);
}

// Two points, their distance and a table of it with two more entries taken by moving a point.
ObjectRecord* TableOfADistance(PlotProgram& t, ObjectRecord** moved) {
  // Places the points 30 pixels apart, so the table's first value is 30. The table is returned
  // without further entries; a caller adds them and moves the second point, which it gets through
  // the out parameter.
  t.view.ChooseTool(kToolPoint);
  t.view.Click({100, 100});
  t.view.Click({130, 100});
  t.view.ChooseTool(kToolTranslateArrow);
  // Taken before the distance exists, so the list holds the two points and nothing else, and it
  // can be selected as it is.
  const std::vector<ObjectRecord*> points = t.view.PageObjects();
  SelectOnly(t.view.sketch, points);
  EXPECT_EQ(ChooseCoreCommand(kDistanceRow), 0);
  EXPECT_EQ(ChooseCoreCommand(kTabulateRow), 0);
  // The table is the newest object, so it is expected at the end of the page's list. The check on
  // its construction confirms it, with EXPECT because a function that returns a value cannot use
  // ASSERT.
  ObjectRecord* table = t.view.PageObjects().back();
  EXPECT_EQ(table->constructionIndex, ValueTableConstruction);
  *moved = points[1];
  return table;
}

TEST(PlotTableDataDialog, TheChosenColumnsOfATableArePlotted) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* moved = nullptr;
  ObjectRecord* table = TableOfADistance(t, &moved);
  // Each entry freezes the values of the moment; the tracked row after it follows the drag.
  for (std::int16_t h : {160, 190}) {
    {
      // The first pass freezes 30 and then drags the point to a distance of 60; the second freezes
      // 60 and drags to 90. With the tracked row that makes three rows: 30, 60 and 90.
      CurrentSketchScope scope(t.view.sketch);
      ASSERT_EQ(AddTableEntry(table), kResultSuccess);
    }
    // A drag has to start where the point is, 30 to the left of its goal: 130 in the first pass
    // and 160 in the second. The cast is needed because h - 30 is an int.
    t.view.Drag({static_cast<std::int16_t>(h - 30), 100}, {h, 100});
  }
  SelectOnly(t.view.sketch, {table});
  ModalDialogWork modal([table](QWidget* dialog) {
    auto* plotDialog = dynamic_cast<PlotTableDataDialog*>(dialog);
    ASSERT_NE(plotDialog, nullptr);
    EXPECT_NE(plotDialog->Sample()->Sample(), nullptr) << "the chosen pair shows";
    EXPECT_EQ(ControlOf<PopupMenuButton>(dialog, kPlotTableFirstColumn)->text(), "x");
    // The second column's button is named after the form, theta for polar and y for rectangular.
    // The form is switched back afterwards because the points are expected at rectangular
    // coordinates.
    ControlOf<QRadioButton>(dialog, kPlotTablePolar)->click();
    EXPECT_EQ(ControlOf<PopupMenuButton>(dialog, kPlotTableSecondColumn)->text(), "theta");
    ControlOf<QRadioButton>(dialog, kPlotTableRectangular)->click();
    EXPECT_EQ(ControlOf<PopupMenuButton>(dialog, kPlotTableSecondColumn)->text(), "y");
    // The column menu lists the table's one column under the button's name.
    const PlotTableDataRecord record{table, 2, 2, 0, 2};
    bool disabled = true;
    // Gives the heading the menu should offer for the table's column. The tree it returns is freed
    // below, once its text has been copied out.
    MarkupNode* heading = PlotTableColumnItem(&record, 2, &disabled);
    ASSERT_NE(heading, nullptr);
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
    // Serialized twice with the same options: without a buffer the call gives the size needed, and
    // the second call fills the string. Different options could make the sizes disagree.
    std::string text(static_cast<std::size_t>(MarkupSerialize(heading, nullptr, &plain)), '\0');
    MarkupSerialize(heading, text.data(), &plain);
    MarkupNodeFree(heading);
    // The choice is set up before the click, because the menu opens from that click and needs an
    // answer while it is up.
    PopupMenuChoice choice(QString::fromStdString(text));
    ClickWithMouse(ControlOf<PopupMenuButton>(dialog, kPlotTableSecondColumn));
    EXPECT_TRUE(choice.chosen);
    EXPECT_EQ(choice.offered, (QStringList{"y", QString::fromStdString(text)}));
    ControlOf<QPushButton>(dialog, kOkButtonId)->click();
  });
  ASSERT_EQ(ChooseCoreCommand(kPlotRow), 0);
  ASSERT_TRUE(modal.done);
  const std::vector<ObjectRecord*> points = PlottedPoints(t.view);
  ASSERT_EQ(points.size(), 3u) << "one for each row of numbers";
  // Both coordinates are taken from the one column, so the points lie where x equals y: (30, 30),
  // (60, 60) and (90, 90).
  const double lengths[] = {30, 60, 90};
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectCoordinates(t.view, points[i], lengths[i], lengths[i]);
  }
}

TEST(AddTableDataDialog, EntriesAreTakenAsADragChangesTheValuesUntilTheCountIsReached) {
  PlotProgram t;
  ASSERT_TRUE(t.started);
  ObjectRecord* moved = nullptr;
  ObjectRecord* table = TableOfADistance(t, &moved);
  SelectOnly(t.view.sketch, {table});
  // Read before the dialog opens, so that the later checks count added rows and do not depend on
  // how many a new table has.
  const std::int32_t rows = TableData(table)->rows;
  ModalDialogWork modal([&t](QWidget* dialog) {
    ASSERT_NE(dynamic_cast<AddTableDataDialog*>(dialog), nullptr);
    auto* count = ControlOf<QLineEdit>(dialog, kAutomaticEntryCount);
    auto* seconds = ControlOf<QLineEdit>(dialog, kAutomaticEntrySeconds);
    EXPECT_TRUE(ControlOf<QRadioButton>(dialog, kAddOneEntryNow)->isChecked());
    EXPECT_FALSE(count->isEnabled()) << "one entry now needs no count";
    EXPECT_EQ(count->text(), "10");
    // The count and the seconds apply to this mode, so choosing it enables the fields that were
    // off for a single entry.
    ControlOf<QRadioButton>(dialog, kAddEntriesAsValuesChange)->click();
    EXPECT_TRUE(count->isEnabled() && seconds->isEnabled());
    // A count out of range is told and keeps the dialog open.
    count->setText("30");
    ControlOf<QPushButton>(dialog, kOkButtonId)->click();
    // 30 is above the limit of 25, so OK gives one alert and the dialog stays up for another try.
    // The ASSERT also guards the indexing on the next line.
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, "Please type a value between 2 and 25.");
    EXPECT_TRUE(dialog->isVisible());
    count->setText("3");
    // With 0 seconds the test can make its drags one after another without waiting between them.
    seconds->setText("0");
    ControlOf<QPushButton>(dialog, kOkButtonId)->click();
  });
  ASSERT_EQ(ChooseCoreCommand(kAddTableDataRow), 0);
  ASSERT_TRUE(modal.done);
  EXPECT_EQ(TableData(table)->rows, rows) << "nothing yet: no value has changed";
  // This holds the number of entries still to be taken: 3 after OK, and 0 once they are in the
  // table.
  EXPECT_EQ(TableData(table)->autoCount, 3);
  std::int16_t h = 130;
  // Six drags of 20 take the point from 130 to 250 and the distance from 30 to 150. That is more
  // changes than the three entries asked for, so a table that went on taking them would be
  // noticed.
  for (int drag = 0; drag < 6; ++drag, h += 20) {
    // Each drag begins where the last one ended, or it would miss the point and change no value.
    t.view.Drag({h, 100}, {static_cast<std::int16_t>(h + 20), 100});
    PumpEvents(5);
  }
  EXPECT_EQ(TableData(table)->rows, rows + 3) << "three entries, then no more";
  EXPECT_EQ(TableData(table)->autoCount, 0);
}

}  // namespace
