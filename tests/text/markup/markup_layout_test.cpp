/*
 * Checks layout, drawing, tree editing and normalizing against exact numbers and exact text.
 * Markup strings are parsed into trees, and the layout tests run MarkupLayout or MarkupDraw on
 * them with a context of the fixed text layer, then read node metrics and offsets or the log of
 * what was measured, drawn and stroked. That log is shared state, so the fixture resets it before
 * each of its tests. The node tests mostly need no context: they edit trees and compare the
 * serialized text, some with a failing allocator in force. A MarkupTree owns its root, while nodes
 * made with a null parent stay the caller's until they are linked.
 */
#include "core/text/markup/markup_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/text/markup/choice.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

// Size 12 in the fixed layer: ascent 9, descent 3, 6 pixels a character (7 when bold).
class MarkupLayoutTest : public ::testing::Test {
 protected:
  // The log outlives a test, so counts such as the four measured runs below hold only if it starts
  // empty.
  void SetUp() override { ResetFixedTextLayer(); }
  // Each test gets a fresh fixture object, so moving the pen or baseline here cannot leak into
  // another test.
  TextDrawContext context_ = FixedContext(PlainStyle(12));
};

// The order of the fields matters: Of and the tables of expected values fill them by position.
// ascent and textAscent differ once a mark is added above the text, as in the overline rows with
// 11 against 9.
struct Metrics {
  std::int32_t width, ascent, descent, textAscent, positions, overhang;
};

Metrics Of(const MarkupNode* node) {
  return {node->metrics.width, node->metrics.ascent, node->metrics.descent, node->metrics.textAscent,
          node->metrics.positions, node->metrics.overhang};
}

// Uses EXPECT throughout so that one failure still reports the other values; what names the row
// that failed.
void ExpectMetrics(const MarkupNode* node, Metrics expected, const char* what) {
  const Metrics got = Of(node);
  EXPECT_EQ(got.width, expected.width) << what;
  EXPECT_EQ(got.ascent, expected.ascent) << what;
  EXPECT_EQ(got.descent, expected.descent) << what;
  EXPECT_EQ(got.textAscent, expected.textAscent) << what;
  EXPECT_EQ(got.positions, expected.positions) << what;
  EXPECT_EQ(got.overhang, expected.overhang) << what;
}

