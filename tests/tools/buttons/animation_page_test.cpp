// The Animate page: which controls apply to each kind of target, loading a chosen target's
// settings into the controls and storing them back, with the reload asked when the controls
// that apply change.
#include <gtest/gtest.h>

#include "core/foundation/pointer_list.h"
#include "core/geometry/packed_real.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/tools/buttons/animation_page.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/program_constructions.h"

namespace {

std::uint32_t Direction(std::uint32_t direction) { return direction << kAnimateDirectionShift; }

// Makes one target of each kind the page tells apart. The sketch is a member, so it exists before
// SetUp builds the objects.
class AnimationPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Also the circle's centre and an end of the segment; it still counts as free, since they are
    // built on it and not it on them.
    free_ = ProgramFreePoint(10, 10);
    ObjectRecord* rim = ProgramFreePoint(60, 10);
    ObjectRecord* c = ProgramConstruct(CircleByCentreAndPointConstruction, {free_, rim});
    onCircle_ = ProgramConstruct(PointOnObjectConstruction, {c}, PathRowOfObject(c)->parameterWords);
    ObjectRecord* s = ProgramConstruct(SegmentThroughTwoPointsConstruction, {free_, rim});
    onSegment_ = ProgramConstruct(PointOnObjectConstruction, {s}, PathRowOfObject(s)->parameterWords);
    // Neither free nor on a path: its position follows wholly from the segment.
    midpoint_ = ProgramConstruct(MidpointConstruction, {s});
    parameter_ = sketch_.Parameter(2);
  }

  CalculationSketch sketch_;
  ObjectRecord* free_ = nullptr;
  ObjectRecord* onCircle_ = nullptr;
  ObjectRecord* onSegment_ = nullptr;
  ObjectRecord* midpoint_ = nullptr;
  ObjectRecord* parameter_ = nullptr;
};

TEST_F(AnimationPage, TheControlsThatApplyFollowTheTargetAndItsSettings) {
  struct Case {
    const char* what;
    ObjectRecord* target;
    std::uint32_t flags;
    double speed;
    // A set of bits, best read by what changes between rows: speed 7 instead of 3 adds 0x00100000
    // for the free point, back and forth takes 0x00008000 from the point on a segment, and
    // discrete swaps 0x00400000 for 0x00800000 on the parameter.
    std::uint32_t mask;
  } const cases[] = {
      {"free point", free_, 0, 3, 0x02010000},
      {"free point, custom speed", free_, 0, 7, 0x02110000},
      {"on a circle", onCircle_, 0, 3, 0x04058000},
      {"on a segment", onSegment_, 0, 1, 0x00078000},
      {"on a segment, back and forth", onSegment_, Direction(kAnimateBidirectional), 5, 0x00070000},
      {"other point", midpoint_, 0, 3, 0x80000000},
      {"parameter", parameter_, 0, 3, 0x18648000},
      {"parameter, discrete", parameter_, kAnimateDiscrete, 3, 0x18A48000},
      {"parameter, random once", parameter_, Direction(kAnimateRandom) | kAnimateOnceOnly, 3,
       0x38048000},
  };
  for (const Case& c : cases) EXPECT_EQ(AnimationPageMask(c.target, c.flags, c.speed), c.mask) << c.what;
}

TEST_F(AnimationPage, AChosenTargetIsShownThenItsEditsAreStored) {
  // Record i belongs to target i + 1, as the page counts its targets from 1.
  AnimationSettingsRecord records[2] = {DefaultAnimationSettings(), DefaultAnimationSettings()};
  PointerList targets = 0;
  PointerListAppend(&targets, onCircle_);
  PointerListAppend(&targets, parameter_);
  // All zero, so the shown target starts as 0, which is no target, and the first exchange finds
  // target 1 newly chosen.
  DialogValue page[kAnimationPageValueCount] = {};
  // The page holds the address of the records, so edits land straight in this array.
  page[kPageSettings].value.pointer = records;
  page[kPageTargets].value.integer = targets;
  page[kPageChosenTarget].value.integer = 1;
  EXPECT_EQ(ExchangeAnimationSettings(page), 1) << "the first load";
  EXPECT_EQ(page[kPageShownTarget].value.integer, 1);
  EXPECT_EQ(page[kPageSpeedChoice].value.integer, 1) << "medium";
  EXPECT_EQ(page[kPageDirection].flags, kDialogValueShown | kDialogValueEnabled);
  EXPECT_EQ(page[kPageRangeStart].flags, 0);
  EXPECT_EQ(ExchangeAnimationSettings(page), 0) << "nothing changed";
  page[kPageSpeedChoice].value.integer = 3;  // custom
  EXPECT_EQ(ExchangeAnimationSettings(page), 1) << "the custom speed field now applies";
  EXPECT_NE(records[0].flags & kAnimateCustomSpeed, 0u);
  EXPECT_EQ(page[kPageCustomSpeed].flags, kDialogValueShown | kDialogValueEnabled);
  page[kPageCustomSpeed].value.real = 2;
  page[kPageDirection].value.integer = kAnimateBackward;
  // The new speed and direction change what is stored but not which controls apply, so no reload
  // is asked.
  EXPECT_EQ(ExchangeAnimationSettings(page), 0);
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[0].speed), 6) << "three times what is shown";
  EXPECT_EQ((records[0].flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBackward);

  page[kPageChosenTarget].value.integer = 2;
  EXPECT_EQ(ExchangeAnimationSettings(page), 1);
  EXPECT_EQ(page[kPageRangeStart].flags, kDialogValueShown | kDialogValueEnabled);
  // Ends of 8 and 2, a period of 0 and a step of -2 are all put right in one exchange.
  page[kPageRangeStart].value.real = 8;
  page[kPageRangeEnd].value.real = 2;
  page[kPageSeconds].value.real = 0;
  page[kPageStep].value.real = -2;
  ExchangeAnimationSettings(page);
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[1].rangeLow), 2) << "reversed ends are swapped";
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[1].rangeHigh), 8);
  // For a parameter the record's step holds the period in seconds, and its speed holds the size of
  // a step.
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[1].step), 1) << "no period of 0 seconds";
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[1].speed), 2) << "the step's size";
  // A range needs some width, so the upper end becomes 5 + 1 = 6.
  page[kPageRangeStart].value.real = 5;
  page[kPageRangeEnd].value.real = 5;
  ExchangeAnimationSettings(page);
  EXPECT_DOUBLE_EQ(DecodePackedReal(records[1].rangeHigh), 6) << "equal ends become a range of 1";
  // There are two targets, so no record stands behind this number.
  page[kPageChosenTarget].value.integer = 3;
  EXPECT_EQ(ExchangeAnimationSettings(page), 0) << "no such target";
  // The page carries the same list handle, so the list is freed only after the last exchange.
  PointerListFree(&targets);
}

}  // namespace
