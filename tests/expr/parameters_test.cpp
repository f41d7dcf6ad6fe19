// Parameters: a value written as calculator tokens, the bare-number test, the settings with their
// defaults and clamping, value changes with and without undo, older-format creation and the
// parameter dialog's core side.
#include "core/expr/parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/expr/parameter_dialog.h"
#include "core/foundation/memory.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Exercises parameters from their token form up to the dialog that creates and edits them. A value
// becomes calculator tokens, such tokens make a calculation, and a calculation that is a bare
// number is treated as a parameter with motion settings of its own. Many expectations depend on
// the unit preferences of the current sketch, so those tests set them before they create or read a
// parameter. Settings are checked both in the units shown to the user and in internal units,
// pixels and radians.
constexpr ExpressionToken kPoint = kTokenDecimalPoint;
constexpr ExpressionToken kNeg = kTokenNegate;
constexpr ExpressionToken kTimes = kTokenTimes;
constexpr ExpressionToken kPower = kTokenPower;

std::vector<ExpressionToken> TokensOf(const ExpressionDefinition& definition) {
  return std::vector<ExpressionToken>(definition.tokens, definition.tokens + definition.tokenCount);
}

// One token buffer serves all conversions in a test: the converter writes into it within the room
// it is told of, and the fixture owns and frees it.
class ParameterTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The units are fixed because a unit token carries the unit's number: preference 1 gives
    // kTokenAngleUnit + 1 in the cases below.
    sketch_.sketch()->preferences.angleUnit = 1;   // degrees
    sketch_.sketch()->preferences.lengthUnit = 1;  // centimetres
    definition_ = ExpressionDefinition{0, 0, AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, 0)};
  }
  void TearDown() override { FreeCoreMemory(definition_.tokens); }

  CalculationSketch sketch_;
  ExpressionDefinition definition_{};
};

