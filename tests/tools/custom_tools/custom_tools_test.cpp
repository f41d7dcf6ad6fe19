// Custom tools in the core: a tool defined from a selection, shown in the Script View, matched to
// the selection of another page and applied there step by step or at once, undone whole; and the
// tool folder's documents read at idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/sketch/motion_state.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/expr/calculation_objects.h"
#include "core/files/streams.h"
#include "core/expr/derivatives.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/tool_coordinate_system.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/custom_tools_menu.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_definition.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "core/tools/custom_tools/tool_instantiation.h"
#include "core/tools/interaction/custom_tool_in_use.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/services/alerts.h"
#include "tests/expr/token_words.h"
#include "tests/support/built_menu_double.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

// The pointers refer to objects in a sample document's page. The struct owns none of them, so a
// copy is valid only as long as that page.
struct Bisector {
  ObjectRecord* a;
  ObjectRecord* b;
  ObjectRecord* segment;
  ObjectRecord* midpoint;
  ObjectRecord* perpendicular;
};

// The objects are made in the order a, b, segment, midpoint, perpendicular, so on a fresh page
// they get the numbers 0 to 4. With h and v at 40, a is at (40, 40), b at (160, 80) and the
// midpoint at (100, 60).
Bisector BuildBisector(SampleDocument& sample, double h, double v) {
  Bisector figure{};
  figure.a = sample.Point(h, v);
  figure.b = sample.Point(h + 120, v + 40);
  figure.segment = sample.Make(SegmentThroughTwoPointsConstruction, {figure.a, figure.b});
  figure.midpoint = sample.Make(MidpointConstruction, {figure.segment});
  // The midpoint is the first parent and the segment the second. The expected parent lists such as
  // {3, 2} depend on this order.
  figure.perpendicular = sample.Make(PerpendicularLineConstruction, {figure.midpoint, figure.segment});
  return figure;
}

