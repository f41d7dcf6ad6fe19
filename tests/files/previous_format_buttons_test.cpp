// Action buttons of the previous format opened through the document reader: hide and show,
// move, animate and presentation buttons acting on their targets.
#include <gtest/gtest.h>

#include "core/model/sketch/object_label_block.h"
#include "tests/files/previous_format_documents.h"

namespace {

using namespace previous_format_documents;

// Objects are numbered from 1 in a stored parent list but from 0 in opened.objects, so the file's
// points 1 and 2 are objects[0] and objects[1], and the two buttons added after them are
// objects[2] and objects[3].
TEST_P(PreviousFormatDocuments, HideAndShowButtonsActOnTheirTargets) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  file.Add(PreviousPoint(file, 5, 5));
  file.Add(PreviousPoint(file, 9, 9));
  // Block kind 1 must open as a show button and kind 2 as a hide button; adding them in this order
  // is what lets the checks below tell them apart by index.
  for (std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
    PreviousObject button;
    button.oldClass = 7;
    button.kind = 19;
    button.construction = 28;
    button.label = kind == 1 ? "Show" : "Hide";
    button.box[0] = 200;
    button.box[1] = 40;
    // Stored last first: the opened button must list point 1 as parent 0 and point 2 as parent 1.
    button.parents = {2, 1};
    button.block = file.ButtonBlock(kind);
    file.Add(button);
  }
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*>& objects = opened.objects;
  ASSERT_EQ(objects.size(), 4u);
  for (int i : {2, 3}) {
    ObjectRecord* button = objects[static_cast<std::size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(button->objectClass, kActionButtonClass);
    EXPECT_EQ(ButtonData(button)->action, i == 2 ? kButtonShow : kButtonHide);
    EXPECT_EQ(ObjectParent(button, 0), objects[0]);
    EXPECT_EQ(ObjectParent(button, 1), objects[1]);
    EXPECT_EQ(std::string(ObjectLabelText(button)), i == 2 ? "Show" : "Hide");
    EXPECT_EQ(button->bounds.left, 200);
    EXPECT_EQ(button->bounds.top, 40);
  }
}

TEST_P(PreviousFormatDocuments, MoveAnimateAndPresentationButtonsActOnTheirTargets) {
  SampleDocument sample;
  const PreviousFile file = ButtonsFixture(GetParam());
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  auto named = [&](const char* label) -> ObjectRecord* {
    for (ObjectRecord* each : opened.objects) {
      if (std::string(ObjectLabelText(each)) == label) return each;
    }
    return nullptr;
  };
  const std::vector<ObjectRecord*>& objects = opened.objects;
  // The first old objects keep their places, so these are the file's point 3, segment 4 and point
  // 5. The buttons are looked up by label instead, because the conversion adds helper objects to
  // the page.
  ObjectRecord* third = objects[2];
  ObjectRecord* segment = objects[3];
  ObjectRecord* onSegment = objects[4];
  ObjectRecord* moveButton = named("Move");
  ObjectRecord* slide = named("Slide");
  ObjectRecord* both = named("Both");
  ObjectRecord* all = named("All");
  ASSERT_TRUE(moveButton != nullptr && slide != nullptr && both != nullptr && all != nullptr);
  struct Expected {
    ObjectRecord* button;
    std::int32_t action;
    std::uint16_t parameter;
    std::vector<ObjectRecord*> parents;
  };
  // Stored parent lists open reversed: Move's {1, 3} becomes point 3 then point 1, and All's {7,
  // 6} becomes Move then Slide. Slide's entry names point 5 and path 4, yet only the point is a
  // parent, since it already lies on that path.
  const Expected expected[] = {
      {moveButton, kButtonMove, 2, {third, objects[0]}},
      {slide, kButtonAnimate, 0, {onSegment}},
      {all, kButtonPresent, 0, {moveButton, slide}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.action);
    EXPECT_EQ(e.button->objectClass, kActionButtonClass);
    EXPECT_EQ(ButtonData(e.button)->action, e.action);
    EXPECT_EQ(ButtonData(e.button)->parameter, e.parameter);
    EXPECT_EQ(ParentsOf(e.button), e.parents);
    EXPECT_EQ(e.button->bounds.left, 300);
    EXPECT_EQ(e.button->bounds.top, 20);
    EXPECT_EQ(e.button->hidden, kShown);
  }
  const AnimationSettingsRecord* sliding = AnimationSettingsOf(slide, 0);
  ASSERT_NE(sliding, nullptr);
  EXPECT_EQ((sliding->flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBidirectional);
  EXPECT_DOUBLE_EQ(DecodePackedReal(sliding->speed), 5);

  // The group presents an animate button of the point on the segment and, for the point that
  // is not on it, the hidden helpers that put it on the segment and move it along.
  EXPECT_EQ(ButtonData(both)->action, kButtonPresent);
  // One part for each stored target, in stored order: parts[0] comes from {5, 4, 0, 0} and
  // parts[1] from {3, 4, 1, 2}.
  const std::vector<ObjectRecord*> parts = ParentsOf(both);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(ButtonData(parts[0])->action, kButtonAnimate);
  EXPECT_EQ(ParentsOf(parts[0]), std::vector<ObjectRecord*>{onSegment});
  ObjectRecord* helper = parts[1];
  EXPECT_EQ(ButtonData(helper)->action, kButtonPresent);
  EXPECT_EQ(ButtonData(helper)->parameter, kPresentSequence);
  // The helper presents three steps in order. The first brings a new point on the segment to point
  // 3, the second is a move whose destination lies just beside that new point, and the third
  // groups animating it with moving point 3 to it.
  const std::vector<ObjectRecord*> steps = ParentsOf(helper);
  ASSERT_EQ(steps.size(), 3u);
  ObjectRecord* onPath = ObjectParent(steps[0], 0);
  ASSERT_NE(onPath, nullptr);
  EXPECT_EQ(onPath->constructionIndex, PointOnObjectConstruction);
  EXPECT_EQ(ObjectParent(onPath, 0), segment);
  // A move button lists the moving point first and its destination second, so here the helper
  // point goes to point 3; in together[1] the roles are swapped and point 3 follows.
  EXPECT_EQ(ParentsOf(steps[0]), (std::vector<ObjectRecord*>{onPath, third}));
  EXPECT_EQ(ButtonData(steps[0])->parameter, kMoveInstant);
  ObjectRecord* beside = ObjectParent(steps[1], 1);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->constructionIndex, TranslateFixedRectangularConstruction);
  // The tolerance is far smaller than the 0.001 offset, so a point translated by nothing would
  // fail here.
  EXPECT_NEAR(PointPosition(beside).h - PointPosition(onPath).h, 0.001, 1e-9);
  const std::vector<ObjectRecord*> together = ParentsOf(steps[2]);
  ASSERT_EQ(together.size(), 2u);
  EXPECT_EQ(ParentsOf(together[0]), std::vector<ObjectRecord*>{onPath});
  const AnimationSettingsRecord* helperSettings = AnimationSettingsOf(together[0], 0);
  ASSERT_NE(helperSettings, nullptr);
  // The segment has ends: the once-forward target goes back and forth, still once.
  EXPECT_EQ((helperSettings->flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBidirectional);
  EXPECT_DOUBLE_EQ(DecodePackedReal(helperSettings->speed), 3);
  EXPECT_EQ(ParentsOf(together[1]), (std::vector<ObjectRecord*>{third, onPath}));
  std::vector<ObjectRecord*> helpers = {parts[0], helper, onPath, beside, together[0], together[1], steps[2]};
  helpers.insert(helpers.end(), steps.begin(), steps.end());
  for (ObjectRecord* each : helpers) EXPECT_EQ(each->hidden, kHiddenReplacedByImage);
  // The drawing log is checked as well as the hidden field: the four labelled buttons must really
  // be drawn and the helpers must not be.
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  for (ObjectRecord* shown : {moveButton, slide, both, all}) EXPECT_TRUE(Drawn(drawn, shown));
  for (ObjectRecord* each : helpers) EXPECT_FALSE(Drawn(drawn, each));
  ExpectReopensAlike(opened.loaded.document);
}

}  // namespace
