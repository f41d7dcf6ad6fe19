// Object descriptions: the template an object is described by, its escapes, and the note that
// explains why an undefined object does not exist.
#include "core/text/descriptions/object_descriptions.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/descriptions/label_template_texts.h"
#include "core/text/descriptions/text_templates.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/program_objects.h"

namespace {

// Fixture for descriptions that name objects by label: it adds early labelling of points and a
// call that turns the allocated description into a std::string.
class Descriptions : public LabelledSketchTest {
 protected:
  // A point whose label is taken at once, so that the letters go by creation.
  ObjectRecord* LabelledPoint(double h, double v) {
    ObjectRecord* point = Point(h, v);
    // Called for its effect on the point; the returned text is not needed. Tests rely on the first
    // point made this way being A, the second B, and so on.
    GetLabelText(point, kLabelFromParents, nullptr);
    return point;
  }
  // The caller owns the returned text, so it is copied before being freed. The 2 is the number of
  // decimals for numbers in the text, as in the 50.00% of the dilation test. A null result becomes
  // "(null)" and fails the comparison instead of being read.
  static std::string Describe(ObjectRecord* object) {
    char* text = ObjectDescriptionText(object, 2);
    std::string description = text != nullptr ? text : "(null)";
    FreeCoreMemory(text);
    return description;
  }
};

TEST_F(Descriptions, ADefinedObjectIsDescribedByItsTemplate) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  EXPECT_EQ(Describe(a), "Point A is an independent object.");
  EXPECT_EQ(Describe(ab), "Segment AB is the segment between A and B.");
  ObjectRecord* m = Build(MidpointConstruction, {ab});
  // A and B are taken, so the midpoint gets C. Its parent is named by category and label together,
  // the segment's label being joined from those of its end points.
  EXPECT_EQ(Describe(m), "Midpoint C is the midpoint of Segment AB.");
}

TEST_F(Descriptions, AnUndefinedObjectSaysWhichParentDoesNotExist) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  // The coordinates stay as they were; the 0 is what makes the point undefined. The segment learns
  // of it only through the update that follows, so the order matters.
  SetPointPosition(b, RealPoint{100, 0}, 0, nullptr);
  UpdateObject(ab, nullptr, true);
  ASSERT_EQ(ab->defined, 0);
  EXPECT_EQ(Describe(ab),
            "Segment AB is the segment between A and B. It does not currently exist because Point B does not exist.");
  // While a stored construction is being built, nothing is said of existence.
  page->creationMode = kCreationBuildingStored;
  EXPECT_EQ(Describe(ab), "Segment AB is the segment between A and B.");
  // Puts the ordinary mode back so that nothing after this check, teardown included, runs in the
  // building state.
  page->creationMode = kCreationOrdinary;
}

TEST_F(Descriptions, AnUndefinedObjectOfDefinedParentsSaysWhyByItsConstruction) {
  ObjectRecord* a = LabelledPoint(10, 10);
  // Same position as A on purpose: both parents are defined, so the note has no parent to name and
  // must take its reason from the segment's own construction.
  ObjectRecord* b = LabelledPoint(10, 10);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ASSERT_EQ(ab->defined, 0);
  EXPECT_EQ(Describe(ab),
            "Segment AB is the segment between A and B. It does not currently exist because the points that define "
            "it coincide.");
}

TEST_F(Descriptions, CountAndCategoryEscapes) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  struct Case {
    char escape;
    std::int32_t field;
    const char* text;
  };
  // Letters pick a parent and a form: B gives the first parent with its category, c the second
  // parent's label alone, and d stays empty because the segment has no third parent. The field
  // number varies the wording, as the two A cases show.
  const Case cases[] = {
      {'A', 0, "Segment AB"}, {'A', 1, "a segment AB"}, {'a', 0, "AB"}, {'B', 0, "Point A"},
      {'c', 0, "B"},          {'d', 0, ""},             {'x', 0, "2"},  {'X', 0, "2"},
      {'Y', 0, "Points"},
  };
  for (const Case& c : cases) {
    char buffer[64] = {};
    // With a null buffer the call only measures. The second call gets that length as its count,
    // and the zeroed buffer supplies the NUL, which is why the length must stay below 64.
    const std::int32_t length = DescriptionEscapeValue(c.escape, c.field, ab, 2, 0, nullptr);
    ASSERT_LT(length, 64);
    DescriptionEscapeValue(c.escape, c.field, ab, 2, length, buffer);
    EXPECT_STREQ(buffer, c.text) << c.escape << c.field;
  }
}