// The order of the vector is the order of selection, which decides both the order of a new tool's
// givens and which object answers which given. The old selection is dropped first, so nothing left
// over can become an extra given or spoil a match.
void Select(const std::vector<ObjectRecord*>& objects) {
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

// The page's objects after the first count, as (construction, parent numbers in the page).
struct Built {
  std::int32_t construction;
  // Numbers count from 0 over the whole page, including the objects that BuiltAfter skips. In a
  // page with two givens, the first built object is therefore number 2.
  std::vector<std::size_t> parents;
  std::int16_t hidden;
  // The comparison goes member by member and the order of the parents counts, so a segment on {1,
  // 0} differs from one on {0, 1}.
  bool operator==(const Built&) const = default;
};
// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as Built.
void PrintTo(const Built& built, std::ostream* out) {
  *out << "{construction " << built.construction << ", parents";
  for (const std::size_t parent : built.parents) *out << " " << parent;
  *out << ", hidden " << built.hidden << "}";
}
// Describes objects by numbers instead of pointers, so that the same construction made in
// different pages, or in a tool, can be compared with ==. The count is normally the number of
// givens, which are left out of the result but can still be named as parents.
std::vector<Built> BuiltAfter(SketchRecord* page, std::size_t count) {
  const std::vector<ObjectRecord*> objects = PageObjects(page);
  // Callers pass a tool's sketch as well as the page in front, so the sketch being read is put in
  // scope for as long as its objects are followed.
  CurrentSketchScope scope(page);
  std::vector<Built> built;
  for (std::size_t i = count; i < objects.size(); ++i) {
    Built each{objects[i]->constructionIndex, {}, objects[i]->hidden};
    for (std::uint32_t p = 0; p < PointerListLength(objects[i]->parents); ++p) {
      const ObjectRecord* parent = ObjectParent(objects[i], p);
      // The parent pointer is turned into its number by searching the page. A parent that is not
      // in the page adds no number, so the list comes out short and the comparison fails.
      for (std::size_t k = 0; k < objects.size(); ++k) {
        if (objects[k] == parent) each.parents.push_back(k);
      }
    }
    built.push_back(each);
  }
  return built;
}

// The plain texts of the Script View's rows, from the first.
std::vector<std::string> RowTexts() {
  std::vector<std::string> texts;
  // Rows are numbered from 1 but the result from 0, so texts[4] is row 5. The expectation inside
  // the loop does not stop it, so the indexes still line up after a row that fails.
  for (std::int32_t row = 1; row <= ScriptViewRowCount(); ++row) {
    ScriptViewRow described;
    EXPECT_TRUE(DescribeScriptViewRow(row, &described));
    texts.push_back(described.text);
  }
  return texts;
}

// The states of the step rows: done, current or neither (while matching none is done).
std::vector<std::int32_t> StepStates() {
  std::vector<std::int32_t> states;
  // Becomes true once the "Steps:" header has been passed. With no tool shown there are no rows,
  // and the result is empty.
  bool steps = false;
  for (std::int32_t row = 1; row <= ScriptViewRowCount(); ++row) {
    ScriptViewRow described;
    EXPECT_TRUE(DescribeScriptViewRow(row, &described));
    if (steps) states.push_back(described.state);
    // The flag is set after the push above, so the header's own state is left out and the first
    // state returned is that of the first step.
    steps = steps || described.text == "Steps:";
  }
  return states;
}
using States = std::vector<std::int32_t>;

// The fixture holds one document with a source page, where the tool's figure is built, and a
// target page, where the tool is applied. Tests that need another figure skip MakeToolAndTarget
// and fill the members themselves, so those pointers stay null until one or the other has run.
class CustomTools : public ::testing::Test {
 protected:
  // A tool made from the selection of the first page, shown in the Script View; the second page
  // is front and holds two free points, selected in order.
  // label, when given, labels the figure before the tool is made.
  SketchRecord* MakeToolAndTarget(std::vector<ObjectRecord*> (*selection)(const Bisector&),
                                  void (*label)(const Bisector&) = nullptr) {
    source = sample.page;
    figure = BuildBisector(sample, 40, 40);
    if (label != nullptr) label(figure);
    // The selection is passed as a function because the figure's objects do not exist until the
    // lines above have run.
    Select(selection(figure));
    EXPECT_TRUE(NewToolFromSelection());
    target = sample.AddPage();
    FrontSketch = target;
    // c and d are the target's first objects, numbers 0 and 1. That is why the tests pass 2 to
    // BuiltAfter and expect the first step to be number 2.
    c = sample.Point(300, 100);
    d = sample.Point(340, 220);
    // c is selected first, so it answers the first given, and d answers the second. Their midpoint
    // is at (320, 160).
    Select({c, d});
    return target;
  }

  SampleDocument sample;
  SketchRecord* source = nullptr;
  SketchRecord* target = nullptr;
  Bisector figure{};
  ObjectRecord* c = nullptr;
  ObjectRecord* d = nullptr;
};

// With every object selected, no step has to be added as a hidden one, and the three steps are
// shown in the rows and in the page.
std::vector<ObjectRecord*> Everything(const Bisector& f) {
  return {f.a, f.b, f.segment, f.midpoint, f.perpendicular};
}

// The segment and the midpoint are left out, though the perpendicular cannot be built without
// them. The tool has to supply both as hidden steps.
std::vector<ObjectRecord*> EndsAndBisector(const Bisector& f) { return {f.a, f.b, f.perpendicular}; }

TEST_F(CustomTools, ASelectionMakesAToolOfTheDocumentWithItsGivensInTheOrderSelected) {
  MakeToolAndTarget(EndsAndBisector);
  ToolList* tools = DocumentToolList(sample.document);
  ASSERT_EQ(ToolListCount(tools), 1);
  // Making a tool also makes it the current one, with no separate choice from a menu.
  EXPECT_EQ(CurrentTool.list, tools);
  DocumentRecord* owner = nullptr;
  SketchRecord* tool = GetScriptViewTool(&owner);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(owner, sample.document);
  EXPECT_STREQ(tool->name, "New Tool");
  ASSERT_EQ(tool->givenCount, 2);
  {
    CurrentSketchScope scope(source);
    // Point a was placed at h = 40 and b at 40 + 120 = 160, so the two values show that the givens
    // follow the order of selection.
    EXPECT_EQ(PointPosition(tool->givens[0].object).h, 40);
    EXPECT_EQ(PointPosition(tool->givens[1].object).h, 160);
  }
  EXPECT_TRUE(DocumentNeedsSave(sample.document));
  // The segment and the midpoint were not selected: they are hidden steps. The tool keeps its
  // givens newest first.
  const std::vector<Built> steps = BuiltAfter(tool, 2);
  ASSERT_EQ(steps.size(), 3u);
  // With b stored as number 0 and a as number 1, a segment from a to b has the parents {1, 0}. It
  // is number 2 itself, the midpoint on it is number 3, and the perpendicular through 3 to 2 comes
  // last.
  EXPECT_EQ(steps[0], (Built{SegmentThroughTwoPointsConstruction, {1, 0}, kHiddenByUser}));
  EXPECT_EQ(steps[1], (Built{MidpointConstruction, {2}, kHiddenByUser}));
  EXPECT_EQ(steps[2], (Built{PerpendicularLineConstruction, {3, 2}, kShown}));
}

TEST_F(CustomTools, ASelectionThatBuildsNothingOrOnNothingDefinesNoTool) {
  const Bisector f = BuildBisector(sample, 10, 10);
  SketchRecord* tool = nullptr;
  // Two free points could serve as givens, but nothing selected is built on them, so there would
  // be no step.
  Select({f.a, f.b});
  EXPECT_EQ(DefineToolFromSelection(&tool), kResultNoTool);
  // The midpoint is selected without anything it is built on, so there is no given from which to
  // construct it.
  Select({f.midpoint});
  EXPECT_EQ(DefineToolFromSelection(&tool), kResultNoTool);
  DeselectAll();
  EXPECT_EQ(DefineToolFromSelection(&tool), kResultNoTool);
  // Checked after all three refusals: none of them may write a tool through the pointer.
  EXPECT_EQ(tool, nullptr);
}

TEST_F(CustomTools, AnObjectThatDoesNotExistIsInTheToolOnlyWhenTheUserSaysSo) {
  // Two parallel lines built on four points; their intersection does not exist.
  const std::vector<ObjectRecord*> points = {sample.Point(0, 0), sample.Point(100, 0), sample.Point(0, 50),
                                             sample.Point(100, 50)};
  ObjectRecord* first = sample.Make(LineThroughTwoPointsConstruction, {points[0], points[1]});
  ObjectRecord* second = sample.Make(LineThroughTwoPointsConstruction, {points[2], points[3]});
  ObjectRecord* crossing = sample.Make(StraightIntersectionConstruction, {first, second});
  // Makes sure the lines really are parallel. If the crossing existed, no question would be asked
  // and the test would prove nothing.
  ASSERT_EQ(crossing->defined, 0);
  for (const bool include : {false, true}) {
    // The crossing is not put in the selection. It can enter the tool only through the answer to
    // the alert.
    std::vector<ObjectRecord*> selection = points;
    selection.push_back(first);
    selection.push_back(second);
    Select(selection);
    RecordingAlerts alerts;
    // The answer has to be set before the tool is defined, because the alert is raised and
    // answered inside that call.
    alerts.Press(include ? kAlertButtonYes : kAlertButtonNo);
    SketchRecord* tool = nullptr;
    ASSERT_EQ(DefineToolFromSelection(&tool), kResultSuccess);
    EXPECT_EQ(alerts.Calls().size(), 1u) << "asked once";
    // The four points are skipped. No leaves the two lines as steps, which makes 2, and Yes adds
    // the crossing, which makes 3.
    EXPECT_EQ(BuiltAfter(tool, 4).size(), include ? 3u : 2u);
    // DefineToolFromSelection hands the tool to its caller without entering it in the document's
    // list, so each round frees its own.
    FreeSketch(tool);
  }
}

TEST_F(CustomTools, TheRowsListTheGivensAndTheStepsUnderTheirHeaders) {
  MakeToolAndTarget(Everything);
  // Two givens and three steps, plus three fixed rows: the "Given:" header, an empty row and the
  // "Steps:" header.
  ASSERT_EQ(ScriptViewRowCount(), 2 + 3 + 3);
  const std::vector<std::string> texts = RowTexts();
  EXPECT_EQ(texts[0], "Given:");
  EXPECT_NE(texts[1].find("Point"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[3], "");
  EXPECT_EQ(texts[4], "Steps:");
  EXPECT_NE(texts[5].find("Segment between"), std::string::npos) << texts[5];
  EXPECT_NE(texts[6].find("Midpoint of"), std::string::npos) << texts[6];
  EXPECT_NE(texts[7].find("Perpendicular to"), std::string::npos) << texts[7];
  ScriptViewRow outside;
  // There are eight rows counted from 1, so 9 and 0 are the nearest numbers outside on either
  // side.
  EXPECT_FALSE(DescribeScriptViewRow(9, &outside));
  EXPECT_FALSE(DescribeScriptViewRow(0, &outside));
  EXPECT_EQ(ScriptViewTitle(), "New Tool Script");
}

// A document keeps no label counters for its tools: read back before its rows were ever shown,
// a tool letters its unlabelled steps after its givens' letters, never with one of them.
TEST_F(CustomTools, AToolReadBackLettersItsStepsAfterItsGivens) {
  figure = BuildBisector(sample, 40, 40);
  Select(Everything(figure));
  ASSERT_TRUE(NewToolFromSelection());
  // The Script View is emptied before the document is written, so the tool reaches the bytes
  // without its rows having been described.
  ShowToolInScriptView(nullptr, nullptr);
  ResultCode written = kResultSuccess;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  // Choosing the tool from the loaded document's list puts it in the Script View, and RowTexts
  // then describes its rows for the first time.
  ASSERT_TRUE(SelectToolFromList(DocumentToolList(loaded.document), 0));
  const std::vector<std::string> texts = RowTexts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[1], "1. Point A");
  EXPECT_EQ(texts[2], "2. Point B");
  // The givens have taken A and B, so the first free letter is C. The 2 at the front is the number
  // of the step, since the segment is step 1.
  EXPECT_EQ(texts[6], "2. Let C = Midpoint of AB");
  // The shown tool belongs to the loaded document, which is destroyed at the end of this test. The
  // Script View has to let go of it before that.
  ShowToolInScriptView(nullptr, nullptr);
}

TEST_F(CustomTools, MatchingTellsWhatToSelectAndAllowsApplyingOnlyOnAnExactMatch) {
  MakeToolAndTarget(Everything);
  std::string prompt;
  struct Case {
    std::vector<ObjectRecord*> selected;
    // The number of givens matched so far, which is also the place of the next one to select. It
    // is -1 when the selection cannot be the start of a match.
    std::int32_t current;
    bool canApply;
    const char* promptStart;
  };
  // A third point and a segment, both made before the table because its rows hold their pointers.
  // The point makes a selection that is too long, and the segment one of the wrong kind for a
  // point given.
  ObjectRecord* e = sample.Point(500, 500);
  ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {c, e});
  const Case cases[] = {
      {{}, 0, false, "To apply to selections, first select"},
      {{c}, 1, false, "To apply to selections, next select"},
      {{c, d}, 2, true, ""},
      {{c, d, e}, -1, false, ""},
      {{segment}, -1, false, ""},
  };
  for (const Case& each : cases) {
    DeselectAll();
    for (ObjectRecord* object : each.selected) (void)SelectObject(object);
    EXPECT_EQ(UpdateScriptViewMatching(), each.current) << each.selected.size();
    EXPECT_EQ(ScriptViewPromptText(&prompt), each.canApply);
    // Searching backwards from position 0 can only find the text at the very start, so this asks
    // whether the prompt begins with it. An empty promptStart is found in any prompt, so those
    // cases check the number and canApply but not the wording.
    EXPECT_EQ(prompt.rfind(each.promptStart, 0), 0u) << prompt;
  }
}

