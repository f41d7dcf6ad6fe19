/*
 * Checks the arithmetic that moves a dialog's controls when its size changes, on plain rectangles
 * without any window. LayoutDialogControls takes the controls' rules, each with a pointer to its
 * rectangle, and the last and new sizes. It changes the rectangles in place and then stores the
 * new size in last, so a following call would measure its change from there.
 */
#include "shell/dialogs/dialog_layout.h"

#include <gtest/gtest.h>

namespace {

// The last width is given per case because centring depends on whether it is odd; the last height
// is 100 throughout.
struct LayoutCase {
  const char* what;
  std::uint16_t flags;
  int lastWidth;
  QSize newSize;
  QRect expected;
};

// Every control starts at (10, 20), 30 x 40, in a dialog of 100 x 100.
const QRect kStart(10, 20, 30, 40);

// The odd centring cases agree with halving each width, rounded down, before subtracting: 110/2 -
// 101/2 = 55 - 50 = 5, and 91/2 - 100/2 = 45 - 50 = -5. Halving the change of 9 directly would
// give 4.
TEST(DialogLayout, EachRuleMovesTheControlsEdgesByTheSizeChange) {
  const LayoutCase cases[] = {
      {"stretch right", kLayoutStretchRight, 100, {120, 100}, {10, 20, 50, 40}},
      {"move right", kLayoutMoveRight, 100, {120, 100}, {30, 20, 30, 40}},
      {"centred, even change", kLayoutCentreHorizontally, 100, {120, 100}, {20, 20, 30, 40}},
      {"centred, odd growth to even width", kLayoutCentreHorizontally, 101, {110, 100}, {15, 20, 30, 40}},
      {"centred, odd shrink to odd width", kLayoutCentreHorizontally, 100, {91, 100}, {5, 20, 30, 40}},
      {"stretch down", kLayoutStretchDown, 100, {100, 130}, {10, 20, 30, 70}},
      {"move down", kLayoutMoveDown, 100, {100, 130}, {10, 50, 30, 40}},
      {"centred vertically", kLayoutCentreVertically, 100, {100, 130}, {10, 35, 30, 40}},
      {"only the first horizontal rule", kLayoutStretchRight | kLayoutMoveRight, 100, {120, 100}, {10, 20, 50, 40}},
      {"stretch right and move down", kLayoutStretchRight | kLayoutMoveDown, 100, {120, 90}, {10, 10, 50, 40}},
  };
  for (const LayoutCase& test : cases) {
    QRect rectangle = kStart;
    QSize last(test.lastWidth, 100);
    LayoutDialogControls({{{1, test.flags, 0}, &rectangle}}, &last, test.newSize);
    EXPECT_EQ(rectangle, test.expected) << test.what;
    EXPECT_EQ(last, test.newSize) << test.what;
  }
}

// The height falls by 20. The bottom pane can give up 5 of its 50 before it reaches 45, so the top
// pane gives the other 15 and becomes 35 high. The bottom pane moves up by those 15, which keeps
// the gap of 10, and the button below both moves by the full 20.
TEST(DialogLayout, APaneWithAMinimumHeightKeepsItWhileTheOtherPaneShrinks) {
  QRect top(0, 0, 100, 50);      // first pane
  QRect bottom(0, 60, 100, 50);  // second pane below it, at least 45 high
  QRect button(0, 120, 100, 20);
  QSize last(100, 150);
  const std::vector<LaidOutControl> controls = {
      {{1, kLayoutStretchDown | kLayoutFirstPane, 0}, &top},
      {{2, kLayoutStretchDown | kLayoutSecondPane, 45}, &bottom},
      {{3, kLayoutMoveDown, 0}, &button},
  };
  LayoutDialogControls(controls, &last, QSize(100, 130));
  EXPECT_EQ(top, QRect(0, 0, 100, 35));
  EXPECT_EQ(bottom, QRect(0, 45, 100, 45));
  EXPECT_EQ(button.top(), 100);
}

TEST(DialogLayout, ControlsTheDialogLacksAreSkipped) {
  QRect present = kStart;
  QSize last(100, 100);
  // A null rectangle stands for a control the dialog lacks. The entry after it must still be laid
  // out, moving from 10 to 20.
  LayoutDialogControls({{{1, kLayoutMoveRight, 0}, nullptr}, {{2, kLayoutMoveRight, 0}, &present}}, &last,
                       QSize(110, 100));
  EXPECT_EQ(present.left(), 20);
}

}  // namespace
