// The sentences that say how each target of an Animate button moves, by the kind of target and
// its settings: direction words by path, speed words, once-only and the parameter's range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/geometry/packed_real.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/buttons/animation_descriptions.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/program_constructions.h"

namespace {

// Objects named by their label in brackets, so that the sentence's own words stand out.
void NoCategoryName(std::int32_t, std::int32_t, std::int32_t, char* buffer, std::int32_t) { buffer[0] = 0; }
// Returns what snprintf returns: the length the whole label needs, even when the buffer cuts it.
std::int32_t BracketedLabel(ObjectRecord* object, std::int32_t, std::int32_t, char* buffer, std::int32_t size, bool) {
  return std::snprintf(buffer, static_cast<std::size_t>(size), "[%s]", ObjectLabelText(object));
}
const char* PlainLabel(ObjectRecord* object, std::int32_t, std::int32_t* length) {
  *length = ObjectLabelTextLength(object);
  return ObjectLabelText(object);
}
// The category name is left empty, so no such word can slip into the sentences. Both label
// functions read the same text, one with brackets and one without.
constexpr ObjectTemplateTexts kBracketed{NoCategoryName, BracketedLabel, PlainLabel};

// Moves a direction value up to its own bits of the flags word, so that OR can join it with single
// bits such as kAnimateOnceOnly.
std::uint32_t Direction(std::uint32_t direction) { return direction << kAnimateDirectionShift; }

TEST(AnimationDescriptions, EachTargetSaysHowItMoves) {
  CalculationSketch sketch;
  // The table in place is kept, because the setting outlasts this test; the last statement puts it
  // back.
  const ObjectTemplateTexts* previous = SetObjectTemplateTexts(&kBracketed);
  ObjectRecord* a = ProgramFreePoint(10, 10);
  ObjectRecord* centre = ProgramFreePoint(100, 100);
  ObjectRecord* rim = ProgramFreePoint(150, 100);
  ObjectRecord* c = ProgramConstruct(CircleByCentreAndPointConstruction, {centre, rim});
  ObjectRecord* onCircle =
      ProgramConstruct(PointOnObjectConstruction, {c}, PathRowOfObject(c)->parameterWords);
  ObjectRecord* s = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, rim});
  ObjectRecord* onSegment = ProgramConstruct(PointOnObjectConstruction, {s}, PathRowOfObject(s)->parameterWords);
  ObjectRecord* m = ProgramConstruct(MidpointConstruction, {s});
  ObjectRecord* t = sketch.Parameter(3);
  ObjectRecord* u = sketch.Parameter(4);
  // The first entry alone spells out std::pair: the list's element type is deduced from it, and
  // the braced entries convert to that type. The paths c and s are no targets but need labels,
  // since the sentences for B and C name them.
  for (auto [object, name] : {std::pair{a, "A"}, {onCircle, "B"}, {onSegment, "C"}, {m, "M"}, {c, "c"}, {s, "s"},
                              {t, "t"}, {u, "u"}}) {
    EXPECT_EQ(SetLabelText(object, name, false), kResultSuccess);
  }
  ButtonAttributes attributes{};
  attributes.action = kButtonAnimate;
  PointerList targets = 0;
  // This order fixes the numbers below: settings count from 0 and descriptions from 1, so
  // onSegment has settings 2 and description 3.
  for (ObjectRecord* target : {a, onCircle, onSegment, m, t, u}) PointerListAppend(&targets, target);
  CreationOptions options;
  options.allowReuse = false;
  ObjectRecord* button = ConstructObject(ActionButtonConstruction, &attributes, targets, 0, options).object;
  ASSERT_NE(button, nullptr);
  AnimationSettingsOf(button, 1)->flags = Direction(kAnimateBackward) | kAnimateOnceOnly;
  AnimationSettingsOf(button, 2)->flags = Direction(kAnimateBidirectional) | kAnimateOnceOnly;
  // The stored speed is three times the one in the sentence, so 6 reads as speed 2.
  AnimationSettingsOf(button, 2)->speed = EncodePackedReal(6);
  for (std::uint32_t i : {4u, 5u}) {
    AnimationSettingsOf(button, i)->rangeLow = EncodePackedReal(0);
    AnimationSettingsOf(button, i)->rangeHigh = EncodePackedReal(100);
  }
  AnimationSettingsOf(button, 4)->flags = Direction(kAnimateForward);
  // The discrete bit leaves no trace in the sentence for u, whose direction is random.
  AnimationSettingsOf(button, 5)->flags = Direction(kAnimateRandom) | kAnimateOnceOnly | kAnimateDiscrete;
  const std::string expected[] = {
      "[A] randomly on the plane at medium speed.",
      "[B] clockwise around [c] at medium speed (once only).",
      "[C] bidirectionally along [s] at speed 2.",
      "[M] by animating its parents.",
      "t increasing continuously from 0 to 100.",
      "u randomly between 0 and 100 (once only).",
  };
  for (std::int32_t n = 1; n <= 6; ++n) {
    char text[256];
    const std::int32_t length = DescribeAnimationTarget(button, n, text, sizeof text);
    EXPECT_EQ(text, expected[n - 1]) << n;
    EXPECT_EQ(length, static_cast<std::int32_t>(expected[n - 1].size())) << n;
  }
  // The first sentence has 42 characters, so at most 11 of them fit here with the terminating
  // zero. Without that zero the std::string below would read past the array.
  char small[12];
  DescribeAnimationTarget(button, 1, small, sizeof small);
  EXPECT_LT(std::string(small).size(), sizeof small) << "cut to the buffer";
  // Starts as x, so that an empty string afterwards shows the call wrote to the buffer even for a
  // number past the six targets.
  char none[8] = "x";
  EXPECT_EQ(DescribeAnimationTarget(button, 7, none, sizeof none), 0);
  EXPECT_STREQ(none, "");
  SetObjectTemplateTexts(previous);
}

}  // namespace