TEST_F(MarkupLayoutTest, RunsSpansAndSequencesMeasureExactly) {
  struct Case {
    const char* markup;
    Metrics root;
  };
  // Sizes after # are hexadecimal, so 18 is 24 and doubles every measure of size 12. The divisions
  // drop their remainder: for the arc 12 / 13 is 0, plus 1, plus 24 * 0.207 cut to 4, which raises
  // the ascent from 9 to 14 and leaves textAscent at 9. A sequence adds its children's widths, 12
  // + 14 + 6 = 32 with the bold middle, and takes the largest ascent and descent.
  const Case cases[] = {
      {"<T3xabc>", {18, 9, 3, 9, 3, 0}},
      {"<Tx>", {0, 9, 3, 9, 0, 0}},
      {"<0>", {0, 9, 3, 9, 0, 0}},
      {"<SW2<T3xabc>>", {21, 9, 3, 9, 3, 0}},
      {"<SS2<T3xabc>>", {18, 9, 3, 9, 3, 2}},              // italic overhang ascent / 8 + 1
      {"<S#18<T2xab>>", {24, 18, 6, 18, 2, 0}},            // size 24
      {"<SO2<T2xab>>", {12, 11, 3, 9, 2, 0}},              // bar: 12 / 13 + 2 above
      {"<SO3<T2xab>>", {12, 16, 3, 9, 2, 0}},              // arrow: (12 / 13) * 5 + 7
      {"<SO5<T4xabcd>>", {24, 14, 3, 9, 4, 0}},            // arc: 12 / 13 + 1 + 24 * 0.207
      {"<H<T2xab><SW2<T2xcd>><T1xe>>", {32, 9, 3, 9, 5, 0}},
      {"<H<T1xa><S#18<T1xb>>>", {18, 18, 6, 18, 2, 0}},
      {"<H<T1xa><SS2<T1xb>>>", {12, 9, 3, 9, 2, 2}},       // the overhang is the last child's
      {"<H>", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseMarkup(c.markup);
    // Stops the test here, since the lines below read through the root.
    ASSERT_NE(tree.get(), nullptr) << c.markup;
    MarkupLayout(tree.get(), &context_);
    ExpectMetrics(tree.get(), c.root, c.markup);
    EXPECT_EQ(tree->dirty, kMarkupClean);
  }
}

TEST_F(MarkupLayoutTest, ChildrenOfASequenceSitSideBySideOnOneBaseline) {
  MarkupTree tree = ParseMarkup("<H<T2xab><SW2<T2xcd>><S#18<T1xe>>>");
  MarkupLayout(tree.get(), &context_);
  // Two plain characters take 12 pixels and two bold ones 14, so the third child starts at 26; its
  // one character of size 24 is 12 wide and ends the sequence at 38. The taller child raises the
  // sequence's ascent, not its own offset.
  const std::int32_t expectedH[] = {0, 12, 26};
  int i = 0;
  for (MarkupNode* child = tree->firstChild; child != nullptr; child = child->next, ++i) {
    EXPECT_EQ(child->offsetH, expectedH[i]);
    EXPECT_EQ(child->offsetV, 0);
  }
  ExpectMetrics(tree.get(), {38, 18, 6, 18, 5, 0}, "sequence");
}

TEST_F(MarkupLayoutTest, DrawingPutsEachRunAtItsPenInItsStyle) {
  MarkupTree tree = ParseMarkup("<H<T2xab><SW2<H<T2xcd><S#18<T1xe>>>><T1xf>>");
  context_.penH = 10;
  context_.baselineV = 20;
  // No layout call comes first, so drawing has to bring the dirty tree up to date itself before it
  // can place anything.
  MarkupDraw(tree.get(), &context_);
  const auto& drawn = FixedTextLog().drawn;
  // The loop below indexes expected by the number drawn, so a different count must end the test
  // first.
  ASSERT_EQ(drawn.size(), 4u);
  struct Expected {
    const char* text;
    std::int32_t h, top, size, bold;
  };
  // Each top is the baseline less the run's ascent: 20 - 9 = 11 at size 12 and 20 - 18 = 2 at size
  // 24. The bold "e" is 13 wide, 12 plus one pixel for bold, which puts "f" at 36 + 13 = 49. Its
  // bold value comes from the outer span and its size from the inner one, and "f" has neither.
  const Expected expected[] = {{"ab", 10, 11, 12, 1}, {"cd", 22, 11, 12, 2}, {"e", 36, 2, 24, 2}, {"f", 49, 11, 12, 1}};
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].text, expected[i].text);
    EXPECT_EQ(drawn[i].h, expected[i].h) << drawn[i].text;
    EXPECT_EQ(drawn[i].top, expected[i].top) << drawn[i].text;
    EXPECT_EQ(drawn[i].size, expected[i].size) << drawn[i].text;
    EXPECT_EQ(drawn[i].style.fields[kStyleBold], expected[i].bold) << drawn[i].text;
  }
  EXPECT_EQ(FixedTextLog().pushDepth, 0);  // every state pushed was popped
}

TEST_F(MarkupLayoutTest, OverlineMarksAreDrawnAboveTheirRun) {
  MarkupTree tree = ParseMarkup("<SO2<T2xab>>");
  context_.penH = 5;
  context_.baselineV = 30;
  MarkupDraw(tree.get(), &context_);
  const auto& strokes = FixedTextLog().strokes;
  ASSERT_EQ(strokes.size(), 1u);
  // A bar one pixel below the top of the raised ascent, as wide as the run.
  EXPECT_EQ(strokes[0].fromH, 5);
  // The end is the last pixel covered, not the one after it: 5 + 12 - 1 = 16.
  EXPECT_EQ(strokes[0].toH, 16);
  EXPECT_EQ(strokes[0].fromV, 30 - 11 + 1);
  EXPECT_EQ(strokes[0].width, 1);
}

