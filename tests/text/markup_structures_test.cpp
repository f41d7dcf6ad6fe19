// Layout, drawing and editing of stacks, enclosures, radicals, fractions, scripts, symbols and
// choices with the fixed-metrics layer (size 12: ascent 9, descent 3, 6 pixels a character;
// script level 1 is size 10: ascent 8, descent 2, 5 pixels).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/sketch/display_metrics.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

// Fixture for the layout, drawing and editing tests. Its tests parse markup, lay it out through
// context_, then read the node metrics, or draw and read the log of the fixed text layer. The log
// is global and LaidOut does not clear it, so a test that counts entries after a second drawing
// resets or clears it first.
class MarkupStructuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFixedTextLayer();
    // The expected widths and heights below are sums of these three distances, for example a bar
    // slot of 2 + 1 + 2 = 5. Changing one shifts the numbers in nearly every layout case.
    DisplayMetrics.markupThinLine = 1;
    DisplayMetrics.markupSmallGap = 2;
    DisplayMetrics.markupGap = 3;
  }
  // Replaces context_ by a fresh one for the given size, so a pen or baseline set earlier is lost.
  // Tests that draw at a certain place set penH and baselineV after this call.
  MarkupTree LaidOut(const char* markup, std::int16_t size = 12) {
    context_ = FixedContext(PlainStyle(size));
    MarkupTree tree = ParseMarkup(markup);
    MarkupLayout(tree.get(), &context_);
    return tree;
  }
  TextDrawContext context_ = FixedContext(PlainStyle(12));
};

// Expected metrics of one node. Height is split at the baseline, and positions is the node's share
// of caret positions: a run counts its characters, a structure adds places for its borders and the
// steps between its parts.
struct Box {
  std::int32_t width, ascent, descent, positions;
};

void ExpectBox(const MarkupNode* node, Box box, const char* what) {
  EXPECT_EQ(node->metrics.width, box.width) << what;
  EXPECT_EQ(node->metrics.ascent, box.ascent) << what;
  EXPECT_EQ(node->metrics.descent, box.descent) << what;
  EXPECT_EQ(node->metrics.positions, box.positions) << what;
}

TEST_F(MarkupStructuresTest, EachKindHasItsLayoutNumbers) {
  struct Case {
    const char* markup;
    Box box;
  };
  // Positions add up like this: a fraction of two single characters has 1 + 1 + 3 = 5, a radical
  // or enclosure its content + 2, a script 1 + 1 + 2 = 4, and a stack one more for each line after
  // the first, so 4 + 1 + 2 = 7. A choice counts 1 whatever it shows, and 0 when nothing is
  // selected.
  const Case cases[] = {
      // rule 1, gap 3: ascent 3 + 0 + 9 + 3, descent 3 + 1 + 9 + 3; width 6 + 2 * 2 + 2 * 2.
      {"</<T1x1><T1x2>>", {14, 15, 16, 5}},
      // t 1, inner height 14, sign 7: slots 9 and 2; ascent 2 + 9 + 1.
      {"<R<T1xx>>", {17, 12, 3, 3}},
      // bars 1 wide with 2 on each side: slots of 5.
      {"<|<T1xa>>", {16, 11, 5, 3}},
      // a single line of text: font characters of size 9, 4 wide each.
      {"<(<T1xa>>", {14, 9, 3, 3}},
      {"<[<T1xa>>", {14, 9, 3, 3}},
      {"<{<T1xa>>", {14, 9, 3, 3}},
      // around a fraction (15 + 16 = 31): tall glyphs 11 wide, 24 + 9 high: 2 more, 1 above.
      {"<(</<T1x1><T1x2>>>", {36, 16, 17, 7}},
      // superscript raised 3: (9 - 3) / 5 + 2.
      {"<+<T1xx><T1x2>>", {11, 11, 3, 4}},
      // subscript lowered 4: 3 * (9 - 3) / 4 - 8.
      {"<-<T1xx><T1x1>>", {11, 9, 6, 4}},
      {"<!70>", {4, 9, 3, 1}},
      {"<!100>", {9, 9, 3, 1}},
      {"<!101>", {7, 9, 3, 1}},
      {"<!12C>", {4, 9, 3, 1}},  // unknown codes take the width of "?"
      {"<?1<T2xab>>", {12, 9, 3, 1}},
      {"<?0<T2xab>>", {0, 0, 0, 0}},
      {"<VC<T4xabcd><T2xef>>", {24, 9, 15, 7}},
  };
  // The markup is passed on as the failure message, because the four comparisons in ExpectBox
  // would otherwise not tell which row failed.
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    ASSERT_NE(tree.get(), nullptr) << c.markup;
    ExpectBox(tree.get(), c.box, c.markup);
  }
}

TEST_F(MarkupStructuresTest, FractionPartsSitAboveAndBelowTheRule) {
  MarkupTree tree = LaidOut("<H<T1xa></<T1x1><T3x234>><T1xb>>");
  // The fraction is 18 + 8 = 26 wide, set by its longer part. In the sequence its ascent becomes
  // 15 + 4 = 19 and its descent 16 - 4 = 12, because it is raised by 9 / 2 = 4.
  MarkupNode* fraction = tree->firstChild->next;
  // Raised by half the ascent of the text before it; the text after returns to the baseline.
  EXPECT_EQ(fraction->offsetV, -4);
  EXPECT_EQ(fraction->next->offsetV, 0);
  ExpectBox(fraction, {26, 15, 16, 7}, "fraction");
  MarkupNode* numerator = fraction->firstChild;
  // Offsets of both parts count from the fraction's own origin, not from the part before. The
  // numerator is centred at (26 - 6) / 2 = 10 and the denominator at (26 - 18) / 2 = 4.
  EXPECT_EQ(numerator->offsetH, 10);
  // The vertical offsets agree with the box: 6 + 9 gives the ascent of 15 above, 13 + 3 the
  // descent of 16 below.
  EXPECT_EQ(numerator->offsetV, -6);
  EXPECT_EQ(numerator->next->offsetH, 4);
  EXPECT_EQ(numerator->next->offsetV, 13);
  ExpectBox(tree.get(), {38, 19, 12, 9}, "sequence");

  ResetFixedTextLayer();
  context_.penH = 100;
  context_.baselineV = 50;
  MarkupDraw(tree.get(), &context_);
  ASSERT_EQ(FixedTextLog().filled.size(), 1u);
  // The rule leaves 2 pixels free at both ends of the fraction: from 100 + 6 + 2 = 108 to 100 + 6
  // + 26 - 2 = 130. Its top is the raised baseline, 50 - 4 = 46, and it is 1 pixel thick.
  EXPECT_EQ(FixedTextLog().filled[0], (ShortRect{108, 46, 130, 47}));
}

