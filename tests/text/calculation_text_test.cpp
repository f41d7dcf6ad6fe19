// Calculations and parameters show their value as measurements do: name by caption mode, " = ",
// the number with the object's precision and the unit of the calculation's unit powers; a
// function shows its name, variable and formula.
#include "core/text/objects/measurement_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/live_references.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_providers.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

std::string Shown(const ObjectRecord* object) {
  return PlainText(Measurement(object)->text.markup, kMarkupWriteChosenOnly);
}

class CalculationText : public ::testing::Test {
 protected:
  CalculationSketch sketch_;
};

TEST_F(CalculationText, ShowsItsValueByCaptionMode) {
  ObjectRecord* a = sketch_.Parameter(3);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(SetLabelText(a, "t", true), kResultSuccess);
  ObjectRecord* c = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {a});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(SetLabelText(c, "q", true), kResultSuccess);
  EXPECT_EQ(Shown(a), "t = 3.00");
  struct Case {
    std::int32_t mode;
    const char* shown;
  };
  const Case cases[] = {
      {kCaptionLabel, "q = 6.00"},
      {kCaptionNoName, "6.00"},
      {kCaptionTemplateName, "t*2 = 6.00"},
  };
  for (const Case& each : cases) {
    SetValueCaptionMode(c, each.mode, nullptr);
    EXPECT_EQ(Shown(c), each.shown) << each.mode;
  }
  SetValueCaptionMode(c, kCaptionCustom, MarkupFromPlainText("Double", 6, false));
  EXPECT_EQ(Shown(c), "Double = 6.00");
  SetValueCaptionMode(c, kCaptionLabel, nullptr);  // the caption is freed
  EXPECT_EQ(Shown(c), "q = 6.00");
  EXPECT_EQ(Measurement(c)->customCaption, nullptr);
}

// Units follow the calculation's unit powers; mixed powers show no unit; a value that is no
// number shows "undefined" without one.
TEST_F(CalculationText, UnitsFollowTheUnitPowers) {
  sketch_.sketch()->preferences.lengthUnit = 1;  // centimetres
  sketch_.sketch()->preferences.angleUnit = 1;   // degrees
  // A new calculation takes the precision for other values, whatever its units.
  sketch_.sketch()->preferences.precisions[0] = 1;
  sketch_.sketch()->preferences.precisions[1] = 0;
  sketch_.sketch()->preferences.precisions[2] = 3;
  ObjectRecord* d = sketch_.Parameter(2, kDistanceParameterCategory);
  ObjectRecord* angle = sketch_.Parameter(30, kAngleParameterCategory);
  ObjectRecord* scalar = sketch_.Parameter(-4);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(angle, nullptr);
  ASSERT_NE(scalar, nullptr);
  ASSERT_EQ(SetLabelText(d, "d", true), kResultSuccess);
  ASSERT_EQ(SetLabelText(angle, "a", true), kResultSuccess);
  ASSERT_EQ(SetLabelText(scalar, "s", true), kResultSuccess);
  struct Case {
    std::vector<ExpressionToken> tokens;
    const char* shown;
  };
  const Case cases[] = {
      {{kClassParentValue | 0, kTokenTimes, 3}, "q = 6.000 cm"},
      {{kClassParentValue | 0, kTokenTimes, kClassParentValue | 0}, "q = 4.000 (cm^2)"},
      {{kClassParentValue | 1, kTokenDivide, 2}, "q = 15.000deg"},
      {{kClassParentValue | 0, kTokenPlus, kClassParentValue | 1}, "q = 32.000"},  // mixed: no unit
      {{kClassParentValue | 0, kTokenDivide, kClassParentValue | 0}, "q = 1.000"},
      {{kClassFunction | 7, kClassParentValue | 2, kTokenCloseParenthesis}, "q = undefined"},  // sqrt(-4)
  };
  for (const Case& c : cases) {
    ObjectRecord* q = sketch_.Calculation(c.tokens, {d, angle, scalar});
    ASSERT_NE(q, nullptr) << c.shown;
    ASSERT_EQ(SetLabelText(q, "q", true), kResultSuccess);
    sketch_.Recompute(q);
    EXPECT_EQ(Shown(q), c.shown);
  }
}

