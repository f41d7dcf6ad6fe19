// Object descriptions: the template an object is described by, its escapes, and the note that
// explains why an undefined object does not exist.
#include "core/text/object_descriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/label_template_texts.h"
#include "core/text/text_templates.h"
#include "tests/support/hand_built_objects.h"
#include "tests/support/labelled_sketch.h"

namespace {

// Letters are given out when a label is first asked for, so the sentences expected below depend on
// the order in which each test labels its objects.
class Descriptions : public LabelledSketchTest {
 protected:
  // A point whose label is taken at once, so that the letters go by creation.
  ObjectRecord* LabelledPoint(double h, double v) {
    ObjectRecord* point = Point(h, v);
    GetLabelText(point, kLabelFromParents, nullptr);
    return point;
  }
  // The caller owns the returned text, so it is copied into a string before it is freed. A null
  // result becomes "(null)", which then shows up as an ordinary mismatch.
  static std::string Describe(ObjectRecord* object) {
    char* text = ObjectDescriptionText(object, 2);
    std::string description = text != nullptr ? text : "(null)";
    FreeCoreMemory(text);
    return description;
  }
};

// The segment is named by its end points and uses up no letter, which is why the midpoint, first
// asked for its label while being described, gets C.
TEST_F(Descriptions, ADefinedObjectIsDescribedByItsTemplate) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  EXPECT_EQ(Describe(a), "Point A is an independent object.");
  EXPECT_EQ(Describe(ab), "Segment AB is the segment between A and B.");
  ObjectRecord* m = Build(MidpointConstruction, {ab});
  EXPECT_EQ(Describe(m), "Midpoint C is the midpoint of Segment AB.");
}

TEST_F(Descriptions, AnUndefinedObjectSaysWhichParentDoesNotExist) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  // The coordinates stay as they were; the 0 after them is what makes the point undefined.
  SetPointPosition(b, RealPoint{100, 0}, 0, nullptr);
  // The segment has to be updated by hand here, since its defined flag is what the description
  // goes by and the assertion below relies on it having been cleared.
  UpdateObject(ab, nullptr, true);
  ASSERT_EQ(ab->defined, 0);
  EXPECT_EQ(Describe(ab),
            "Segment AB is the segment between A and B. It does not currently exist because Point B does not exist.");
  // While a stored construction is being built, nothing is said of existence.
  page->creationMode = kCreationBuildingStored;
  EXPECT_EQ(Describe(ab), "Segment AB is the segment between A and B.");
  // The mode is a field of the page and not of the description, so it is put back before the
  // fixture goes on to use the page.
  page->creationMode = kCreationOrdinary;
}

// The letter picks the object: A is the object itself, B its first parent, C its second, and d
// finds nothing because a segment has two parents. Upper case adds the category and lower case
// gives the label alone, while field 1 puts an article in front. The x escapes count the parents
// and Y names their category in the plural.
TEST_F(Descriptions, CountAndCategoryEscapes) {
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  struct Case {
    char escape;
    std::int32_t field;
    const char* text;
  };
  const Case cases[] = {
      {'A', 0, "Segment AB"}, {'A', 1, "a segment AB"}, {'a', 0, "AB"}, {'B', 0, "Point A"},
      {'c', 0, "B"},          {'d', 0, ""},             {'x', 0, "2"},  {'X', 0, "2"},
      {'Y', 0, "Points"},
  };
  for (const Case& c : cases) {
    char buffer[64] = {};
    // Without a buffer the call just measures. That length is handed to the second call, and since
    // it is below 64 and the buffer starts zeroed, a terminator remains after the text.
    const std::int32_t length = DescriptionEscapeValue(c.escape, c.field, ab, 2, 0, nullptr);
    ASSERT_LT(length, 64);
    DescriptionEscapeValue(c.escape, c.field, ab, 2, length, buffer);
    EXPECT_STREQ(buffer, c.text) << c.escape << c.field;
  }
}

// The label texts must be installed before the template is expanded. The carets take the arguments
// in order, ^A being the first, and the output ends before the bar, so "|b" does not appear in it.
TEST_F(Descriptions, ObjectTemplatesNameObjectsThroughTheInstalledLabels) {
  InstallLabelTemplateTexts();
  ObjectRecord* a = LabelledPoint(0, 0);
  ObjectRecord* b = LabelledPoint(100, 0);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  // An argument's value is an integer wide enough for a pointer: an object for the two label
  // kinds, a category number for the last, where the 1 brings out the plural "Points".
  const ObjectTemplateArgument arguments[] = {
      {kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(ab), kLabelFromParents},
      {kArgumentLabel, reinterpret_cast<std::intptr_t>(a), kLabelFromParents},
      {kArgumentCategory, kPointCategory, 1},
  };
  char output[128];
  ExpandObjectTemplate("Hide ^A, ^B and ^C|b", output, arguments, 3, sizeof output);
  EXPECT_STREQ(output, "Hide Segment AB, A and Points");
}

// The parent count can decide between templates of one construction: a ratio of three points takes
// 53 and one of four takes 52. For independent objects the class and category decide instead,
// giving 99, 100, 101 or 0.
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
    // Make takes an initializer list, which cannot be filled from a vector at run time, so the
    // object is made without parents and they are appended here in order.
    for (ObjectRecord* parent : c.parents) PointerListAppend(&object->parents, parent);
    EXPECT_EQ(DescriptionTemplateIndex(object, c.forSteps), c.index) << c.construction;
  }
}

}  // namespace
