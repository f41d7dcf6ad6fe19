// The displayed text of measurements built through the construction graph: name, " = ", the
// value written with the object's precision and its unit, kept in step when a point is dragged,
// when the sketch's units change and when the measured object vanishes and comes back.
#include "core/text/objects/measurement_text.h"
#include "core/model/objects/text_objects.h"
#include "core/text/objects/text_object_markup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/expr/loci.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/number_markup.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/measurement_page.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

class MeasurementText : public MeasurementPageTest {
 protected:
  static std::string Shown(const ObjectRecord* measurement) {
    return PlainText(Measurement(measurement)->text.markup, kMarkupWriteChosenOnly);
  }
  static std::string Markup(const ObjectRecord* measurement) { return MarkupTextOf(Measurement(measurement)->text.markup); }
  static MarkupNode* Slot(const ObjectRecord* measurement, std::uint32_t slot) {
    return static_cast<MarkupNode*>(PointerListAt(Measurement(measurement)->text.references, slot));
  }
  static double Value(const ObjectRecord* measurement) {
    double value = -1;
    return GetObjectValue(measurement, &value) ? value : -1;
  }
};

TEST_F(MeasurementText, NameValueAndUnitFollowADrag) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");
  DragPoint(b, 60, 80);
  EXPECT_EQ(Shown(distance), "AB = 100.00 pixels");
  sketch_->preferences.lengthUnit = kUnitInches;
  DragPoint(b, 60, 80);
  EXPECT_NE(Shown(distance).find(" in."), std::string::npos) << Shown(distance);
}

TEST_F(MeasurementText, TheValueBoxHoldsTheTextAndTheValueMarginsAfterEveryRecompute) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(3, 4, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  const auto boxWidth = [distance] { return distance->bounds.right - distance->bounds.left; };
  const MarkupNode* text = Measurement(distance)->text.markup;
  ASSERT_GT(text->metrics.width, 0);
  EXPECT_EQ(boxWidth(), text->metrics.width + 2 * DisplayMetrics.valueTextMargins[0]);
  EXPECT_EQ(distance->bounds.bottom - distance->bounds.top,
            text->metrics.ascent + text->metrics.descent + 2 * DisplayMetrics.valueTextMargins[1]);
  const std::int32_t shortWidth = boxWidth();
  DragPoint(b, 300, 400);  // "AB = 500.00 pixels": one digit more
  EXPECT_GT(boxWidth(), shortWidth);
  EXPECT_EQ(boxWidth(), Measurement(distance)->text.markup->metrics.width + 2 * DisplayMetrics.valueTextMargins[0]);
}

TEST_F(MeasurementText, AnglesInRadiansShowAsMultiplesOfPi) {
  ObjectRecord* a = Labelled(200, 100, "A");
  ObjectRecord* b = Labelled(100, 100, "B");
  ObjectRecord* c = Labelled(100, 0, "C");
  sketch_->preferences.angleUnit = kAngleRadians;
  ObjectRecord* angle = ProgramConstruct(MeasureAngleConstruction, {a, b, c});
  EXPECT_EQ(Measurement(angle)->value, 1.5707963267949);
  EXPECT_EQ(Measurement(angle)->piMultiples, 1);
  EXPECT_NE(Shown(angle).find("= 0.50"), std::string::npos) << Shown(angle);
  // Degrees rebuild the text: no pi, the value in degrees.
  sketch_->preferences.angleUnit = kAngleDegrees;
  DragPoint(c, 100, 0);
  EXPECT_EQ(Measurement(angle)->piMultiples, 0);
  EXPECT_NE(Shown(angle).find("= 90.00"), std::string::npos) << Shown(angle);
}

TEST_F(MeasurementText, ASegmentOfCoincidentPointsMeasuresZero) {
  ObjectRecord* a = Labelled(5, 5, "A");
  ObjectRecord* b = Labelled(5, 5, "B");
  ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* length = ProgramConstruct(MeasureLengthConstruction, {segment});
  EXPECT_FALSE(segment->defined);
  ASSERT_TRUE(length->defined);
  EXPECT_EQ(Value(length), 0);
  DragPoint(b, 8, 9);
  EXPECT_DOUBLE_EQ(Value(length), 5);
}

