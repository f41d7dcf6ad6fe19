/*
 * Checks the operations that treat a laid-out markup tree as a row of numbered positions: finding
 * carets, hits, words and highlights, then splitting, inserting, removing, styling and breaking
 * lines at them. Cases parse a short text, normalize it and lay it out on a fixed text layer with
 * known character sizes, so the expected pixels can be worked out by hand. Editing calls take the
 * tree's slot rather than its root, because an edit may put another node at the root. Their
 * outcome is mostly compared as serialized markup, which shows structure and style together.
 */
#include "core/text/markup/markup_positions.h"

#include <gtest/gtest.h>

#include "core/model/sketch/display_metrics.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

// Size 12: ascent 9, descent 3, 6 pixels a character, 7 bold; size 24: 18, 6, 12.
class MarkupPositionsTest : public ::testing::Test {
 protected:
  // The text layer and the display metrics outlive a single test, so they are set again before
  // each one; values left from another test would shift the expected pixels and the log of
  // inverted rectangles.
  void SetUp() override {
    ResetFixedTextLayer();
    DisplayMetrics.markupThinLine = 1;
    DisplayMetrics.markupSmallGap = 2;
    DisplayMetrics.markupGap = 3;
  }
  // Layout comes second because it has to measure the nodes that normalizing leaves. A test that
  // walks nodes or compares text should pass markup already in normal form, or the tree will
  // differ from what it wrote.
  MarkupTree LaidOut(const char* markup) {
    MarkupTree tree = ParseNormalized(markup);
    MarkupLayout(tree.get(), &context_);
    return tree;
  }
  TextDrawContext context_ = FixedContext(PlainStyle(12));
};

// a b | c (bold) | d (bold, size 24) | e: positions 0..5, left edges 0, 6, 12, 19, 32, end 38.
constexpr const char* kNested = "<H<T2xab><SW2<H<T1xc><S#18<T1xd>>>><T1xe>>";

// The character after a position sets the caret's height: position 3 takes 18 up and 6 down from
// d, although c before it is only 9 and 3. Position 2 stands at 12 - 1 = 11. A position past the
// end, such as 99, gets the same caret as the end, 5.
TEST_F(MarkupPositionsTest, CaretPointsFollowTheStyleOfEachPosition) {
  MarkupTree tree = LaidOut(kNested);
  ASSERT_EQ(tree->metrics.positions, 5);
  struct Case {
    std::int32_t position;
    ShortPoint top, bottom;
  };
  // Carets inside runs stand one pixel left of the edge (upright text); the end caret does not.
  const Case cases[] = {
      {0, {-1, -9}, {-1, 3}},   {1, {5, -9}, {5, 3}},     {2, {11, -9}, {11, 3}},
      {3, {18, -18}, {18, 6}},  {4, {31, -9}, {31, 3}},   {5, {38, -9}, {38, 3}},
      {99, {38, -9}, {38, 3}},
  };
  for (const Case& c : cases) {
    ShortPoint top{};
    ShortPoint bottom{};
    CaretPointsAt(tree.get(), &context_, c.position, &top, &bottom);
    EXPECT_EQ(top, c.top) << c.position;
    EXPECT_EQ(bottom, c.bottom) << c.position;
  }
}

// Position 1 has its edge at 6, so the bottom lands on 6 - 1 = 5 and the top on 5 + 2 = 7.
TEST_F(MarkupPositionsTest, ItalicCaretsLean) {
  MarkupTree tree = LaidOut("<SS2<T2xab>>");
  ShortPoint top{};
  ShortPoint bottom{};
  CaretPointsAt(tree.get(), &context_, 1, &top, &bottom);
  // Height 12: d = 2; the bottom moves left 1, the top stands 2 right of it.
  EXPECT_EQ(bottom, (ShortPoint{5, 3}));
  EXPECT_EQ(top, (ShortPoint{7, -9}));
}

