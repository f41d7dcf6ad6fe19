// The object text builders: units, formulas, the reference codes of label templates beyond the
// plain labels, measurement names built through labels, and script sentences.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/formula_markup.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/objects/script_markup.h"
#include "core/text/objects/text_object_markup.h"
#include "core/text/objects/unit_markup.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/plot_on_axes.h"
#include "tests/support/program_objects.h"

namespace {

// Takes over the tree and frees it, so the caller must not use the root again or pass one that
// something else still holds. In the expected texts, T is followed by the run's length in
// hexadecimal: "TFx" starts a run of 15 characters and "T1Ax" one of 26. The "(null)" for a
// missing tree is what the out-of-memory tests compare with.
std::string TextOf(MarkupNode* root) {
  const std::string text = root != nullptr ? MarkupTextOf(root) : "(null)";
  if (root != nullptr) MarkupNodeFree(root);
  return text;
}

// Expands one reference code for the object; "(code N)" for a result above 1.
std::string Expand(ObjectRecord* object, const char* code) {
  // The expanded node is made under this holder, so freeing the holder frees both.
  MarkupNode* holder = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  MarkupNode* made = nullptr;
  // The expander is handed just the base of this context; the object it expands for travels along
  // in the same record.
  LabelExpandContext context{{ExpandLabelReference, nullptr, 0}, object};
  const ResultCode result =
      ExpandLabelReference(&made, code, static_cast<std::int32_t>(std::strlen(code)), holder, &context.base);
  // The text has to be read before the nodes are freed below. A mere warning still counts as a
  // usable result, so its text is returned and not its code.
  std::string text = result > kMarkupParseWarning ? "(code " + std::to_string(result) + ")" : MarkupTextOf(made);
  if (holder != nullptr) {
    MarkupNodeFree(holder);
  } else if (result <= kMarkupParseWarning && made != nullptr) {
    MarkupNodeFree(made);  // the holder itself could not be made
  }
  return text;
}

// The markup hooks are global to the program, so the fixture puts its own in for each test and
// gives the former ones back afterwards.
class TextBuilders : public LabelledSketchTest {
 protected:
  void SetUp() override {
    LabelledSketchTest::SetUp();
    // Setting null returns the hooks that were in place, which is how they are saved before the
    // real ones are installed.
    previous_ = SetTextObjectMarkupHooks(nullptr);
    InstallTextObjectMarkup();
  }
  void TearDown() override {
    LabelledSketchTest::TearDown();  // the page's texts are freed through the hooks
    SetTextObjectMarkupHooks(previous_);
  }
  const TextObjectMarkupHooks* previous_ = nullptr;
  // The units stay set on the page until the next call. In the table below length unit 1 gives cm,
  // and angle units 0 and 1 give radians and degrees.
  void Units(std::int32_t length, std::int32_t angle) {
    page->preferences.lengthUnit = length;
    page->preferences.angleUnit = angle;
  }
};

// A lone unit to the power 1 is a word with a leading space, " radians", while any other power or
// a pair of units uses the short "rad". Powers of opposite sign make a fraction with the negative
// one below and its minus dropped: angle 1 and length -1 give rad over cm.
TEST_F(TextBuilders, UnitsFromTheUnitTemplates) {
  struct Case {
    std::int32_t lengthUnit;
    std::int32_t angleUnit;
    std::int32_t anglePower;
    std::int32_t lengthPower;
    bool pi;
    const char* markup;
  };
  const Case cases[] = {
      {0, 1, 0, 0, false, "<0>"},
      {0, 1, 1, 0, false, "<!B0>"},                       // degrees: the degree sign
      {0, 0, 1, 0, false, "<T8x radians>"},
      {0, 0, 1, 0, true, "<H<!70><T8x radians>>"},        // a multiple of pi
      {1, 0, 0, 1, false, "<T3x cm>"},
      {1, 0, 0, 2, false, "<H<T1x ><+<T2xcm><T1x2>>>"},   // " cm" with a superscript 2
      {1, 0, 0, -1, false, "<H<T1x ><+<T2xcm><T2x-1>>>"},
      {0, 0, 2, 0, false, "<H<T1x ><+<T3xrad><T1x2>>>"},
      {1, 0, 1, -1, false, "<H<T1x ><S+2</<T3xrad><T2xcm>>>>"},  // angle per length
      {1, 0, -1, 1, false, "<H<T1x ><S+2</<T2xcm><T3xrad>>>>"},  // length per angle
      {1, 0, 1, 1, false, "<H<T3x cm><!D7><T3xrad>>"},           // length times angle
  };
  for (const Case& c : cases) {
    Units(c.lengthUnit, c.angleUnit);
    EXPECT_EQ(TextOf(UnitMarkup(c.anglePower, c.lengthPower, nullptr, c.pi)), c.markup)
        << c.anglePower << " " << c.lengthPower;
  }
}

TEST_F(TextBuilders, FixedAnglesShowPiAsItsSign) {
  ObjectRecord* a = ProgramPoint(0, 0);
  ObjectRecord* centre = ProgramPoint(50, 50);
  const double radian = 0;
  // The slot is a double but its bits are read as an integer, so the number 1.0 would not do: its
  // bit pattern is 0x3FF0000000000000, not 1.
  const double degrees = std::bit_cast<double>(std::uint64_t{1});  // an angle unit word of 1
  ObjectRecord* quarter = ProgramObject(RotateByFixedAngleConstruction, {a, centre}, nullptr,
                                        {-1, 0, 1.5707963267949, radian});
  ObjectRecord* ninety = ProgramObject(RotateByFixedAngleConstruction, {a, centre}, nullptr, {-1, 0, 90, degrees});
  ASSERT_NE(quarter, nullptr);
  ASSERT_NE(ninety, nullptr);
  // The stored 1.5707963267949 is pi/2 cut to 14 digits, so the builder has to find the multiple
  // of pi by a near match. The sign for pi stands alone and "/2 radians" follows as a run of ten
  // characters.
  EXPECT_EQ(Expand(quarter, "TA"), "<H<!70><TAx/2 radians>>");
  // The run length of 5 counts the degree sign as one byte: "90.0" and the single character B0.
  EXPECT_EQ(Expand(ninety, "TA"), "<T5x90.0\xB0>");
  EXPECT_EQ(Expand(a, "TA"), "(code 3)");  // nothing stored
}

TEST_F(TextBuilders, ListsOfPairs) {
  std::vector<ObjectRecord*> points;
  for (int i = 0; i < 4; ++i) points.push_back(Point(10.0 * i, 5.0 * i));
  ObjectRecord* polygon = Build(PolygonInteriorConstruction, points);
  // The points are asked in order and so become A to D.
  for (ObjectRecord* p : points) GetLabelText(p, kLabelFromParents, nullptr);
  // @2 takes the parents two at a time, so four parents give the pairs A, B and C, D, joined by "
  // and ".
  EXPECT_EQ(Expand(polygon, "@2"), "<H<H<T1xA><T1x ><!DE><T1x ><T1xB>><T5x and ><H<T1xC><T1x ><!DE><T1x ><T1xD>>>");
  // The iteration lists need an iteration rule's counts; nothing else has them.
  EXPECT_EQ(Expand(polygon, "@3"), "<H>");
  // A list with nothing to show is an empty sequence, but a code that names no list is an error.
  EXPECT_EQ(Expand(polygon, "@6"), "(code 3)");
}

TEST_F(TextBuilders, IterationListsOfPreImagesImagesAndMaps) {
  std::vector<ObjectRecord*> points;
  for (int i = 0; i < 6; ++i) points.push_back(Point(10.0 * i, 0));
  for (ObjectRecord* p : points) GetLabelText(p, kLabelFromParents, nullptr);
  HandBuiltObjects objects;
  const std::initializer_list<ObjectRecord*> none{};
  ObjectRecord* rule = objects.Make(kIterationRuleClass, kIterationRuleCategory, IterationRuleConstruction, none, nullptr);
  // The order of the parents carries the meaning: first the pre-images, then the images of each
  // map in turn.
  for (ObjectRecord* p : points) PointerListAppend(&rule->parents, p);
  IterationRecord* counts = ObjectClassData<IterationRecord>(rule);
  // The counts must agree with the six parents: 2 pre-images and 2 maps of 2 images each, 2 + 2 *
  // 2 = 6.
  counts->preImageCount = 2;
  counts->mapCount = 2;
  counts->depth = 3;
  // Pre-images A, B; map 1 takes them to C, D and map 2 to E, F.
  EXPECT_EQ(Expand(rule, "@4"), "<H<T1xA><T5x and ><T1xB>>");
  // @3 pairs the pre-images with the images of the first map alone, A with C and B with D; E and F
  // stay out of it.
  EXPECT_EQ(Expand(rule, "@3"), "<H<H<T1xA><T1x ><!DE><T1x ><T1xC>><T5x and ><H<T1xB><T1x ><!DE><T1x ><T1xD>>>");
  // @5 leaves out the pre-images and puts the images of each map in brackets of their own.
  EXPECT_EQ(Expand(rule, "@5"), "<H<[<H<T1xC><T2x, ><T1xD>>><T5x and ><[<H<T1xE><T2x, ><T1xF>>>>");
}

// X0, d0 and +0 are good codes that a free point cannot answer; further down they succeed for a
// coordinate system and for functions. A lone T lacks the second character that "TA" has.
TEST_F(TextBuilders, BadCodesAreRefused) {
  ObjectRecord* a = Point(0, 0);
  for (const char* code : {"X0", "d0", "+0", "Q1", "L", "T", "1"}) {
    EXPECT_EQ(Expand(a, code), "(code 3)") << code;
  }
}

TEST_F(TextBuilders, MeasurementsAreNamedThroughTheirParentsLabels) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(30, 40);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* length = Build(MeasureLengthConstruction, {ab});
  ObjectRecord* distance = Build(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(length, nullptr);
  ASSERT_NE(distance, nullptr);
  // Nobody asked for a label yet: the names derive them instead of showing placeholders.
  EXPECT_EQ(TextOf(ObjectLabelMarkup(length, nullptr, kLabelAlone, false)), "<H<T2xm ><SO2<T2xAB>>>");
  EXPECT_EQ(TextOf(ObjectLabelMarkup(distance, nullptr, kLabelAlone, false)), "<T2xAB>");  // points name it alone
  // Naming it elsewhere leaves the name node its own text records alone.
  const PointerList references = Measurement(length)->text.references;
  // This slot points to the name node inside the measurement's own text. The label built next is
  // freed by TextOf, so if building it changed the slot, the text would be left pointing at a
  // freed node.
  void* recordedName = PointerListAt(references, kNameNodeSlot);
  ASSERT_NE(recordedName, nullptr);
  EXPECT_EQ(TextOf(MeasurementLabelMarkup(length, nullptr)), "<H<T2xm ><SO2<T2xAB>>>");
  EXPECT_EQ(PointerListAt(references, kNameNodeSlot), recordedName);
  // Without a name it is named by its label, never by a placeholder.
  SetValueCaptionMode(distance, kCaptionNoName, nullptr);
  // Numbers go to whoever asks first: the distance takes 1 here, and the length, though built
  // earlier, takes 2 below.
  EXPECT_EQ(TextOf(MeasurementLabelMarkup(distance, nullptr)), "<T4xm[1]>");
  // A given of a tool being played is named by its label, even while its caption names its parents.
  length->evaluationOverride = 0;
  // The length counts as a given while its override, 0, lies within the given count of 1. Both
  // fields are put back afterwards so that the last check sees an ordinary measurement.
  page->givenCount = 1;
  EXPECT_EQ(TextOf(MeasurementLabelMarkup(length, nullptr)), "<-<T1xm><T1x2>>");
  page->givenCount = 0;
  length->evaluationOverride = kNoEvaluationOverride;
  // Named by its label, a measurement takes the next of its one-letter alphabet.
  SetValueCaptionMode(length, kCaptionLabel, nullptr);
  EXPECT_EQ(TextOf(ObjectLabelMarkup(length, nullptr, kLabelAlone, false)), "<-<T1xm><T1x2>>");
  // The depth is a global that builders raise while they work inside a label. Left above zero it
  // would change later texts, since a fraction, for one, is written as a/b from depth 1 on.
  EXPECT_EQ(LabelNestingDepth, 0);
}

TEST_F(TextBuilders, ScriptSentences) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(30, 40);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* middle = Build(MidpointConstruction, {ab});
  // The segment is left out on purpose: without a letter of its own it is named AB by its end
  // points, while the midpoint takes C.
  for (ObjectRecord* each : {a, b, middle}) GetLabelText(each, kLabelFromAlphabet, nullptr);
  EXPECT_EQ(TextOf(StepDescriptionMarkup(3, middle)), "<H<T7x3. Let ><SW2<T1xC>><TFx = Midpoint of ><SO2<T2xAB>>>");
  // Step 0 has no number; the segment's name is bold under its bar.
  EXPECT_EQ(TextOf(StepDescriptionMarkup(0, ab)), "<H<T4xLet ><SW2O2<T2xAB>><T1Ax = Segment between A and B>>");
  // Hiding the object changes nothing in the sentence but its end, where " (hidden)" is added as a
  // run of its own.
  middle->hidden = kHiddenByUser;
  EXPECT_EQ(TextOf(StepDescriptionMarkup(1, middle)),
            "<H<T7x1. Let ><SW2<T1xC>><TFx = Midpoint of ><SO2<T2xAB>><T9x (hidden)>>");
  // A label typed for use in tools is quoted and coloured.
  EXPECT_EQ(SetLabelText(middle, "M", false), kResultSuccess);
  // With this flag the label is shown as typed, and the run length of 3 counts the two quotation
  // marks around M.
  MutableObjectLabel(middle)->useInTools = 1;
  EXPECT_EQ(TextOf(StepDescriptionMarkup(1, middle)),
            "<H<T7x1. Let ><SW2R80G1L1<T3x\"M\">><TFx = Midpoint of ><SO2<T2xAB>><T9x (hidden)>>");
  // Caret escapes of descriptions, and codes of the wrong length.
  EXPECT_EQ(TextOf(ExpandScriptTemplate(2, a, "<H<%#><%'^A'>>")), "<TAx2. Point A>");
  // The codes # and * must stand alone and a caret takes exactly one letter. One bad code costs
  // the whole tree: the result is null and not a sentence with a gap.
  for (const char* bad : {"<%'##'>", "<%'**'>", "<%'^'>", "<%'^AB'>"}) {
    EXPECT_EQ(TextOf(ExpandScriptTemplate(2, a, bad)), "(null)") << bad;
  }
  EXPECT_EQ(LabelNestingDepth, 0);
}