TEST_F(MarkupLayoutTest, OnlyDirtyRunsAreMeasuredAgain) {
  MarkupTree tree = ParseMarkup("<H<T3xone><SW2<H<T3xtwo><T5xthree>>><T4xfour>>");
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(FixedTextLog().measured.size(), 4u);
  EXPECT_EQ(tree->metrics.width, 18 + 21 + 35 + 24);

  FixedTextLog().measured.clear();
  MarkupLayout(tree.get(), &context_);
  EXPECT_TRUE(FixedTextLog().measured.empty());  // nothing dirty, nothing measured

  // Goes past "one" to the span, down into its sequence, and past "two" to "three". The kind check
  // below catches a change of the markup that breaks this path.
  MarkupNode* three = tree->firstChild->next->firstChild->firstChild->next;
  ASSERT_EQ(three->kind, kMarkupRun);
  TextRunSetString(three, "THREE!");
  // The change reaches the root only as a mark that something below is dirty, which lets layout
  // find the run without measuring its neighbours.
  EXPECT_EQ(tree->dirty, kMarkupDirtyBelow);
  FixedTextLog().measured.clear();
  MarkupLayout(tree.get(), &context_);
  ASSERT_EQ(FixedTextLog().measured.size(), 1u);
  EXPECT_EQ(FixedTextLog().measured[0], "THREE!");
  EXPECT_EQ(tree->metrics.width, 18 + 21 + 42 + 24);
  // "four" is not measured again but still has to move, from 74 to 81, because the run before it
  // grew from 35 to 42 pixels.
  EXPECT_EQ(tree->firstChild->next->next->offsetH, 18 + 21 + 42);
  EXPECT_EQ(tree->metrics.positions, 3 + 3 + 6 + 4);
}

TEST_F(MarkupLayoutTest, DirtyMarksStopAtTheFirstMarkedAncestor) {
  MarkupTree tree = ParseMarkup("<H<H<T1xa>><T1xb>>");
  MarkupLayout(tree.get(), &context_);
  MarkupNode* inner = tree->firstChild;
  MarkupNode* a = inner->firstChild;
  // Marks a node in the middle first, so that the later mark on its child meets an ancestor that
  // is already marked. The child's mark must not weaken inner from dirty itself to dirty below.
  MarkupMarkDirty(inner);
  EXPECT_EQ(inner->dirty, kMarkupDirtySelf);
  EXPECT_EQ(tree->dirty, kMarkupDirtyBelow);
  MarkupMarkDirty(a);
  EXPECT_EQ(a->dirty, kMarkupDirtySelf);
  EXPECT_EQ(inner->dirty, kMarkupDirtySelf);  // already 1, stays 1
  MarkupMarkDirty(a);
  EXPECT_EQ(a->dirty, kMarkupDirtySelf);
  MarkupLayout(tree.get(), &context_);
  EXPECT_EQ(a->dirty, kMarkupClean);
  EXPECT_EQ(inner->dirty, kMarkupClean);
  EXPECT_EQ(tree->dirty, kMarkupClean);
}

TEST_F(MarkupLayoutTest, NullRootsAreLeftAlone) {
  MarkupLayout(nullptr, &context_);
  MarkupDraw(nullptr, &context_);
  EXPECT_TRUE(FixedTextLog().drawn.empty());
  EXPECT_EQ(FixedTextLog().pushDepth, 0);
}

TEST_F(MarkupLayoutTest, CountingPositionsWithoutAContext) {
  MarkupTree tree = ParseMarkup("<H<T3xabc><SW2<T2xde>><0>>");
  // Positions depend on the characters alone, 3 + 2 + 0 for the empty node, so they can be counted
  // without measuring text.
  MarkupCountPositions(tree.get());
  EXPECT_EQ(tree->metrics.positions, 5);
  EXPECT_TRUE(FixedTextLog().measured.empty());
}