TEST_F(MarkupStructuresTest, TheRuleThickensWithTheFontSize) {
  struct Case {
    std::int16_t size;
    std::int32_t rule;
  };
  // Thickness does not simply follow the size: 24 still has the 1 pixel of size 12, while 36
  // already has 3.
  const Case cases[] = {{12, 1}, {24, 1}, {36, 3}, {48, 4}};
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut("</<T1x1><T1x2>>", c.size);
    EXPECT_EQ(MarkupPrivate<FractionNode>(tree.get())->ruleThickness, c.rule) << c.size;
  }
}

TEST_F(MarkupStructuresTest, TheRadicalSignIsDrawnWithStrokes) {
  MarkupTree tree = LaidOut("<R<T1xx>>");
  // The content begins after a sign of 7 pixels and a gap of 2. With 6 for the character and 2 at
  // the right this makes the width of 17.
  EXPECT_EQ(tree->firstChild->offsetH, 9);
  context_.penH = 0;
  context_.baselineV = 20;
  MarkupDraw(tree.get(), &context_);
  const auto& strokes = FixedTextLog().strokes;
  // The strokes form one connected line, each starting where the one before ended: a short
  // lead-in, down to the bottom, up to the top, then the bar over the content.
  ASSERT_EQ(strokes.size(), 4u);
  // top = 20 - 12 + 1 = 9, bottom = 9 + 14 = 23, tick at 23 - 14 / 3.
  const FixedStroke expected[] = {{1, 19, 2, 19, 1}, {2, 19, 4, 23, 1}, {4, 23, 8, 9, 1}, {8, 9, 16, 9, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(strokes[i].fromH, expected[i].fromH) << i;
    EXPECT_EQ(strokes[i].fromV, expected[i].fromV) << i;
    EXPECT_EQ(strokes[i].toH, expected[i].toH) << i;
    EXPECT_EQ(strokes[i].toV, expected[i].toV) << i;
  }
  EXPECT_EQ(strokes[3].toH, 17 - 1);  // the bar ends t before the right edge
}

// Three ways of drawing, chosen by kind and content: parentheses around one line of text become
// two characters, around something taller a pair of stretched glyphs logged as one entry, and
// vertical bars become filled rectangles.
TEST_F(MarkupStructuresTest, DelimitersAreDrawnAsCharactersGlyphsOrBars) {
  MarkupTree text = LaidOut("<(<T1xa>>");
  MarkupDraw(text.get(), &context_);
  ASSERT_EQ(FixedTextLog().symbols.size(), 2u);
  EXPECT_EQ(FixedTextLog().symbols[0].code, '(');
  EXPECT_EQ(FixedTextLog().symbols[1].code, ')');
  // The closing character stands after an opening one of 4 pixels and the content of 6. Both are
  // set in size 9, not in the 12 of the text.
  EXPECT_EQ(FixedTextLog().symbols[1].h, 10);
  EXPECT_EQ(FixedTextLog().symbols[1].size, 9);

  // The log still holds the two characters drawn above. Clearing it leaves only what the next
  // enclosure draws.
  ResetFixedTextLayer();
  MarkupTree tall = LaidOut("<(</<T1x1><T1x2>>>");
  context_.baselineV = 40;
  MarkupDraw(tall.get(), &context_);
  ASSERT_EQ(FixedTextLog().delimiters.size(), 1u);
  EXPECT_EQ(FixedTextLog().delimiters[0].height, 31);
  // The distance runs from the opening glyph to the closing one: 11 for the glyph and 14 for the
  // fraction.
  EXPECT_EQ(FixedTextLog().delimiters[0].distance, 25);
  // The box begins 16 above the baseline, one pixel higher than the fraction, and the glyph's own
  // ascent of 24 is counted down from there: 40 - 16 + 24 = 48.
  EXPECT_EQ(FixedTextLog().delimiters[0].baseline, 40 - 16 + 24);

  ResetFixedTextLayer();
  MarkupTree bars = LaidOut("<|<T1xa>>");
  context_.baselineV = 20;
  MarkupDraw(bars.get(), &context_);
  ASSERT_EQ(FixedTextLog().filled.size(), 2u);
  // The box reaches from 20 - 11 = 9 to 20 + 5 = 25, and the bar stops one pixel short of both.
  // The second bar stands at 5 + 6 + 2 = 13.
  EXPECT_EQ(FixedTextLog().filled[0], (ShortRect{2, 10, 3, 24}));
  EXPECT_EQ(FixedTextLog().filled[1], (ShortRect{13, 10, 14, 24}));
}

TEST_F(MarkupStructuresTest, ScriptsAreDrawnOneLevelSmaller) {
  // The script is itself a base with a script, so the three runs are drawn at levels 0, 1 and 2.
  MarkupTree tree = LaidOut("<+<T1xx><+<T1x2><T1x3>>>");
  MarkupDraw(tree.get(), &context_);
  const auto& drawn = FixedTextLog().drawn;
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].size, 12);
  EXPECT_EQ(drawn[1].size, 10);
  EXPECT_EQ(drawn[2].size, 9);  // level 2 steps twice down the standard sizes
  // The script begins where the base ends, after one character of 6 pixels.
  EXPECT_EQ(drawn[1].h, 6);
}