TEST_F(CustomTools, AGivenMovedToAnotherPlaceIsMatchedInItsNewPlace) {
  MakeToolAndTarget(Everything);
  SketchRecord* tool = GetScriptViewTool(nullptr);
  ObjectRecord* first = tool->givens[0].object;
  // Making the tool already marked the document as changed. The mark is cleared so that the check
  // below can only be met by the move.
  SetDocumentModified(sample.document, 0);
  ASSERT_TRUE(MoveScriptViewGiven(0, 1));
  EXPECT_EQ(tool->givens[1].object, first);
  EXPECT_TRUE(DocumentNeedsSave(sample.document)) << "the tool was edited";
  ScriptViewRow row;
  // Goes from a given's place to its row and back to the object, which shows that the rows follow
  // the new order and not just the array.
  ASSERT_TRUE(DescribeScriptViewRow(ScriptViewRowOfGiven(1), &row));
  EXPECT_EQ(row.object, first);
  EXPECT_EQ(ScriptViewGivenOfRow(1), -1) << "the header is no given";
  // With two givens the places are 0 and 1, so 2 is just past the end and the move is refused.
  EXPECT_FALSE(MoveScriptViewGiven(0, 2));

  // Applied now, the first selected point takes the given that was second.
  CurrentSketchScope scope(target);
  // The givens now stand as b, a. Selecting d first gives d to b and c to a, so the segment from a
  // to b again runs from c to d, which is {0, 1}.
  Select({d, c});
  ASSERT_EQ(UpdateScriptViewMatching(), 2);
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  const std::vector<Built> built = BuiltAfter(target, 2);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built[0].parents, (std::vector<std::size_t>{0, 1})) << "the segment runs from the same end as before";
}

TEST_F(CustomTools, AResultLabelledWithAnEqualsSignTakesTheLabelsOfWhatItIsAppliedTo) {
  // The lambda captures nothing, which lets it convert to the plain function pointer that
  // MakeToolAndTarget takes. It labels the figure before the tool is made, so the tool's steps
  // carry these labels.
  MakeToolAndTarget(Everything, [](const Bisector& f) {
    // The leading equals sign makes the rest a pattern, in which {1} and {2} stand for the labels
    // of the first two entries. With P and Q selected, "M{1}{2}" becomes "MPQ".
    SampleDocument::Label(f.midpoint, "=M{1}{2} of {9}{0}");
    SampleDocument::Label(f.perpendicular, "=");
  });
  SampleDocument::Label(c, "P");
  SampleDocument::Label(d, "Q");
  Select({c, d});
  ASSERT_EQ(UpdateScriptViewMatching(), 2);
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  const std::vector<ObjectRecord*> made = PageObjects(target);
  ASSERT_EQ(made.size(), 5u);
  // In the target, c and d are 0 and 1, the segment is 2 and the midpoint is 3. The tool's entries
  // are its two givens and three steps, so {9} names none of them.
  EXPECT_STREQ(ObjectLabelText(made[3]), "MPQ of {9}{0}") << "beyond the tool's five entries and 0 stay";
  EXPECT_STRNE(ObjectLabelText(made[4]), "=") << "a lone equals sign is an ordinary label";
}

TEST_F(CustomTools, AGivenAsksOnlyForWhatItsStepsNeed) {
  ObjectRecord* a = sample.Point(10, 10);
  ObjectRecord* b = sample.Point(90, 30);
  ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* through = sample.Point(40, 80);
  ObjectRecord* perpendicular = sample.Make(PerpendicularLineConstruction, {through, segment});
  // The end points a and b are left out of the selection, so the segment has nothing selected
  // beneath it and becomes a given itself, not a step.
  Select({segment, through, perpendicular});
  ASSERT_TRUE(NewToolFromSelection());
  SketchRecord* tool = GetScriptViewTool(nullptr);
  ASSERT_EQ(tool->givenCount, 2);
  EXPECT_EQ(tool->givens[0].category, kStraightObjectCategory) << "a perpendicular needs any straight object";
  EXPECT_EQ(tool->givens[1].category, kPointCategory) << "and any point";

  target = sample.AddPage();
  FrontSketch = target;
  // The two end points are made while the argument list is evaluated, from left to right, so they
  // are numbers 0 and 1, the line is 2 and the point after it is 3.
  ObjectRecord* line = sample.Make(LineThroughTwoPointsConstruction, {sample.Point(100, 100), sample.Point(200, 150)});
  ObjectRecord* onIt = sample.Point(150, 40);
  // The line comes first because the segment was the tool's first given. Matching goes by
  // category, so a different kind of straight object fits.
  Select({line, onIt});
  ASSERT_EQ(UpdateScriptViewMatching(), 2) << "a line takes the segment's place";
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  const std::vector<Built> built = BuiltAfter(target, 4);
  // The original perpendicular had the parents through, segment. The point, number 3, takes the
  // first place and the line, number 2, the second.
  EXPECT_EQ(built, (std::vector<Built>{{PerpendicularLineConstruction, {3, 2}, kShown}}));
}

