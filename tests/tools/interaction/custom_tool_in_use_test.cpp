// A custom tool used by clicking its givens in the sketch: each click matches a given (an existing
// point, a new point on a path, a new free point, or an object of the given's kind), what the
// givens complete is previewed and then built, the whole use is one undo step, Escape keeps what
// was clicked, and givens marked for use in tools are found by their labels without a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/sketch/motion_state.h"
#include "core/files/streams.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/tool_coordinate_system.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_instantiation.h"
#include "core/tools/interaction/custom_tool_in_use.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sketch_harness.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Tools are kept as tool streams: the streams are ready, as at start-up.
class CustomToolInUse : public ::testing::Test {
 protected:
  CustomToolInUse() { (void)StreamsInit(); }  // ready already when another test set them up
};

// Replaces the selection instead of adding to it, so that a tool made from it next holds exactly
// the listed objects.
void Select(const Objects& objects) {
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

// The perpendicular bisector of a segment, made a tool of the document with everything selected;
// the tool is then the current one.
struct BisectorTool {
  // The two points depend on nothing else that is selected and become the tool's givens; the
  // segment, midpoint and perpendicular become its steps. The five sample objects stay in the
  // sketch, so tests count objects after this has run. The checks are EXPECT because an ASSERT
  // cannot be used in a constructor.
  explicit BisectorTool(SketchHarness& view) {
    ObjectRecord* a = view.Point(40, 40);
    ObjectRecord* b = view.Point(160, 80);
    ObjectRecord* segment = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
    ObjectRecord* midpoint = view.Build(MidpointConstruction, {segment});
    ObjectRecord* perpendicular = view.Build(PerpendicularLineConstruction, {midpoint, segment});
    Select({a, b, segment, midpoint, perpendicular});
    EXPECT_TRUE(NewToolFromSelection());
    // The Script View shows the tool just made, which is how its record is reached here.
    tool = GetScriptViewTool(nullptr);
  }
  SketchRecord* tool = nullptr;
};

// A segment between two new free points.
ObjectRecord* Segment(SketchHarness& view, ShortPoint from, ShortPoint to) {
  // The elements of a braced list are evaluated left to right, so the point at from is made before
  // the one at to and becomes the segment's first parent.
  return view.Build(SegmentThroughTwoPointsConstruction, {view.Point(from.h, from.v), view.Point(to.h, to.v)});
}

// The objects added since a count was taken. This relies on new objects going to the end of the
// list, and count must not exceed the size of objects.
Objects After(const Objects& objects, std::size_t count) { return Objects(objects.begin() + count, objects.end()); }

// The objects that stay: a tool waiting for its next given previews it with objects of its own.
Objects Kept(const SketchHarness& view) {
  Objects kept;
  for (ObjectRecord* object : view.Objects()) {
    if (object->toolPreview == 0) kept.push_back(object);
  }
  return kept;
}

// Reduces objects to their constructions, so that one comparison checks what was built, how many
// there are and in which order.
std::vector<std::int32_t> Constructions(const Objects& objects) {
  std::vector<std::int32_t> constructions;
  for (const ObjectRecord* object : objects) constructions.push_back(object->constructionIndex);
  return constructions;
}

std::string StatusPrompt() {
  // Stays null when no prompt is set, which the return turns into an empty string.
  const char* text = nullptr;
  (void)GetStatusPromptText(&text);
  return text != nullptr ? text : "";
}

// Givens are numbered from 0, while the Script View's rows start at 1 and include headings and
// blank lines, so the given's row has to be looked up first.
std::int32_t GivenRowState(std::int32_t given) {
  ScriptViewRow row;
  EXPECT_TRUE(DescribeScriptViewRow(ScriptViewRowOfGiven(given), &row));
  return row.state;
}

TEST_F(CustomToolInUse, ClickingTheGivensBuildsTheStepsOnThemAsOneUndoableStep) {
  struct Case {
    const char* name;
    ShortPoint first;
    std::vector<std::int32_t> made;  // constructions of the new objects, in order
  };
  // A segment from (300, 300) to (500, 300) and a point at (600, 100) are there before the tool.
  const Case cases[] = {
      {"empty space makes a free point", {300, 100},
       {IndependentObjectConstruction, IndependentObjectConstruction, SegmentThroughTwoPointsConstruction,
        MidpointConstruction, PerpendicularLineConstruction}},
      {"a point is reused", {600, 100},
       {IndependentObjectConstruction, SegmentThroughTwoPointsConstruction, MidpointConstruction,
        PerpendicularLineConstruction}},
      {"a segment gets a point on it", {400, 300},
       {PointOnObjectConstruction, IndependentObjectConstruction, SegmentThroughTwoPointsConstruction,
        MidpointConstruction, PerpendicularLineConstruction}},
  };
  // Each case gets a sketch of its own, so that counts, undo steps and the current tool do not
  // carry over.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SketchHarness view;
    ObjectRecord* left = view.Point(300, 300);
    ObjectRecord* right = view.Point(500, 300);
    view.Build(SegmentThroughTwoPointsConstruction, {left, right});
    ObjectRecord* existing = view.Point(600, 100);
    BisectorTool bisector(view);
    ASSERT_NE(bisector.tool, nullptr);
    EXPECT_EQ(ToolId, kToolCustomInUse);
    EXPECT_TRUE((ActiveModes & kModeToolInUse) != 0);
    // Counted after the tool was made, so the sample objects behind it are included and do not
    // appear among the results. The undo count on the next line starts from the same moment.
    const std::size_t before = Kept(view).size();
    const std::int32_t undoBefore = view.UndoSteps();

    view.Click(k.first);
    // The second click falls on empty space in each case, so the cases differ just in how the
    // first given is matched.
    view.Click(340, 460);
    const Objects made = After(Kept(view), before);
    EXPECT_EQ(Constructions(made), k.made);
    ObjectRecord* perpendicular = made.back();
    EXPECT_EQ(perpendicular->defined, 1);
    EXPECT_EQ(perpendicular->toolPreview, 0);
    // The steps are built in the tool's order of segment, midpoint, perpendicular, so the segment
    // is third from the end however many points were made before it.
    ObjectRecord* segment = made[made.size() - 3];
    // Parent 1 is the second given, so this end must lie at the second click and not at the tool's
    // sample point.
    const RealPoint end = view.PositionOf(ObjectParent(segment, 1));
    EXPECT_DOUBLE_EQ(end.h, 340);
    EXPECT_DOUBLE_EQ(end.v, 460);
    if (k.first == ShortPoint{600, 100}) {
      // The right list of constructions does not prove which point was used, so the parent is
      // compared too: it must be the very point that was there.
      EXPECT_EQ(ObjectParent(segment, 0), existing);
    }
    // The results are selected, and the tool stays ready for the next use.
    EXPECT_EQ(view.Selection(), (Objects{perpendicular, made[made.size() - 2], segment}));
    EXPECT_EQ(ToolId, kToolCustomInUse);
    EXPECT_EQ(view.UndoSteps(), undoBefore + 1);

    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    // The clicked points go together with the steps, because the whole use is one undo step.
    EXPECT_EQ(Kept(view).size(), before) << "one undo takes the whole use back";
  }
}