// The middle of the character decides which side wins. The last e runs from 32 to 38 with its
// middle at 35, so 35 still gives 4 and 36 gives 5; d runs from 19 to 32, so 25 gives 3 and 26
// gives 4. Points left or right of the text give the first or last position, and the height of the
// point changes nothing in these cases.
TEST_F(MarkupPositionsTest, HitTestsFindTheNearestPositionAcrossNestedElements) {
  MarkupTree tree = LaidOut(kNested);
  struct Case {
    ShortPoint point;
    std::int32_t position;
  };
  const Case cases[] = {
      {{0, 0}, 0},   {{2, 0}, 0},   {{4, 0}, 1},    {{10, -5}, 2},  {{13, 0}, 2}, {{17, 0}, 3},
      {{20, 0}, 3},  {{26, 0}, 4},  {{35, 0}, 4},   {{36, 0}, 5},   {{500, 0}, 5}, {{-50, 40}, 0},
      {{25, -17}, 3},
  };
  for (const Case& c : cases) {
    std::int32_t position = -1;
    std::int32_t pastMiddle = 0;
    PositionAtPoint(tree.get(), &context_, c.point, &position, &pastMiddle);
    EXPECT_EQ(position, c.position) << c.point.h << "," << c.point.v;
  }
}

TEST_F(MarkupPositionsTest, NodePositionsCountFromTheRoot) {
  MarkupTree tree = LaidOut(kNested);
  MarkupNode* span = tree->firstChild->next;
  // Steps from the bold span into its sequence, past c to the size 24 span, and into that span's
  // run. Three characters, a, b and c, come before it, hence position 3.
  MarkupNode* d = span->firstChild->firstChild->next->firstChild;
  EXPECT_EQ(MarkupNodePosition(tree.get()), 0);
  EXPECT_EQ(MarkupNodePosition(span), 2);
  EXPECT_EQ(MarkupNodePosition(d), 3);
  EXPECT_EQ(MarkupNodePosition(tree->firstChild->next->next), 4);
  ShortPoint offset{0, 0};
  // The offset adds up the places of the nodes on the way down, so starting from 0 it ends as the
  // left edge of e, 32.
  EXPECT_EQ(MarkupLastLeaf(tree.get(), &offset), tree->firstChild->next->next);
  EXPECT_EQ(offset.h, 32);
}

// The symbol counts as one position, 8, and joins the letters around it, so the word that starts
// at e runs on through g and h from 6 to 11. Position 2 is a space and gives the word before it, 0
// to 2. Looking before position 3 meets that same space, yet the word starting at 3 is still the
// one found.
TEST_F(MarkupPositionsTest, WordsEndAtSpacesAndContinueIntoSymbols) {
  MarkupTree tree = LaidOut("<H<T8xab cd ef><!70><T2xgh><SW2<T3x ij>>>");
  struct Case {
    std::int32_t position;
    bool lookBefore;
    std::int32_t start, end;
  };
  const Case cases[] = {
      {0, false, 0, 2},  {1, false, 0, 2},  {3, false, 3, 5},  {7, false, 6, 11},
      {8, false, 6, 11}, {2, false, 0, 2},  {3, true, 3, 5},   {12, false, 12, 14},
      {6, true, 6, 11},  {2, true, 0, 2},
  };
  for (const Case& c : cases) {
    std::int32_t start = -1;
    std::int32_t end = -1;
    FindWordAt(tree.get(), &context_, c.position, &start, &end, c.lookBefore);
    EXPECT_EQ(start, c.start) << c.position << (c.lookBefore ? " before" : "");
    EXPECT_EQ(end, c.end) << c.position << (c.lookBefore ? " before" : "");
  }
}

TEST_F(MarkupPositionsTest, HighlightsInvertPartsOfRunsAndWholeChildren) {
  MarkupTree tree = LaidOut("<H<T4xabcd><SW2<T2xef>>>");
  // The ends may come in either order: 3 and 1 mean characters 1 and 2, from 1 * 6 = 6 to 3 * 6 =
  // 18. The log keeps growing between calls, so it is cleared before the next one.
  DrawSelectionHighlight(tree.get(), &context_, 3, 1);
  ASSERT_EQ(FixedTextLog().inverted.size(), 1u);
  EXPECT_EQ(FixedTextLog().inverted[0], (ShortRect{6, -9, 18, 3}));
  FixedTextLog().inverted.clear();
  DrawSelectionHighlight(tree.get(), &context_, 3, 6);
  ASSERT_EQ(FixedTextLog().inverted.size(), 2u);
  EXPECT_EQ(FixedTextLog().inverted[0], (ShortRect{18, -9, 24, 3}));
  EXPECT_EQ(FixedTextLog().inverted[1], (ShortRect{24, -9, 38, 3}));  // the whole span at once
  FixedTextLog().inverted.clear();
  DrawSelectionHighlight(tree.get(), &context_, 2, 2);
  EXPECT_TRUE(FixedTextLog().inverted.empty());
  EXPECT_EQ(FixedTextLog().pushDepth, 0);
}