TEST_F(ParameterTokens, ValuesBecomeDigitsPointsUnitsAndExponents) {
  struct Case {
    double value;
    std::int32_t category;
    std::vector<ExpressionToken> tokens;
  };
  // Very small and very large values use a power of ten: 0.000012345 becomes 1.2345 * 10 ^ -5,
  // twelve tokens, while 100 stays as three digits. The unit follows the mantissa and comes before
  // the power, so 1.5e12 centimetres reads 1.5, unit, * 10 ^ 12.
  const Case cases[] = {
      {0.000012345, kParameterCategory, {1, kPoint, 2, 3, 4, 5, kTimes, 1, 0, kPower, kNeg, 5}},
      {2.5, kParameterCategory, {2, kPoint, 5}},
      {100, kParameterCategory, {1, 0, 0}},
      {0, kParameterCategory, {0}},
      {-2.5, kParameterCategory, {kNeg, 2, kPoint, 5}},
      {30, kAngleParameterCategory, {3, 0, kTokenAngleUnit + 1}},
      {1.5e12, kDistanceParameterCategory, {1, kPoint, 5, kTokenLengthUnit + 1, kTimes, 1, 0, kPower, 1, 2}},
      {-1.5e-300, kParameterCategory, {kNeg, 1, kPoint, 5, kTimes, 1, 0, kPower, kNeg, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(NumberToCalculatorTokens(&definition_, kParameterTokenRoom, c.value, c.category)) << c.value;
    EXPECT_EQ(TokensOf(definition_), c.tokens) << c.value;
    EXPECT_EQ(definition_.form, kFormCalculation);
  }
}

TEST_F(ParameterTokens, EveryTokenIsCountedBeforeAnyIsWritten) {
  // 1.5e-300 takes eleven tokens although its mantissa has three characters.
  definition_.tokens[10] = 0x7777;
  // Slot 10 is the eleventh, just past a room of ten, so the marker in it would reveal an overrun.
  // The count starts at 0 to show that a refused call leaves it alone. The eleven tokens are 1 . 5
  // * 1 0 ^ negate 3 0 0.
  definition_.tokenCount = 0;
  EXPECT_FALSE(NumberToCalculatorTokens(&definition_, 10, 1.5e-300, kParameterCategory));
  EXPECT_EQ(definition_.tokenCount, 0);
  EXPECT_EQ(definition_.tokens[10], 0x7777);
  EXPECT_TRUE(NumberToCalculatorTokens(&definition_, 11, 1.5e-300, kParameterCategory));
  EXPECT_EQ(definition_.tokenCount, 11);
  // 2.5 takes three tokens, so a room of two is refused and the count stays at 11 from the call
  // before.
  EXPECT_FALSE(NumberToCalculatorTokens(&definition_, 2, 2.5, kParameterCategory));
  EXPECT_EQ(definition_.tokenCount, 11);
  EXPECT_TRUE(NumberToCalculatorTokens(&definition_, 3, 2.5, kParameterCategory));
  // A value that is no number has no tokens.
  EXPECT_FALSE(NumberToCalculatorTokens(&definition_, kParameterTokenRoom, std::numeric_limits<double>::infinity(),
                                        kParameterCategory));
  EXPECT_FALSE(NumberToCalculatorTokens(&definition_, kParameterTokenRoom, std::nan(""), kParameterCategory));
  // Still 3 from 2.5: neither infinity nor NaN touched the count.
  EXPECT_EQ(definition_.tokenCount, 3);
}

TEST(ParameterPlainNumbers, OnlyBareNumbersArePlain) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(2);
  struct Case {
    std::vector<ExpressionToken> tokens;
    bool plain;
  };
  const Case cases[] = {
      {{5}, true},
      {{kTokenMinus, 5}, true},                                  // 5, negate
      {{1, 2, kTimes, 1, 0, kPower, 3}, true},                   // 12 * 10 ^ 3
      {{kNeg, 1, 2, kTimes, 1, 0, kPower, kNeg, 3}, true},         // negative literals
      {{kTokenMinus, 1, 2, kTimes, 1, 0, kPower, 3}, false},       // the sign applies to 12 alone
      {{1, kTimes, 1, 0, kPower, 1, 0}, false},                  // the exponent shares the base's literal
      {{2, kTokenPlus, 3}, false},
      {{kTokenPi}, true},
  };
  for (const Case& c : cases) {
    ObjectRecord* object = sketch.Calculation(c.tokens, {});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(IsPlainNumberCalculation(object), c.plain) << c.tokens.size();
    // The category given at creation agrees with the bare-number test: a bare number becomes a
    // parameter, and other calculations here become plain measurements.
    EXPECT_EQ(object->category, c.plain ? kParameterCategory : kPlainMeasurementCategory);
  }
  // A lone reference to the parent has a simple value, 2, but it depends on another object and so
  // is no bare number.
  ObjectRecord* ofParent = sketch.Calculation({kClassParentValue}, {a});
  ASSERT_NE(ofParent, nullptr);
  EXPECT_FALSE(IsPlainNumberCalculation(ofParent));
  ObjectRecord* function = sketch.Calculation({kTokenVariable}, {}, kFormYOfX);
  ASSERT_NE(function, nullptr);
  EXPECT_FALSE(IsPlainNumberCalculation(function));
}

// Both views list minimum, maximum, rate, period, keyboard step, continuous and direction, in that
// order.
struct SettingsCase {
  ParameterSettingsView given;
  ParameterSettingsView stored;
};

TEST(ParameterSettingsTest, OutOfRangeSettingsAreMadeUsable) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(0);
  // Equal ends are pulled apart by lowering the minimum (10, 10 gives 9, 10) and reversed ends are
  // swapped. A negative rate loses its sign, and with direction 0 it also turns the direction to
  // 1, while direction 2 stays. Zero rates and steps become 1. Rates are capped at 500000, periods
  // kept within 0.001 to 3600, and both ends within a million of zero.
  const SettingsCase cases[] = {
      {{10, 10, 1, 1, 1, true, 2}, {9, 10, 1, 1, 1, true, 2}},
      {{20, 10, 1, 1, 1, true, 2}, {10, 20, 1, 1, 1, true, 2}},
      {{0, 1, -3, 1, 1, true, 0}, {0, 1, 3, 1, 1, true, 1}},
      {{0, 1, -3, 1, 1, true, 2}, {0, 1, 3, 1, 1, true, 2}},
      {{0, 1, 0, 0, -2, false, 0}, {0, 1, 1, 0.001, 2, false, 0}},
      {{0, 1, 1e9, 1e5, 0, true, 0}, {0, 1, 500000, 3600, 1, true, 0}},
      {{-5e6, 5e6, 1, 1, 1, true, 0}, {-1e6, 1e6, 1, 1, 1, true, 0}},
      // Both ends beyond the same limit: still a domain, inside the limits.
      {{2e6, 3e6, 1, 1, 1, true, 0}, {999999, 1e6, 1, 1, 1, true, 0}},
      {{-3e6, -2e6, 1, 1, 1, true, 0}, {-1e6, -999999, 1, 1, 1, true, 0}},
      {{5e6, 5e6, 1, 1, 1, true, 0}, {999999, 1e6, 1, 1, 1, true, 0}},
  };
  for (const SettingsCase& c : cases) {
    // One parameter serves all the cases, because each call replaces the whole set of settings.
    SetParameterSettings(p, c.given);
    const ParameterSettingsView stored = GetParameterSettings(p, true);
    EXPECT_EQ(stored.minimum, c.stored.minimum) << c.given.minimum << " " << c.given.maximum;
    EXPECT_EQ(stored.maximum, c.stored.maximum) << c.given.minimum << " " << c.given.maximum;
    EXPECT_EQ(stored.rate, c.stored.rate);
    EXPECT_EQ(stored.period, c.stored.period);
    EXPECT_EQ(stored.keyboardStep, c.stored.keyboardStep);
    EXPECT_EQ(stored.continuous, c.stored.continuous);
    EXPECT_EQ(stored.direction, c.stored.direction);
  }
}