// Each formula is written twice from the same compiled code, once as a free-standing formula and
// once as if inside another label, where it must fit on one line.
TEST(Formulas, TwoDimensionalMathematics) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(3);
  ObjectRecord* b = sketch.Parameter(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SetLabelText(a, "a", false), kResultSuccess);
  EXPECT_EQ(SetLabelText(b, "b", false), kResultSuccess);
  struct Case {
    std::vector<ExpressionToken> tokens;
    const char* top;
    const char* nested;
  };
  // The tokens 0x6000 and 0x6001 stand for the first and second parent, a and b. A function token
  // opens its own parenthesis, so its row has just the closing one.
  const Case cases[] = {
      {{0x6000, kTokenDivide, 0x6001}, "</<T1xa><T1xb>>", "<T3xa/b>"},  // a fraction only at top level
      {{kTokenOpenParenthesis, 0x6000, kTokenPlus, 0x6001, kTokenCloseParenthesis, kTokenPower, 2},
       "<+<(<T3xa+b>><T1x2>>", "<+<T5x(a+b)><T1x2>>"},
      {{2, kTokenTimes, 0x6000}, "<H<T1x2><!D7><T1xa>>", "<H<T1x2><!D7><T1xa>>"},  // the product dot
      {{kFunctionSqrt | 0x2000, 0x6000, kTokenCloseParenthesis}, "<R<T1xa>>", "<R<T1xa>>"},
      {{kFunctionSin | 0x2000, 0x6000, kTokenCloseParenthesis}, "<H<T3xsin><(<T1xa>>>", "<H<T3xsin><(<T1xa>>>"},
      {{kFunctionArcsin | 0x2000, 0x6000, kTokenCloseParenthesis}, "<H<+<T3xsin><T2x-1>><(<T1xa>>>",
       "<H<+<T3xsin><T2x-1>><(<T1xa>>>"},
      {{kFunctionAbs | 0x2000, 0x6000, kTokenCloseParenthesis}, "<|<T1xa>>", "<|<T1xa>>"},
      {{kTokenMinus, 0x6000}, "<T2x-a>", "<T2x-a>"},
      {{kTokenPi, kTokenTimes, 0x6000}, "<H<!70><!D7><T1xa>>", "<H<!70><!D7><T1xa>>"},
  };
  for (const Case& c : cases) {
    ObjectRecord* calculation = sketch.Calculation(c.tokens, {a, b});
    ASSERT_NE(calculation, nullptr);
    CalculationData* data = Calculation(calculation);
    EXPECT_EQ(TextOf(FormulaMarkup(kFormCalculation, calculation, &data->code, nullptr, nullptr)), c.top);
    // Setting the depth by hand stands in for an enclosing label: at 1 the fraction becomes a/b
    // and parentheses become plain characters of the run.
    LabelNestingDepth = 1;
    EXPECT_EQ(TextOf(FormulaMarkup(kFormCalculation, calculation, &data->code, nullptr, nullptr)), c.nested);
    LabelNestingDepth = 3;  // deep inside labels a root is the function name
    // Only the square root has a third form to check, so the other rows skip this depth.
    if (c.tokens[0] == (kFunctionSqrt | 0x2000)) {
      EXPECT_EQ(TextOf(FormulaMarkup(kFormCalculation, calculation, &data->code, nullptr, nullptr)),
                "<H<T4xsqrt><(<T1xa>>>");
    }
    // The expectations above do not leave the function when they fail, so this reset is reached
    // and the next row starts at depth 0.
    LabelNestingDepth = 0;
  }
}

