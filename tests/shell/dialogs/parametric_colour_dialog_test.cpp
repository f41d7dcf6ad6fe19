// Parametric colour in the running program: a point coloured by a distance through the Display
// menu's command and its dialog (its ramps labelled with the domain) follows the distance when a
// point is dragged; Cancel and an empty domain colour nothing.
#include "shell/dialogs/parametric_colour_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/smart_edit.h"
#include "core/tools/commands/menu_bindings.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

// Chooses the colour command and lets work answer its dialog. The ModalDialogWork is created
// before the command so that it is waiting when the dialog opens. A failed ASSERT in here leaves
// this function or the callback, not the calling test.
void RunColour(const std::function<void(ParametricColorDialog*)>& work) {
  ModalDialogWork modal([&](QWidget* dialog) {
    auto* colour = dynamic_cast<ParametricColorDialog*>(dialog);
    ASSERT_NE(colour, nullptr);
    work(colour);
  });
  ASSERT_EQ(ChooseCoreCommand(kParametricColourRow), 0);
  EXPECT_TRUE(modal.done) << "the dialog opened";
}

// The distance is measured between p and q, so moving either changes it. The target is the point
// to be coloured and takes no part in the measurement.
struct Figure {
  ObjectRecord* p;
  ObjectRecord* q;
  ObjectRecord* target;
  ObjectRecord* distance;
};

// Builds the three points and the distance, and leaves the target and the distance selected, which
// is what the colour command is then run on.
Figure BuildFigure(SketchViewDriver& view) {
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.Click({160, 100});
  view.Click({300, 300});
  view.ChooseTool(kToolTranslateArrow);
  Figure figure{};
  // The points are told apart by position in this list, which relies on the page listing them in
  // the order of the clicks: p at (100, 100), q at (160, 100), then the target.
  const std::vector<ObjectRecord*> points = view.PageObjects();
  figure.p = points[0];
  figure.q = points[1];
  figure.target = points[2];
  // The calls below work on the current sketch, so the scope must be in force before the first of
  // them and last to the end of the function.
  CurrentSketchScope scope(view.sketch);
  PointerList parents = 0;
  (void)PointerListAppend(&parents, figure.p);
  (void)PointerListAppend(&parents, figure.q);
  figure.distance = ConstructObject(MeasureDistanceConstruction, nullptr, parents, 0, CreationOptions{}).object;
  (void)UpdateObject(figure.distance, nullptr, true);  // new: computed once
  // Whatever was selected before is dropped, so the command sees one object and one value. The
  // dialog's singular label, checked later, depends on this.
  DeselectAll();
  (void)SelectObject(figure.target);
  (void)SelectObject(figure.distance);
  return figure;
}

// Finds the first parametric colouring on the page. Null means that none was made, which is how
// the tests see that a cancelled or refused dialog left nothing behind.
ObjectRecord* Colouring(SketchViewDriver& view) {
  for (ObjectRecord* each : view.PageObjects()) {
    if (each->constructionIndex == ParametricColourConstruction) return each;
  }
  return nullptr;
}

// Works out the colour afresh from the value the distance has at the time of the call, so the same
// call serves before and after a drag. The domain passed in must match the one typed into the
// dialog.
std::uint32_t ExpectedColour(const ObjectRecord* distance, double start, double end) {
  double value = 0;
  EXPECT_TRUE(GetObjectValue(distance, &value));
  return PackColour(SpectrumColor(value, start, end, kColourRepeat, true));
}

TEST(ParametricColour, APointColouredByADistanceFollowsTheDistance) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  const Figure figure = BuildFigure(view);
  RunColour([](ParametricColorDialog* dialog) {
    // The two labels are alternatives for one object and for several. The selection holds a single
    // point besides its value, so the singular one shows.
    EXPECT_TRUE(dialog->Control(kColourShowObjectLabel)->isVisible()) << "one object and its value";
    EXPECT_FALSE(dialog->Control(kColourShowObjectsLabel)->isVisible());
    // Both ends are set before the ramp labels are read, since the labels repeat the typed text.
    dynamic_cast<SmartEdit*>(dialog->Control(kColourDomainFrom))->setText("0");
    dynamic_cast<SmartEdit*>(dialog->Control(kColourDomainTo))->setText("5");
    // Each ramp's marks are labelled with the domain as typed.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dynamic_cast<QLabel*>(dialog->Control(kColourRampStartLabelIds[i]))->text(), "0");
      EXPECT_EQ(dynamic_cast<QLabel*>(dialog->Control(kColourRampEndLabelIds[i]))->text(), "5");
    }
    dynamic_cast<QAbstractButton*>(dialog->Control(kColourRepeatRadio))->click();
    dynamic_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
  });
  ObjectRecord* coloured = Colouring(view);
  ASSERT_NE(coloured, nullptr);
  EXPECT_EQ(coloured->colour, ExpectedColour(figure.distance, 0, 5));
  // The colour is kept as a number because the record itself changes with the drag.
  const std::uint32_t before = coloured->colour;

  // The drag moves q and leaves p at (100, 100). The distance grows from 60 pixels to the root of
  // 90 squared plus 30 squared, about 94.9.
  view.Drag({160, 100}, {190, 130});
  EXPECT_NE(coloured->colour, before) << "the colour follows the distance";
  // A change alone could be to any colour, so the new one is also compared with the one worked out
  // from the new distance.
  EXPECT_EQ(coloured->colour, ExpectedColour(figure.distance, 0, 5));
  FreeMenuBindings();  // the bindings the commands were chosen through
}

TEST(ParametricColour, CancelAndAnEmptyDomainColourNothing) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  (void)BuildFigure(view);
  RunColour([](ParametricColorDialog* dialog) {
    dynamic_cast<QPushButton*>(dialog->Control(kCancelButtonId))->click();
  });
  // Checked before the dialog is opened again, so that a colouring made by Cancel is not blamed on
  // the second run.
  EXPECT_EQ(Colouring(view), nullptr);
  RunColour([](ParametricColorDialog* dialog) {
    // Equal ends make a domain of zero width, 2 - 2 = 0, which gives the value no range to be
    // placed in. OK then makes no colouring.
    dynamic_cast<SmartEdit*>(dialog->Control(kColourDomainFrom))->setText("2");
    dynamic_cast<SmartEdit*>(dialog->Control(kColourDomainTo))->setText("2");
    dynamic_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
  });
  EXPECT_EQ(Colouring(view), nullptr);
  FreeMenuBindings();  // the bindings the commands were chosen through
}

}  // namespace
