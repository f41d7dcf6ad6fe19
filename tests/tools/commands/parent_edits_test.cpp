// Edits that give an object parents made after it: calculations, functions with their
// derivatives, parameters, an iteration's depth, merged points and a point merged onto a path.
// The object list stays in dependency order, so that a drag of the new parent reaches the edited
// object and what is built on it, and saving keeps every object; the document read back follows
// the drag the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/iteration.h"
#include "core/expr/parameters.h"
#include "core/files/streams.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/commands/function_commands.h"
#include "core/tools/split_merge/split_merge.h"
#include "tests/expr/token_words.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/command_sketch.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/program_constructions.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/sample_documents.h"
#include "tests/support/scripted_calculator.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

using Find = std::function<ObjectRecord*(ObjectRecord*)>;

double Value(const ObjectRecord* object) { return CalculationSketch::Value(object); }

// Turns the words into tokens and builds the object through the program's own construction. p0 or
// f0 in the words refers to the first parent in the list. The settings are freed once the object
// is made, and a null object skips the update and is returned for the caller to meet.
ObjectRecord* MakeCalculation(const std::string& words, std::initializer_list<ObjectRecord*> parents,
                              ExpressionForm form = kFormCalculation) {
  CalculationSettings settings = CalculationSettingsOf(TokenWords(words), form);
  PointerList list = 0;
  for (ObjectRecord* parent : parents) EXPECT_TRUE(PointerListAppend(&list, parent));
  // A form other than kFormCalculation is built as a function definition, so kFormYOfX gives an
  // object that another calculation can call as f0.
  const std::int32_t construction = form == kFormCalculation ? CalculationOfValuesConstruction : FunctionDefinitionConstruction;
  ObjectRecord* object = ConstructObject(construction, &settings, list, 0, CreationOptions{}).object;
  FreeCalculationSettings(&settings);
  if (object != nullptr) UpdateObject(object, nullptr, true);
  return object;
}

// The calculator's row replaced by the picked object's reference followed by the words.
std::function<void()> Retype(ObjectRecord* picked, const std::string& words) {
  // Both arguments are captured by value, since the lambda runs later, when the scripted
  // calculator answers, and by then the caller's string may be gone.
  return [picked, words] {
    // The old expression has to go first; otherwise the new tokens would be inserted into it and
    // the object would keep its old parent as well.
    CalcEditorSpecialKey(kCalcKeySelectAll, false, nullptr);
    CalcEditorSpecialKey(kCalcKeyBackspace, false, nullptr);
    CalcEditorInsertToken(CalculatorPicked(picked), nullptr);
    for (ExpressionToken token : TokenWords(words)) CalcEditorInsertToken(token, nullptr);
  };
}

// The tolerance is absolute, which suits the coordinates and distances compared here.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }
bool Near(RealPoint a, RealPoint b) { return Near(a.h, b.h) && Near(a.v, b.v); }

// A, B and their distance first; each case builds its objects next; then C, D, their distance
// and segment, which the edit makes new parents.
struct ParentEditSketch {
  // Members are initialised in this order, so the sketch exists before the points are put on it,
  // and the points before their distance.
  CommandSketch sketch;
  IterationClasses classes;
  RecordingAlerts alerts;
  ScriptedCalculator calculator;
  ObjectRecord* a = sketch.Point(100, 100);
  ObjectRecord* b = sketch.Point(200, 100);
  ObjectRecord* ab = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ObjectRecord* c = nullptr;
  ObjectRecord* d = nullptr;
  ObjectRecord* cd = nullptr;
  ObjectRecord* segment = nullptr;
  // The order is each case's own: its edit and follows functions pick the objects by index, so a
  // change in build must be matched there.
  std::vector<ObjectRecord*> early;  // what the case built before C and D

  // Must run after the case's build, so that C, D, their distance and segment come after the early
  // objects in the list. CD is 100 pixels long at first, just as AB is.
  void BuildLater() {
    c = sketch.Point(100, 300);
    d = sketch.Point(200, 300);
    cd = ProgramConstruct(MeasureDistanceConstruction, {c, d});
    segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {c, d});
  }
};

struct ParentEdit {
  const char* what;
  // Returns nothing because a case uses ASSERT_EQ in its body, which needs a function without a
  // return value.
  std::function<void(ParentEditSketch&)> build;
  std::function<int(ParentEditSketch&)> edit;
  // Whether the watched objects agree with the new parents, objects found through find.
  std::function<bool(ParentEditSketch&, const Find&)> follows;
};