TEST(Formulas, ACalculationNamedByItsTemplateShowsItsFormula) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(3);
  EXPECT_EQ(SetLabelText(a, "a", false), kResultSuccess);
  ObjectRecord* doubled = sketch.Calculation({0x6000, kTokenDivide, 2}, {a});
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(SetLabelText(doubled, "d", false), kResultSuccess);
  EXPECT_EQ(TextOf(ObjectLabelMarkup(doubled, nullptr, kLabelAlone, false)), "<T1xd>");
  // The mode alone decides which name is used: the label d is still set, yet the formula a/2 now
  // takes its place.
  Calculation(doubled)->measurement.captionMode = kCaptionTemplateName;
  EXPECT_EQ(TextOf(ObjectLabelMarkup(doubled, nullptr, kLabelAlone, false)), "</<T1xa><T1x2>>");
  // The last argument asks for the form used inside a label, hence a/2 on one line although the
  // depth is 0 before and after the call.
  EXPECT_EQ(TextOf(ObjectLabelMarkup(doubled, nullptr, kLabelAlone, true)), "<T3xa/2>");  // inside a label
  EXPECT_EQ(LabelNestingDepth, 0);
}

TEST(Formulas, FunctionsWithTheirNameAndVariable) {
  CalculationSketch sketch;
  ObjectRecord* f = sketch.Calculation({2, kTokenTimes, kTokenVariable}, {}, kFormYOfX);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(SetLabelText(f, "f", false), kResultSuccess);
  CalculationData* data = Calculation(f);
  // The name, the variable and the equals sign run together with the leading 2 into one run of
  // eight characters, broken off by the product dot.
  EXPECT_EQ(TextOf(FormulaMarkup(kFormYOfX, f, &data->code, "f", nullptr)), "<H<T8xf(x) = 2><!D7><T1xx>>");
  // d0 is the variable the function depends on and r0 the one it yields; +0 gives the right-hand
  // side without the name.
  EXPECT_EQ(Expand(f, "d0"), "<T1xx>");
  EXPECT_EQ(Expand(f, "r0"), "<T1xy>");
  EXPECT_EQ(Expand(f, "+0"), "<H<T1x2><!D7><T1xx>>");
  EXPECT_EQ(TextOf(DefinitionMarkup(f)), "<H<T8xf(x) = 2><!D7><T1xx>>");
  // A call names the function and holds its argument in parentheses.
  ObjectRecord* call = sketch.Calculation({kClassFunctionCall, 3, kTokenCloseParenthesis}, {f});
  ASSERT_NE(call, nullptr);
  // The call token carries no added index and so means the first parent, f. As with the built-in
  // functions, its token opens the parenthesis that the list closes.
  EXPECT_EQ(Expand(call, "+0"), "<H<T1xf><(<T1x3>>>");
}

}  // namespace