TEST_F(Descriptions, ObjectTemplatesNameObjectsThroughTheInstalledLabels) {
  InstallLabelTemplateTexts();
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  // Placeholders take the arguments by position: ^A the first, ^B the second, ^C the third.
  // Objects travel as integers, so each type must match what its value holds. The last number is
  // the label mode for objects, while for the category the 1 asks for the plural.
  const ObjectTemplateArgument arguments[] = {
      {kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(ab), kLabelFromParents},
      {kArgumentLabel, reinterpret_cast<std::intptr_t>(a), kLabelFromParents},
      {kArgumentCategory, kPointCategory, 1},
  };
  char output[128];
  ExpandObjectTemplate("Hide ^A, ^B and ^C|b", output, arguments, 3, sizeof output);
  EXPECT_STREQ(output, "Hide Segment AB, A and Points");
}

TEST(DescriptionTemplates, RulesPickTheTemplateByParentsAndClass) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(1, 0);
  ObjectRecord* c = objects.FreePoint(0, 1);
  ObjectRecord* d = objects.FreePoint(1, 1);
  struct Case {
    std::int32_t objectClass;
    std::int32_t category;
    std::int32_t construction;
    std::vector<ObjectRecord*> parents;
    bool forSteps;
    std::int32_t index;
  };
  // The same construction can lead to different templates by its number of parents: a ratio of
  // three points gives 53, of four 52. For independent objects the class and category decide
  // instead, so a function gives 100 and a parameter 101.
  const Case cases[] = {
      {kMeasurementClass, kMeasurementCategory, MeasureRatioConstruction, {a, b, c}, false, 53},
      {kMeasurementClass, kMeasurementCategory, MeasureRatioConstruction, {a, b, c, d}, false, 52},
      {kMeasurementClass, kMeasurementCategory, MeasureArcLengthConstruction, {a, b, c}, false, 48},
      {kMeasurementClass, kMeasurementCategory, MeasureArcAngleConstruction, {a, b, c, d}, false, 47},
      {kTextObjectClass, kCaptionCategory, IndependentObjectConstruction, {}, false, 99},
      {kCalculationClass, kFunctionCategory, IndependentObjectConstruction, {}, false, 100},
      {kCalculationClass, kParameterCategory, IndependentObjectConstruction, {}, false, 101},
      {kPointClass, kPointCategory, IndependentObjectConstruction, {}, false, 0},
      {kIterationRuleClass, kIterationRuleCategory, IterationRuleToDepthConstruction, {a}, false, 15},
      {kPointClass, kMidpointCategory, MidpointConstruction, {a}, false, 1},
  };
  for (const Case& c : cases) {
    std::initializer_list<ObjectRecord*> none{};
    ObjectRecord* object = objects.Make(c.objectClass, c.category, c.construction, none, nullptr);
    // An initializer list cannot be built from a vector at run time, so the object is made without
    // parents and they are appended afterwards, in table order.
    for (ObjectRecord* parent : c.parents) PointerListAppend(&object->parents, parent);
    EXPECT_EQ(DescriptionTemplateIndex(object, c.forSteps), c.index) << c.construction;
  }
}