TEST_F(CustomTools, AGivenUsedThroughItsImageAsksForWhatTheImageMustBe) {
  ObjectRecord* a = sample.Point(10, 10);
  ObjectRecord* b = sample.Point(90, 30);
  ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  // The image is the only object built directly on the segment, so what the segment must be
  // depends on how the image is used.
  ObjectRecord* image = sample.Make(TranslateFixedRectangularConstruction, {segment}, 2);
  ObjectRecord* midpoint = sample.Make(MidpointConstruction, {image});
  struct Case {
    const char* name;
    std::vector<ObjectRecord*> selection;
    std::int32_t category;
  };
  const Case cases[] = {
      {"a translated image takes points and paths", {segment, image}, kPreImageCategory},
      {"the midpoint of the image needs a segment", {segment, image, midpoint}, kSegmentCategory},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Select(k.selection);
    SketchRecord* tool = nullptr;
    ASSERT_EQ(DefineToolFromSelection(&tool), kResultSuccess);
    ASSERT_EQ(tool->givenCount, 1);
    EXPECT_EQ(tool->givens[0].category, k.category);
    FreeSketch(tool);
  }
}

// The value texts, as start-up installs them, for the whole life of the pages.
struct ValueTexts {
  InstalledCalculationClass installed;
};
// The order of the bases matters. Bases are constructed from left to right and destroyed in
// reverse, so the value texts are installed before the sample's pages exist and removed after they
// are gone. A member of this class would be destroyed too early.
class CustomToolsWithValues : public ValueTexts, public CustomTools {};

TEST_F(CustomToolsWithValues, MeasurementAndCalculationStepsAreBuiltOnTheNewGivensAndComputeFromThem) {
  ObjectRecord* a = sample.Point(10, 10);
  ObjectRecord* b = sample.Point(40, 50);
  // From (10, 10) to (40, 50) is 30 across and 40 down, a distance of 50. The second pair of
  // points is 60 and 80 apart, a distance of 100, so the applied measurement has to be twice the
  // first.
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
  CalculationSettings twice = CalculationSettingsOf({0x6000, 0x1002, 2});  // its parent times 2
  ObjectRecord* doubled = sample.Make(CalculationOfValuesConstruction, {distance}, 0, &twice);
  // The settings are still the caller's after the object is made, so they are freed here. The same
  // pattern recurs with each calculation or function below.
  FreeCalculationSettings(&twice);
  ASSERT_NE(doubled, nullptr);
  Select({a, b, distance, doubled});
  ASSERT_TRUE(NewToolFromSelection());
  double measured = 0;
  ASSERT_TRUE(MeasurementValue(distance, &measured));

  target = sample.AddPage();
  FrontSketch = target;
  c = sample.Point(100, 100);
  d = sample.Point(160, 180);
  Select({c, d});
  ASSERT_EQ(UpdateScriptViewMatching(), 2);
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  const std::vector<Built> built = BuiltAfter(target, 2);
  // The measurement is built on the new points 0 and 1 and becomes number 2. The calculation then
  // has that new measurement as its parent, not the one in the source page.
  EXPECT_EQ(built, (std::vector<Built>{{MeasureDistanceConstruction, {0, 1}, kShown},
                                       {CalculationOfValuesConstruction, {2}, kShown}}));
  double applied = 0;
  ASSERT_TRUE(MeasurementValue(PageObjects(target)[2], &applied));
  EXPECT_NEAR(applied, 2 * measured, 1e-9) << "twice as far apart";
  // The calculation is twice its own parent's value. Had the step kept the tool's original
  // distance, the result would be half of this.
  EXPECT_NEAR(Calculation(PageObjects(target)[3])->measurement.value, 2 * applied, 1e-9);
}

// A function of x, as the calculator makes it.
ObjectRecord* MakeFunction(SampleDocument& sample, const char* words) {
  CalculationSettings settings = CalculationSettingsOf(TokenWords(words), kFormYOfX);
  ObjectRecord* function = sample.Make(FunctionDefinitionConstruction, {}, 0, &settings);
  FreeCalculationSettings(&settings);
  return function;
}

// The value of the function at x = 3, through a calculation that calls it.
double ValueAtThree(SampleDocument& sample, ObjectRecord* function) {
  CalculationSettings call = CalculationSettingsOf({kClassFunctionCall, 3, kTokenCloseParenthesis});
  ObjectRecord* value = sample.Make(CalculationOfValuesConstruction, {function}, 0, &call);
  FreeCalculationSettings(&call);
  // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
  // here, and 0 is returned so that a null object is not read.
  EXPECT_NE(value, nullptr);
  return value != nullptr ? Calculation(value)->measurement.value : 0;
}