TEST_F(MeasurementText, AMeasurementWhoseParentVanishesComesBack) {
  ObjectRecord* c1 = ProgramFreePoint(0, 0);
  ObjectRecord* r1 = ProgramFreePoint(5, 0);
  ObjectRecord* c2 = ProgramFreePoint(8, 0);
  ObjectRecord* r2 = ProgramFreePoint(13, 0);
  ObjectRecord* first = ProgramConstruct(CircleByCentreAndPointConstruction, {c1, r1});
  ObjectRecord* second = ProgramConstruct(CircleByCentreAndPointConstruction, {c2, r2});
  ObjectRecord* crossing = ProgramConstruct(CircleCircleIntersectionFirstConstruction, {first, second});
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {c1, crossing});
  ASSERT_TRUE(distance->defined);
  EXPECT_DOUBLE_EQ(Value(distance), 5);
  DragPoint(c2, 40, 0);
  DragPoint(r2, 45, 0);
  EXPECT_FALSE(crossing->defined);
  EXPECT_FALSE(distance->defined);
  DragPoint(c2, 8, 0);
  DragPoint(r2, 13, 0);
  ASSERT_TRUE(distance->defined);
  EXPECT_DOUBLE_EQ(Value(distance), 5);
  EXPECT_NE(Shown(distance).find("= 5.00"), std::string::npos) << Shown(distance);
}

TEST_F(MeasurementText, AnUndefinedValueShowsUndefinedWithoutUnit) {
  ObjectRecord* a = Labelled(10, 10, "A");
  ObjectRecord* b = Labelled(20, 10, "B");
  ObjectRecord* c = Labelled(30, 10, "C");
  ObjectRecord* ratio = ProgramConstruct(MeasureRatioConstruction, {a, b, c});
  EXPECT_DOUBLE_EQ(Value(ratio), 2);
  ObjectRecord* angle = ProgramConstruct(MeasureAngleConstruction, {a, b, c});
  sketch_->preferences.angleUnit = kAngleDegrees;
  DragPoint(a, 10, 10);
  const std::string straight = Shown(angle);  // 180 degrees with its unit
  EXPECT_NE(straight.find("= 180.00"), std::string::npos) << straight;
  DragPoint(a, 20, 10);  // onto the vertex
  EXPECT_TRUE(angle->defined);
  EXPECT_EQ(Value(angle), -1);
  EXPECT_NE(Shown(angle).find("= undefined"), std::string::npos) << Shown(angle);
  EXPECT_EQ(Shown(angle).find("\xB0"), std::string::npos) << Shown(angle);
  DragPoint(a, 10, 10);  // defined again: the number and its unit come back
  EXPECT_EQ(Shown(angle), straight);
}

// Drags recompute every measurement on every step; a value whose shown text stays the same
// must not be measured again, and a changed one is laid out with its recompute, as wide as a
// fresh text of the same value.
TEST_F(MeasurementText, OnlyAChangedShownValueIsWrittenAndLaidOutAgain) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  MarkupNode* tree = Measurement(distance)->text.markup;
  ASSERT_EQ(tree->dirty, kMarkupClean);  // laid out with its recompute
  const std::int32_t width = tree->metrics.width;

  ResetFixedTextLayer();
  DragPoint(b, 30.001, 40);  // 50.0008 still shows as 50.00
  EXPECT_TRUE(FixedTextLog().measured.empty());
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");

  DragPoint(b, 60, 80);
  EXPECT_FALSE(FixedTextLog().measured.empty());
  EXPECT_EQ(tree->dirty, kMarkupClean);
  DragPoint(b, 3000, 4000);
  EXPECT_EQ(Shown(distance), "AB = 5000.00 pixels");
  ObjectRecord* fresh = ProgramConstruct(MeasureDistanceConstruction, {a, Labelled(3000, 4000, "B")});
  ASSERT_NE(fresh, nullptr);
  EXPECT_GT(tree->metrics.width, width);
  EXPECT_EQ(tree->metrics.width, Measurement(fresh)->text.markup->metrics.width);
  EXPECT_EQ(distance->bounds.right - distance->bounds.left, fresh->bounds.right - fresh->bounds.left);
}