// Expands one escape with field 0. It asks for the length first, then fills a string of exactly
// that size, so an escape with nothing to say yields an empty string.
std::string Escape(char escape, ObjectRecord* object, std::int32_t precision = 2) {
  const std::int32_t length = DescriptionEscapeValue(escape, 0, object, precision, 0, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  DescriptionEscapeValue(escape, 0, object, precision, length, text.data());
  return text;
}

TEST(DescriptionTemplates, ButtonsByTheirAction) {
  HandBuiltObjects objects;
  ObjectRecord* a = objects.FreePoint(0, 0);
  ObjectRecord* b = objects.FreePoint(1, 0);
  ObjectRecord* c = objects.FreePoint(0, 1);
  ObjectRecord* d = objects.FreePoint(1, 1);
  struct Case {
    std::int32_t construction;
    std::int32_t action;
    std::uint16_t parameter;
    std::vector<ObjectRecord*> targets;
    bool forSteps;
    std::int32_t index;
  };
  // The steps flag matters only for some buttons. A hide button with the toggle parameter is 74 in
  // a description but 83 in steps, and a move of two pairs is 77 or 82. A single pair stays 77
  // even in steps. The scroll button gets template 0, the one used for independent points above.
  const Case cases[] = {
      {ActionButtonConstruction, kButtonHide, 0, {a}, false, 74},
      {ActionButtonConstruction, kButtonHide, kHideShowToggle, {a}, false, 74},
      {ActionButtonConstruction, kButtonHide, kHideShowToggle, {a}, true, 83},  // a toggle in the script
      {ActionButtonConstruction, kButtonShow, 0, {a}, true, 75},
      {ActionButtonConstruction, kButtonMove, 0, {a, b}, true, 77},
      {ActionButtonConstruction, kButtonMove, 0, {a, b, c, d}, true, 82},  // several pairs
      {ActionButtonConstruction, kButtonMove, 0, {a, b, c, d}, false, 77},
      {ActionButtonConstruction, kButtonPresent, 0, {}, false, 81},
      {IndependentObjectConstruction, kButtonLinkToPage, 0, {}, false, 79},
      {IndependentObjectConstruction, kButtonLinkToAddress, 0, {}, false, 80},
      {IndependentObjectConstruction, kButtonScroll, 0, {}, false, 0},
  };
  for (const Case& c : cases) {
    std::initializer_list<ObjectRecord*> none{};
    ObjectRecord* button = objects.Make(kActionButtonClass, kActionButtonCategory, c.construction, none, nullptr);
    // Action and parameter live in the button's class data and have to be set before the index is
    // asked for, since the choice depends on them.
    ButtonData(button)->action = c.action;
    ButtonData(button)->parameter = c.parameter;
    for (ObjectRecord* target : c.targets) PointerListAppend(&button->parents, target);
    EXPECT_EQ(DescriptionTemplateIndex(button, c.forSteps), c.index) << c.action << " " << c.forSteps;
  }
}

TEST_F(Descriptions, MovedObjectsAndTheirDestinations) {
  std::vector<ObjectRecord*> points;
  for (int i = 0; i < 4; ++i) points.push_back(LabelledPoint(10.0 * i, 0));
  HandBuiltObjects objects;
  std::initializer_list<ObjectRecord*> none{};
  ObjectRecord* button = objects.Make(kActionButtonClass, kActionButtonCategory, ActionButtonConstruction, none, nullptr);
  // Parents of a move button alternate between moved object and destination: A goes to B and C to
  // D. So W lists the first and third parents, and w the second and fourth.
  for (ObjectRecord* p : points) PointerListAppend(&button->parents, p);
  EXPECT_EQ(Escape('W', button), "Points A, C");
  EXPECT_EQ(Escape('w', button), "Points B, D");
  // Leaves the single pair A, B, which also turns the plural "Points" into "Point".
  PointerListSetCount(button->parents, 2);
  EXPECT_EQ(Escape('W', button), "Point A");
}

TEST_F(Descriptions, StoredNumbersOfTransformations) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* centre = LabelledPoint(50, 50);
  // The unit word shares an array of doubles with the distances, so the integer 1 is stored by its
  // bits. A plain conversion to 1.0 would give a different bit pattern and no longer read as unit
  // 1.
  const double centimetres = std::bit_cast<double>(std::uint64_t{1});  // a unit word of 1
  // The same word serves both kinds of quantity: 1 reads as centimetres on a distance and as
  // degrees on an angle.
  const double degrees = centimetres;
  // Stored distances: pixels, the value in its unit, the unit word.
  ObjectRecord* moved =
      ProgramObject(TranslateFixedRectangularConstruction, {a}, nullptr, {100, 2.54, centimetres, -50, -1.27, centimetres});
  ObjectRecord* turned = ProgramObject(RotateByFixedAngleConstruction, {a, centre}, nullptr, {-1, 0, 90, degrees});
  ObjectRecord* scaled = ProgramObject(DilateByFixedFactorConstruction, {a, centre}, nullptr, {0.5});
  // Creation can return null, and the escapes below need real objects, so the test stops here if
  // one is missing.
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(turned, nullptr);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(Escape('1', moved), "2.54 cm");
  // The second distance sits in the last three numbers, after the first group of three. At one
  // decimal -1.27 rounds to -1.3.
  EXPECT_EQ(Escape('3', moved, 1), "-1.3 cm");
  // The degree sign is expected as the single Latin-1 byte B0, not as a UTF-8 pair.
  EXPECT_EQ(Escape('4', turned, 0), "90\xB0");
  // The same 90 degrees given in radians: half of pi to four decimals.
  EXPECT_EQ(Escape('5', turned, 4), "1.5708 radians");
  // The factor is shown as a percentage, 0.5 becoming 50. The escape gives the bare number; the
  // percent sign appears only in the full description below.
  EXPECT_EQ(Escape('8', scaled, 0), "50");
  EXPECT_EQ(Escape('4', a), "");  // nothing stored
  EXPECT_EQ(Describe(scaled), "Point A' is the dilation of Point A by 50.00% about center Point B.");
}