TEST_F(CustomToolsWithValues, ADerivativeStepIsTheDerivativeOfTheFunctionItIsAppliedTo) {
  // The tool: f(x) = x^3 and its derivative.
  ObjectRecord* f = MakeFunction(sample, "x ^ 3");
  ASSERT_NE(f, nullptr);
  // The derivative is made with an initialised but still empty definition.
  // CreateDerivativeFunction then fills it in from the parent function, so the object has to exist
  // before that call.
  CalculationSettings pending{};
  ASSERT_TRUE(InitCalculationDefinition(&pending, kFormYOfX));
  ObjectRecord* derivative = sample.Make(DerivativeConstruction, {f}, 0, &pending);
  FreeCalculationSettings(&pending);
  ASSERT_NE(derivative, nullptr);
  ASSERT_EQ(CreateDerivativeFunction(derivative, true, nullptr), kResultSuccess);
  Select({f, derivative});
  ASSERT_TRUE(NewToolFromSelection());

  // The three ways of applying a tool: all steps from the Script View, one step from it, or givens
  // handed over one at a time as the tool in use.
  enum class Use { kAllSteps, kOneStep, kClicked };
  struct Case {
    const char* name;
    const char* function;
    Use use;
    // Worked out by hand at x = 3: x^2 gives 2 * 3 = 6, 2x + 1 gives 2, and x^4 gives 4 * 27 =
    // 108. The tool's own x^3 would give 27, which no case expects, so a copied derivative is
    // noticed.
    double slopeAtThree;
  };
  const Case cases[] = {
      {"x squared, all steps", "x ^ 2", Use::kAllSteps, 6},
      {"2x plus 1, one step", "2 * x + 1", Use::kOneStep, 2},
      {"x to the fourth, the tool in use", "x ^ 4", Use::kClicked, 108},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    target = sample.AddPage();
    FrontSketch = target;
    ObjectRecord* g = MakeFunction(sample, k.function);
    ASSERT_NE(g, nullptr);
    Select({g});
    if (k.use == Use::kClicked) {
      // The function given matched as the tool engine matches an object under the mouse.
      SketchRecord* tool = GetScriptViewTool(nullptr);
      CreateMemoryCushion();  // held while the program runs
      // The calls have to run in this order: start the use, ask for the next given, then offer an
      // object for it. The tool has a single given, so this one match completes it and builds the
      // step.
      ASSERT_EQ(BeginCustomToolUse(tool), kResultSuccess);
      std::int32_t category = 0;
      ASSERT_EQ(NextCustomGiven(&category), kResultSuccess);
      ASSERT_EQ(MatchCustomGiven(g, kSlotExisting, false), kResultSuccess);
      EndCustomToolUse();
      (void)FreeMemoryCushion();  // as before the test
    } else {
      ASSERT_EQ(UpdateScriptViewMatching(), 1);
      // The tool has just one step, so a single step and all steps both finish the application.
      ASSERT_EQ(ApplyToolSteps(k.use == Use::kAllSteps), kResultSuccess);
    }
    // The function and its derivative. This is counted before ValueAtThree runs, since that adds a
    // calculation to the page.
    ASSERT_EQ(PageObjects(target).size(), 2u);
    ObjectRecord* made = PageObjects(target)[1];
    ASSERT_EQ(made->constructionIndex, DerivativeConstruction);
    // The new derivative has to hang on the function in this page and not on the one the tool was
    // made from.
    EXPECT_EQ(ObjectParent(made, 0), g);
    EXPECT_EQ(made->category, kDerivativeCategory) << "differentiated exactly";
    EXPECT_NEAR(ValueAtThree(sample, made), k.slopeAtThree, 1e-9) << "not 27, the slope of x^3";
  }
}

TEST_F(CustomTools, AllStepsAtOnceBuildTheSameConstructionOnTheNewGivensAndUndoTakesItBackWhole) {
  MakeToolAndTarget(Everything);
  CurrentSketchScope scope(target);
  // True asks for all the remaining steps in one call, and false, as used elsewhere, for just the
  // next one.
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain})) << "matching again";
  const std::vector<Built> built = BuiltAfter(target, 2);
  const std::vector<Built> expected = {
      {SegmentThroughTwoPointsConstruction, {0, 1}, kShown},
      {MidpointConstruction, {2}, kShown},
      {PerpendicularLineConstruction, {3, 2}, kShown},
  };
  EXPECT_EQ(built, expected);
  const std::vector<ObjectRecord*> objects = PageObjects(target);
  // Halfway between c at (300, 100) and d at (340, 220): h = (300 + 340) / 2 = 320 and v = (100 +
  // 220) / 2 = 160.
  EXPECT_DOUBLE_EQ(PointPosition(objects[3]).h, 320);
  EXPECT_DOUBLE_EQ(PointPosition(objects[3]).v, 160);
  EXPECT_EQ(SelectionCount(), 3u) << "the results are selected";

  // True undoes and false redoes. A single undo takes the three built objects away together, from
  // five objects to two, and a single redo brings them back.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(target).size(), 2u);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(PageObjects(target).size(), 5u);
}

TEST_F(CustomTools, StepByStepBuildsWhatAllStepsBuildOneObjectAtATime) {
  MakeToolAndTarget(EndsAndBisector);
  CurrentSketchScope scope(target);
  (void)UpdateScriptViewMatching();  // the answer shows in the rows
  // When the givens match, the first step is marked as current before anything has been built.
  EXPECT_EQ(StepStates(), (States{kRowCurrent, kRowPlain, kRowPlain})) << "the givens match";
  // The expected states after the first and the second step. The mark moves down one row with each
  // call, and the steps above it are done.
  const States stepping[] = {{kRowDone, kRowCurrent, kRowPlain}, {kRowDone, kRowDone, kRowCurrent}};
  for (std::int32_t step = 1; step <= 2; ++step) {
    ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
    EXPECT_EQ(StepStates(), stepping[step - 1]);
    EXPECT_EQ(PageObjects(target).size(), 2u + static_cast<std::size_t>(step));
  }
  // The third step is the last, so the application is complete. The states fall back to plain and
  // do not stay at done.
  ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain}));
  const std::vector<Built> stepped = BuiltAfter(target, 2);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  ASSERT_EQ(PageObjects(target).size(), 2u) << "one undo takes the whole application back";

  // The undone application has left no objects behind, so the same two points are selected again
  // and the whole tool is applied afresh for comparison.
  Select({c, d});
  ASSERT_EQ(ApplyToolSteps(true), kResultSuccess);
  // Equal construction, parents and hidden state for every object, so the steps left unselected in
  // the source are hidden whichever way the tool is applied.
  EXPECT_EQ(BuiltAfter(target, 2), stepped);
  EXPECT_EQ(stepped[0].hidden, kHiddenByUser);
  EXPECT_EQ(stepped[2].hidden, kShown);
}

TEST_F(CustomTools, ExistingObjectsAreReusedAndAStoppedApplicationKeepsWhatItMade) {
  MakeToolAndTarget(Everything);
  CurrentSketchScope scope(target);
  // This is just what the tool's first step would build on c and d. With it the page holds three
  // objects before the tool is applied.
  ObjectRecord* existing = sample.Make(SegmentThroughTwoPointsConstruction, {c, d});
  Select({c, d});
  ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  EXPECT_EQ(PageObjects(target).size(), 3u) << "the segment was there already";
  // The midpoint is not there yet, so this step makes a real object and the count goes from three
  // to four.
  ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  // Stops before the perpendicular is built. The midpoint stays in the page, and it can still be
  // undone.
  StopToolStepping();
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain}));
  ASSERT_EQ(PageObjects(target).size(), 4u);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  const std::vector<ObjectRecord*> left = PageObjects(target);
  ASSERT_EQ(left.size(), 3u) << "only the midpoint was made, and only it goes";
  // The reused segment was not made by the application, so the undo must leave the very same
  // object in its place.
  EXPECT_EQ(left[2], existing);
}