TEST(MarkupNodeTest, FailedCreationLeavesTheParentUnchanged) {
  // Made before the allocator starts to fail, so only the creation of the children is refused.
  MarkupTree parent(MarkupNodeNew(kMarkupSequence, nullptr, 0));
  {
    FailingAllocator allocator;
    allocator.FailNext(10);
    EXPECT_EQ(MarkupNodeNew(kMarkupRun, parent.get(), 0), nullptr);
    EXPECT_EQ(MarkupNodeNew(kMarkupChoice, parent.get(), 0), nullptr);
  }
  EXPECT_EQ(parent->firstChild, nullptr);
  // Memory is available again here, so the null result comes from the kind and not from a failed
  // request.
  EXPECT_EQ(MarkupNodeNew(kMarkupReference, parent.get(), 0), nullptr);  // never a node
}

TEST(MarkupNodeTest, LinkingOperationsKeepTheListInOrder) {
  MarkupTree tree = ParseMarkup("<H<T1xa><T1xb><T1xc>>");
  MarkupNode* b = tree->firstChild->next;
  MarkupNode* wrapper = MarkupNodeNew(kMarkupSpan, nullptr, 0);
  // The wrapper takes the place of b between its neighbours and b becomes its child; unwrapping
  // puts b back in the same place.
  MarkupWrapNode(b, wrapper);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xa><S<T1xb>><T1xc>>");
  MarkupUnwrapNode(wrapper);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xa><T1xb><T1xc>>");
  MarkupNode* replacement = NewTextRun("X", 1, nullptr);
  MarkupNode* replaced = tree->firstChild;
  // The replaced node is detached but not freed: its parent becomes null and it belongs to the
  // caller, who frees it below. The parent is marked as needing to be normalized.
  MarkupReplaceChild(tree.get(), replaced, replacement);
  EXPECT_EQ(replaced->parent, nullptr);
  MarkupNodeFree(replaced);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xX><T1xb><T1xc>>");
  EXPECT_EQ(tree->needsNormalize, 1);
  // Freeing a node that is still linked also takes it out of its parent's list, so "X" is followed
  // directly by "c".
  MarkupNodeFree(tree->firstChild->next);
  EXPECT_EQ(SerializeMarkup(tree.get()), "<H<T1xX><T1xc>>");
  MarkupTree copy(MarkupCopyTree(tree.get()));
  EXPECT_EQ(SerializeMarkup(copy.get()), "<H<T1xX><T1xc>>");
  MarkupTree sequence(MarkupNewEmptySequence(nullptr));
  EXPECT_EQ(SerializeMarkup(sequence.get()), "<H<0>>");
}

TEST(MarkupNodeTest, CopyingATreeThatFailsFreesThePartialCopy) {
  // Choices are copied with all their alternatives and the one selected.
  for (const char* markup : {"<H<T1xa><SW2<H<T1xb><T2xcd>>>>", "<H<T1xa><SW2<T1xb>><?2x3<T1xc><T2xde>>>"}) {
    MarkupTree plain = ParseMarkup(markup);
    // Fails one request at a time, the first, then the second and so on, so each point at which
    // the copy can break off is tried. The first round without a failure has passed the last
    // request and must give a complete copy. A markup whose copy needs 29 requests or more would
    // never reach that round.
    for (int failing = 1; failing < 30; ++failing) {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(failing);
      MarkupTree copy(MarkupCopyTree(plain.get()));
      if (allocator.Failures() == 0) {
        EXPECT_EQ(SerializeMarkup(copy.get()), markup);
        break;
      }
      EXPECT_EQ(copy.get(), nullptr) << markup;
    }
  }
}