TEST_F(CustomToolInUse, TheStepsArePreviewedWhileTheLastGivenIsSoughtAndEscapeKeepsWhatWasClicked) {
  SketchHarness view;
  BisectorTool bisector(view);
  const std::size_t before = Kept(view).size();
  const std::int32_t undoBefore = view.UndoSteps();
  view.Move({300, 100});
  EXPECT_EQ(GivenRowState(0), kRowCurrent);
  // A search that may match just at position 0 tests whether the prompt starts with this text. The
  // prompt counts givens from 1, the rows above from 0.
  EXPECT_EQ(StatusPrompt().rfind("1. Match ", 0), 0u) << StatusPrompt();
  view.Click(300, 100);
  EXPECT_EQ(GivenRowState(0), kRowDone);
  EXPECT_EQ(GivenRowState(1), kRowCurrent);
  // The first click has already made a lasting point, although the tool is not finished. The hover
  // point and steps are previews and are left out by Kept.
  const Objects clicked = After(Kept(view), before);
  ASSERT_EQ(clicked.size(), 1u);
  ObjectRecord* first = clicked[0];
  EXPECT_DOUBLE_EQ(view.PositionOf(first).h, 300);

  // The second given follows the mouse and the steps it completes are drawn, but cannot be hit.
  view.Move({340, 220});
  // This takes view.Objects() and not Kept, because the previews are what is checked: the clicked
  // point, the point under the mouse and the three steps.
  const Objects preview = After(view.Objects(), before);
  ASSERT_EQ(Constructions(preview),
            (std::vector<std::int32_t>{IndependentObjectConstruction, IndependentObjectConstruction,
                                       SegmentThroughTwoPointsConstruction, MidpointConstruction,
                                       PerpendicularLineConstruction}));
  // Starts at 1 because entry 0 is the clicked point, which already stays and is no preview.
  for (std::size_t i = 1; i < preview.size(); ++i) EXPECT_EQ(preview[i]->toolPreview, 1) << i;
  EXPECT_EQ(StatusPrompt().rfind("2. Match ", 0), 0u) << StatusPrompt();
  // Over the first point the prompt offers it, and the point is highlighted.
  view.Move({300, 100});
  EXPECT_NE(first->drawFlags & kObjectHighlightBit, 0);
  EXPECT_NE(StatusPrompt().find("...to"), std::string::npos) << StatusPrompt();

  // Pressed while the second given is matched to the first point, so Escape has a highlight and a
  // prompt to clear as well as previews to remove.
  view.Escape();
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  EXPECT_EQ(first->drawFlags & kObjectHighlightBit, 0);
  EXPECT_EQ(After(Kept(view), before), Objects{first}) << "the previews go, the clicked point stays";
  EXPECT_EQ(first->toolPreview, 0);
  // The clicked point survives the cancel, so it needs an undo step of its own; otherwise the user
  // could not take it back.
  EXPECT_EQ(view.UndoSteps(), undoBefore + 1);
  EXPECT_EQ(StatusPrompt(), "");
  ScriptViewRow row;
  ASSERT_TRUE(DescribeScriptViewRow(ScriptViewRowOfGiven(0), &row));
  EXPECT_EQ(UpdateScriptViewMatching(), 0) << "the Script View matches the selection again";
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(Kept(view).size(), before);
}