namespace {

TEST(PlotLabels, EquationsNameTheAxes) {
  PlotOnAxes axes("u", "v", "f", kFormYOfX);
  // The composite level makes the plot's label an equation built from its parents' labels.
  MutableObjectLabel(axes.plot)->level = kLabelComposite;
  EXPECT_EQ(TextOf(ObjectLabelMarkup(axes.plot, nullptr, kLabelAlone, false)),
            "<H<T1xv><T1x=><T1xf><(<T1xu>>>");
  // The plot answers with its axis label u where a function outside a plot answers with x.
  EXPECT_EQ(Expand(axes.plot, "d0"), "<T1xu>");
  EXPECT_EQ(Expand(axes.plot, "r0"), "<T1xv>");
  EXPECT_EQ(Expand(axes.system, "X0"), "<T1xu>");
  EXPECT_EQ(Expand(axes.system, "Y0"), "<T1xv>");
  // Played in a tool, the plot names the plain variables.
  axes.plot->evaluationOverride = 0;
  EXPECT_EQ(TextOf(ObjectLabelMarkup(axes.plot, nullptr, kLabelAlone, false)), "<H<T2xy=><T1xf><(<T1xx>>>");
  // A polar plot ignores the axis labels u and v: its equation is written in r and the angle sign,
  // and d0 gives that sign too.
  PlotOnAxes polar("u", "v", "g", kFormROfTheta);
  MutableObjectLabel(polar.plot)->level = kLabelComposite;
  EXPECT_EQ(TextOf(ObjectLabelMarkup(polar.plot, nullptr, kLabelAlone, false)), "<H<T2xr=><T1xg><(<!71>>>");
  EXPECT_EQ(Expand(polar.plot, "d0"), "<!71>");
}

}  // namespace