// Short texts live in the run itself and longer ones in a buffer of their own, through every
// change between the two; a buffer that cannot be made leaves the old text.
TEST(MarkupNodeTest, RunTextsMoveBetweenTheNodeAndABuffer) {
  const std::string longer(40, 'x');
  MarkupTree run(NewTextRun("12.5", 4, nullptr));
  // Builds the string from the length reported, so a wrong length shows up even when the bytes are
  // right.
  auto text = [&run] {
    std::int32_t length = 0;
    const char* bytes = TextRunGetText(run.get(), &length);
    return std::string(bytes, static_cast<std::size_t>(length));
  };
  EXPECT_EQ(text(), "12.5");
  ASSERT_EQ(TextRunSetString(run.get(), longer.c_str()), 1);
  EXPECT_EQ(text(), longer);
  ASSERT_EQ(TextRunSetString(run.get(), "7"), 1);  // kept in the buffer it has
  EXPECT_EQ(text(), "7");
  MarkupTree grown(NewTextRun("abcdefghijklmn", 14, nullptr));
  // 14 characters and 12 more make the 26 checked below; the string comparison also needs the text
  // to end in a zero byte.
  ASSERT_EQ(TextRunAppend(grown.get(), "opqrstuvwxyz", 12), 1);  // out of the node
  std::int32_t length = 0;
  EXPECT_STREQ(TextRunGetText(grown.get(), &length), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(length, 26);
  MarkupTree copy(MarkupCopyNode(grown.get()));
  EXPECT_STREQ(TextRunGetText(copy.get(), &length), "abcdefghijklmnopqrstuvwxyz");
  MarkupTree shortRun(NewTextRun("ab", 2, nullptr));
  {
    FailingAllocator allocator;
    allocator.FailNext(10);
    EXPECT_EQ(TextRunSetString(shortRun.get(), longer.c_str()), 0);
    EXPECT_EQ(TextRunAppend(shortRun.get(), longer.c_str(), 40), 0);
    EXPECT_EQ(TextRunSetString(shortRun.get(), "cd"), 1);  // needs no memory
  }
  EXPECT_STREQ(TextRunGetText(shortRun.get(), &length), "cd");
}

// A choice holds its first alternatives itself and moves them into an array of their own when it
// grows; an array that cannot be made leaves the alternatives it had.
TEST(MarkupNodeTest, ChoicesGrowPastTheAlternativesTheyHoldThemselves) {
  MarkupTree choice(MarkupNodeNew(kMarkupChoice, nullptr, 0));
  ASSERT_NE(choice.get(), nullptr);
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  // Appending returns the new number of alternatives, so success is i + 1 and 0 is left to mean
  // failure.
  for (std::int32_t i = 0; i < 2; ++i) ASSERT_EQ(ChoiceAppendAlternative(choice.get(), NewTextRun(names[i], 1, nullptr)), i + 1);
  {
    FailingAllocator allocator;
    allocator.FailNext(10);
    MarkupNode* refused = NewTextRun("z", 1, nullptr);
    allocator.Heal();
    allocator.FailNext(10);
    EXPECT_EQ(ChoiceAppendAlternative(choice.get(), refused), 0);
    allocator.Heal();
    MarkupNodeFree(refused);
  }
  for (std::int32_t i = 2; i < 8; ++i) ASSERT_EQ(ChoiceAppendAlternative(choice.get(), NewTextRun(names[i], 1, nullptr)), i + 1);
  for (std::int32_t i = 0; i < 8; ++i) {
    std::int32_t length = 0;
    // Alternatives are numbered from 1, unlike the array of names.
    EXPECT_STREQ(TextRunGetText(ChoiceAlternativeAt(choice.get(), i + 1), &length), names[i]);
  }
  ChoiceRemoveAlternative(choice.get(), 1);
  EXPECT_EQ(ChoiceCount(choice.get()), 7);
  MarkupTree copy(MarkupCopyTree(choice.get()));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(ChoiceCount(copy.get()), 7);
}

TEST(MarkupNormalizeTest, SpansThatChangeNothingDisappear) {
  // The style around the tree decides what is redundant: the size C is hexadecimal 12 and W1 is
  // plain, both as inherited here, so the first span goes and the second keeps only W2.
  TextStyle inherited = PlainStyle(12);
  struct Case {
    const char* markup;
    const char* normalized;
  };
  const Case cases[] = {
      {"<S#CW1<T1xa>>", "<T1xa>"},            // equal to the inherited style
      {"<S#CW2<T1xa>>", "<SW2<T1xa>>"},       // reduced to what differs
      {"<SW2<0>>", "<0>"},
      {"<H>", "<H>"},                          // a sequence without children stays
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseMarkup(c.markup);
    // Normalizing takes over the tree and may return another root, as when the span at the top
    // gives way to its child, so the tree is released and only the result is used.
    MarkupTree normalized(MarkupNormalize(tree.release(), &inherited));
    EXPECT_EQ(SerializeMarkup(normalized.get()), c.normalized) << c.markup;
  }
}

}  // namespace