// An unchanged value is written again when its precision changes, since what is shown is
// remembered with its precision; then a value inside the new precision's rounding is not.
TEST_F(MeasurementText, AnUnchangedValueFollowsItsPrecisionAndState) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");
  Measurement(distance)->precision = 3;
  DragPoint(b, 30, 40);
  EXPECT_EQ(Shown(distance), "AB = 50.000 pixels");
  Measurement(distance)->precision = 0;
  DragPoint(b, 30, 40);
  EXPECT_EQ(Shown(distance), "AB = 50 pixels");
  DragPoint(b, 30.3, 40);  // 50.18 still shows as 50
  EXPECT_EQ(Shown(distance), "AB = 50 pixels");
  DragPoint(b, 33, 44);
  EXPECT_EQ(Shown(distance), "AB = 55 pixels");
}

TEST_F(MeasurementText, CaptionModes) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(3, 4, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  SetValueCaptionMode(distance, kCaptionNoName, nullptr);
  EXPECT_EQ(Shown(distance), "5.00 pixels");
  EXPECT_EQ(SetObjectLabelText(distance, "d", 1), kResultSuccess);
  MutableObjectLabel(distance)->level = kLabelTyped;
  SetValueCaptionMode(distance, kCaptionLabel, nullptr);
  EXPECT_EQ(Shown(distance), "d = 5.00 pixels");
  MarkupNode* custom = nullptr;
  ASSERT_LE(MarkupParse(&custom, "<T'Gap'>", nullptr), kMarkupParseWarning);
  SetValueCaptionMode(distance, kCaptionCustom, custom);
  EXPECT_EQ(Shown(distance), "Gap = 5.00 pixels");
  SetValueCaptionMode(distance, kCaptionTemplateName, nullptr);
  EXPECT_EQ(Measurement(distance)->customCaption, nullptr);
  EXPECT_EQ(Shown(distance), "AB = 5.00 pixels");
}

// After a rebuild the object's style is the text box's, with whatever the whole new text shares;
// a name in a style of its own leaves that part of the box's style.
TEST_F(MeasurementText, ARebuiltTextGivesTheObjectTheStyleItsWholeTextShares) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(3, 4, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  TextStyle box = Measurement(distance)->text.style;
  box.fields[kStyleSize] = 20;
  box.fields[kStyleBold] = kStyleOn;
  SetTextObjectStyle(distance, &box, 0);
  MutableObjectTextStyle(distance)->style.fields[kStyleSize] = 9;
  SetValueCaptionMode(distance, kCaptionNoName, nullptr);
  EXPECT_EQ(Shown(distance), "5.00 pixels");
  for (std::int32_t field = 0; field < kTextStyleFieldCount; ++field) {
    EXPECT_EQ(ObjectTextStyle(distance)->style.fields[field], box.fields[field]) << kStyleLetters[field];
  }
  MarkupNode* custom = nullptr;
  ASSERT_LE(MarkupParse(&custom, "<ST2<T'Gap'>>", nullptr), kMarkupParseWarning);
  SetValueCaptionMode(distance, kCaptionCustom, custom);
  EXPECT_EQ(Shown(distance), "Gap = 5.00 pixels");
  EXPECT_EQ(ObjectTextStyle(distance)->style.fields[kStyleWidth], box.fields[kStyleWidth]);
  EXPECT_EQ(ObjectTextStyle(distance)->style.fields[kStyleSize], 20);
}

}  // namespace