TEST_F(CustomTools, AToolOrASteppedPageThatGoesAwayIsLetGo) {
  MakeToolAndTarget(Everything);
  {
    // The scope is closed before the page is removed below, so the target is no longer the current
    // sketch by the time it goes.
    CurrentSketchScope scope(target);
    ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  }
  ASSERT_EQ(StepStates(), (States{kRowDone, kRowCurrent, kRowPlain}));
  // Entries count from 0, so 1 is the second page, the one being stepped in.
  ASSERT_TRUE(DocumentRemoveEntry(sample.document, 1, kEntryPages, true));
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain})) << "stepping ended with its page";
  bool released = false;
  // The tool is released from use before its entry is removed. The checks after this confirm that
  // the Script View no longer refers to it.
  ReleaseToolOfList(DocumentToolList(sample.document), &released);
  RemoveToolListEntry(DocumentToolList(sample.document), 0, true);
  EXPECT_EQ(GetScriptViewTool(nullptr), nullptr);
  EXPECT_EQ(ScriptViewRowCount(), 0);
}

// A tool made from an axis and its origin starts at once in the page and builds its steps there
// from the page's own origin. Closing the document then (the shell lets go of the front and
// current page first) frees the page while the tool is in use: the tool lets go before the page's
// objects are torn down, so the teardown never meets objects the tool took away.
TEST(CustomToolsInUse, ADocumentFreedWhileItsNewToolIsInUseIsFreedWhole) {
  InstallInteraction();
  SetSketchSystemSource(SketchSystemForTool);  // as start-up installs it
  CreateMemoryCushion();                       // a tool starts only with its cushion in place
  for (const bool withUnitPoint : {false, true}) {
    // Made on the heap so that it can be destroyed in the middle of the test, with the checks
    // after it.
    auto* sample = new SampleDocument;
    FrontSketch = sample->page;
    FrontDocument = sample->document;
    ObjectRecord* axis = ObjectParent(BuildCoordinateSystem(0), 0);
    // The axis's first parent is the origin. It is placed ahead of the axis, and the second round
    // puts the axis's other parent between the two.
    std::vector<ObjectRecord*> chosen = {ObjectParent(axis, 0), axis};
    if (withUnitPoint) chosen.insert(chosen.begin() + 1, ObjectParent(axis, 1));
    Select(chosen);
    // Counted before the tool is made, since making it also starts it, and it then adds objects to
    // this same page.
    const std::size_t before = PageObjects(sample->page).size();
    ASSERT_TRUE(NewToolFromSelection());
    ASSERT_TRUE((ActiveModes & kModeToolInUse) != 0);
    EXPECT_GT(PageObjects(sample->page).size(), before) << "the tool built its steps on the page's origin";
    SetCurrentSketch(nullptr, nullptr);
    FrontSketch = nullptr;
    FrontDocument = nullptr;
    FreeDocumentRecord(sample->document);
    // The document has just been freed, so the pointer is cleared before the sample is destroyed
    // and cannot be used again there.
    sample->document = nullptr;
    delete sample;
    // The mode bit shows that freeing the document ended the use of the tool, without the test
    // calling EndCustomToolUse.
    EXPECT_FALSE((ActiveModes & kModeToolInUse) != 0);
    EXPECT_EQ(GetScriptViewTool(nullptr), nullptr);
  }
}

TEST_F(CustomTools, DeletingWhileSteppingAsksFirstAndNoKeepsTheSelectionAndTheStepping) {
  InstallInteraction();
  MakeToolAndTarget(Everything);
  CurrentSketchScope scope(target);
  // One step done: the target holds c, d and the segment, three objects, and the midpoint is the
  // next step.
  ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  RecordingAlerts alerts;
  alerts.Press(kAlertButtonNo);
  // The segment is built on c, so deleting c would take away an object that the remaining steps
  // need.
  Select({c});
  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].caption, "Step-By-Step Warning");
  EXPECT_EQ(PageObjects(target).size(), 3u);
  EXPECT_TRUE(IsSelected(c));
  EXPECT_EQ(StepStates(), (States{kRowDone, kRowCurrent, kRowPlain})) << "still stepping";

  alerts.Press(kAlertButtonYes);
  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  // Three objects less c and the segment that depends on it leaves only d.
  EXPECT_EQ(PageObjects(target).size(), 1u) << "the point and the segment on it";
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain}));
  // The deletion and the step before it are recorded separately, so they come back one at a time:
  // first to three objects, then to two.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(target).size(), 3u) << "the deletion comes back";
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(target).size(), 2u) << "then the step made before it";
}

TEST_F(CustomTools, DeletingWhatAStepIsBuiltOnEndsTheApplicationAtThatStepWithAnAlert) {
  InstallInteraction();
  MakeToolAndTarget(Everything);
  CurrentSketchScope scope(target);
  ASSERT_EQ(ApplyToolSteps(false), kResultSuccess);
  // Taken out by a path that asks nothing (as an undo or a failed read takes objects out).
  DeleteSketchObject(PageObjects(target).back(), true, true);
  ASSERT_EQ(PageObjects(target).size(), 2u);
  // The same givens are selected again, so the failure below comes from the missing segment and
  // not from a changed selection.
  Select({c, d});
  RecordingAlerts alerts;
  EXPECT_EQ(ApplyToolSteps(false), kResultParentsDoNotFit) << "the midpoint's segment is gone";
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, kResultParentsDoNotFit);
  EXPECT_EQ(PageObjects(target).size(), 2u);
  EXPECT_EQ(StepStates(), (States{kRowPlain, kRowPlain, kRowPlain})) << "stepping ended";
  EXPECT_EQ(target->undoHead, nullptr) << "nothing was recorded";
}

TEST_F(CustomTools, ACommentIsKeptByTheToolAndAToolFolderToolsEditIsToldOnce) {
  MakeToolAndTarget(Everything);
  // The owner is kept because the test shows the tool without one for a while and has to put it
  // back at the end.
  DocumentRecord* owner = nullptr;
  SketchRecord* tool = GetScriptViewTool(&owner);
  EXPECT_EQ(ScriptViewComment(), "Type your comments here.");
  SetScriptViewComment("Halves a segment at right angles.");
  EXPECT_STREQ(tool->toolComment, "Halves a segment at right angles.");
  // Setting the default text removes the stored comment, so the pointer is null again and not a
  // copy of the prompt.
  SetScriptViewComment("Type your comments here.");
  EXPECT_EQ(tool->toolComment, nullptr) << "the default text is not stored";

  RecordingAlerts alerts;
  ShowToolInScriptView(nullptr, nullptr);
  // The same tool shown without an owning document is treated as one from the tool folder, so no
  // real folder is needed here.
  ShowToolInScriptView(tool, nullptr);  // as a tool of the tool folder
  EXPECT_EQ(ScriptViewComment(), "(This tool is stored in the Tools Folder.)");
  SetScriptViewComment("One");
  // The second edit is what checks the limit: both edits are made, but only the first may raise
  // the alert.
  SetScriptViewComment("Two");
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, 150);
  ShowToolInScriptView(tool, owner);
}

