// An Animate button over a parameter starts from the parameter's own motion settings, and takes
// them again when the parameter's kind no longer matches its record.
#include <gtest/gtest.h>

#include "core/expr/parameter_animation_settings.h"
#include "core/expr/parameters.h"
#include "core/geometry/packed_real.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "tests/support/calculation_sketch.h"

namespace {

// Builds Animate buttons over a parameter and reads back the packed settings record a button holds
// for its first target. The fixture hooks InitParameterAnimationSettings in as the source for
// parameter targets before each test and clears it afterwards, so later tests do not inherit it.
// The hook must be in place before AnimateButton runs, since constructing the button fills the
// record.
class ParameterAnimation : public ::testing::Test {
 protected:
  void SetUp() override { SetParameterAnimationSource(InitParameterAnimationSettings); }
  void TearDown() override { SetParameterAnimationSource(nullptr); }

  static ObjectRecord* AnimateButton(ObjectRecord* target) {
    ButtonAttributes attributes{};
    attributes.action = kButtonAnimate;
    PointerList targets = 0;
    PointerListAppend(&targets, target);
    CreationOptions options;
    options.allowReuse = false;
    return ConstructObject(ActionButtonConstruction, &attributes, targets, 0, options).object;
  }

  CalculationSketch sketch;
};

TEST_F(ParameterAnimation, ANewButtonTakesTheParametersOwnSettings) {
  ObjectRecord* t = sketch.Parameter(3);
  SetParameterSettings(t, ParameterSettingsView{2, 8, 3, 4, 1, false, 1});
  ObjectRecord* button = AnimateButton(t);
  ASSERT_NE(button, nullptr);
  const AnimationSettingsRecord* record = AnimationSettingsOf(button, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->rangeLow), 2);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->rangeHigh), 8);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->speed), 3);
  // The record's step holds the view's period, 4, and not its keyboard step, 1.
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->step), 4);
  EXPECT_NE(record->flags & kAnimateDiscrete, 0u);
  EXPECT_EQ((record->flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBackward);
  EXPECT_EQ((record->flags & kAnimateUnitMask) >> kAnimateUnitShift, kAnimateUnitNone);
}

TEST_F(ParameterAnimation, AKindThatChangedRebuildsTheRecord) {
  ObjectRecord* t = sketch.Parameter(3);
  ObjectRecord* button = AnimateButton(t);
  AnimationSettingsRecord* record = AnimationSettingsOf(button, 0);
  // 9 differs from the parameter's own rate, so it survives only if validation leaves the record
  // untouched.
  record->speed = EncodePackedReal(9);
  ValidateAnimationSettings(button);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->speed), 9) << "the kind still matches: kept";
  // Writing the category directly leaves a record without a unit over a distance parameter, the
  // mismatch that triggers a rebuild. The same record pointer is read again below, so the rebuild
  // has to happen in place.
  t->category = kDistanceParameterCategory;
  ValidateAnimationSettings(button);
  EXPECT_EQ((record->flags & kAnimateUnitMask) >> kAnimateUnitShift, kAnimateUnitDistance);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->speed), GetParameterSettings(t, true).rate);
}

}  // namespace
