// Tab names with ampersands and the tab strip's widths as it is shown, dragged and released.
#include <gtest/gtest.h>

#include "shell/bars/page_tab_rules.h"

namespace {

TEST(PageTabRules, AmpersandsTravelAsMWithAMaskAndComeBack) {
  struct Case {
    QString name;
    QString text;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {"Page", "Page", 0},
      {"A&B", "AmB", 0b10},
      {"&&", "mm", 0b11},
      // Only the first 32 characters are masked.
      {QString(31, 'x') + "&&", QString(31, 'x') + "m&", std::uint32_t{1} << 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const EncodedTabName encoded = EncodeTabName(c.name);
    EXPECT_EQ(encoded.text, c.text);
    EXPECT_EQ(encoded.mask, c.mask);
    EXPECT_EQ(DecodeTabName(encoded.text, encoded.mask), c.name);
  }
}

TEST(PageTabRules, PagesWithoutANameShowTheirNumber) {
  EXPECT_EQ(PageTabText(nullptr, 0).toStdString(), "1");
  EXPECT_EQ(PageTabText("", 4).toStdString(), "5");
  EXPECT_EQ(PageTabText("Proof", 1).toStdString(), "Proof");
}

TEST(PageTabRules, WidthsOfTheStrip) {
  EXPECT_EQ(ShownStripWidth(true, 100, 400), 108);
  EXPECT_EQ(ShownStripWidth(true, 500, 400), 350);  // the scroll bar keeps 50
  EXPECT_EQ(ShownStripWidth(false, 100, 400), kCollapsedStripWidth);
  // Dragging: never wider than the column minus 20, almost nothing collapses.
  EXPECT_EQ(DraggedStripWidth(3, 400), kCollapsedStripWidth);
  EXPECT_EQ(DraggedStripWidth(6, 400), 8);
  EXPECT_EQ(DraggedStripWidth(150, 400), 152);
  EXPECT_EQ(DraggedStripWidth(900, 400), 382);
  EXPECT_EQ(StripWidthBesideScrollBar(300, 320, 2), 270);
  EXPECT_EQ(StripWidthBesideScrollBar(300, 30, 2), 0);
  EXPECT_EQ(StripWidthBesideScrollBar(100, 320, 1), kNoStripWidth);
  EXPECT_EQ(StripWidthBesideScrollBar(kCollapsedStripWidth, 320, 3), kCollapsedStripWidth);
}

TEST(PageTabRules, ReleasedSeparatorClosesBelowHalfItsLimitAndOpensToItOtherwise) {
  struct Case {
    int width, firstTabRight, tabs;
    ReleasedStrip expected;
  };
  const Case cases[] = {
      {10, 40, 2, {kCollapsedStripWidth, false}},  // limit 79: below 39 closes
      {39, 40, 2, {79, true}},                     // at half opens to the limit
      {200, 40, 2, {200, true}},
      {20, 40, 1, {kCollapsedStripWidth, false}},  // one tab: limit 49
      {24, 40, 1, {49, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const ReleasedStrip released = ReleasedStripWidth(c.width, c.firstTabRight, c.tabs);
    EXPECT_EQ(released.width, c.expected.width);
    EXPECT_EQ(released.shown, c.expected.shown);
  }
}

}  // namespace