TEST_F(CustomTools, MemoryRunningOutWhileDefiningOrApplyingIsToldAndLosesNothing) {
  MakeToolAndTarget(EndsAndBisector);
  ASSERT_EQ(ToolListCount(DocumentToolList(sample.document)), 1);
  bool defined = false;
  int refused = 0;
  // Round n refuses the nth request for memory alone, so the failure moves one request further
  // each time until a round gets through. The limit of 400 keeps the loop from running on if none
  // does.
  for (int request = 1; request < 400 && !defined; ++request) {
    CurrentSketchScope scope(source);
    Select({figure.a, figure.b, figure.perpendicular});
    RecordingAlerts alerts;
    FailingAllocator allocator;
    allocator.FailOnlyRequest(request);
    defined = NewToolFromSelection();
    // Read before the allocator is healed, to tell a refusal for want of memory from one with some
    // other cause.
    const bool failed = allocator.Failures() > 0;
    // Healed before the checks, so that the requests they make themselves cannot be refused.
    allocator.Heal();
    if (defined) continue;
    ++refused;
    ASSERT_TRUE(failed) << request;
    ASSERT_EQ(alerts.Calls().size(), 1u) << request;
    EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory) << request;
    EXPECT_EQ(ToolListCount(DocumentToolList(sample.document)), 1) << "no half-made tool is kept";
  }
  EXPECT_TRUE(defined);
  EXPECT_GT(refused, 3) << "memory ran out at several places";
  // The tool from the start plus the one that got through. The refused rounds have added nothing.
  ASSERT_EQ(ToolListCount(DocumentToolList(sample.document)), 2);

  bool applied = false;
  refused = 0;
  CurrentSketchScope scope(target);
  for (int request = 1; request < 400 && !applied; ++request) {
    Select({c, d});
    (void)UpdateScriptViewMatching();  // the rows show it
    RecordingAlerts alerts;
    FailingAllocator allocator;
    allocator.FailOnlyRequest(request);
    const ResultCode result = ApplyToolSteps(true);
    allocator.Heal();
    // Success alone is not enough: the page must hold c, d and the three steps. A success with
    // fewer objects goes on to the assertion below and fails there.
    applied = result == kResultSuccess && PageObjects(target).size() == 5;
    if (applied) continue;
    ++refused;
    ASSERT_EQ(result, kResultOutOfMemory) << request;
    EXPECT_EQ(alerts.Calls().size(), 1u) << request;
    const States states = StepStates();
    EXPECT_EQ(std::count(states.begin(), states.end(), kRowDone), 0) << "stepping ended";
    // What was made before memory ran out is one step, taken back whole.
    if (PageObjects(target).size() > 2) {
      // Undo is called only if something was made. Otherwise the last record would belong to
      // something earlier, or there would be none. Either way the page has to be back to c and d
      // before the next round.
      ASSERT_EQ(UndoOrRedo(true), kResultSuccess) << request;
    }
    ASSERT_EQ(PageObjects(target).size(), 2u) << request;
  }
  EXPECT_TRUE(applied);
  EXPECT_GT(refused, 0) << "memory ran out on the way";
}

// Tool folder documents: one with a tool, one without, one damaged, and a file of another kind.
class ToolFolderScanning : public ::testing::Test {
 protected:
  // The program frees the folder's tools when its window goes; here the test does.
  void TearDown() override { FreeToolFolderList(); }

  // Opened in binary mode, since text mode may change bytes that look like line ends on some
  // platforms and so damage the document.
  static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::uint8_t> DocumentWithTool() {
    SampleDocument withTool;
    const Bisector f = BuildBisector(withTool, 10, 10);
    Select({f.a, f.b, f.perpendicular});
    EXPECT_TRUE(NewToolFromSelection());
    // Starts as something other than success, so the check below holds only if the call has
    // written its result.
    ResultCode result = -1;
    std::vector<std::uint8_t> bytes = DocumentBytes(withTool.document, false, &result);
    EXPECT_EQ(result, kResultSuccess);
    // The document is destroyed on return while its new tool is still in the Script View, so the
    // view is emptied first.
    ShowToolInScriptView(nullptr, nullptr);
    return bytes;
  }

  static void RunScan() {
    ScheduleToolFolderScan();
    // Scanning goes on a little with each run of the idle tasks. The limit of 100 passes turns a
    // scan that never ends into a failed expectation instead of a hang.
    for (int pass = 0; pass < 100 && ToolFolderScanRunning(); ++pass) RunIdleTasks();
    EXPECT_FALSE(ToolFolderScanRunning());
  }

  // The report is a plain function pointer with no room for the fixture, so this is static and
  // collects the names in a static list. The list outlives a single test, so a test that reads it
  // clears it first.
  static void Reported(const char* name, ResultCode) { reports.emplace_back(name); }
  static inline std::vector<std::string> reports;

  TemporaryFolder folder;
};