TEST_F(Descriptions, IterationListsAndCounts) {
  std::vector<ObjectRecord*> points;
  // Six parents fit the counts set below: 2 pre-images, then 2 images for each of 2 maps.
  for (int i = 0; i < 6; ++i) points.push_back(LabelledPoint(10.0 * i, 0));
  HandBuiltObjects objects;
  std::initializer_list<ObjectRecord*> none{};
  ObjectRecord* rule = objects.Make(kIterationRuleClass, kIterationRuleCategory, IterationRuleConstruction, none, nullptr);
  for (ObjectRecord* p : points) PointerListAppend(&rule->parents, p);
  EXPECT_EQ(Escape('I', rule), "");  // a rule of no pre-images lists nothing
  // The list escapes split the parents by these counts, so the same rule that listed nothing a
  // moment ago now has lists to show.
  IterationRecord* counts = ObjectClassData<IterationRecord>(rule);
  counts->preImageCount = 2;
  counts->mapCount = 2;
  counts->depth = 5;
  EXPECT_EQ(Escape('I', rule), "Points A, B");
  // The images start after the 2 pre-images, and only the first two of the four are listed; E and
  // F do not appear.
  EXPECT_EQ(Escape('i', rule), "Points C, D");
  EXPECT_EQ(Escape(':', rule), "5");
  EXPECT_EQ(Escape(';', rule), "2");
  EXPECT_EQ(DescriptionTemplateIndex(rule, false), 16);
}

TEST(DescriptionEscapes, FormulaAndVariableOfAFunction) {
  CalculationSketch sketch;
  // The formula is a token list, 2 times the variable. The r of theta form is what makes the
  // variable print as theta, both inside the formula and on its own.
  ObjectRecord* f = sketch.Calculation({2, kTokenTimes, kTokenVariable}, {}, kFormROfTheta);
  ASSERT_NE(f, nullptr);
  // The label has to be set first, as it opens the formula text: f, the variable in parentheses,
  // then the expression without spaces.
  EXPECT_EQ(SetLabelText(f, "f", false), kResultSuccess);
  EXPECT_EQ(Escape('Z', f), "f(theta)=2*theta");
  EXPECT_EQ(Escape('z', f), "theta");
}

}  // namespace
