// The one depth limit of markup trees: how deep a tree is, what the walks that must not call
// themselves do with long lists and deep chains on a small stack, and how a tree built deeper than
// the limit is flattened to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/markup/choice.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/text_run.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/small_stack.h"

namespace {

// The text of `levels` elements nested, parentheses round a run "a" at the bottom.
std::string NestedText(std::int32_t levels) {
  std::string text;
  for (std::int32_t i = 1; i < levels; ++i) text += "<(";
  text += "<T1xa>";
  for (std::int32_t i = 1; i < levels; ++i) text += ">";
  return text;
}

// A chain of `levels` nodes of the kind built by wrapping, a run "a" at the bottom: a tree as
// deep as a builder could link one, past any limit.
MarkupNode* WrappedChain(std::int32_t levels, std::int32_t kind) {
  MarkupNode* root = NewTextRun("a", 1, nullptr);
  for (std::int32_t i = 1; i < levels && root != nullptr; ++i) {
    MarkupNode* wrapper = MarkupNodeNew(kind, nullptr, 0);
    if (wrapper == nullptr) {
      MarkupNodeFree(root);
      return nullptr;
    }
    MarkupWrapNode(root, wrapper);
    root = wrapper;
  }
  return root;
}

// Levels from the root down to node, the root counting 1.
std::int32_t LevelOf(const MarkupNode* node) {
  std::int32_t level = 0;
  for (; node != nullptr; node = node->parent) ++level;
  return level;
}

MarkupNode* Deepest(MarkupNode* node) {
  while (node->firstChild != nullptr) node = node->firstChild;
  return node;
}

TEST(MarkupDepth, HeightCountsLevelsAndTheAlternativesOfChoices) {
  struct Case {
    const char* text;
    std::int32_t height;
  };
  const Case cases[] = {
      {"<T1xa>", 1},
      {"<H<T1xa><T1xb>>", 2},
      {"<H<T1xa><(<H<T1xb>>>>", 4},
      {"<?1<(<T1xa>>>", 3},              // the alternative lies one level below its choice
      {"<H<?2<T1xa><(<(<T1xb>>>>>", 5},  // the deepest alternative counts, shown or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MarkupTree tree = ParseMarkup(c.text);
    ASSERT_NE(tree.get(), nullptr);
    EXPECT_EQ(MarkupTreeHeight(tree.get()), c.height);
    EXPECT_EQ(MarkupTreeHeight(tree.get(), c.height - 1), c.height) << "past the limit: limit + 1";
  }
  EXPECT_EQ(MarkupTreeHeight(nullptr), 0);
}

TEST(MarkupDepth, ATreeAtTheLimitIsReadCopiedLaidOutAndWrittenBackButOneLevelMoreIsNotRead) {
  ResetFixedTextLayer();
  const std::string atLimit = NestedText(kMarkupMaxDepth);
  MarkupTree tree = ParseMarkup(atLimit.c_str());
  ASSERT_NE(tree.get(), nullptr);
  EXPECT_EQ(MarkupTreeHeight(tree.get()), kMarkupMaxDepth);
  MarkupTree copy(MarkupCopyTree(tree.get()));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(SerializeMarkup(copy.get()), atLimit);
  TextDrawContext context = FixedContext(PlainStyle(12));
  MarkupLayout(copy.get(), &context);
  EXPECT_EQ(copy->metrics.positions, 2 * (kMarkupMaxDepth - 1) + 1);
  EXPECT_EQ(MarkupNodePosition(Deepest(copy.get())), kMarkupMaxDepth - 1);
  EXPECT_EQ(LevelOf(Deepest(copy.get())), kMarkupMaxDepth);
  MarkupTree reread = ParseMarkup(SerializeMarkup(copy.get()).c_str());
  ASSERT_NE(reread.get(), nullptr);
  EXPECT_EQ(SerializeMarkup(reread.get()), atLimit);

  ResultCode result = kResultSuccess;
  MarkupTree tooDeep = ParseMarkup(NestedText(kMarkupMaxDepth + 1).c_str(), &result);
  EXPECT_EQ(tooDeep.get(), nullptr);
  EXPECT_GT(result, kMarkupParseWarning);
}

// A list of 10^5 runs beside the deepest nesting allowed, and chains far deeper than any tree
// may be: copying, marking, counting, measuring the height, normalizing, writing and freeing run
// on a stack too small for a call per node.
TEST(MarkupDepth, LongListsAndDeepChainsAreWalkedWithoutAStack) {
  constexpr std::int32_t kSiblings = 100000;
  MarkupTree wide(MarkupNodeNew(kMarkupSequence, nullptr, 0));
  ASSERT_NE(wide.get(), nullptr);
  MarkupNode* tail = nullptr;
  for (std::int32_t i = 0; i < kSiblings; ++i) {
    MarkupNode* run = NewTextRun("b", 1, nullptr);
    ASSERT_NE(run, nullptr);
    // Linked at the tail, as the parser links them.
    run->parent = wide.get();
    (tail != nullptr ? tail->next : wide->firstChild) = run;
    tail = run;
  }
  MarkupNode* deep = WrappedChain(kMarkupMaxDepth - 1, kMarkupParentheses);
  ASSERT_NE(deep, nullptr);
  MarkupAppendChild(wide.get(), deep);
  const std::string wideText = SerializeMarkup(wide.get());

  constexpr std::int32_t kChain = 100000;
  MarkupTree chain(WrappedChain(kChain, kMarkupParentheses));
  ASSERT_NE(chain.get(), nullptr);

  std::int32_t wideHeight = 0;
  std::int32_t widePositions = 0;
  std::string wideCopyText;
  std::int32_t chainHeight = 0;
  std::int32_t chainPositions = 0;
  std::int32_t deepestPosition = 0;
  std::int32_t chainCopyLength = 0;
  std::int32_t flatHeight = 0;
  std::string flatPlain;
  std::string widePlain;
  std::string normalWidePlain;
  std::int32_t normalWideHeight = 0;
  std::string normalSequences;
  OnSmallStack([&] {
    MarkupNode* copy = MarkupCopyTree(wide.get());
    if (copy == nullptr) return;
    MarkupMarkSubtreeDirty(copy);
    MarkupCountPositions(copy);
    wideHeight = MarkupTreeHeight(copy);
    widePositions = copy->metrics.positions;
    wideCopyText = SerializeMarkup(copy);
    widePlain = PlainText(copy);
    copy = MarkupNormalize(copy, nullptr);
    normalWideHeight = MarkupTreeHeight(copy);
    normalWidePlain = PlainText(copy);
    MarkupNodeFree(copy);

    // Sequences in sequences flatten into the one run at the bottom.
    MarkupNode* sequences = WrappedChain(kChain, kMarkupSequence);
    if (sequences == nullptr) return;
    sequences = MarkupNormalize(sequences, nullptr);
    normalSequences = SerializeMarkup(sequences);
    MarkupNodeFree(sequences);

    MarkupNode* chainCopy = MarkupCopyTree(chain.get());
    if (chainCopy == nullptr) return;
    MarkupMarkSubtreeDirty(chainCopy);
    MarkupCountPositions(chainCopy);
    chainHeight = MarkupTreeHeight(chainCopy);
    chainPositions = chainCopy->metrics.positions;
    deepestPosition = MarkupNodePosition(Deepest(chainCopy));
    chainCopyLength = MarkupSerialize(chainCopy, nullptr, nullptr);
    chainCopy = MarkupFlattenBeyondDepth(chainCopy);
    if (chainCopy == nullptr) return;
    flatHeight = MarkupTreeHeight(chainCopy);
    flatPlain = PlainText(chainCopy);
    MarkupNodeFree(chainCopy);
  });
  EXPECT_EQ(wideHeight, kMarkupMaxDepth);
  EXPECT_EQ(widePositions, kSiblings + 2 * (kMarkupMaxDepth - 2) + 1);
  EXPECT_EQ(wideCopyText, wideText);
  EXPECT_EQ(normalWideHeight, kMarkupMaxDepth) << "the runs join; the parentheses stay";
  EXPECT_EQ(normalWidePlain, widePlain);
  EXPECT_EQ(normalSequences, "<T1xa>");
  EXPECT_EQ(chainHeight, kMarkupMaxDepth + 1) << "past the limit the height stops there";
  EXPECT_EQ(chainPositions, 2 * (kChain - 1) + 1);
  EXPECT_EQ(deepestPosition, kChain - 1);
  EXPECT_EQ(chainCopyLength, MarkupSerialize(chain.get(), nullptr, nullptr));
  EXPECT_EQ(flatHeight, kMarkupMaxDepth);
  EXPECT_EQ(flatPlain, PlainText(chain.get())) << "flattening keeps the text shown";
}

// A tree of structures of one kind, each in the first part of the one before, as the editor's
// structure keys nest them, built past the limit and flattened to it.
MarkupNode* NestedStructures(std::int32_t kind) {
  MarkupNode* first = nullptr;
  MarkupNode* second = nullptr;
  MarkupNode* select = nullptr;
  MarkupNode* root = MarkupCreateDefault(kind, &first, &second, &select);
  while (root != nullptr && MarkupTreeHeight(root) <= kMarkupMaxDepth) {
    MarkupNode* hole = first;
    MarkupNode* inner = MarkupCreateDefault(kind, &first, &second, &select);
    if (inner == nullptr || hole == nullptr || hole->parent == nullptr) {
      MarkupNodeFree(inner);
      MarkupNodeFree(root);
      return nullptr;
    }
    MarkupReplaceChild(hole->parent, hole, inner);
    MarkupNodeFree(hole);
  }
  return root != nullptr ? MarkupFlattenBeyondDepth(root) : nullptr;
}

// Laying out and drawing recurse once a level: on a stack too small for a call per node of a
// long list, a tree as deep as the limit allows, of each kind that nests, is laid out and drawn.
TEST(MarkupDepth, ATreeAsDeepAsTheLimitOfEachNestingKindIsLaidOutAndDrawnOnASmallStack) {
  const std::int32_t kinds[] = {kMarkupParentheses, kMarkupBrackets, kMarkupBraces,   kMarkupBars,
                                kMarkupRadical,     kMarkupFraction, kMarkupSuperscript, kMarkupSubscript};
  ResetFixedTextLayer();
  for (const std::int32_t kind : kinds) {
    SCOPED_TRACE(kind);
    MarkupTree tree(NestedStructures(kind));
    ASSERT_NE(tree.get(), nullptr);
    EXPECT_EQ(MarkupTreeHeight(tree.get()), kMarkupMaxDepth);
    TextDrawContext context = FixedContext(PlainStyle(12));
    std::int32_t width = 0;
    bool drawn = false;
    OnSmallStack([&] {
      MarkupLayout(tree.get(), &context);
      width = tree->metrics.width;
      MarkupDraw(tree.get(), &context);
      drawn = true;
    });
    EXPECT_TRUE(drawn);
    EXPECT_GT(width, 0) << "laid out";
  }
  // A sequence in a sequence down to the limit, each beside a run.
  MarkupTree sequences(WrappedChain(kMarkupMaxDepth, kMarkupSequence));
  ASSERT_NE(sequences.get(), nullptr);
  for (MarkupNode* each = sequences.get(); each->firstChild != nullptr; each = each->firstChild) {
    MarkupNode* run = NewTextRun("b", 1, nullptr);
    ASSERT_NE(run, nullptr);
    MarkupAppendChild(each, run);
  }
  TextDrawContext context = FixedContext(PlainStyle(12));
  std::int32_t width = 0;
  OnSmallStack([&] {
    MarkupLayout(sequences.get(), &context);
    width = sequences->metrics.width;
    MarkupDraw(sequences.get(), &context);
  });
  EXPECT_GT(width, 0);
}

// Built past the limit, a tree keeps its shape down to the deepest level allowed, and what lies
// below shows the same text; a choice whose alternative would reach too deep gives way to its
// text, one whose alternatives fit stays.
TEST(MarkupDepth, FlatteningCutsOnlyBelowTheDeepestLevelAndKeepsTheText) {
  MarkupTree fits(WrappedChain(kMarkupMaxDepth, kMarkupRadical));
  const std::string fitsText = SerializeMarkup(fits.get());
  EXPECT_EQ(MarkupFlattenBeyondDepth(fits.get()), fits.get());
  EXPECT_EQ(SerializeMarkup(fits.get()), fitsText) << "a tree within the limit is left as it is";

  MarkupTree chain(WrappedChain(kMarkupMaxDepth + 50, kMarkupRadical));
  const std::string plain = PlainText(chain.get());
  MarkupNode* flat = MarkupFlattenBeyondDepth(chain.release());
  chain.reset(flat);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(MarkupTreeHeight(flat), kMarkupMaxDepth);
  EXPECT_EQ(PlainText(flat), plain);
  MarkupNode* bottom = Deepest(flat);
  EXPECT_EQ(bottom->kind, kMarkupRun);
  EXPECT_EQ(bottom->parent->kind, kMarkupRadical) << "the levels above keep their kinds";

  // <H <T "x"> <? alternative> >: the choice stands at level 2, its alternative starts at 3.
  for (const std::int32_t alternative : {kMarkupMaxDepth - 2, kMarkupMaxDepth - 1}) {
    SCOPED_TRACE(alternative);
    MarkupTree root(MarkupNodeNew(kMarkupSequence, nullptr, 0));
    ASSERT_NE(NewTextRun("x", 1, root.get()), nullptr);
    MarkupNode* choice = MarkupNodeNew(kMarkupChoice, root.get(), 0);
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(ChoiceAppendAlternative(choice, WrappedChain(alternative, kMarkupRadical)), 1);
    MarkupPrivate<ChoiceNode>(choice)->selected = 1;
    const std::string shown = PlainText(root.get());
    const bool fitsInPlace = 2 + alternative <= kMarkupMaxDepth;
    EXPECT_EQ(MarkupFlattenBeyondDepth(root.get()), root.get());
    EXPECT_LE(MarkupTreeHeight(root.get()), kMarkupMaxDepth);
    EXPECT_EQ(PlainText(root.get()), shown);
    EXPECT_EQ(root->firstChild->next->kind, fitsInPlace ? kMarkupChoice : kMarkupRun);
  }
}

}  // namespace