TEST_F(ToolFolderScanning, DocumentsWithToolsAreListedByNameAndADamagedOneIsNamedOnce) {
  reports.clear();
  const std::vector<std::uint8_t> bytes = DocumentWithTool();
  SampleDocument empty;
  ResultCode result = -1;
  Write(folder.PathOf("Bisectors.fgt"), bytes);
  Write(folder.PathOf("Empty.fgt"), DocumentBytes(empty.document, false, &result));
  // The first half of a good document: it starts as the right kind of file but ends too early.
  Write(folder.PathOf("Broken.fgt"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  Write(folder.PathOf("notes.txt"), {'h', 'i'});
  SetDamagedToolFileReport(Reported);
  SetToolFolderPath(folder.Path().c_str());
  RunScan();
  // Of the four files only one is listed. The document without tools is left out without a report,
  // and the text file is passed over.
  ASSERT_EQ(ToolFolderFiles().size(), 1u);
  EXPECT_EQ(ToolFolderFiles()[0].name, "Bisectors");
  EXPECT_EQ(ToolListCount(ToolFolderFiles()[0].tools), 1);
  EXPECT_EQ(reports, std::vector<std::string>{"Broken.fgt"});

  // A later scan adds what came meanwhile, through a link too, and names nothing again.
  Write(folder.PathOf("more.bin"), bytes);
  std::filesystem::create_symlink(folder.PathOf("more.bin"), folder.PathOf("Linked Tools With A Rather Long Name.FGT"));
  RunScan();
  // The file more.bin is not listed under its own name. The link to it is, because the link's name
  // has the document ending, here in capitals. Bisectors is not listed twice.
  ASSERT_EQ(ToolFolderFiles().size(), 2u);
  // The listed name is cut to 35 characters. Without its ending, the link's name has 36, so the
  // last letter is lost.
  EXPECT_EQ(ToolFolderFiles()[1].name, "Linked Tools With A Rather Long Nam");
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ToolFolderScanning, AFolderThatIsALinkToAnotherIsFollowed) {
  std::filesystem::create_directory(folder.PathOf("real"));
  Write(folder.PathOf("real/Bisectors.fgt"), DocumentWithTool());
  std::filesystem::create_directory_symlink(folder.PathOf("real"), folder.PathOf("Tool Folder"));
  // The path is given with a slash at the end, so that form has to work as well as the link.
  SetToolFolderPath(folder.PathOf("Tool Folder/").c_str());
  RunScan();
  ASSERT_EQ(ToolFolderFiles().size(), 1u);
  EXPECT_EQ(ToolFolderFiles()[0].name, "Bisectors");
}

// A file too large for the stream layer's 32-bit sizes cannot be opened; each scan tries it again,
// and none may keep its file or stream slot.
TEST_F(ToolFolderScanning, AFileTooLargeToOpenLeavesNoStreamBehindScanAfterScan) {
  Write(folder.PathOf("Bisectors.fgt"), DocumentWithTool());
  Write(folder.PathOf("Huge.fgt"), {'x'});
  // 2^32 + 16 is 4294967312, just over the largest unsigned 32-bit value, 4294967295. A size cut
  // to 32 bits would look like a file of 16 bytes.
  std::filesystem::resize_file(folder.PathOf("Huge.fgt"), (std::uintmax_t{1} << 32) + 16);  // sparse
  SetToolFolderPath(folder.Path().c_str());
  StreamHandle before = 0;
  // A stream is opened and freed to learn which handle comes next. If the scans below kept a slot,
  // the same request would get a different handle afterwards.
  ASSERT_EQ(StreamOpenMemory(0, &before), kResultSuccess);
  ASSERT_EQ(StreamFree(before), kResultSuccess);
  // Repeated because the file is tried again in each scan, so a slot lost each time would add up.
  for (int scan = 0; scan < 3; ++scan) RunScan();
  ASSERT_EQ(ToolFolderFiles().size(), 1u);
  StreamHandle after = 0;
  ASSERT_EQ(StreamOpenMemory(0, &after), kResultSuccess);
  EXPECT_EQ(after, before);
  ASSERT_EQ(StreamFree(after), kResultSuccess);
}

TEST_F(ToolFolderScanning, AMissingFolderEndsTheScanQuietly) {
  SetToolFolderPath(folder.PathOf("nowhere").c_str());
  RunScan();
  EXPECT_TRUE(ToolFolderFiles().empty());
}

}  // namespace

namespace {

// The tools menu and the copy menu, built into the recording double.
class CustomToolsMenus : public ::testing::Test {
 protected:
  void TearDown() override { FreeToolFolderList(); }
  std::vector<std::string> Build(std::int32_t mode, CustomToolsMenu* record) {
    BuiltMenuRecorder recorder;
    // The mode is set in the record before building, as it decides which menu is made. The caller
    // keeps the record, since choosing an item later looks it up there.
    record->mode = mode;
    EXPECT_TRUE(BuildCustomToolsMenu(BuiltMenuRecorder::kTopMenu, record, 1280));
    return recorder.Lines();
  }
  SampleDocument sample;
};

TEST_F(CustomToolsMenus, WithoutToolsTheToolsMenuHasItsFixedItemsAndTheCopyMenuSaysSo) {
  FrontSketch = sample.page;
  FrontDocument = sample.document;
  CustomToolsMenu tools;
  // The fixed items are bracketed here, while the next test, where the document has a tool,
  // expects them without brackets.
  EXPECT_EQ(Build(kToolsMenu, &tools),
            (std::vector<std::string>{"[Create New Tool...]", "[Tool Options...]", "[Show Script View]"}));
  CustomToolsMenu copy;
  EXPECT_EQ(Build(kCopyToolMenu, &copy), (std::vector<std::string>{"[No Tools Available]"}));
  EXPECT_FALSE(AnyCustomToolsAvailable(false));
}

TEST_F(CustomToolsMenus, ListTheFrontDocumentsToolsThenTheToolFolderAndRunTheChoice) {
  const Bisector f = BuildBisector(sample, 10, 10);
  FrontSketch = sample.page;
  FrontDocument = sample.document;
  Select({f.a, f.b, f.perpendicular});
  ASSERT_TRUE(NewToolFromSelection());
  // The Script View starts out empty, so whatever it shows later can only come from the choice in
  // the menu.
  ShowToolInScriptView(nullptr, nullptr);
  // The same document, read into the tool folder under a name that ends in ".fgt".
  TemporaryFolder folder;
  ResultCode written = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  const std::string path = folder.PathOf("Bisectors.fgt");
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before it is read below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(AddToolFolderFile(path.c_str(), "Bisectors.fgt"), kResultSuccess);

  CustomToolsMenu tools;
  const std::vector<std::string> lines = Build(kToolsMenu, &tools);
  const std::vector<std::string> expected = {
      "Create New Tool...", "Tool Options...", "Show Script View", "-", "[-- This Document --]", "New Tool *",
      "-", "[-- Tool Folder --]", "Bisectors/", "Bisectors/New Tool"};
  EXPECT_EQ(lines, expected);

  // Choosing the folder's tool makes it current and shows it in the Script View.
  ASSERT_TRUE(ChooseCustomToolsMenuItem(tools.items.back().id, tools, false, sample.document));
  // Starts as a real document, so a null afterwards shows that the call has set it.
  DocumentRecord* owner = sample.document;
  EXPECT_NE(GetScriptViewTool(&owner), nullptr);
  EXPECT_EQ(owner, nullptr) << "a tool folder tool has no document";
  EXPECT_EQ(CurrentTool.list, ToolFolderFiles()[0].tools);

  // The copy menu copies it into the document, marked as changed there.
  CustomToolsMenu copy;
  const std::vector<std::string> copyLines = Build(kCopyToolMenu, &copy);
  // Only the folder's tools are offered for copying. The document's own tool is already there and
  // does not appear.
  EXPECT_EQ(copyLines, (std::vector<std::string>{"-", "[-- From Tool Folder --]", "Bisectors/", "Bisectors/New Tool"}));
  ASSERT_TRUE(ChooseCustomToolsMenuItem(copy.items.back().id, copy, false, sample.document));
  ToolList* own = DocumentToolList(sample.document);
  // The document's own tool and the copy, which is added at the end as entry 1.
  ASSERT_EQ(ToolListCount(own), 2);
  EXPECT_TRUE(TestToolListEntryFlags(own, 1, kToolChanged));
}

TEST_F(CustomToolsMenus, AMenuThatCannotBeBuiltWholeOffersNothing) {
  FrontSketch = sample.page;
  FrontDocument = sample.document;
  BuiltMenuRecorder recorder;
  // The recorder begins to refuse partway through, when part of the menu has already been added.
  // The record must then come back empty, so no item of an unfinished menu can be chosen.
  recorder.failFrom = 3;
  CustomToolsMenu tools;
  EXPECT_FALSE(BuildCustomToolsMenu(BuiltMenuRecorder::kTopMenu, &tools, 1280));
  EXPECT_TRUE(tools.items.empty());
}

}  // namespace