TEST_F(MarkupStructuresTest, StackedLinesAlignLeftCentredOrRight) {
  struct Case {
    const char* markup;
    std::int32_t secondH;
  };
  // The first line is 24 wide and the second 12, so the free 12 pixels lie to the right, on both
  // sides as 6 and 6, or to the left of the second line.
  const Case cases[] = {{"<VL<T4xabcd><T2xef>>", 0}, {"<VC<T4xabcd><T2xef>>", 6}, {"<VR<T4xabcd><T2xef>>", 12}};
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    MarkupNode* second = tree->firstChild->next;
    EXPECT_EQ(tree->firstChild->offsetV, 0) << c.markup;
    EXPECT_EQ(second->offsetV, 12) << c.markup;
    EXPECT_EQ(second->offsetH, c.secondH) << c.markup;
  }
  MarkupTree tree = LaidOut("<VL<T2xab>>");
  MarkupSetAlignmentOrChoice(tree.get(), kAlignRight);
  // A new alignment moves the lines but leaves their contents as measured, so the stack itself is
  // marked and not its children.
  EXPECT_EQ(tree->dirty, kMarkupDirtySelf);
  EXPECT_EQ(MarkupSetLineAlignment(tree.get(), &context_, 0, 1, kAlignCentre), 1);
  EXPECT_EQ(MarkupPrivate<StackNode>(tree.get())->alignment, kAlignCentre);
  MarkupTree flat = LaidOut("<T2xab>");
  // A lone run has no lines to align, so the call reports 0 instead of turning the run into a
  // stack.
  EXPECT_EQ(MarkupSetLineAlignment(flat.get(), &context_, 0, 1, kAlignCentre), 0);
}

TEST_F(MarkupStructuresTest, CaretsAndHitsPassThroughStructures) {
  // a | ( at 1, b at 2, inner end 3, after 4 | c at 4 | fraction from 5: 1 at 6, end 7, 2 at 8, end 9
  MarkupTree tree = LaidOut("<H<T1xa><(<T1xb>><T1xc></<T1x1><T1x2>>>");
  ASSERT_EQ(tree->metrics.positions, 10);
  struct Case {
    std::int32_t position;
    std::int16_t h;
  };
  // a 0-6, ( 6-20 with b at 10, c 20-26, fraction 26-40 with its parts at 30.
  const Case cases[] = {{0, -1}, {1, 6}, {2, 9}, {3, 16}, {4, 19}, {5, 26}, {6, 29}, {7, 36}, {8, 29}, {9, 36}, {10, 40}};
  for (const Case& c : cases) {
    ShortPoint top{};
    ShortPoint bottom{};
    CaretPointsAt(tree.get(), &context_, c.position, &top, &bottom);
    EXPECT_EQ(top.h, c.h) << c.position;
  }
  struct Hit {
    ShortPoint point;
    std::int32_t position;
  };
  // In a delimiter's slot the nearer edge decides: 7 lies in the left half of 6 to 10 and stays
  // outside, 9 goes inside. In the fraction the height picks the part. The last point lies on the
  // rule, at -4, and goes to the end of the numerator; 33, the exact middle of its character,
  // counts as the right half.
  const Hit hits[] = {{{7, 0}, 1}, {{9, 0}, 2}, {{14, 0}, 3}, {{19, 0}, 4}, {{31, -8}, 6}, {{34, 10}, 9}, {{33, -4}, 7}};
  for (const Hit& hit : hits) {
    std::int32_t position = -1;
    std::int32_t pastMiddle = 0;
    PositionAtPoint(tree.get(), &context_, hit.point, &position, &pastMiddle);
    EXPECT_EQ(position, hit.position) << hit.point.h << "," << hit.point.v;
  }
}

// A subscript read without its script still lets the caret into its base.
TEST_F(MarkupStructuresTest, TheCaretEntersTheBaseOfASubscriptWithoutScript) {
  MarkupTree tree = LaidOut("<H<T1xa><-<T2xbc>>>");
  // A script has no position of its own in front of its base, so the base begins at 1, right after
  // "a". The count is 1 for "a", 2 for "bc" and 2 for the structure, although the script is
  // absent.
  ASSERT_EQ(tree->metrics.positions, 5);
  // the base "bc" from 6 to 18, its end at 3 and the place of the missing script at 4
  const std::int32_t positions[] = {1, 2, 3, 4};
  const std::int16_t expected[] = {5, 11, 18, 18};
  for (int i = 0; i < 4; ++i) {
    // Both points start out equal, so a position that the call left unanswered would show a height
    // of 0 and fail the check for 12.
    ShortPoint top{-1, -1};
    ShortPoint bottom{-1, -1};
    CaretPointsAt(tree.get(), &context_, positions[i], &top, &bottom);
    EXPECT_EQ(top.h, expected[i]) << positions[i];
    EXPECT_EQ(bottom.v - top.v, 12) << positions[i];
  }
}

// The caret takes its height from the fraction it follows and not from the font: 31 pixels, moved
// up by the 4 that the fraction is raised. Its place is 6 + 14 = 20.
TEST_F(MarkupStructuresTest, TheCaretAtTheEndOfATextEndingInAFractionStandsAfterIt) {
  MarkupTree tree = LaidOut("<H<T1xa></<T1x1><T1x2>>>");
  ShortPoint top{};
  ShortPoint bottom{};
  CaretPointsAt(tree.get(), &context_, tree->metrics.positions, &top, &bottom);
  EXPECT_EQ(top.h, 20);
  EXPECT_EQ(top.v, -4 - 15);
  EXPECT_EQ(bottom.v, -4 + 16);
}

