/*
 * Checks how numbers are written into a markup tree whose nodes are also recorded in a pointer
 * list. A text run holds the digits; a number that needs an exponent part gets a choice and an
 * exponent run in the entries beside it, and later values reuse these nodes. The fixture therefore
 * needs a current pool before it can make the list, and the list and run before anything is
 * formatted. Other cases fail single allocations, pass slots outside the list, and build a whole
 * number tree from a sketch's own pool.
 */
#include "core/text/objects/number_markup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/foundation/pointer_list.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/number_form.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"

namespace {

std::string TextForm(const MarkupNode* root) {
  // The first call has no buffer and only returns the length; the second fills a string of exactly
  // that size.
  std::string text(static_cast<std::size_t>(MarkupSerialize(root, nullptr, nullptr)), '\0');
  MarkupSerialize(root, text.data(), nullptr);
  return text;
}

std::string RunText(const MarkupNode* run) {
  std::int32_t length = 0;
  const char* text = TextRunGetText(run, &length);
  // The length comes from the run, so the text need not end in a terminator, and a run without
  // text reads as empty.
  return text == nullptr ? "" : std::string(text, static_cast<std::size_t>(length));
}

// A caption-like owner: a sequence holding one number, its slots at index 1 of a four-entry list.
class NumberMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NewPointerListPool(&pool_, 0));
    // The list made next comes from the current pool, so the switch has to happen first. The
    // previous pool is kept for TearDown.
    savedPool_ = SetCurrentPointerListPool(pool_);
    ASSERT_TRUE(PointerListNew(4, 4, &slots_));
    // Null marks an entry with no node yet; the tests read it to tell whether an exponent part was
    // added.
    for (int k = 0; k < 4; ++k) PointerListData(slots_)[k] = nullptr;
    root_ = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    ASSERT_NE(root_, nullptr);
    ASSERT_TRUE(NumberMarkupNewText(slots_, kSlot, root_, &run_));
    EXPECT_EQ(Entry(kNumberRunSlot), run_);
  }
  void TearDown() override {
    MarkupNodeFree(root_);
    // This frees whichever pool is current, so it must run before the saved pool is put back.
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(savedPool_);
  }
  MarkupNode* Entry(std::int32_t offset) { return static_cast<MarkupNode*>(PointerListAt(slots_, kSlot + offset)); }
  std::int32_t Selected() {
    // The -1 remains if no index is stored, and so cannot be mistaken for a real choice.
    std::int32_t index = -1;
    ChoiceSelected(Entry(kNumberChoiceSlot), &index);
    return index;
  }
  // A number takes three entries, here 1 to 3, the last that fit in a list of four.
  static constexpr std::int32_t kSlot = 1;
  PointerListPool* pool_ = nullptr;
  PointerListPool* savedPool_ = nullptr;
  PointerList slots_ = 0;
  MarkupNode* root_ = nullptr;
  MarkupNode* run_ = nullptr;
};

TEST_F(NumberMarkupTest, PlainNumbersNeedNoExponentPart) {
  FormatNumberIntoMarkup(slots_, kSlot, 12.5, 2, kSignPlain);
  EXPECT_EQ(RunText(run_), "12.50");
  EXPECT_EQ(Entry(kNumberChoiceSlot), nullptr);
  FormatNumberIntoMarkup(slots_, kSlot, 0, 2, kSignEmptyZero);
  EXPECT_EQ(RunText(run_), "");
  EXPECT_EQ(Entry(kNumberChoiceSlot), nullptr);
  // In this mode a coefficient of 1 is left unwritten and only its sign remains, so -1 gives "-".
  FormatNumberIntoMarkup(slots_, kSlot, -1, 2, kSignSignedCoefficient);
  EXPECT_EQ(RunText(run_), "-");
  EXPECT_EQ(TextForm(root_), "<H<T1x->>");
}