namespace {

TEST_F(MeasurementText, RenamingAPointRelabelsItsSegmentAndRefreshesTheTextsThatNameThem) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ObjectRecord* length = ProgramConstruct(MeasureLengthConstruction, {segment});
  ObjectRecord* unnamed = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  SetValueCaptionMode(unnamed, kCaptionNoName, nullptr);
  EXPECT_EQ(std::string(GetLabelText(segment, kLabelFromParents, nullptr)), "AB");
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");
  const std::string lengthBefore = Shown(length);
  ASSERT_NE(lengthBefore.find("AB"), std::string::npos) << lengthBefore;
  const std::string unnamedBefore = Shown(unnamed);

  ASSERT_EQ(SetLabelText(a, "Q", false), kResultSuccess);

  EXPECT_EQ(std::string(GetLabelText(segment, kLabelFromParents, nullptr)), "QB");
  EXPECT_EQ(Shown(distance), "QB = 50.00 pixels");
  std::string lengthAfter = lengthBefore;
  lengthAfter.replace(lengthAfter.find("AB"), 2, "QB");
  EXPECT_EQ(Shown(length), lengthAfter);  // through the segment's new label
  EXPECT_EQ(Shown(unnamed), unnamedBefore);
  EXPECT_EQ(sketch_->marks.flagCounts[23 - kFirstFlagMarkRole], 0u);
}

}  // namespace

namespace {

// A shown measurement between a locus's driver and its traced object is moved along with the
// driver while the locus is sampled; once the driver is back, its text shows the value again.
TEST_F(MeasurementText, ALocusLeavesTheTextsOfItsChainAsTheyWere) {
  InstallCurveClass();
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* c = Labelled(100, 0, "C");
  ObjectRecord* path = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, c});
  ObjectRecord* driver = ProgramConstruct(PointOnObjectConstruction, {path}, 2);
  EXPECT_EQ(SetObjectLabelText(driver, "D", 1), kResultSuccess);
  MutableObjectLabel(driver)->level = kLabelTyped;
  ObjectRecord* b = Labelled(0, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {driver, b});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(Shown(distance), "DB = 40.00 pixels");
  ObjectRecord* circle = ProgramConstruct(CircleByCentreAndRadiusConstruction, {b, distance});
  ASSERT_NE(circle, nullptr);
  ObjectRecord* locus = ConstructLocus(circle, driver, path, nullptr);
  ASSERT_NE(locus, nullptr);
  EXPECT_EQ(locus->defined, 1);
  EXPECT_EQ(PointerListLength(locus->parents), 5u);  // the measurement is in the chain
  EXPECT_EQ(Shown(distance), "DB = 40.00 pixels");
  DragPoint(b, 0, 30);  // outside the sampling, the text follows again
  EXPECT_EQ(Shown(distance), "DB = 30.00 pixels");
  UninstallCurveClass();
}

// Hypothetical evaluations keep texts that nothing shown reads from being refreshed, and inside
// a nested one no text is refreshed.
TEST_F(MeasurementText, NestedEvaluationsDecideWhichTextsAreRefreshed) {
  ObjectRecord* shown = Labelled(0, 0, "S");
  ObjectRecord* hidden = Labelled(0, 0, "H");
  hidden->hidden = 1;
  struct Case {
    std::uint16_t depth;
    bool shownSkipped;
    bool hiddenSkipped;
  };
  const Case cases[] = {{0, false, true}, {1, true, true}, {2, true, true}};
  for (const Case& each : cases) {
    NestedEvaluationDepth = each.depth;
    EXPECT_EQ(IsHiddenUnreferenced(shown), each.shownSkipped) << each.depth;
    EXPECT_EQ(IsHiddenUnreferenced(hidden), each.hiddenSkipped) << each.depth;
  }
  NestedEvaluationDepth = 0;
}

// The points are named only when the measurement's caption asks for their labels, while the
// caption is being built: that naming must not refresh the caption under construction.
TEST_F(MeasurementText, PointsNamedWhileTheCaptionIsBuiltGiveAWholeCaption) {
  ObjectRecord* a = ProgramFreePoint(0, 0);
  ObjectRecord* b = ProgramFreePoint(30, 40);
  ASSERT_LT(ObjectLabel(a)->level, kLabelFromParents);
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");
  DragPoint(b, 60, 80);
  EXPECT_EQ(Shown(distance), "AB = 100.00 pixels");
}