TEST_F(MarkupStructuresTest, ChoicesShowTheirSelectedAlternative) {
  MarkupTree tree = LaidOut("<H<T1xa><?0<T2xbc><!70>><T1xd>>");
  MarkupNode* choice = tree->firstChild->next;
  // With selection 0 the choice takes no width and no position, so only the two runs around it
  // count.
  EXPECT_EQ(tree->metrics.width, 12);
  EXPECT_EQ(tree->metrics.positions, 2);
  MarkupSetAlignmentOrChoice(choice, 1);
  // Changing the selection does not measure anew by itself; widths and positions are right only
  // after the next layout. Here "bc" adds 12 pixels but a single position.
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(tree->metrics.width, 24);
  EXPECT_EQ(tree->metrics.positions, 3);
  EXPECT_EQ(tree->firstChild->next->next->offsetH, 18);
  MarkupDraw(tree.get(), &context_);
  ASSERT_EQ(FixedTextLog().drawn.size(), 3u);
  EXPECT_EQ(FixedTextLog().drawn[1].text, "bc");
  EXPECT_EQ(FixedTextLog().drawn[1].h, 6);

  ShortPoint top{};
  ShortPoint bottom{};
  CaretPointsAt(tree.get(), &context_, 1, &top, &bottom);
  EXPECT_EQ(top.h, 6);
  // Position 2 lies directly behind the choice, since the caret cannot stand between "b" and "c".
  // It stands one pixel before "d" at 18.
  CaretPointsAt(tree.get(), &context_, 2, &top, &bottom);
  EXPECT_EQ(top.h, 17);
  std::int32_t start = 0;
  std::int32_t end = 0;
  FindWordAt(tree.get(), &context_, 1, &start, &end, false);
  EXPECT_EQ(start, 0);  // the choice is a word joined with the text on both sides
  EXPECT_EQ(end, 3);

  MarkupSetAlignmentOrChoice(choice, 2);
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(tree->metrics.width, 16);
  MarkupSetAlignmentOrChoice(choice, 1);
  MarkupLayout(tree.get(), &context_);
  MarkupNode* shown = ChoiceSelected(choice, nullptr);
  // Setting a string works on runs only. The choice is refused, although the alternative it shows
  // is a run.
  EXPECT_EQ(TextRunSetString(choice, "no run"), 0);
  TextRunSetString(shown, "xyz");
  EXPECT_EQ(tree->dirty, kMarkupClean);  // the alternative is no child: the builder tells the choice
  // Without this call the layout would see a clean tree and keep the old width. Once the
  // alternative is marked, the new width is 6 + 18 + 6 = 30.
  ChoiceTouchAlternative(choice, 1);
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(tree->metrics.width, 30);
  MarkupSetAlignmentOrChoice(choice, 2);
  // Removing the selected alternative sets the selection back to 0 instead of moving on to the one
  // that remains, so nothing is shown though one alternative is left.
  ChoiceRemoveAlternative(choice, 2);
  std::int32_t index = -1;
  EXPECT_EQ(ChoiceSelected(choice, &index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ChoiceCount(choice), 1);
}

TEST_F(MarkupStructuresTest, RemovingARangeAcrossAChoiceTakesItWhole) {
  MarkupTree tree = LaidOut("<H<T2xab><?1<T1xc>><T2xde>>");
  std::int32_t start = 1;
  std::int32_t end = 4;
  MarkupNode* removed = nullptr;
  // The slot is passed because the edit may put another node at the root. The removed part comes
  // back as a tree of its own that the caller must free, hence the second MarkupTree.
  ASSERT_EQ(MarkupRemoveRange(tree.slot(), &start, &end, &context_, nullptr, &removed), 1);
  MarkupTree taken(MarkupNormalize(removed, nullptr));
  MarkupTree left(MarkupNormalize(tree.release(), nullptr));
  // Positions 1 to 4 cover "b", the choice as one step, and "d". The two runs left over meet and
  // normalizing joins them.
  EXPECT_EQ(SerializeMarkup(left.get()), "<T2xae>");
  EXPECT_EQ(SerializeMarkup(taken.get()), "<H<T1xb><?1<T1xc>><T1xd>>");
}

TEST_F(MarkupStructuresTest, EditsAcrossStructures) {
  struct Case {
    const char* markup;
    std::int32_t start, end;
    const char* left;
    const char* removed;
    std::int32_t caret;
  };
  // Positions in the first fraction: 1 before "a", 2 between "a" and "b", 3 and 4 on either side
  // of the rule, 5 between "c" and "d". So 2 to 5 takes "b", the rule and "c", while 3 to 4 takes
  // the rule alone and the removed fraction gets placeholders for its parts.
  const Case cases[] = {
      // The middle of a fraction: numerator and denominator are left side by side.
      {"</<T2xab><T2xcd>>", 2, 5, "<T2xad>", "</<T1xb><T1xc>>", 1},
      {"</<T2xab><T2xcd>>", 3, 4, "<T4xabcd>", "</<T1x?><T1x?>>", 2},
      // The opening of an enclosure takes the delimiters along.
      {"<H<T1xa><(<T2xbc>><T1xd>>", 1, 3, "<T3xacd>", "<(<T1xb>>", 1},
      {"<H<T1xa><(<T2xbc>><T1xd>>", 3, 5, "<T3xabd>", "<(<T1xc>>", 2},
      // Parts of both base and script.
      {"<+<T2xab><T2xcd>>", 1, 4, "<+<T1xa><T1xd>>", "<+<T1xb><T1xc>>", 1},
      // Joining two lines removes their separator.
      {"<VL<T2xab><T2xcd>>", 1, 4, "<T2xad>", "<VL<T1xb><T1xc>>", 1},
      {"<VC<T2xab><T2xcd><T2xef>>", 1, 7, "<T2xaf>", "<VC<T1xb><T2xcd><T1xe>>", 1},
      {"<VL<T2xab><0><T2xcd>>", 2, 4, "<T4xabcd>", "<VL<0><H>>", 2},
  };
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    std::int32_t start = c.start;
    std::int32_t end = c.end;
    MarkupNode* removed = nullptr;
    ASSERT_EQ(MarkupRemoveRange(tree.slot(), &start, &end, &context_, nullptr, &removed), 1) << c.markup;
    MarkupTree taken(MarkupNormalize(removed, nullptr));
    MarkupTree left(MarkupNormalize(tree.release(), nullptr));
    EXPECT_EQ(SerializeMarkup(left.get()), c.left) << c.markup;
    EXPECT_EQ(SerializeMarkup(taken.get()), c.removed) << c.markup;
    // The start is moved along with the text. Removing from 3 in the enclosure gives 2, because
    // the position that the opening delimiter took is gone too.
    EXPECT_EQ(start, c.caret) << c.markup;
  }
}

// The last argument allows a break to build a stack inside a part of a structure. Breaking in the
// surrounding sequence needs no permission, even right before a fraction.
TEST_F(MarkupStructuresTest, LineBreaksInsideStructuresNeedPermission) {
  MarkupTree refused = LaidOut("</<T2xab><T2xcd>>");
  EXPECT_EQ(MarkupInsertLineBreak(refused.slot(), 5, &context_, false), 0);
  EXPECT_EQ(SerializeMarkup(refused.get()), "</<T2xab><T2xcd>>");
  MarkupTree allowed = LaidOut("</<T2xab><T2xcd>>");
  EXPECT_EQ(MarkupInsertLineBreak(allowed.slot(), 5, &context_, true), 1);
  // Alignment of the new stack depends on where it is made: centred in a part of a fraction, left
  // at the top, and right in the base of a script.
  EXPECT_EQ(SerializeMarkup(allowed.get()), "</<T2xab><VC<T1xc><T1xd>>>");
  MarkupTree before = LaidOut("<H<T1xa></<T1x1><T1x2>>>");
  EXPECT_EQ(MarkupInsertLineBreak(before.slot(), 1, &context_, false), 1);
  EXPECT_EQ(SerializeMarkup(before.get()), "<VL<T1xa></<T1x1><T1x2>>>");
  MarkupTree base = LaidOut("<+<T2xab><T1x2>>");
  EXPECT_EQ(MarkupInsertLineBreak(base.slot(), 1, &context_, true), 1);
  EXPECT_EQ(SerializeMarkup(base.get()), "<+<VR<T1xa><T1xb>><T1x2>>");
}