TEST(ParameterSettingsTest, OtherMotionFlagsAreKept) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(0);
  // 0x80 stands for a bit that the settings do not own. The setter has to merge its discrete and
  // direction bits into the flags, since a plain assignment would lose this one.
  Calculation(p)->parameter.motionFlags |= 0x80;
  SetParameterSettings(p, ParameterSettingsView{0, 1, 1, 1, 1, false, 1});
  EXPECT_EQ(Calculation(p)->parameter.motionFlags, 0x80u | kDiscreteMotion | 1u);
}

TEST(ParameterSettingsTest, DefaultsByKindAndUnit) {
  CalculationSketch sketch;
  sketch.sketch()->preferences.lengthUnit = kUnitCentimetres;
  struct Case {
    std::int32_t category;
    std::int32_t angleUnit;
    ParameterSettingsView shown;
  };
  // Angle defaults follow the angle unit: 360, 45 and 5 degrees under units 1 and 2 become 2 pi,
  // pi / 4 and pi / 36 under unit 0. The period is a number of its own and stays 1.
  const Case cases[] = {
      {kParameterCategory, 1, {-100, 100, 1, 1, 1, true, 2}},
      {kDistanceParameterCategory, 1, {0, 100, 1, 1, 1, true, 2}},
      {kAngleParameterCategory, 1, {0, 360, 45, 1, 5, true, 0}},
      {kAngleParameterCategory, 2, {0, 360, 45, 1, 5, true, 0}},
      {kAngleParameterCategory, 0, {0, 6.2831853071796, 0.78539816339745, 1, 0.0872664625997165, true, 0}},
  };
  for (const Case& c : cases) {
    sketch.sketch()->preferences.angleUnit = c.angleUnit;
    ObjectRecord* p = sketch.Parameter(1, c.category);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->category, c.category);
    // Passing false asks for the settings in the user's units; true, as used further down, asks
    // for internal ones.
    const ParameterSettingsView shown = GetParameterSettings(p, false);
    EXPECT_NEAR(shown.minimum, c.shown.minimum, 1e-9) << c.category << " " << c.angleUnit;
    EXPECT_NEAR(shown.maximum, c.shown.maximum, 1e-9) << c.category << " " << c.angleUnit;
    EXPECT_NEAR(shown.rate, c.shown.rate, 1e-9);
    EXPECT_EQ(shown.period, c.shown.period);
    EXPECT_NEAR(shown.keyboardStep, c.shown.keyboardStep, 1e-9);
    EXPECT_TRUE(shown.continuous);
    EXPECT_EQ(shown.direction, c.shown.direction);
  }
  // Internal units: a distance in pixels, an angle in radians.
  sketch.sketch()->preferences.angleUnit = 1;
  ObjectRecord* distance = sketch.Parameter(1, kDistanceParameterCategory);
  // The shown maximum of 100 centimetres is scaled by the pixels in one centimetre.
  EXPECT_NEAR(GetParameterSettings(distance, true).maximum, 100 * PixelsPerUnit[kUnitCentimetres], 1e-9);
  ObjectRecord* angle = sketch.Parameter(1, kAngleParameterCategory);
  EXPECT_NEAR(GetParameterSettings(angle, true).maximum, 6.2831853071796, 1e-9);
}