const ParentEdit kParentEdits[] = {
    {"a calculation edited to use a later distance",
     [](ParentEditSketch& f) { f.early = {MakeCalculation("p0 * 2", {f.ab})}; },
     [](ParentEditSketch& f) {
       // The calculation goes from twice AB to CD plus one, so it has to change both its parent
       // and its formula to pass.
       f.sketch.Select({f.early[0]});
       f.calculator.Answer(1, Retype(f.cd, "+ 1"));
       return CalculationCommand(kCalculateEdit);
     },
     [](ParentEditSketch& f, const Find& find) { return Near(Value(find(f.early[0])), Value(find(f.cd)) + 1); }},
    {"a function edited to use a later distance, with a calculation that calls it",
     [](ParentEditSketch& f) {
       // The function is AB times x and the calculation takes it at 2. AB and CD are equally long
       // until the drag, so it is the checks after dragging D that tell the new parent from the
       // old.
       ObjectRecord* function = MakeCalculation("p0 * x", {f.ab}, kFormYOfX);
       f.early = {function, MakeCalculation("f0( 2 )", {function})};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.early[0]});
       f.calculator.Answer(1, Retype(f.cd, "* x"));
       return CalculationCommand(kCalculateEdit);
     },
     [](ParentEditSketch& f, const Find& find) { return Near(Value(find(f.early[1])), 2 * Value(find(f.cd))); }},
    {"a function with a derivative edited to use a later distance",
     [](ParentEditSketch& f) {
       ObjectRecord* function = MakeCalculation("p0 * x", {f.ab}, kFormYOfX);
       f.sketch.Select({function});
       ASSERT_EQ(DerivativeCommand(0), kResultSuccess);
       // The command returns a result code, not the object, so the derivative is picked up as the
       // last object of the sketch straight after it is made.
       ObjectRecord* derivative = CurrentSketch->lastObject;
       f.early = {function, derivative, MakeCalculation("f0( 1 )", {derivative})};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.early[0]});
       // The slope at 1 was AB. With CD * x ^ 2 the derivative is 2 * CD * x, which gives 2 * CD
       // at 1, so the check fails if the derivative keeps the old expression.
       f.calculator.Answer(1, Retype(f.cd, "* x ^ 2"));
       return CalculationCommand(kCalculateEdit);
     },
     [](ParentEditSketch& f, const Find& find) { return Near(Value(find(f.early[2])), 2 * Value(find(f.cd))); }},
    {"a parameter's definition edited to use a later distance",
     [](ParentEditSketch& f) {
       ObjectRecord* parameter = CreateParameter(0, 62, 5);
       UpdateObject(parameter, nullptr, true);
       // The check reads this calculation and not the parameter: a parameter of CD + 1 must reach
       // it as 2 * (CD + 1).
       f.early = {parameter, MakeCalculation("p0 * 2", {parameter})};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.early[0]});
       f.calculator.Answer(1, Retype(f.cd, "+ 1"));
       return CalculationCommand(kCalculateEdit | kCalculateParameter);
     },
     [](ParentEditSketch& f, const Find& find) { return Near(Value(find(f.early[1])), 2 * (Value(find(f.cd)) + 1)); }},
    {"the depth of an iteration edited to follow a later distance",
     [](ParentEditSketch& f) {
       // Whatever AB measures, p0 / p0 * 2 is 2, so the depth starts at 2 while the calculation
       // still has AB as a parent.
       ObjectRecord* depth = MakeCalculation("p0 / p0 * 2", {f.ab});
       ObjectRecord* point = f.sketch.Point(400, 400);
       ObjectRecord* anchor = f.sketch.Point(500, 400);
       ObjectRecord* between = ProgramConstruct(SegmentThroughTwoPointsConstruction, {point, anchor});
       ObjectRecord* midpoint = ProgramConstruct(MidpointConstruction, {between});
       // The point is carried to the midpoint of its segment to the anchor, with the depth
       // calculation passed along as the one that sets the depth.
       ObjectRecord* rule = BuildIterationRule({point}, {midpoint}, {between, midpoint}, 1, {2, false, depth});
       RecomputeRuleAndChildren(rule);
       f.early = {depth, rule};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.early[0]});
       // No words follow the reference, so the whole row becomes the distance CD.
       f.calculator.Answer(1, Retype(f.cd, ""));
       return CalculationCommand(kCalculateEdit);
     },
     [](ParentEditSketch& f, const Find& find) {
       ObjectRecord* rule = find(f.early[1]);
       // The expected depth comes from the program's own conversion of the distance, so the case
       // does not depend on how a distance is turned into a whole number of steps.
       return IterationData(rule)->depth == IterationDepthFromParameter(find(f.cd), 1);
     }},
    {"a point merged onto a later point",
     [](ParentEditSketch& f) {
       ObjectRecord* point = f.sketch.Point(100, 500);
       ObjectRecord* toA = ProgramConstruct(SegmentThroughTwoPointsConstruction, {point, f.a});
       // The midpoint hangs from the merged point through a segment, so it moves with D only if
       // the segment has taken D as its end. With A at (100, 100) it should be at (150, 200) after
       // the merge and at (180, 230) once D is at (260, 360).
       f.early = {point, ProgramConstruct(MidpointConstruction, {toA})};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.d, f.early[0]});
       return MergeCommand(0);
     },
     [](ParentEditSketch& f, const Find& find) {
       const RealPoint a = PointPosition(find(f.a));
       const RealPoint d = PointPosition(find(f.d));
       return Near(PointPosition(find(f.early[1])), RealPoint{(a.h + d.h) / 2, (a.v + d.v) / 2});
     }},
    {"a point merged onto a later segment",
     [](ParentEditSketch& f) {
       // Starts 20 pixels off the segment CD, so it lies on the segment only if the merge moves it
       // there.
       ObjectRecord* point = f.sketch.Point(150, 320);
       ObjectRecord* toA = ProgramConstruct(SegmentThroughTwoPointsConstruction, {point, f.a});
       f.early = {point, ProgramConstruct(MidpointConstruction, {toA})};
     },
     [](ParentEditSketch& f) {
       f.sketch.Select({f.early[0], f.segment});
       return MergeCommand(1);
     },
     [](ParentEditSketch& f, const Find& find) {
       const RealPoint a = PointPosition(find(f.a));
       const RealPoint c = PointPosition(find(f.c));
       const RealPoint d = PointPosition(find(f.d));
       const RealPoint p = PointPosition(find(f.early[0]));
       // The cross product of CP and CD is zero when P is on the line CD. Before the merge, with P
       // at (150, 320), it would be 50 * 0 - 20 * 100 = -2000.
       const bool onSegment = Near((p.h - c.h) * (d.v - c.v) - (p.v - c.v) * (d.h - c.h), 0);
       return onSegment && Near(PointPosition(find(f.early[1])), RealPoint{(a.h + p.h) / 2, (a.v + p.v) / 2});
     }},
};