// The whole tree, choices and all, for each form a value text takes: its name, then the value's
// choice holding " = ", the number's run and, with dimensions, the unit's choice; the choices and
// the number run are the nodes the object keeps for its refreshes.
TEST_F(MeasurementText, TheTextIsTheNameThenAChoiceOfTheValueWithItsUnitInAChoice) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* c = Labelled(30, 0, "C");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  EXPECT_EQ(Markup(distance), "<H<T2xAB><?1<H<T3x = ><T5x50.00><?1<T7x pixels>>>>>");
  MarkupNode* value = Slot(distance, kValueChoiceSlot);
  MarkupNode* unit = Slot(distance, kUnitChoiceSlot);
  MarkupNode* number = Slot(distance, kNumberSlots + kNumberRunSlot);
  ASSERT_NE(value, nullptr);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(value->kind, kMarkupChoice);
  EXPECT_EQ(value->parent, Measurement(distance)->text.markup);
  EXPECT_EQ(unit->kind, kMarkupChoice);
  EXPECT_EQ(number->parent, unit->parent);
  EXPECT_EQ(number->parent, ChoiceSelected(value, nullptr));

  ObjectRecord* ratio = ProgramConstruct(MeasureRatioConstruction, {a, b, c});
  EXPECT_EQ(Markup(ratio), "<H</<T2xAC><T2xAB>><?1<H<T3x = ><T4x0.36>>>>") << Shown(ratio);
  EXPECT_EQ(Slot(ratio, kUnitChoiceSlot), nullptr);

  sketch_->preferences.angleUnit = kAngleDegrees;
  ObjectRecord* degrees = ProgramConstruct(MeasureAngleConstruction, {b, a, c});
  EXPECT_EQ(Markup(degrees), "<H<T1xm><!D0><T3xBAC><?1<H<T3x = ><T5x53.13><?1<!B0>>>>>") << Shown(degrees);
  sketch_->preferences.angleUnit = kAngleRadians;
  ObjectRecord* radians = ProgramConstruct(MeasureAngleConstruction, {b, a, c});
  EXPECT_EQ(Markup(radians), "<H<T1xm><!D0><T3xBAC><?1<H<T3x = ><T4x0.30><?1<H<!70><T8x radians>>>>>>") << Shown(radians);

  SetValueCaptionMode(distance, kCaptionNoName, nullptr);
  EXPECT_EQ(Shown(distance), "50.00 pixels");
  EXPECT_EQ(Markup(distance), "<?1<H<0><T5x50.00><?1<T7x pixels>>>>");
}

// A name whose template is a plain row of texts and parents' labels is made without reading the
// template: for every such form, and for those still read (a length, an angle), the name is the
// tree its template reads to, and the whole text shows it.
TEST_F(MeasurementText, ANameMadeDirectlyIsTheTreeItsTemplateReadsTo) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* c = Labelled(30, 0, "C");
  ObjectRecord* line = ProgramConstruct(LineThroughTwoPointsConstruction, {b, c});
  ObjectRecord* circle = ProgramConstruct(CircleByCentreAndPointConstruction, {a, c});
  ObjectRecord* segment = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  struct Case {
    ObjectRecord* measurement;
    const char* name;
  };
  const Case cases[] = {
      {ProgramConstruct(MeasureDistanceConstruction, {a, b}), "AB"},
      {ProgramConstruct(MeasurePerpendicularDistanceConstruction, {a, line}), "Distance A to "},
      {ProgramConstruct(MeasureCircumferenceConstruction, {circle}), "Circumference "},
      {ProgramConstruct(MeasureRadiusConstruction, {circle}), "Radius "},
      {ProgramConstruct(MeasureAreaConstruction, {circle}), "Area "},
      {ProgramConstruct(MeasureLengthConstruction, {segment}), "m AB"},
      {ProgramConstruct(MeasureSlopeConstruction, {line}), "Slope "},
      {ProgramConstruct(MeasureAngleConstruction, {b, a, c}), "m"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ObjectRecord* measurement = test.measurement;
    ASSERT_NE(measurement, nullptr);
    MarkupNode* made = BuildValueNameMarkup(measurement, nullptr);
    MarkupNode* read = MeasurementTemplateNameMarkup(measurement);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(read, nullptr);
    read = MarkupNormalize(read, nullptr);
    EXPECT_EQ(MarkupTextOf(made), MarkupTextOf(read));
    EXPECT_EQ(PlainText(made, kMarkupWriteChosenOnly).rfind(test.name, 0), 0u) << PlainText(made, kMarkupWriteChosenOnly);
    EXPECT_EQ(Shown(measurement).rfind(PlainText(made, kMarkupWriteChosenOnly) + " = ", 0), 0u) << Shown(measurement);
    MarkupNodeFree(made);
    MarkupNodeFree(read);
  }
}