// What other texts can show of a calculation (its value, its text, its formula, its label) and
// of a function (its definition, its label).
TEST_F(CalculationText, TextProvidersByForm) {
  ObjectRecord* t = sketch_.Parameter(3);
  ASSERT_EQ(SetLabelText(t, "t", true), kResultSuccess);
  ObjectRecord* q = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {t});
  ObjectRecord* f = sketch_.Calculation({kTokenVariable, kTokenPower, 2}, {}, kFormYOfX);
  ASSERT_NE(q, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(SetLabelText(q, "q", true), kResultSuccess);
  ASSERT_EQ(SetLabelText(f, "f", true), kResultSuccess);
  sketch_.Recompute(t);
  EXPECT_EQ(Shown(f), "f(x) = (x^2)");
  struct Case {
    ObjectRecord* object;
    std::int32_t count;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {q, 4, {"6.00", "q = 6.00", "t*2", "q"}},
      {f, 3, {"f(x) = (x^2)", "f(x) = (x^2)", "f"}},
  };
  for (const Case& c : cases) {
    const TextProviderTable* providers = ObjectTextProviders(c.object);
    ASSERT_NE(providers, nullptr);
    ASSERT_EQ(providers->itemCount(c.object), c.count);
    for (std::int32_t item = 0; item < c.count; ++item) {
      std::int32_t dropFont = 0;
      std::int32_t oneLine = 0;
      std::int32_t wrap = 0;
      std::int32_t fresh = 0;
      TextStyle style{};
      MarkupNode* tree = providers->itemMarkup(c.object, item, &dropFont, &oneLine, &wrap, &style, &fresh);
      ASSERT_NE(tree, nullptr) << item;
      EXPECT_EQ(PlainText(tree, kMarkupWriteChosenOnly), c.items[static_cast<std::size_t>(item)]) << item;
      if (fresh != 0) MarkupNodeFree(tree);
    }
  }
}

// New value texts go one below another, not on top of each other.
TEST_F(CalculationText, NewValueTextsArePlacedBelowTheLastOne) {
  sketch_.sketch()->windowRect = ShortRect{0, 0, 400, 300};
  ObjectRecord* first = sketch_.Parameter(1);
  ObjectRecord* second = sketch_.Calculation({kClassParentValue, kTokenPlus, 1}, {first});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(first->bounds.bottom, first->bounds.top);
  EXPECT_GE(second->bounds.top, first->bounds.bottom);
  EXPECT_EQ(second->bounds.left, first->bounds.left);
}

std::size_t ObjectCount(const SketchRecord* sketch) {
  std::size_t count = 0;
  for (const ObjectRecord* each = sketch->firstObject; each != nullptr; each = each->next) ++count;
  return count;
}

// Memory running out at any step of making a calculation and its text leaves either no new object
// or a whole one, whose text is complete once memory is back.
TEST_F(CalculationText, OutOfMemoryWhileMakingACalculationLeavesAWholeSketch) {
  ObjectRecord* t = sketch_.Parameter(3);
  ASSERT_EQ(SetLabelText(t, "t", true), kResultSuccess);
  const std::size_t before = ObjectCount(sketch_.sketch());
  bool completed = false;
  for (int failing = 1; failing < 80 && !completed; ++failing) {
    ObjectRecord* q = nullptr;
    {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(failing);
      q = sketch_.Calculation({kClassParentValue, kTokenTimes, 2}, {t});
      completed = allocator.Failures() == 0;
    }
    if (q == nullptr) {
      EXPECT_EQ(ObjectCount(sketch_.sketch()), before) << failing;
      continue;
    }
    EXPECT_EQ(ObjectCount(sketch_.sketch()), before + 1) << failing;
    SetValueCaptionMode(q, kCaptionTemplateName, nullptr);
    EXPECT_EQ(Shown(q), "t*2 = 6.00") << failing;
    EXPECT_EQ(CalculationSketch::Value(q), 6) << failing;
    DeleteSketchObject(q, true, true);
  }
  EXPECT_TRUE(completed);
}

}  // namespace