TEST(ParentEdits, AnObjectGivenLaterParentsFollowsThemBeforeAndAfterSaving) {
  ASSERT_TRUE(StreamsInit());
  for (const ParentEdit& test : kParentEdits) {
    SCOPED_TRACE(test.what);
    ParentEditSketch f;
    // Registered before the case runs, since the merge cases make undo steps of this kind.
    RegisterSplitMergeUndo();
    test.build(f);
    f.BuildLater();
    ASSERT_EQ(test.edit(f), kResultSuccess);
    EXPECT_TRUE(SketchInvariantsHold());
    // The first two checks look at the live objects themselves, so find gives back what it is
    // given.
    const Find same = [](ObjectRecord* object) { return object; };
    EXPECT_TRUE(test.follows(f, same)) << "after the edit";
    f.sketch.view().Drag({200, 300}, {260, 360});
    // If the drag missed D, nothing would move and the next check would pass without testing
    // anything.
    EXPECT_TRUE(Near(f.sketch.view().PositionOf(f.d), RealPoint{260, 360})) << "D was dragged";
    EXPECT_TRUE(test.follows(f, same)) << "after a drag of the new parent";

    const std::vector<ObjectRecord*> objects = PageObjects(f.sketch.view().sketch());
    std::map<ObjectRecord*, std::size_t> places;
    // Positions are noted before saving, because the objects read back are other records; the one
    // at the same position in the page stands for the original.
    for (std::size_t i = 0; i < objects.size(); ++i) places[objects[i]] = i;
    ResultCode saved = -1;
    const LoadedDocument reread(DocumentBytes(CurrentDocument, false, &saved));
    ASSERT_EQ(saved, kResultSuccess);
    ASSERT_EQ(reread.result, kResultSuccess);
    SketchRecord* page = DocumentPages(reread.document)[0];
    const std::vector<ObjectRecord*> kept = PageObjects(page);
    ASSERT_EQ(kept.size(), objects.size()) << "saving keeps every object";
    const Find again = [&](ObjectRecord* object) { return kept[places.at(object)]; };
    // Declared after the reread document, so it ends before that document goes. It makes the page
    // current for the invariants check, which takes no sketch.
    const CurrentSketchScope reopened(page);
    EXPECT_TRUE(SketchInvariantsHold());
    // D was saved at (260, 360), so this is a real move and the objects read back have to be
    // recomputed from their restored parents.
    DragPoint(again(f.d), 180, 250);
    EXPECT_TRUE(test.follows(f, again)) << "after a drag in the document read back";
  }
  StreamsShutdown();
}

}  // namespace