TEST_F(MarkupPositionsTest, SplittingMakesALeafBoundary) {
  // Splitting turns the single root run into a sequence of two runs, which is why the call needs
  // the slot. The returned position is held inside the tree: asking for 9 in four characters
  // answers 4.
  MarkupTree tree = LaidOut("<T4xabcd>");
  MarkupNode* leaf = nullptr;
  bool atStart = false;
  EXPECT_EQ(MarkupSplitAt(tree.slot(), &context_, 2, &leaf, &atStart), 2);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T2xab><T2xcd>>");
  ASSERT_NE(leaf, nullptr);
  EXPECT_TRUE(atStart);
  EXPECT_EQ(MarkupNodePosition(leaf), 2);
  EXPECT_EQ(MarkupSplitAt(tree.slot(), &context_, 2, &leaf, &atStart), 2);  // already a boundary
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T2xab><T2xcd>>");
  EXPECT_EQ(MarkupSplitAt(tree.slot(), &context_, 9, &leaf, &atStart), 4);
}

// The new run takes on the style of the place it lands in. Between a plain run and a bold span it
// goes to the start of the span, while before a symbol it joins the run on its left. Neighbouring
// runs are merged and the tree is laid out again before the call returns, so no dirty mark
// remains.
TEST_F(MarkupPositionsTest, InsertingPlacesSubtreesAtPositions) {
  struct Case {
    const char* markup;
    std::int32_t position;
    const char* result;
  };
  const Case cases[] = {
      {"<T4xabcd>", 2, "<T6xabXYcd>"},
      {"<T4xabcd>", 0, "<T6xXYabcd>"},
      {"<T4xabcd>", 4, "<T6xabcdXY>"},
      {"<H<T2xab><SW2<T2xcd>>>", 3, "<H<T2xab><SW2<T4xcXYd>>>"},
      {"<H<T2xab><SW2<T2xcd>>>", 2, "<H<T2xab><SW2<T4xXYcd>>>"},
      {"<H<T2xab><!70>>", 3, "<H<T2xab><!70><T2xXY>>"},
      {"<H<T2xab><!70>>", 2, "<H<T4xabXY><!70>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    EXPECT_EQ(MarkupInsertSubtreeLaidOut(tree.slot(), c.position, &context_, NewTextRun("XY", 2, nullptr)), 1);
    EXPECT_EQ(SerializeMarkup(tree.get()), c.result) << c.markup << " at " << c.position;
    EXPECT_EQ(tree->dirty, kMarkupClean);
  }
}

// Reversed ends are put in order and both come back as the lower one. Removing 1 to 5 from ab,
// bold cd, ef takes b, the whole span and e, and the remaining a and f join into one run.
TEST_F(MarkupPositionsTest, RemovingARangeCollectsItAndLeavesTheCaretAtItsStart) {
  struct Case {
    const char* markup;
    std::int32_t start, end;
    const char* result;
    const char* removed;
  };
  const Case cases[] = {
      {"<T6xabcdef>", 2, 4, "<T4xabef>", "<T2xcd>"},
      {"<T6xabcdef>", 4, 2, "<T4xabef>", "<T2xcd>"},
      {"<H<T2xab><SW2<T2xcd>><T2xef>>", 1, 5, "<T2xaf>", "<H<T1xb><SW2<T2xcd>><T1xe>>"},
      {"<T2xab>", 0, 2, "<0>", "<T2xab>"},
      {"<H<T2xab><!70>>", 2, 3, "<T2xab>", "<!70>"},
      // What comes out of part of a span keeps the span's style.
      {"<H<T2xab><SW2<T2xcd>>>", 1, 3, "<H<T1xa><SW2<T1xd>>>", "<H<T1xb><SW2<T1xc>>>"},
      {"<SS2<H<T2xab><SW2<T2xcd>>>>", 1, 3, "<SS2<H<T1xa><SW2<T1xd>>>>", "<SS2<H<T1xb><SW2<T1xc>>>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    std::int32_t start = c.start;
    std::int32_t end = c.end;
    MarkupNode* removed = nullptr;
    ASSERT_EQ(MarkupRemoveRange(tree.slot(), &start, &end, &context_, nullptr, &removed), 1) << c.markup;
    // The removed part now belongs to the caller, and both trees are normalized before comparing
    // because the removal may leave neighbouring runs unmerged. Normalizing can return a different
    // root, so the old one is released first and the result wrapped anew.
    MarkupTree taken(MarkupNormalize(removed, &context_.style));
    MarkupTree normalized(MarkupNormalize(tree.release(), &context_.style));
    EXPECT_EQ(SerializeMarkup(normalized.get()), c.result) << c.markup;
    EXPECT_EQ(SerializeMarkup(taken.get()), c.removed) << c.markup;
    EXPECT_EQ(start, std::min(c.start, c.end));
    EXPECT_EQ(end, start);
  }
}

TEST_F(MarkupPositionsTest, RemovingWithAReplacementAndEmptyRanges) {
  MarkupTree tree = LaidOut("<T6xabcdef>");
  std::int32_t start = 1;
  std::int32_t end = 5;
  ASSERT_EQ(MarkupRemoveRange(tree.slot(), &start, &end, &context_, NewTextRun("XY", 2, nullptr), nullptr), 1);
  MarkupTree normalized(MarkupNormalize(tree.release(), &context_.style));
  EXPECT_EQ(SerializeMarkup(normalized.get()), "<T4xaXYf>");

  MarkupTree same = LaidOut("<T3xabc>");
  start = 2;
  end = 2;
  EXPECT_EQ(MarkupRemoveRange(same.slot(), &start, &end, &context_, nullptr, nullptr), 1);
  EXPECT_EQ(SerializeMarkup(same.get()), "<T3xabc>");
  MarkupTree kept(NewTextRun("Z", 1, nullptr));
  EXPECT_EQ(MarkupRemoveRange(same.slot(), &start, &end, &context_, kept.get(), nullptr), 1);
  // The replacement must stay with its holder here; had the call linked it into the tree, both
  // owners would free it.
  EXPECT_EQ(kept->parent, nullptr);  // an empty range does not take the replacement
}

// Fails one allocation after another until a run completes with no failure. Only then is the text
// fixed: removing 2 to 7 from abcdefgh leaves ab and h around XY. A run that met a failure only
// has to leave a tree whose text parses.
TEST_F(MarkupPositionsTest, OutOfMemoryWhileEditingLeavesAValidTree) {
  for (int failing = 1; failing < 30; ++failing) {
    MarkupTree tree = LaidOut("<H<T4xabcd><SW2<T2xef>><T2xgh>>");
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    std::int32_t start = 2;
    std::int32_t end = 7;
    const std::int32_t done = MarkupRemoveRange(tree.slot(), &start, &end, &context_,
                                                NewTextRun("XY", 2, nullptr), nullptr);
    // Allocation must work again before the tree is normalized and written, or the check itself
    // could fail instead of the edit.
    allocator.Heal();
    MarkupTree normalized(MarkupNormalize(tree.release(), &context_.style));
    const std::string text = SerializeMarkup(normalized.get());
    MarkupTree reread = ParseMarkup(text.c_str());
    EXPECT_NE(reread.get(), nullptr) << text;
    if (done == 1 && allocator.Failures() == 0) {
      EXPECT_EQ(text, "<T5xabXYh>");
      break;
    }
  }
}

// Only the bold field is set, so the spans carry W2 and nothing else. Applying the same style
// twice or to an empty range changes nothing, and styling the whole text absorbs the inner span
// into one outer span. The width of 26 is a and d at 6 each plus two bold characters at 7.
TEST_F(MarkupPositionsTest, StylesApplyToRangesWithoutRedundantSpans) {
  TextStyle bold;
  TextStyleInit(&bold, 0);
  bold.fields[kStyleBold] = kStyleOn;
  MarkupTree tree = LaidOut("<T4xabcd>");
  MarkupApplyStyleToRange(tree.slot(), &context_, 1, 3, &bold);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xa><SW2<T2xbc>><T1xd>>");
  EXPECT_EQ(tree->metrics.width, 6 + 14 + 6);
  MarkupApplyStyleToRange(tree.slot(), &context_, 1, 3, &bold);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xa><SW2<T2xbc>><T1xd>>");
  MarkupApplyStyleToRange(tree.slot(), &context_, 2, 2, &bold);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xa><SW2<T2xbc>><T1xd>>");
  MarkupApplyStyleToRange(tree.slot(), &context_, 0, 4, &bold);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<SW2<T4xabcd>>");
}

// Colour is shared as a whole or not at all: a and b both have blue 1, but their red and green
// differ, so all three come back as 0. Size 12 comes from the context, since no span sets one.
TEST_F(MarkupPositionsTest, CommonStyleKeepsWhatAllCharactersShare) {
  MarkupTree tree = LaidOut("<H<SW2R100G1L1<T1xa>><SW2R1G100L1<T1xb>><T1xc>>");
  TextStyle style;
  MarkupCommonStyle(tree.get(), &context_, 0, 2, &style);
  EXPECT_EQ(style.fields[kStyleBold], kStyleOn);
  EXPECT_EQ(style.fields[kStyleRed], 0);
  EXPECT_EQ(style.fields[kStyleGreen], 0);
  EXPECT_EQ(style.fields[kStyleBlue], 0);
  EXPECT_EQ(style.fields[kStyleSize], 12);
  MarkupCommonStyle(tree.get(), &context_, 0, 3, &style);
  EXPECT_EQ(style.fields[kStyleBold], 0);
  MarkupCommonStyle(tree.get(), &context_, 0, 1, &style);
  EXPECT_EQ(style.fields[kStyleRed], 0x100);
}

TEST_F(MarkupPositionsTest, OperationsOnAMissingTreeDoNothing) {
  MarkupTree none;
  ShortPoint top{};
  ShortPoint bottom{};
  CaretPointsAt(none.get(), &context_, 0, &top, &bottom);
  std::int32_t a = 0;
  std::int32_t b = 0;
  PositionAtPoint(none.get(), &context_, ShortPoint{1, 1}, &a, &b);
  FindWordAt(none.get(), &context_, 0, &a, &b, false);
  DrawSelectionHighlight(none.get(), &context_, 0, 1);
  MarkupNode* leaf = nullptr;
  bool atStart = false;
  EXPECT_EQ(MarkupSplitAt(none.slot(), &context_, 0, &leaf, &atStart), -1);
  // The earlier calls used a and b as outputs, so they are set again to give the removal a range
  // that is not empty.
  a = 0;
  b = 1;
  EXPECT_EQ(MarkupRemoveRange(none.slot(), &a, &b, &context_, NewTextRun("x", 1, nullptr), nullptr), 0);
  EXPECT_EQ(MarkupInsertSubtreeLaidOut(none.slot(), 0, &context_, NewTextRun("x", 1, nullptr)), 0);
  EXPECT_EQ(MarkupInsertLineBreak(none.slot(), 0, &context_, true), 0);
  TextStyle style = PlainStyle(12);
  MarkupApplyStyleToRange(none.slot(), &context_, 0, 1, &style);
  MarkupCommonStyle(none.get(), &context_, 0, 1, &style);
  EXPECT_EQ(MarkupSetLineAlignment(none.get(), &context_, 0, 1, 1), 0);
  EXPECT_EQ(none.get(), nullptr);
}

// A break in plain text wraps it in a left-aligned stack, with an empty element for a line that
// has no text. A break inside a span leaves the style on both lines. In an existing stack the new
// line is added beside the others and the stack's alignment is kept.
TEST_F(MarkupPositionsTest, LineBreaksMakeOrExtendStacks) {
  struct Case {
    const char* markup;
    std::int32_t position;
    const char* result;
  };
  const Case cases[] = {
      {"<T4xabcd>", 2, "<VL<T2xab><T2xcd>>"},
      {"<T4xabcd>", 0, "<VL<0><T4xabcd>>"},
      {"<T4xabcd>", 4, "<VL<T4xabcd><0>>"},
      {"<H<T2xab><SW2<T2xcd>>>", 3, "<VL<H<T2xab><SW2<T1xc>>><SW2<T1xd>>>"},
      {"<VC<T2xab><T2xcd>>", 1, "<VC<T1xa><T1xb><T2xcd>>"},
      {"<VC<T2xab><T2xcd>>", 2, "<VC<T2xab><0><T2xcd>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = LaidOut(c.markup);
    EXPECT_EQ(MarkupInsertLineBreak(tree.slot(), c.position, &context_, false), 1) << c.markup;
    EXPECT_EQ(SerializeMarkup(tree.get()), c.result) << c.markup << " at " << c.position;
  }
}

}  // namespace