TEST_F(CustomToolInUse, AGivenOfAKindOtherThanAPointIsTakenUnderTheMouseOrBuiltFromClickedPoints) {
  struct Case {
    const char* name;
    std::vector<ShortPoint> clicks;
    std::size_t made;  // new objects: the midpoint, and the segment and its ends when built
  };
  // The first case makes just the midpoint, since the segment exists. In the second, two end
  // points, their segment and the midpoint make 4 new objects.
  const Case cases[] = {
      {"an existing segment", {{400, 300}}, 1},
      {"two clicks build the segment", {{300, 100}, {380, 160}}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SketchHarness view;
    ObjectRecord* target = Segment(view, {300, 300}, {500, 300});
    ObjectRecord* segment = Segment(view, {40, 40}, {160, 80});
    ObjectRecord* midpoint = view.Build(MidpointConstruction, {segment});
    // The segment's end points are left out, so the segment itself becomes the tool's single given
    // and the midpoint its step.
    Select({segment, midpoint});
    ASSERT_TRUE(NewToolFromSelection());
    SketchRecord* tool = GetScriptViewTool(nullptr);
    ASSERT_EQ(tool->givenCount, 1);
    EXPECT_EQ(tool->givens[0].category, kSegmentCategory);
    const std::size_t before = Kept(view).size();

    if (k.clicks.size() == 1) {
      // Over the segment its midpoint is previewed and the segment highlighted.
      view.Move({300, 600});
      // Counted with the tool already waiting over empty space, so that anything it previews there
      // is part of the baseline.
      const std::size_t waiting = view.Objects().size();
      view.Move(k.clicks[0]);
      EXPECT_NE(target->drawFlags & kObjectHighlightBit, 0);
      ASSERT_EQ(view.Objects().size(), waiting + 1) << "the midpoint is previewed";
      EXPECT_EQ(view.Objects().back()->toolPreview, 1);
      // The preview must hang on the segment under the mouse and not on the sample segment the
      // tool was made from.
      EXPECT_EQ(ObjectParent(view.Objects().back(), 0), target);
      view.Move({300, 600});
      EXPECT_EQ(target->drawFlags & kObjectHighlightBit, 0);
      EXPECT_EQ(view.Objects().size(), waiting) << "the preview went with the mouse";
    }
    // The case with one click finishes the tool at once; the case with two needs the second click
    // to complete the segment that serves as the given.
    for (const ShortPoint click : k.clicks) view.Click(click);
    const Objects made = After(Kept(view), before);
    ASSERT_EQ(made.size(), k.made);
    EXPECT_EQ(made.back()->constructionIndex, MidpointConstruction);
    EXPECT_EQ(made.back()->toolPreview, 0);
    if (k.clicks.size() == 1) {
      EXPECT_EQ(ObjectParent(made.back(), 0), target);
    }
    // The segment and end points built on the way serve as givens, so they are not selected; just
    // the tool's result is.
    EXPECT_EQ(view.Selection(), Objects{made.back()});
  }
}

TEST_F(CustomToolInUse, GivensMarkedForToolsAreFoundByTheirLabelsWithoutAClick) {
  SketchHarness view;
  ObjectRecord* p = view.Point(40, 40);
  ObjectRecord* q = view.Point(160, 80);
  ObjectRecord* segment = view.Build(SegmentThroughTwoPointsConstruction, {p, q});
  ObjectRecord* midpoint = view.Build(MidpointConstruction, {segment});
  ASSERT_EQ(SetLabelText(p, "P", false), kResultSuccess);
  // The label and its mark are set before the tool is made from the selection, so the tool's given
  // for this point can be matched by the label P.
  MutableObjectLabel(p)->useInTools = 1;
  Select({p, q, segment, midpoint});
  ASSERT_TRUE(NewToolFromSelection());
  SketchRecord* tool = GetScriptViewTool(nullptr);
  ASSERT_EQ(tool->givenCount, 2);

  // P is taken from the sketch: the one click is the first given the user matches.
  const std::size_t before = Kept(view).size();
  view.Move({300, 300});
  // P needs no click, so the prompt's number 1 belongs to the other given.
  EXPECT_EQ(StatusPrompt().rfind("1. Match ", 0), 0u) << StatusPrompt();
  view.Click(300, 300);
  const Objects made = After(Kept(view), before);
  // One free point and not two: the given P added nothing to the sketch.
  ASSERT_EQ(Constructions(made), (std::vector<std::int32_t>{IndependentObjectConstruction,
                                                            SegmentThroughTwoPointsConstruction,
                                                            MidpointConstruction}));
  EXPECT_EQ(ObjectParent(made[1], 0), p);

  // With both givens marked, choosing the tool builds it at once on the newest shown labels.
  ASSERT_EQ(SetLabelText(q, "Q", false), kResultSuccess);
  MutableObjectLabel(q)->useInTools = 1;
  Select({p, q, segment, midpoint});
  ASSERT_TRUE(NewToolFromSelection());
  // Once these are labelled, two points are called P and two Q, and all four labels are shown.
  // That makes the choice ambiguous on purpose, so the parents checked below tell which one is
  // taken.
  ObjectRecord* p2 = view.Point(400, 100);
  ObjectRecord* q2 = view.Point(500, 200);
  for (ObjectRecord* each : {p, q, p2, q2}) ASSERT_EQ(SetLabelShown(each, true, false), kResultSuccess);
  ASSERT_EQ(SetLabelText(p2, "P", false), kResultSuccess);
  ASSERT_EQ(SetLabelText(q2, "Q", false), kResultSuccess);
  // Counted after p2 and q2 were added, so that what follows holds just what the tool builds.
  const std::size_t ready = Kept(view).size();
  ToolList* list = DocumentToolList(CurrentDocument);
  // The tool made last is at the end of the list, so its index is the count less one.
  ASSERT_TRUE(SelectToolFromList(list, ToolListCount(list) - 1));
  const Objects built = After(Kept(view), ready);
  // No point is among the new objects, since both givens were found by their labels.
  ASSERT_EQ(Constructions(built),
            (std::vector<std::int32_t>{SegmentThroughTwoPointsConstruction, MidpointConstruction}));
  EXPECT_EQ(ObjectParent(built[0], 0), p2);
  EXPECT_EQ(ObjectParent(built[0], 1), q2);
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  EXPECT_EQ(ToolId, kToolTranslateArrow) << "a tool done without a click hands over to the arrow";
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(Kept(view).size(), ready);
}

TEST_F(CustomToolInUse, ACoordinateSystemGivenTakesTheSketchsSystemAndIsListedAsAssumed) {
  SketchHarness view;
  SetSketchSystemSource(SketchSystemForTool);  // as start-up installs it
  ObjectRecord* system = BuildCoordinateSystem(0);
  ASSERT_NE(system, nullptr);
  ObjectRecord* p = view.Point(40, 40);
  ObjectRecord* coordinates = view.Build(MeasureCoordinatesConstruction, {p, system});
  // The system and the point depend on nothing else that is selected, so both become givens, and
  // the measured coordinates are the one step.
  Select({system, p, coordinates});
  ASSERT_TRUE(NewToolFromSelection());
  SketchRecord* tool = GetScriptViewTool(nullptr);
  ASSERT_EQ(tool->givenCount, 2);
  // Of the two givens just the coordinate system is assumed; the point still has to be clicked.
  EXPECT_EQ(tool->assumedGivenCount, 1);
  std::vector<std::string> rows;
  for (std::int32_t row = 1; row <= ScriptViewRowCount(); ++row) {
    ScriptViewRow described;
    ASSERT_TRUE(DescribeScriptViewRow(row, &described));
    rows.push_back(described.text);
  }
  // A heading and one given, a blank line, a second heading and given, another blank line, then a
  // heading and one step: 2 + 1 + 2 + 1 + 2 = 8.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], "Assuming:");
  EXPECT_NE(rows[1].find("Marked"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "Given:");
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[6], "Steps:");
  // Rows count from 1 and the vector from 0, so row 5 is rows[4], the line under "Given:". It
  // belongs to given 1, the point, because the assumed system is given 0.
  EXPECT_EQ(ScriptViewGivenOfRow(5), 1);
  EXPECT_EQ(ScriptViewRowOfGiven(1), 5);
  // Row 4 is the heading "Given:", which stands for no given.
  EXPECT_EQ(ScriptViewGivenOfRow(4), -1);
  EXPECT_EQ(GivenRowState(0), kRowDone) << "matched as the tool starts";
  EXPECT_EQ(GivenRowState(1), kRowCurrent);

  // Only the point is clicked; the coordinates measure it in the sketch's system.
  const std::size_t before = Kept(view).size();
  // A single click finishes the tool, because the other given was matched when the tool started.
  view.Click(300, 200);
  const Objects made = After(Kept(view), before);
  ASSERT_EQ(Constructions(made),
            (std::vector<std::int32_t>{IndependentObjectConstruction, MeasureCoordinatesConstruction}));
  EXPECT_EQ(ObjectParent(made[1], 0), made[0]);
  // The new coordinates refer to the sketch's existing system; no second one is built for them.
  EXPECT_EQ(ObjectParent(made[1], 1), system);
  EXPECT_EQ(made[1]->defined, 1);
}

TEST_F(CustomToolInUse, AToolThatGoesAwayWhileInUseEndsAndKeepsWhatWasClicked) {
  SketchHarness view;
  BisectorTool bisector(view);
  const std::size_t before = Kept(view).size();
  // Leaves the tool half used, with its first given matched and the second still sought.
  view.Click(300, 100);
  ToolList* list = DocumentToolList(CurrentDocument);
  RemoveToolListEntry(list, ToolListCount(list) - 1, true);
  // Checked before another mouse event, so removing the tool must itself end its use. The move and
  // click that follow must then neither start it again nor build anything.
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  view.Move({340, 220});
  view.Click(340, 220);
  EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
  EXPECT_EQ(After(Kept(view), before).size(), 1u) << "the clicked point stays, nothing more is built";
  // The point clicked before the tool went is still covered by an undo step.
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(Kept(view).size(), before);
}

TEST_F(CustomToolInUse, MemoryRunningOutAtTheLastGivenLeavesNoPreviewAndWhatStaysIsUndoable) {
  bool completed = false;
  int failures = 0;
  // Each pass starts with a fresh sketch and fails one allocation further on, so the failure moves
  // through the work of the last given. The loop ends at the first pass that builds everything;
  // the limit of 300 keeps it from running on if none does.
  for (int request = 1; request < 300 && !completed; ++request) {
    SketchHarness view;
    RecordingAlerts alerts;
    BisectorTool bisector(view);
    const std::size_t before = Kept(view).size();
    const std::int32_t undoBefore = view.UndoSteps();
    view.Click(300, 100);
    {
      // The engine itself, as the mouse passes it the moves and clicks: the mouse layer refuses
      // presses while memory is low.
      FailingAllocator allocator;
      // Just this one request fails and later ones succeed, so the code that handles the failure
      // can allocate again.
      allocator.FailOnlyRequest(request);
      ToolHover({340, 220}, false);
      (void)ToolClick({340, 220}, false, false);  // goes on or not: either is checked below
      // A pass counts when its request was reached. If the hover and click make fewer requests
      // than that, nothing fails in it.
      if (allocator.Failures() > 0) ++failures;
    }
    // Ends the tool whether the click finished it, stopped half way or did nothing. It comes after
    // the allocator's block, so that cancelling and the checks below run without the planned
    // failure.
    view.Escape();
    // Complete means the two points, the segment, the midpoint and the perpendicular, 5 objects in
    // all, under a single undo step.
    completed = Kept(view).size() == before + 5 && view.UndoSteps() == undoBefore + 1;
    // Whatever the failure interrupted, no preview may be left in the sketch once the tool has
    // ended.
    for (ObjectRecord* object : view.Objects()) ASSERT_EQ(object->toolPreview, 0) << request;
    while (view.UndoSteps() > undoBefore) ASSERT_EQ(UndoCommand(0), kResultSuccess) << request;
    EXPECT_EQ(Kept(view).size(), before) << "undo takes back all the tool made, at request " << request;
  }
  // Without these last two checks the test could pass although no pass ever finished, or although
  // no allocation ever failed.
  EXPECT_TRUE(completed);
  EXPECT_GT(failures, 0) << "memory ran out on the way";
}

TEST_F(CustomToolInUse, APointOnAPathStepTakesARandomPlaceThatAPreviewThatGoesLeavesAsItWas) {
  SketchHarness view;
  ObjectRecord* target = Segment(view, {300, 300}, {500, 300});
  // The tool: a point on a segment, at the segment's first end.
  ObjectRecord* segment = Segment(view, {40, 40}, {160, 80});
  ObjectRecord* onSegment = view.Build(PointOnObjectConstruction, {segment}, PathRowOfObject(segment)->parameterWords);
  // The segment is the one given and the point on it the one step, so hovering over a segment is
  // enough to preview the whole result.
  Select({segment, onSegment});
  ASSERT_TRUE(NewToolFromSelection());
  ASSERT_EQ(GetScriptViewTool(nullptr)->givenCount, 1);

  // Checks that the newest object is the previewed point on the target segment and returns its
  // place.
  const auto previewed = [&]() -> RealPoint {
    ObjectRecord* last = view.Objects().back();
    EXPECT_EQ(last->constructionIndex, PointOnObjectConstruction);
    EXPECT_EQ(ObjectParent(last, 0), target);
    return view.PositionOf(last);
  };
  view.Move({300, 600});
  // Read while the mouse is over empty space, before a place has been drawn for the target.
  const std::uint32_t seed = GetRandomSeed();
  view.Move({400, 300});
  const RealPoint first = previewed();
  EXPECT_NE(GetRandomSeed(), seed) << "the place was drawn at random";
  view.Move({300, 600});
  // Putting the seed back makes the result independent of how often the mouse crosses the segment
  // before the click.
  EXPECT_EQ(GetRandomSeed(), seed) << "the preview that went took its draw back";
  view.Move({420, 300});
  const RealPoint again = previewed();
  // The mouse is now at 420 instead of 400, yet the place is the same: it comes from the restored
  // seed and not from the mouse. The same draw gives the same number, so exact equality is right.
  EXPECT_EQ(again.h, first.h);
  EXPECT_EQ(again.v, first.v);
  view.Click(420, 300);
  ObjectRecord* kept = view.Objects().back();
  ASSERT_EQ(kept->toolPreview, 0);
  // The click takes over the preview's place without a new draw; otherwise the point would jump as
  // it is clicked.
  EXPECT_EQ(view.PositionOf(kept).h, first.h) << "the click keeps the place previewed";
  EXPECT_DOUBLE_EQ(view.PositionOf(kept).v, 300);
  EXPECT_GT(view.PositionOf(kept).h, 300) << "not the tool's place at the first end";
  EXPECT_LT(view.PositionOf(kept).h, 500);

  // The next use draws on from there: another place on the same segment.
  view.Move({300, 600});
  view.Click(400, 300);
  ObjectRecord* second = view.Objects().back();
  ASSERT_NE(second, kept);
  EXPECT_EQ(ObjectParent(second, 0), target);
  // A place that was kept also keeps its draw, so the seed is not put back and the second use gets
  // a different number.
  EXPECT_NE(view.PositionOf(second).h, first.h);
}

// The sketch's automatic label counters, every field of every category.
std::vector<std::int32_t> LabelCounters(const SketchRecord* sketch) {
  // One flat vector lets the counters at two moments be compared with a single ==.
  std::vector<std::int32_t> counters;
  for (const AutoLabelCounter& counter : sketch->labelCounters) {
    counters.insert(counters.end(), {counter.nextLetter, counter.subscriptCounter, counter.numberCounter});
  }
  return counters;
}

TEST_F(CustomToolInUse, AMeasurementPreviewThatGoesGivesBackTheLabelNumberItTook) {
  struct Case {
    const char* name;
    bool finish;  // click the second given, or press Escape
  };
  const Case cases[] = {{"escape", false}, {"finish", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Declared before the harness, so it is destroyed after it and outlives the sketch that holds
    // the measurements.
    InstalledCalculationClass installed;
    SketchHarness view;
    ObjectRecord* a = view.Point(40, 40);
    ObjectRecord* b = view.Point(160, 80);
    ObjectRecord* distance = view.Build(MeasureDistanceConstruction, {a, b});
    Select({a, b, distance});
    ASSERT_TRUE(NewToolFromSelection());
    // The sample measurement has taken the first number, so the tool's own will be #2.
    EXPECT_STREQ(ObjectLabelText(distance), "#1");
    view.Move({300, 100});
    // Taken while the first given is still sought. The distance needs two points, so no preview of
    // it has taken a number yet.
    const std::vector<std::int32_t> before = LabelCounters(view.sketch());
    view.Click(300, 100);
    // The click on the first given is enough for a preview of the distance; no further move is
    // needed. It is the newest object and so the last in the list.
    ObjectRecord* preview = view.Objects().back();
    ASSERT_EQ(preview->constructionIndex, MeasureDistanceConstruction);
    ASSERT_EQ(preview->toolPreview, 1);
    EXPECT_STREQ(ObjectLabelText(preview), "#2");
    EXPECT_NE(LabelCounters(view.sketch()), before) << "the preview took a number";
    if (k.finish) {
      view.Click(340, 220);
      ObjectRecord* kept = view.Objects().back();
      ASSERT_EQ(kept->constructionIndex, MeasureDistanceConstruction);
      EXPECT_EQ(kept->toolPreview, 0);
      // Still #2 and not #3: finishing the tool does not use up a second number on top of the one
      // the preview took.
      EXPECT_STREQ(ObjectLabelText(kept), "#2");
      EXPECT_NE(LabelCounters(view.sketch()), before) << "the kept measurement keeps its number";
    } else {
      view.Escape();
      // With the preview gone, the last object is the free point made by the click, which Escape
      // keeps.
      EXPECT_EQ(view.Objects().back()->constructionIndex, IndependentObjectConstruction);
      // Compares all the counters and not just the one for measurements, so a change left behind
      // in another category would show too.
      EXPECT_EQ(LabelCounters(view.sketch()), before) << "the next measurement is #2 again";
    }
  }
}

}  // namespace