TEST_F(MarkupStructuresTest, DefaultStructuresHavePlaceholders) {
  struct Case {
    std::int32_t kind;
    const char* markup;
  };
  const Case cases[] = {{kMarkupFraction, "</<T1x?><T1x?>>"}, {kMarkupRadical, "<R<T1x?>>"},
                        {kMarkupSuperscript, "<+<T1x?><T1x?>>"}, {kMarkupBrackets, "<[<T1x?>>"}};
  for (const Case& c : cases) {
    MarkupNode* first = nullptr;
    MarkupNode* second = nullptr;
    MarkupNode* select = nullptr;
    MarkupTree tree(MarkupCreateDefault(c.kind, &first, &second, &select));
    ASSERT_NE(tree.get(), nullptr);
    EXPECT_EQ(SerializeMarkup(tree.get()), c.markup);
    EXPECT_EQ(select, first);
    // Structures with one part return the same node as first and second, so a caller may use both
    // without asking for the kind.
    EXPECT_EQ(first == second, c.kind == kMarkupRadical || c.kind == kMarkupBrackets);
  }
  FailingAllocator allocator;
  // Two requests succeed before the failure, so the creation stops halfway. It must then give up
  // the whole structure and not hand out a fraction with a part missing.
  allocator.FailFromRequest(3);
  MarkupNode* first = nullptr;
  MarkupNode* second = nullptr;
  MarkupNode* select = nullptr;
  EXPECT_EQ(MarkupCreateDefault(kMarkupFraction, &first, &second, &select), nullptr);
}

