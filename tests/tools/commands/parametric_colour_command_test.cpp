// The Parametric Color command: the selected objects coloured by one or three selected values as
// one undoable step, with the dialog's domain and repeat mode kept for the next use; Cancel, an
// empty domain or a selection without targets colour nothing.
#include <gtest/gtest.h>

#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/dialog_commands.h"
#include "core/tools/commands/parametric_colour_command.h"
#include "tests/support/sample_documents.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Runs the command on a small figure, two points with their measured distance and a third point as
// target, while scripted dialogs stand in for the person. Build leaves the target and the distance
// selected, SetDomain fills in the dialog's record, and Colourings finds the results on the page.
// The command returns success even when it makes nothing, so the tests judge it by the dialogs
// shown and the colourings found.
struct Figure {
  ObjectRecord* p;
  ObjectRecord* q;
  ObjectRecord* target;
  ObjectRecord* distance;
};

Figure Build(SampleDocument& sample) {
  // The distance starts as null because it is constructed from p and q, which must exist first.
  Figure figure{sample.Point(100, 100), sample.Point(160, 100), sample.Point(300, 300), nullptr};
  figure.distance = sample.Make(MeasureDistanceConstruction, {figure.p, figure.q});
  // Clears whatever building the figure left selected, so that exactly two objects are selected
  // afterwards.
  DeselectAll();
  (void)SelectObject(figure.target);
  (void)SelectObject(figure.distance);
  return figure;
}

std::vector<ObjectRecord*> Colourings(SketchRecord* page) {
  std::vector<ObjectRecord*> found;
  for (ObjectRecord* each : PageObjects(page)) {
    // Colourings are recognised by their construction, so one that Undo takes off the page is no
    // longer found.
    if (each->constructionIndex == ParametricColourConstruction) found.push_back(each);
  }
  return found;
}

void SetDomain(ParametricColourSettings* settings, double start, double end, std::int32_t repeat) {
  settings->start = start;
  settings->end = end;
  settings->repeat = repeat;
}

TEST(ParametricColourCommand, ColoursTheTargetByTheValueAndKeepsTheDomainForNextTime) {
  SampleDocument sample;
  const Figure figure = Build(sample);
  ScriptedDialogs dialogs;
  // The answer 1 accepts the dialog, and the function edits the record the command passed in; 0
  // further down cancels.
  dialogs.Answer(1, [](ParametricColourSettings* record) { SetDomain(record, 0, 5, kColourRepeat); });
  ASSERT_EQ(ParametricColorCommand(0), kResultSuccess);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kParametricColourDialog.number);
  const std::vector<ObjectRecord*> made = Colourings(sample.page);
  ASSERT_EQ(made.size(), 1u);
  double value = 0;
  ASSERT_TRUE(GetObjectValue(figure.distance, &value));
  // The expected colour is worked out from the measured value itself, so the test does not depend
  // on the unit of the distance.
  EXPECT_EQ(made[0]->colour, PackColour(SpectrumColor(value, 0, 5, kColourRepeat, true)));

  // The next use offers what was chosen; Cancel and an empty domain make nothing.
  DeselectAll();
  (void)SelectObject(figure.q);
  (void)SelectObject(figure.distance);
  ParametricColourSettings offered{};
  // Copies the record as the dialog receives it, before any edit, so it shows what the command
  // offered.
  dialogs.Answer(0, [&](ParametricColourSettings* record) { offered = *record; });
  ASSERT_EQ(ParametricColorCommand(0), kResultSuccess);
  EXPECT_EQ(offered.end, 5);
  EXPECT_EQ(offered.repeat, kColourRepeat);
  // Start and end are both 2, which makes the domain empty although the dialog is accepted.
  dialogs.Answer(1, [](ParametricColourSettings* record) { SetDomain(record, 2, 2, kColourRepeatOnce); });
  ASSERT_EQ(ParametricColorCommand(0), kResultSuccess);
  // The one colouring is still that of the first use.
  EXPECT_EQ(Colourings(sample.page).size(), 1u);

  // One Undo is enough to remove it, which also shows that the cancelled and the empty-domain uses
  // logged no step of their own.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(Colourings(sample.page).empty()) << "the colouring is one undoable step";
}

TEST(ParametricColourCommand, NeedsATargetAndTheRightNumberOfValues) {
  SampleDocument sample;
  const Figure figure = Build(sample);
  ScriptedDialogs dialogs;
  DeselectAll();
  (void)SelectObject(figure.distance);
  // Only the value is selected, so there is nothing to colour.
  ASSERT_EQ(ParametricColorCommand(0), kResultSuccess);
  (void)SelectObject(figure.target);
  // The same selection that works with argument 0 is turned down with 1, because one value is not
  // the number this form needs.
  ASSERT_EQ(ParametricColorCommand(1), kResultSuccess);
  // Both refusals come before any dialog is opened.
  EXPECT_TRUE(dialogs.Calls().empty());
  EXPECT_TRUE(Colourings(sample.page).empty());
}

}  // namespace