TEST(ParameterValues, SettingAValueWithAndWithoutUndo) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(3);
  // A dependent calculation shows whether a new value reaches the parameter's children.
  ObjectRecord* twice = sketch.Calculation({kClassParentValue, kTimes, 2}, {p});
  ASSERT_TRUE(SetParameterValue(p, 4, false));
  // Without undo the test recomputes the children itself. The undoable call further down needs no
  // such step: twice already reads 0.5 when it returns.
  sketch.Recompute(p);
  EXPECT_EQ(GetParameterValue(p), 4);
  EXPECT_EQ(CalculationSketch::Value(twice), 8);
  EXPECT_EQ(sketch.sketch()->undoHead, nullptr);

  ASSERT_TRUE(SetParameterValue(p, 0.25, true));
  EXPECT_EQ(GetParameterValue(p), 0.25);
  EXPECT_EQ(CalculationSketch::Value(twice), 0.5);
  ASSERT_NE(sketch.sketch()->undoHead, nullptr);
  // True undoes and false redoes, so the value goes back to 4 and then to 0.25 again, with the
  // dependent calculation following the undo.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(GetParameterValue(p), 4);
  EXPECT_EQ(CalculationSketch::Value(twice), 8);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(GetParameterValue(p), 0.25);

  // A value that cannot be written as tokens is refused, and the parameter keeps its last one.
  EXPECT_FALSE(SetParameterValue(p, std::numeric_limits<double>::infinity(), false));
  EXPECT_EQ(GetParameterValue(p), 0.25);
}

TEST(ParameterValues, AnAngleParameterKeepsItsUnitAcrossValues) {
  CalculationSketch sketch;
  sketch.sketch()->preferences.angleUnit = 1;
  ObjectRecord* angle = sketch.Parameter(30, kAngleParameterCategory);
  EXPECT_EQ(GetParameterValue(angle), 30);
  ASSERT_TRUE(SetParameterValue(angle, 45, false));
  sketch.Recompute(angle);
  EXPECT_EQ(angle->category, kAngleParameterCategory);
  EXPECT_NEAR(GetParameterValue(angle), 45, 1e-9);
  // The stored tokens name degrees, so a change of preference alters how the angle is reported but
  // not the angle itself: 45 degrees now reads as about 0.785 radians.
  sketch.sketch()->preferences.angleUnit = 0;
  sketch.Recompute(angle);
  EXPECT_NEAR(GetParameterValue(angle), 45 * 3.1415926535898 / 180, 1e-9);
}