namespace {

// Whatever allocation fails, the builders give null or a whole text and leave nothing behind
// (the leak checker of the test build sees the rest).
TEST_F(TextBuilders, OutOfMemoryAtAnyStepFreesWhatWasBuilt) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(30, 40);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* middle = Build(MidpointConstruction, {ab});
  ObjectRecord* centre = ProgramPoint(50, 50);
  ObjectRecord* quarter = ProgramObject(RotateByFixedAngleConstruction, {a, centre}, nullptr, {-1, 0, 1.5707963267949, 0});
  // All labels are taken before an allocation can fail, so that a failed build cannot change which
  // letters the later rounds show.
  for (ObjectRecord* each : {a, b, middle, centre, quarter}) GetLabelText(each, kLabelFromAlphabet, nullptr);
  const std::string sentence = TextOf(StepDescriptionMarkup(3, middle));
  const std::string angle = Expand(quarter, "TA");
  const std::string pairs = Expand(ab, "@2");
  // Each round lets one request fail, the first, then the second and so on. Once the number passes
  // the requests the sentence needs, nothing fails, the text must be whole and the loop ends; 60
  // is just an upper bound.
  for (int failing = 1; failing < 60; ++failing) {
    SCOPED_TRACE(failing);
    // A new allocator each round starts counting its requests from one again.
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    const std::string made = TextOf(StepDescriptionMarkup(3, middle));
    if (allocator.Failures() == 0) {
      EXPECT_EQ(made, sentence);
      break;
    }
    EXPECT_EQ(made, "(null)");
  }
  for (int failing = 1; failing < 30; ++failing) {
    FailingAllocator allocator;
    // Both expansions share one allocator, so the failing request lands in either of them and the
    // other may be whole. The texts are therefore compared just in the round without a failure.
    // When the very first request fails, Expand has no holder and must free the made node itself.
    allocator.FailOnlyRequest(failing);
    const std::string made = Expand(quarter, "TA");
    const std::string listed = Expand(ab, "@2");
    if (allocator.Failures() == 0) {
      EXPECT_EQ(made, angle);
      EXPECT_EQ(listed, pairs);
      break;
    }
  }
  EXPECT_EQ(LabelNestingDepth, 0);
}