TEST_F(NumberMarkupTest, LargeNumbersGetTheTimesTenChoiceWhichStaysForLaterValues) {
  // 2500000 is 2.50 times ten to the 6th: the coefficient goes to the run and the 6 to the
  // exponent run.
  FormatNumberIntoMarkup(slots_, kSlot, 2500000, 2, kSignPlain);
  ASSERT_NE(Entry(kNumberChoiceSlot), nullptr);
  EXPECT_EQ(RunText(run_), "2.50");
  EXPECT_EQ(RunText(Entry(kNumberExponentSlot)), "6");
  EXPECT_EQ(Selected(), kTimesTenToThe);
  // The original run now sits with the choice in a new inner sequence. It is still the same node,
  // so run_ stays valid.
  EXPECT_EQ(TextForm(root_), "<H<H<T4x2.50><?1<+<H<!D7><T2x10>><T1x6>><!A5>>>>");

  MarkupNode* choice = Entry(kNumberChoiceSlot);
  FormatNumberIntoMarkup(slots_, kSlot, 12.5, 1, kSignPlain);
  EXPECT_EQ(Entry(kNumberChoiceSlot), choice);  // kept, showing nothing
  EXPECT_EQ(Selected(), kNoExponent);
  EXPECT_EQ(RunText(run_), "12.5");

  // The run holds only the sign; the infinity sign itself comes from the choice.
  FormatNumberIntoMarkup(slots_, kSlot, std::numeric_limits<double>::infinity(), 2, kSignSignedCoefficient);
  EXPECT_EQ(Selected(), kInfinitySign);
  EXPECT_EQ(RunText(run_), "+");

  // The product is -3.25e13, which gives exponent 13 and, with one decimal, a coefficient of
  // "-3.2".
  FormatNumberIntoMarkup(slots_, kSlot, -3.25e-7 * 1e20, 1, kSignPlain);
  EXPECT_EQ(Selected(), kTimesTenToThe);
  EXPECT_EQ(RunText(run_), "-3.2");
  EXPECT_EQ(RunText(Entry(kNumberExponentSlot)), "13");

  // Plain text has to reset the choice as well, or the old power of ten would stay behind the
  // word.
  NumberMarkupSetText(slots_, kSlot, "undefined");
  EXPECT_EQ(RunText(run_), "undefined");
  EXPECT_EQ(Selected(), kNoExponent);
}

TEST_F(NumberMarkupTest, WithoutMemoryForTheChoiceTheNumberIsNotWritten) {
  // A small number first gives the run known contents without creating a choice.
  FormatNumberIntoMarkup(slots_, kSlot, 3, 0, kSignPlain);
  const std::string before = TextForm(root_);
  for (int failing = 1; failing < 40; ++failing) {
    SCOPED_TRACE(failing);
    {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(failing);
      FormatNumberIntoMarkup(slots_, kSlot, 2500000, 2, kSignPlain);
      // No failure means that the call needed fewer allocations than this, so all of them have
      // been tried.
      if (allocator.Failures() == 0) break;
    }
    if (Entry(kNumberChoiceSlot) != nullptr) break;  // a failure the parser absorbed
    // The old 3 must stay. Writing "2.50" without its exponent part would show a value a million
    // times too small.
    EXPECT_EQ(TextForm(root_), before);
    EXPECT_EQ(Entry(kNumberExponentSlot), nullptr);
  }
}

TEST_F(NumberMarkupTest, SlotsBeyondTheListAreLeftAlone) {
  FormatNumberIntoMarkup(slots_, 2, 5, 0, kSignPlain);  // entries 2 to 4 of a four-entry list
  NumberMarkupSetText(slots_, 3, "x");
  EXPECT_FALSE(NumberMarkupAddExponent(slots_, -1));
  EXPECT_FALSE(NumberMarkupNewText(slots_, 2, root_, nullptr));
  // The run is as empty as SetUp left it: none of the refused calls wrote even a part of its
  // number.
  EXPECT_EQ(TextForm(root_), "<H<Tx>>");
}

TEST(NumberMarkup, BuildsASequenceInTheSketchsPoolAndRestoresTheCurrentSketch) {
  SketchRecord sketch{};
  // The record is otherwise zeroed; the pool is the one part of the sketch that the test sets up.
  ASSERT_TRUE(NewPointerListPool(&sketch.savedPool, 0));
  SketchRecord* before = CurrentSketch;
  MarkupNode* number = NumberMarkup(&sketch, 2500000, 2);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(CurrentSketch, before);
  EXPECT_EQ(TextForm(number), "<H<H<T4x2.50><?1<+<H<!D7><T2x10>><T1x6>><!A5>>>>");
  MarkupNodeFree(number);
  // Rounded to two places the value is zero, and the minus sign is dropped, so no "-0.00" appears.
  number = NumberMarkup(&sketch, -0.004, 2);
  EXPECT_EQ(TextForm(number), "<H<T4x0.00>>");
  MarkupNodeFree(number);

  for (int failing = 1; failing < 40; ++failing) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    number = NumberMarkup(&sketch, 2500000, 2);
    const bool failed = allocator.Failures() > 0;
    allocator.Heal();
    // Both outcomes are accepted: null when the build gave up, or a tree that can be freed. The
    // point is that each failure is survived.
    if (number != nullptr) MarkupNodeFree(number);
    if (!failed) break;
  }
  // Only the current pool can be freed, so the sketch's pool is made current for a moment and the
  // earlier one is then restored.
  PointerListPool* saved = SetCurrentPointerListPool(sketch.savedPool);
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(saved);
}

}  // namespace