TEST(ParameterValues, OlderFilesCreateFreeParameters) {
  CalculationSketch sketch;
  ObjectRecord* p = CreateParameter(0x00FF00, kDistanceParameterCategory, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(p->objectClass, kCalculationClass);
  EXPECT_EQ(p->category, kDistanceParameterCategory);
  EXPECT_EQ(p->colour, 0x00FF00u);
  EXPECT_TRUE(IsParameter(p));
  EXPECT_NEAR(GetParameterSettings(p, false).maximum, 100, 1e-9);
  // NaN has no token form, so no object is created and the answer is null.
  EXPECT_EQ(CreateParameter(0, kParameterCategory, std::nan("")), nullptr);
}

TEST(ParameterValues, KindFollowsTheFirstLiteral) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(2);
  ASSERT_TRUE(SetParameterValue(p, 2, false));
  // The caption mode is cleared so that the kCaptionLabel seen below must come from
  // UpdateParameterKind, which sets it even when the kind is unchanged.
  Calculation(p)->measurement.captionMode = 0;
  SetParameterSettings(p, ParameterSettingsView{-3, 3, 2, 1, 0.5, true, 1});
  UpdateParameterKind(p, false, false);
  EXPECT_EQ(p->category, kParameterCategory);
  EXPECT_EQ(GetParameterSettings(p, true).maximum, 3);  // same kind, no reset
  EXPECT_EQ(Calculation(p)->measurement.captionMode, kCaptionLabel);
  // With true as the second argument the defaults return although the kind is the same: the
  // maximum goes from 3 back to 100.
  UpdateParameterKind(p, true, false);
  EXPECT_EQ(GetParameterSettings(p, true).maximum, 100);
}

TEST(ParameterDialog, CreatingFillsTheDefinitionAndTheName) {
  CalculationSketch sketch;
  sketch.sketch()->preferences.angleUnit = 1;
  ScriptedDialogs dialogs;
  std::string title;
  // Just one answer is scripted. The first run uses it, and the second run below gets 0, the
  // result for Cancel.
  dialogs.Answer(1, [&title](ParameterDialogRecord* dialog) {
    title = dialog->title;
    EXPECT_STREQ(dialog->name, "t[1]");
    EXPECT_EQ(dialog->value, 1);
    EXPECT_EQ(dialog->unitKind, kUnitKindScalar);
    EXPECT_EQ(dialog->unitKindState, 3);
    dialog->value = 2.5;
    dialog->unitKind = kUnitKindAngle;
    std::strcpy(dialog->name, "speed");
  });
  ExpressionDefinition definition{0, 0, AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, 0)};
  char name[kParameterNameSize] = "t[1]";
  // With no parameter to edit, the result goes into the caller's definition and name. The caller
  // allocated the token buffer and frees it at the end.
  EXPECT_EQ(RunParameterDialog(nullptr, &definition, name, kParameterTokenRoom), 1);
  EXPECT_EQ(title, "New Parameter");
  EXPECT_EQ(TokensOf(definition), (std::vector<ExpressionToken>{2, kPoint, 5, kTokenAngleUnit + 1}));
  EXPECT_STREQ(name, "speed");
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kParameterDialog.number);
  EXPECT_EQ(dialogs.Calls()[0].helpTopic, kNewParameterHelp);

  // Cancel changes nothing.
  definition.tokenCount = 0;
  // The count was reset beforehand, so tokens written by a cancelled run would show.
  EXPECT_EQ(RunParameterDialog(nullptr, &definition, name, kParameterTokenRoom), 0);
  EXPECT_EQ(definition.tokenCount, 0);
  FreeCoreMemory(definition.tokens);
}

TEST(ParameterDialog, EditingChangesTheValueAsOneUndoableStep) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(3, kDistanceParameterCategory);
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](ParameterDialogRecord* dialog) {
    EXPECT_STREQ(dialog->title, "Edit Parameter Value");
    EXPECT_EQ(dialog->unitKind, kUnitKindDistance);
    EXPECT_EQ(dialog->unitKindState, 0);
    EXPECT_NEAR(dialog->value, 3, 1e-9);
    dialog->value = 7;
  });
  char name[kParameterNameSize] = "";
  // Here the parameter is given and the definition is null, so the new value goes straight into
  // the object.
  EXPECT_EQ(RunParameterDialog(p, nullptr, name, kParameterTokenRoom), 1);
  EXPECT_EQ(dialogs.Calls()[0].helpTopic, kEditParameterHelp);
  EXPECT_NEAR(GetParameterValue(p), 7, 1e-9);
  EXPECT_EQ(p->category, kDistanceParameterCategory);
  // A single undo brings back 3, so the whole edit has to be logged as one step.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_NEAR(GetParameterValue(p), 3, 1e-9);
}

}  // namespace