TEST(Formulas, OutOfMemoryAtAnyStepGivesNull) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(3);
  EXPECT_EQ(SetLabelText(a, "a", false), kResultSuccess);
  // The formula is sqrt(a/2 + -a) * sin(a)^2, chosen to pass through the root, fraction, sign,
  // product, function and power in one build. With a = 3 the root is of 1.5 - 3 = -1.5 and has no
  // real value, which does not matter: the markup comes from the code and not from the result.
  ObjectRecord* calculation = sketch.Calculation(
      {kFunctionSqrt | 0x2000, 0x6000, kTokenDivide, 2, kTokenPlus, kTokenMinus, 0x6000, kTokenCloseParenthesis,
       kTokenTimes, kFunctionSin | 0x2000, 0x6000, kTokenCloseParenthesis, kTokenPower, 2},
      {a});
  ASSERT_NE(calculation, nullptr);
  const CompiledExpression* code = &Calculation(calculation)->code;
  const std::string whole = TextOf(FormulaMarkup(kFormCalculation, calculation, code, nullptr, nullptr));
  // Without this check a formula that could not be built at all would agree with the "(null)"
  // expected in every failing round.
  ASSERT_NE(whole, "(null)");
  for (int failing = 1; failing < 80; ++failing) {
    SCOPED_TRACE(failing);
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    // Unlike the label expansions above, a formula has one allowed outcome for any failure, null,
    // so each failing round can be checked exactly.
    const std::string made = TextOf(FormulaMarkup(kFormCalculation, calculation, code, nullptr, nullptr));
    if (allocator.Failures() == 0) {
      EXPECT_EQ(made, whole);
      break;
    }
    EXPECT_EQ(made, "(null)");
  }
}

}  // namespace