TEST_F(MarkupStructuresTest, NormalizingStructures) {
  struct Case {
    const char* markup;
    const char* normalized;
  };
  // A style shared by both parts moves outside the fraction, and a script with an empty script
  // part shrinks to its base. Inner stacks dissolve into the outer one; text beside a stack in a
  // sequence joins its first and last line, and a style around an inner stack is repeated on its
  // lines.
  const Case cases[] = {
      {"</<SW2<T1x1>><SW2<T1x2>>>", "<SW2</<T1x1><T1x2>>>"},
      {"<-<T1xx><0>>", "<T1xx>"},
      {"<VL<T1xa><VL<T1xb><T1xc>>>", "<VL<T1xa><T1xb><T1xc>>"},
      {"<H<T1xa><VL<T1xb><T1xc>><T1xd>>", "<VL<T2xab><T2xcd>>"},
      {"<VL<T1xa><SW2<VL<T1xb><T1xc>>>>", "<VL<T1xa><SW2<T1xb>><SW2<T1xc>>>"},
      {"<VL>", "<VL>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseNormalized(c.markup);
    EXPECT_EQ(SerializeMarkup(tree.get()), c.normalized) << c.markup;
  }
}

// A sequence of nothing but empty pieces leaves one empty element, as taking one piece a pass
// does, so that an empty line keeps the height of the font.
TEST_F(MarkupStructuresTest, ASequenceOfEmptyPiecesBecomesOneEmptyElement) {
  struct Case {
    const char* markup;
    const char* normalized;
  };
  const Case cases[] = {
      {"<H<0><0>>", "<0>"},
      {"<H<H><0>>", "<0>"},
      {"<H<Tx><0><Tx>>", "<Tx>"},
      {"<H<0><H<0><Tx>><0>>", "<0>"},
      {"<+<T1xa><0><0>>", "<T1xa>"},  // the surplus parts gather in a sequence that empties
      {"<(<H<0><0>>>", "<(<0>>"},
      {"<H<0><T1xa><0>>", "<T1xa>"},
      {"<VL<T1xa><H<0><0>><T1xb>>", "<VL<T1xa><0><T1xb>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseNormalized(c.markup);
    EXPECT_EQ(SerializeMarkup(tree.get()), c.normalized) << c.markup;
  }
  MarkupTree stack = ParseNormalized("<VL<T1xa><H<0><0>><T1xb>>");
  MarkupLayout(stack.get(), &context_);
  // The empty line has no width and no position, but the 9 + 3 of the font. Positions of the stack
  // are the two characters and two separators; its descent is 36 - 9 = 27.
  ExpectBox(MarkupChildAt(stack.get(), 1), {0, 9, 3, 0}, "the empty line");
  ExpectBox(stack.get(), {6, 9, 27, 4}, "three lines of 12 pixels");
}

// A structure whose part was only an empty style span keeps the part as an empty element, and
// what normalizing gives reads back without a notice and normalizes to itself.
TEST_F(MarkupStructuresTest, AnEmptySpanHoistedOutOfAStructureLeavesItsPart) {
  struct Case {
    const char* markup;
    const char* normalized;
  };
  // Fractions, radicals, enclosures and stacks keep an empty element in the place of the span.
  // Scripts do not need one: an empty script part makes the structure collapse to its base.
  const Case cases[] = {
      {"<(<S>>", "<(<0>>"},
      {"<R<S>>", "<R<0>>"},
      {"</<S><S>>", "</<0><0>>"},
      {"</<SW2><SW2<T1xa>>>", "<SW2</<0><T1xa>>>"},
      {"<+<S><S>>", "<0>"},
      {"<-<SW2<T1xa>><SW2>>", "<SW2<T1xa>>"},
      {"<VL<S><S>>", "<VL<0><0>>"},
      {"<H<S><S>>", "<0>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseNormalized(c.markup);
    const std::string normalized = SerializeMarkup(tree.get());
    EXPECT_EQ(normalized, c.normalized) << c.markup;
    ResultCode result = 99;
    MarkupTree again = ParseMarkup(normalized.c_str(), &result);
    EXPECT_EQ(result, kMarkupParseOk) << normalized;
    MarkupTree renormalized = ParseNormalized(normalized.c_str());
    EXPECT_EQ(SerializeMarkup(renormalized.get()), normalized) << c.markup;
  }
}

TEST_F(MarkupStructuresTest, SymbolsNameThemselvesInPlainText) {
  struct Case {
    std::int32_t code;
    const char* name;
  };
  const Case cases[] = {{208, "Angle "}, {112, "pi"}, {176, "deg"}, {258, "Triangle "}, {215, "*"}, {165, "?"}, {300, "?"}};
  for (const Case& c : cases) {
    // The buffer is zeroed so that the name ends in a null whether or not the call writes one.
    char buffer[32] = {};
    char* cursor = buffer;
    EXPECT_EQ(SymbolPlainText(c.code, &cursor), static_cast<std::int32_t>(std::strlen(c.name)));
    EXPECT_STREQ(buffer, c.name);
  }
  MarkupTree grouping = ParseMarkup("<H<!70><!B0><!D0><!3F>>");
  // One entry for each symbol in the sequence above, read in step with the loop, so adding a
  // symbol needs another number here.
  const std::int32_t expected[] = {1, 0, 0, 0};
  int i = 0;
  for (MarkupNode* symbol = grouping->firstChild; symbol != nullptr; symbol = symbol->next) {
    EXPECT_EQ(MarkupNeedsGrouping(symbol), expected[i++]);
  }
}

TEST_F(MarkupStructuresTest, HighlightsOfPartlyCoveredStructures) {
  MarkupTree tree = LaidOut("</<T2xab><T2xcd>>");
  // Across the middle: the band of the rule, and the parts of both children.
  DrawSelectionHighlight(tree.get(), &context_, 2, 5);
  const auto& inverted = FixedTextLog().inverted;
  ASSERT_EQ(inverted.size(), 3u);
  // The band fills the space between the parts exactly: the numerator ends at -6 + 3 = -3 and the
  // denominator begins at 13 - 9 = 4. It takes the full width of 12 + 8 = 20.
  EXPECT_EQ(inverted[0], (ShortRect{0, -3, 20, 4}));
  MarkupTree radical = LaidOut("<H<T1xa><R<T2xbc>>>");
  // Laying out a new tree does not empty the log, and the first entry is what counts below.
  FixedTextLog().inverted.clear();
  DrawSelectionHighlight(radical.get(), &context_, 1, 3);
  ASSERT_GE(FixedTextLog().inverted.size(), 2u);
  EXPECT_EQ(FixedTextLog().inverted[0], (ShortRect{6, -12, 15, 3}));  // the sign's slot
}

// Random texts, laid out, drawn and edited at every position: nothing crashes or leaks.
TEST_F(MarkupStructuresTest, EveryOperationSurvivesOddTrees) {
  const char* parts[] = {"<H", "<VL", "<VC", "</", "<+", "<-", "<(", "<|", "<R", "<SW2", "<S#18", "<?1", "<?0",
                         "<T2xab>", "<T3xa b>", "<!70>", "<!100>", "<0>", "<Tx>", ">", ">", ">"};
  // The seed starts at a constant and is carried from round to round, so a failing text turns up
  // again in the next run.
  std::uint32_t seed = 7;
  for (int round = 0; round < 1000; ++round) {
    const std::string text = RandomMarkupText(parts, std::size(parts), 12, &seed);
    MarkupTree tree = ParseNormalized(text.c_str());
    if (tree.get() == nullptr) continue;
    ResetFixedTextLayer();
    MarkupLayout(tree.get(), &context_);
    MarkupDraw(tree.get(), &context_);
    const std::int32_t positions = tree->metrics.positions;
    for (std::int32_t p = 0; p <= positions; ++p) {
      ShortPoint top{};
      ShortPoint bottom{};
      CaretPointsAt(tree.get(), &context_, p, &top, &bottom);
      std::int32_t start = 0;
      std::int32_t end = 0;
      FindWordAt(tree.get(), &context_, p, &start, &end, p % 2 == 0);
      std::int32_t hit = 0;
      std::int32_t pastMiddle = 0;
      // Steps of 3 pixels are half a character, so points fall on edges as well as on middles, and
      // structures narrower or wider than plain text are hit in odd places. The answer must still
      // lie within the tree's positions.
      PositionAtPoint(tree.get(), &context_, ShortPoint{static_cast<std::int16_t>(p * 3), 0}, &hit, &pastMiddle);
      EXPECT_GE(hit, 0) << text;
      EXPECT_LE(hit, positions) << text;
    }
    DrawSelectionHighlight(tree.get(), &context_, 0, positions);
    MarkupTree copy = ParseMarkup(SerializeMarkup(tree.get()).c_str());
    EXPECT_NE(copy.get(), nullptr) << text;
    if (positions > 1) {
      std::int32_t start = 1;
      std::int32_t end = positions - 1;
      MarkupRemoveRange(tree.slot(), &start, &end, &context_, nullptr, nullptr);
      // Normalizing takes over the tree and may return another root, so the holder lets go first
      // and receives the result afterwards. The layout that follows renews the positions used to
      // choose the next break.
      MarkupNode* normalized = MarkupNormalize(tree.release(), &context_.style);
      *tree.slot() = normalized;
      MarkupLayout(tree.get(), &context_);
    }
    MarkupInsertLineBreak(tree.slot(), tree->metrics.positions / 2, &context_, true);
    TextStyle bold;
    TextStyleInit(&bold, 0);
    bold.fields[kStyleBold] = kStyleOn;
    MarkupApplyStyleToRange(tree.slot(), &context_, 0, tree->metrics.positions, &bold);
    MarkupInsertSubtreeLaidOut(tree.slot(), tree->metrics.positions, &context_, NewTextRun("z", 1, nullptr));
    const std::string written = SerializeMarkup(tree.get());
    MarkupTree again = ParseMarkup(written.c_str());
    EXPECT_NE(again.get(), nullptr) << text << " -> " << written;
  }
}

// Wrapping at width 60 (ten characters of 6 pixels).
class MarkupWrapTest : public MarkupStructuresTest {
 protected:
  // The wrap width has to be set before the layout, since the layout does the breaking. The slot
  // is passed because a plain run may have to become a stack first. With mayGrow 1 a word that is
  // too long widens the wrap width.
  MarkupTree Wrapped(const char* text, std::int32_t width, std::int32_t mayGrow) {
    MarkupTree tree(MarkupFromPlainText(text, static_cast<std::int32_t>(std::strlen(text)), true));
    MarkupSetWrapWidth(tree.slot(), width, mayGrow);
    MarkupLayout(tree.get(), &context_);
    return tree;
  }
  // Writes the lines of a stack in brackets, which shows where it was broken; the plain text of
  // the whole stack would not, because it gives a space again for a soft break.
  static std::string Lines(const MarkupNode* stack) {
    std::string lines;
    for (const MarkupNode* line = stack->firstChild; line != nullptr; line = line->next) {
      lines += "[" + PlainText(line) + "]";
    }
    return lines;
  }
};

TEST_F(MarkupWrapTest, LinesBreakAtTheLastSpaceThatFits) {
  MarkupTree tree = Wrapped("aaa bbb ccc ddd", 60, 1);
  // "aaa bbb" takes 42 pixels, and with " ccc" it would take 66, more than 60.
  EXPECT_EQ(Lines(tree.get()), "[aaa bbb][ccc ddd]");
  EXPECT_EQ(LineBreakValue(tree.get(), 0), ' ');
  EXPECT_EQ(PlainText(tree.get()), "aaa bbb ccc ddd");
  EXPECT_EQ(tree->metrics.width, 42);
  MarkupTree three = Wrapped("aa bb cc dd ee ff gg", 40, 1);
  EXPECT_EQ(Lines(three.get()), "[aa bb][cc dd][ee ff][gg]");
}

TEST_F(MarkupWrapTest, AWordLongerThanTheLineWidensTheWrapWidth) {
  MarkupTree tree = Wrapped("aaaaaaaaaaaa bb", 60, 1);
  EXPECT_EQ(Lines(tree.get()), "[aaaaaaaaaaaa][bb]");
  // The word of 12 characters takes 72 pixels, and the width becomes one more, since a line has to
  // stay below it. Without permission to grow the width stays at 60 and the word sticks out
  // unbroken.
  EXPECT_EQ(MarkupWrapWidth(tree.get(), nullptr), 73);
  MarkupTree fixed = Wrapped("aaaaaaaaaaaa bb", 60, 0);
  EXPECT_EQ(Lines(fixed.get()), "[aaaaaaaaaaaa][bb]");
  EXPECT_EQ(MarkupWrapWidth(fixed.get(), nullptr), 60);
}

TEST_F(MarkupWrapTest, WordsMoveBetweenLinesAsTheFirstLineChanges) {
  MarkupTree tree = Wrapped("aa bb cc dd", 50, 1);
  EXPECT_EQ(Lines(tree.get()), "[aa bb cc][dd]");
  TextRunSetString(tree->firstChild, "aa bbx cc");
  MarkupLayout(tree.get(), &context_);
  // "aa bbx cc" would take 54 of 50 pixels, so "cc" moves down in front of "dd". When the first
  // line gets shorter, "cc" returns, as "aa bb cc" takes 48.
  EXPECT_EQ(Lines(tree.get()), "[aa bbx][cc dd]");
  TextRunSetString(tree->firstChild, "aa bb");
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(Lines(tree.get()), "[aa bb cc][dd]");
  EXPECT_EQ(PlainText(tree.get()), "aa bb cc dd");
}

TEST_F(MarkupWrapTest, WhileWrappingIsOffNoStackWrapsOrAdoptsAWidth) {
  // The switch is shared by the whole program. The last line of the test puts the former setting
  // back, otherwise later tests would run without wrapping.
  const bool previous = SetMarkupWrapEnabled(false);
  MarkupTree tree = Wrapped("aaa bbb ccc ddd", 60, 1);
  EXPECT_EQ(Lines(tree.get()), "[aaa bbb ccc ddd]");
  MarkupTree stored = ParseMarkup("<VL<T3xaaa><T3xbbb><F19xx64x20x8x>>");
  MarkupLayout(stored.get(), &context_);
  // A width stored in the markup is passed over too while the switch is off, and -1 tells that the
  // stack has none.
  EXPECT_EQ(MarkupWrapWidth(stored.get(), nullptr), -1);
  EXPECT_FALSE(SetMarkupWrapEnabled(previous));
}

TEST_F(MarkupWrapTest, AOneLineStackStaysWhileItWraps) {
  MarkupTree tree = Wrapped("ab", 100, 1);
  ASSERT_EQ(tree->kind, kMarkupStack);
  MarkupTree kept(MarkupNormalize(tree.release(), nullptr));
  EXPECT_EQ(kept->kind, kMarkupStack);
  // A width of 0 ends the wrapping and drops the list of breaks. Until then a stack of one line
  // must survive normalizing, as the wrap settings belong to the stack.
  MarkupSetWrapWidth(kept.slot(), 0, 1);
  EXPECT_EQ(MarkupPrivate<StackNode>(kept.get())->breaks, nullptr);
  // The stack has already been normalized once. The mark has it looked at again, and now its only
  // line takes its place.
  MarkupMarkForNormalize(kept.get());
  MarkupTree unwrapped(MarkupNormalize(kept.release(), nullptr));
  EXPECT_EQ(SerializeMarkup(unwrapped.get()), "<T2xab>");
}

TEST_F(MarkupWrapTest, HardBreaksStayAndFlatteningPutsRemovedSpacesBack) {
  MarkupTree hard = Wrapped("aa\r\nbb", 100, 1);
  EXPECT_EQ(Lines(hard.get()), "[aa][bb]");
  MarkupTree tree = Wrapped("aaa bbb ccc ddd", 60, 1);
  MarkupNode* stack = tree.release();
  // Flattening may replace the root, so it works on the bare pointer and the result is given an
  // owner afterwards. The run's length is written in hexadecimal: F for 15 characters, including
  // the two spaces put back.
  MarkupFlattenStack(&stack);
  MarkupTree flat(stack);
  EXPECT_EQ(SerializeMarkup(flat.get()), "<TFxaaa bbb ccc ddd>");
}

TEST_F(MarkupWrapTest, WrappedStacksRoundTripWithTheirBreaks) {
  MarkupTree tree = Wrapped("aaa bbb ccc ddd eee", 60, 1);
  const std::string text = SerializeMarkup(tree.get());
  EXPECT_EQ(text, "<VL<T7xaaa bbb><T7xccc ddd><T3xeee><F19xx3Cx20xCx>>");
  // With this flag the parsed stack keeps its stored width and writes the same text again. Without
  // it the layout below measures a new width from the lines, 42 + 1 = 43.
  MarkupExpandContext keep{nullptr, nullptr, kMarkupKeepWrapWidth};
  MarkupTree again = ParseMarkup(text.c_str(), nullptr, &keep);
  EXPECT_EQ(SerializeMarkup(again.get()), text);
  MarkupTree measured = ParseMarkup(text.c_str());
  MarkupLayout(measured.get(), &context_);
  EXPECT_EQ(MarkupWrapWidth(measured.get(), nullptr), 43);  // the widest line + 1
  EXPECT_EQ(Lines(measured.get()), "[aaa bbb][ccc ddd][eee]");
  EXPECT_EQ(MarkupFitWrapWidth(measured.get(), &context_), 0);
}

TEST_F(MarkupWrapTest, TheRemovedSpaceIsMeasuredInTheStyleOfTheLineEnd) {
  // Bold characters are 7 pixels wide: a bold line of 49 and a space of 7 leave no room for 21
  // more in a width of 77 (a plain space of 6 would).
  MarkupTree tree = ParseMarkup("<VL<SW2<TFxaaa bbb ccc ddd>>>");
  MarkupSetWrapWidth(tree.slot(), 77, 0);
  // Joining needs 49 + 7 + 21 = 77, which is not below the width of 77. With "dd" it needs 49 + 7
  // + 14 = 70, and the two lines become one.
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(Lines(tree.get()), "[aaa bbb][ccc ddd]");
  // The line is a style span around its run, so the run has to be looked for below it.
  MarkupNode* run = MarkupDeepestLastLeaf(tree->firstChild->next);
  ASSERT_EQ(run->kind, kMarkupRun);
  TextRunSetString(run, "ddd");
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(Lines(tree.get()), "[aaa bbb][ddd]");
  TextRunSetString(run, "dd");
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(Lines(tree.get()), "[aaa bbb dd]");
}

TEST_F(MarkupWrapTest, FittingTheWrapWidthKeepsTheTextInPlace) {
  struct Case {
    std::int32_t alignment;
    std::int32_t shift;
  };
  // Lines of 42 pixels in a width of 60: the width becomes 43.
  const Case cases[] = {{kAlignLeft, 0}, {kAlignCentre, 8}, {kAlignRight, 17}};
  for (const Case& c : cases) {
    MarkupTree tree = Wrapped("aaa bbb ccc ddd", 60, 1);
    MarkupSetAlignmentOrChoice(tree.get(), c.alignment);
    EXPECT_EQ(MarkupFitWrapWidth(tree.get(), &context_), c.shift);
    EXPECT_EQ(MarkupWrapWidth(tree.get(), nullptr), 43);
    EXPECT_EQ(Lines(tree.get()), "[aaa bbb][ccc ddd]");
  }
  MarkupTree plain = LaidOut("<T2xab>");
  EXPECT_EQ(MarkupFitWrapWidth(plain.get(), &context_), 0);
}

TEST_F(MarkupWrapTest, TheBreakSearchEndsAtTheFirstBreakFound) {
  MarkupTree tree = ParseMarkup("<H<T5xaa bb><T5xcc dd><T5xee ff>>");
  MarkupLayout(tree.get(), &context_);
  // The layout has measured the runs too. Clearing the log leaves only what the search itself
  // measures.
  FixedTextLog().measured.clear();
  MarkupBreakFinder finder{};
  finder.context = context_;
  finder.width = 10;
  finder.mode = 0;
  ASSERT_EQ(MarkupClassOf(tree.get())->findBreak(tree.get(), &finder), 1);
  EXPECT_EQ(FixedTextLog().measured.size(), 1u);  // the first space of the first run qualifies
  // Both halves are trees of their own and belong to the caller, who has to free them.
  MarkupTree first(finder.firstHalf);
  MarkupTree second(finder.secondHalf);
  EXPECT_EQ(PlainText(first.get()), "aa");
  // The runs of the sequence meet without spaces between them, so only the space taken as the
  // break is gone, and "bb" stands directly before "cc".
  EXPECT_EQ(PlainText(second.get()), "bbcc ddee ff");
  EXPECT_EQ(finder.breakValue, ' ');
}

TEST_F(MarkupWrapTest, ARunBeginningWithASpaceBreaksIntoAnEmptyElement) {
  MarkupTree tree = ParseMarkup("<T3x ab>");
  MarkupLayout(tree.get(), &context_);
  MarkupBreakFinder finder{};
  finder.context = context_;
  finder.width = 100;
  finder.mode = 1;
  ASSERT_EQ(MarkupClassOf(tree.get())->findBreak(tree.get(), &finder), 1);
  MarkupTree first(finder.firstHalf);
  MarkupTree second(finder.secondHalf);
  // The space is used up by the break and nothing stands before it. The first half is then an
  // empty element and not a null pointer.
  EXPECT_EQ(SerializeMarkup(first.get()), "<0>");
  EXPECT_EQ(SerializeMarkup(second.get()), "<T2xab>");
}

TEST_F(MarkupWrapTest, OutOfMemoryWhileWrappingLeavesLinesWhole) {
  // Repeats the layout with a different request failing each time. It ends when a layout gets by
  // without reaching the failing request, for then the earlier ones have been tried; 40 is only a
  // limit.
  for (int failing = 1; failing < 40; ++failing) {
    MarkupTree tree(MarkupFromPlainText("aaa bbb ccc ddd", 15, true));
    MarkupSetWrapWidth(tree.slot(), 60, 1);
    // Set up after the tree is built, so that only requests made by the layout are counted and can
    // fail.
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    MarkupLayout(tree.get(), &context_);
    // Memory works again before the text is collected. Whichever step failed, a line may stay
    // unbroken, but no word and no space may be lost.
    allocator.Heal();
    EXPECT_EQ(PlainText(tree.get()), "aaa bbb ccc ddd") << failing;
    if (allocator.Failures() == 0) break;
  }
}

}  // namespace