// Short of memory at any step of a rebuild the text is kept as it was and the build says so;
// with memory again the same text is built.
TEST_F(MeasurementText, ARebuildShortOfMemoryAtAnyStepKeepsTheTextAndIsTold) {
  ObjectRecord* a = Labelled(0, 0, "A");
  ObjectRecord* b = Labelled(30, 40, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {a, b});
  const std::string built = Markup(distance);
  bool whole = false;
  for (int failing = 1; failing < 80 && !whole; ++failing) {
    SCOPED_TRACE(failing);
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    MarkupNode* before = Measurement(distance)->text.markup;
    const bool rebuilt = BuildMeasurementMarkup(distance);
    whole = allocator.Failures() == 0;
    EXPECT_EQ(rebuilt, whole);
    if (!rebuilt) {
      EXPECT_EQ(Measurement(distance)->text.markup, before);
      EXPECT_EQ(Markup(distance), built);
      EXPECT_EQ(Slot(distance, kValueChoiceSlot), nullptr);
      EXPECT_EQ(Slot(distance, kUnitChoiceSlot), nullptr);
      EXPECT_EQ(Slot(distance, kNumberSlots + kNumberRunSlot), nullptr);
    }
  }
  EXPECT_TRUE(whole);
  UpdateMeasurementText(distance);
  EXPECT_EQ(Markup(distance), built);
  EXPECT_EQ(Shown(distance), "AB = 50.00 pixels");
}

}  // namespace

// A point given a typed label renames its segment, and every value text that shows the segment's
// label follows at once: one text alone, far after the point in the list, and two texts.
TEST_F(MeasurementText, ValueTextsFollowTheLabelOfTheirSegmentWhenAPointIsRenamed) {
  struct Case {
    const char* what;
    int between;  // objects between the segment and its value texts
    bool slopeToo;
  };
  const Case cases[] = {
      {"a length right after its segment", 0, false},
      {"a length far after its segment", 2000, false},
      {"a length and a slope far after their segment", 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectRecord* a = Labelled(0, 0, "A");
    ObjectRecord* b = Labelled(30, 40, "B");
    ObjectRecord* ab = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
    ASSERT_NE(ab, nullptr);
    for (int i = 0; i < c.between; ++i) ASSERT_NE(ProgramFreePoint(i % 100, i / 100), nullptr);
    ObjectRecord* length = ProgramConstruct(MeasureLengthConstruction, {ab});
    ObjectRecord* slope = c.slopeToo ? ProgramConstruct(MeasureSlopeConstruction, {ab}) : nullptr;
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(Shown(length), "m AB = 50.00 pixels");
    ASSERT_EQ(StoreLabelText(a, "P", 1, true), kResultSuccess);
    EXPECT_EQ(Shown(length), "m PB = 50.00 pixels");
    if (slope != nullptr) {
      EXPECT_EQ(Shown(slope), "Slope PB = -1.33");
    }
  }
}
