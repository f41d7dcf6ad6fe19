/*
 * Tests pointer lists that share one pool of words, from block allocation up to list operations. A
 * list handle is a byte offset into the current pool, with zero for the empty list, so handles
 * outlive a move of the pool while item pointers do not. Each block is a header word followed by
 * its entries; allocation splits free blocks, freeing merges neighbours, and a full pool is
 * trimmed or grown. CheckPointerListPool answers null when the structure holds together.
 */
#include "core/foundation/pointer_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"

namespace {

// Handles and the pool size are in bytes, while free space is counted in words and capacities in
// entries. W converts between them.
constexpr std::uint32_t W = sizeof(PoolWord);

// The lists store these values without following them, so plain integers can pass as pointers.
void* Entry(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// A fresh current pool for each test.
class PointerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NewPointerListPool(&pool_, 0));
    saved_ = SetCurrentPointerListPool(pool_);
  }
  void TearDown() override {
    // Frees the current pool and not pool_, since growth may have moved the pool and left pool_
    // stale. It must come before the saved pool is put back, or that one would be freed.
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(saved_);
  }
  // The second word holds the size of the whole pool in bytes, header included. It is read through
  // the current pool because growth can change the address.
  PoolWord PoolBytes() { return CurrentPointerListPool()->words[1]; }
  // Starts from the empty handle, which the first append turns into a real list. With no values
  // the result stays 0.
  PointerList ListOf(std::initializer_list<std::uintptr_t> values) {
    PointerList list = 0;
    for (std::uintptr_t value : values) EXPECT_TRUE(PointerListAppend(&list, Entry(value)));
    return list;
  }
  // Copies the entries out, because the items point into the pool and would dangle once it moves.
  std::vector<std::uintptr_t> Entries(PointerList list) {
    std::uint32_t count = 0;
    void** items = PointerListItems(list, &count);
    std::vector<std::uintptr_t> values;
    for (std::uint32_t i = 0; i < count; ++i) values.push_back(reinterpret_cast<std::uintptr_t>(items[i]));
    return values;
  }
  PointerListPool* pool_ = nullptr;
  PointerListPool* saved_ = nullptr;
};

TEST_F(PointerListTest, NewDefaultPoolIsOneFreeBlockOfAllItsWords) {
  EXPECT_EQ(PoolBytes(), (1024 + kPoolHeaderWords) * W);
  EXPECT_EQ(PointerListFreeWords(), 1024u);
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

TEST_F(PointerListTest, FirstListTakesCapacityTwoAtTheStartAndSplitsTheRest) {
  PointerList list = 0;
  // One entry is asked for and the minimum of two is given. With the header word that takes 3 of
  // 1024 words and leaves 1021.
  ASSERT_TRUE(PointerListNew(1, 0, &list));
  EXPECT_EQ(list, kPoolHeaderWords * W);
  std::uint32_t count = 9;
  EXPECT_EQ(PointerListCount(list, &count), 2u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(PointerListFreeWords(), 1021u);
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

TEST_F(PointerListTest, SplitRuleTakesSmallRemaindersWhole) {
  struct Case {
    std::uint32_t freeSize, asked, capacity, freeAfter;
  };
  // The pool holds exactly one free block of the given size.
  const Case cases[] = {
      {4, 2, 4, 0},
      {4, 1, 4, 0},
      {5, 2, 2, 3},
  };
  for (const Case& c : cases) {
    PointerListPool* small = nullptr;
    // The extra word is the header of the single free block.
    ASSERT_TRUE(NewPointerListPool(&small, c.freeSize + 1));
    PointerListPool* outer = SetCurrentPointerListPool(small);
    PointerList list = 0;
    ASSERT_TRUE(PoolAllocBlock(c.asked, &list, false));
    std::uint32_t count = 0;
    EXPECT_EQ(PointerListCount(list, &count), c.capacity) << c.freeSize << "/" << c.asked;
    EXPECT_EQ(PointerListFreeWords(), c.freeAfter) << c.freeSize << "/" << c.asked;
    EXPECT_EQ(CheckPointerListPool(), nullptr);
    FreeCurrentPointerListPool();
    SetCurrentPointerListPool(outer);
  }
}

TEST_F(PointerListTest, AppendGrowthDoublesUpToThirtyThenAddsThirtyTwoThenHalf) {
  struct Case {
    std::uint32_t full, grown;
  };
  // 30 doubles to 60, 31 and 255 gain 32, and 256 gains half its size, 128, to reach 384.
  for (const Case& c : {Case{30, 60}, Case{31, 63}, Case{64, 96}, Case{2, 4}, Case{255, 287}, Case{256, 384}}) {
    PointerList list = 0;
    ASSERT_TRUE(PoolAllocBlock(c.full, &list, false));
    std::uint32_t count = 0;
    ASSERT_EQ(PointerListCount(list, &count), c.full);
    // Declares the list full without writing its entries, so that the next append must grow it.
    // Only the appended entry can be checked afterwards.
    PointerListSetCount(list, c.full);
    ASSERT_TRUE(PointerListAppend(&list, Entry(7)));
    EXPECT_EQ(PointerListCount(list, &count), c.grown);
    EXPECT_EQ(count, c.full + 1);
    EXPECT_EQ(PointerListAt(list, c.full), Entry(7));
    PointerListFree(&list);
  }
}

TEST_F(PointerListTest, AppendFromNothingRunsTheCapacitySequenceAndKeepsEntries) {
  PointerList list = 0;
  std::vector<std::uint32_t> capacities;
  for (std::uintptr_t i = 1; i <= 130; ++i) {
    ASSERT_TRUE(PointerListAppend(&list, Entry(i)));
    std::uint32_t count = 0;
    const std::uint32_t capacity = PointerListCount(list, &count);
    if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
  }
  // Growth happens only when the list is full: entry 129 finds 128 taken and moves the capacity to
  // 160, which still holds at 130.
  EXPECT_EQ(capacities, (std::vector<std::uint32_t>{2, 4, 8, 16, 32, 64, 96, 128, 160}));
  for (std::uintptr_t i = 1; i <= 130; ++i) ASSERT_EQ(PointerListAt(list, static_cast<std::uint32_t>(i - 1)), Entry(i));
}

// A list longer than a 16-bit count: every entry is kept and counted.
TEST_F(PointerListTest, AListOfSeventyThousandEntriesKeepsThemAll) {
  PointerList list = 0;
  for (std::uintptr_t i = 1; i <= 70000; ++i) ASSERT_TRUE(PointerListAppend(&list, Entry(i)));
  EXPECT_EQ(PointerListLength(list), 70000u);
  EXPECT_EQ(PointerListAt(list, 69999), Entry(70000));
  EXPECT_EQ(PointerListAt(list, 70000), nullptr);
  // The index is past what 16 bits can hold; cut to 16 bits, 65536 would read as 0.
  EXPECT_EQ(PointerListIndexOf(list, Entry(65537)), 65536);
  std::uint32_t count = 0;
  EXPECT_EQ(PointerListItems(list, &count)[69999], Entry(70000));
  EXPECT_EQ(count, 70000u);
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

TEST_F(PointerListTest, FreeingAdjacentListsInEitherOrderMergesThem) {
  for (bool firstFirst : {true, false}) {
    PointerList a = 0, b = 0, c = 0;
    ASSERT_TRUE(PointerListNew(2, 0, &a));
    ASSERT_TRUE(PointerListNew(2, 0, &b));
    ASSERT_TRUE(PointerListNew(2, 0, &c));  // keeps b's block from touching the big free block
    // Remembered here because freeing a list sets its handle to zero.
    const PointerList start = a;
    if (firstFirst) {
      PointerListFree(&a);
      PointerListFree(&b);
    } else {
      PointerListFree(&b);
      PointerListFree(&a);
    }
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(CheckPointerListPool(), nullptr);
    // The two blocks of three words are one of six now: a list of five entries takes it.
    PointerList merged = 0;
    ASSERT_TRUE(PoolAllocBlock(5, &merged, false));
    EXPECT_EQ(merged, start);
    PointerListFree(&merged);
    PointerListFree(&c);
    EXPECT_EQ(CheckPointerListPool(), nullptr);
    // Everything is one free block again: the whole pool fits one list.
    PointerList whole = 0;
    ASSERT_TRUE(PoolAllocBlock(1023, &whole, false));
    EXPECT_EQ(whole, start);
    EXPECT_EQ(PoolBytes(), (1024 + kPoolHeaderWords) * W);
    PointerListFree(&whole);
  }
}

TEST_F(PointerListTest, TrimmingReturnsSpareCapacityBeforeThePoolGrows) {
  PointerList big = 0;
  ASSERT_TRUE(PoolAllocBlock(1000, &big, false));  // the free block is now 23 words
  // Leaves 997 of the 1000 entries unused, which is the spare capacity that trimming can take
  // back.
  PointerListSetCount(big, 3);
  PointerList more = 0;
  // The request needs 101 words and only 23 are free. The last argument allows trimming, which
  // cuts big to 8 words with its header, so the new list starts right behind them.
  ASSERT_TRUE(PoolAllocBlock(100, &more, true));  // fits once big is trimmed to 3 + 4 entries
  std::uint32_t count = 0;
  EXPECT_EQ(PointerListCount(big, &count), 7u);
  EXPECT_EQ(more, big + 8 * W);
  EXPECT_EQ(PoolBytes(), (1024 + kPoolHeaderWords) * W);  // no growth
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

TEST_F(PointerListTest, PoolGrowsBy2048WordsAndMergesWithTheLastFreeBlock) {
  PointerList list = 0;
  ASSERT_TRUE(PoolAllocBlock(1020, &list, false));  // leaves three words free at the end
  PointerList big = 0;
  // Trimming is not allowed here, so the unused capacity of the first list stays with it. The 501
  // words needed can only come from growing the pool.
  ASSERT_TRUE(PoolAllocBlock(500, &big, false));
  EXPECT_EQ(PoolBytes(), (1024 + kPoolHeaderWords + 2048) * W);
  // The three-word tail merged with the new block, so big starts there.
  EXPECT_EQ(big, list + 1021 * W);
  EXPECT_EQ(PointerListFreeWords(), 3 + 2048 - 501u);
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

// Lists made, grown and freed in a random order leave the pool whole: the blocks tile it, the
// free ones are merged and listed, and the lists keep their entries.
TEST_F(PointerListTest, RandomTrafficKeepsThePoolWhole) {
  std::vector<std::pair<PointerList, std::uintptr_t>> lists;  // a list and the entry it holds
  // A fixed seed repeats the same traffic on every run, so a failure can be reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very few steps, so they are dropped before the
    // remainders are taken.
    return seed >> 8;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t choice = next() % 4;
    // Half of the choices make a list and a quarter free one, so the number of lists tends to rise
    // and the pool has to grow during the run.
    if (choice < 2 || lists.empty()) {
      PointerList list = 0;
      ASSERT_TRUE(PointerListNew(2 + next() % 40, 0, &list));
      lists.emplace_back(list, static_cast<std::uintptr_t>(step));
    } else if (choice == 2) {
      // A list only ever receives its own value, so a foreign entry found at the end means that
      // two blocks overlapped. The reference lets the append update the stored handle.
      auto& [list, entry] = lists[next() % lists.size()];
      ASSERT_TRUE(PointerListAppend(&list, Entry(entry)));
    } else {
      const std::size_t at = next() % lists.size();
      PointerListFree(&lists[at].first);
      // Fills the gap with the last pair, which is cheap and fine here because the order of the
      // lists does not matter.
      lists[at] = lists.back();
      lists.pop_back();
    }
    if (step % 1000 == 0) {
      ASSERT_EQ(CheckPointerListPool(), nullptr) << step;
    }
  }
  ASSERT_EQ(CheckPointerListPool(), nullptr);
  for (auto& [list, entry] : lists) {
    ASSERT_EQ(CheckPointerListHandle(list), nullptr);
    std::uint32_t count = 0;
    void** items = PointerListItems(list, &count);
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(items[i], Entry(entry));
  }
  for (auto& [list, entry] : lists) PointerListFree(&list);
  // With every list freed, all words but the pool header must be free again, so no block was lost.
  EXPECT_EQ(PointerListFreeWords(), PoolBytes() / W - kPoolHeaderWords);
  EXPECT_EQ(CheckPointerListPool(), nullptr);
}

TEST_F(PointerListTest, OutOfMemoryLeavesTheListAsItWas) {
  PointerList list = ListOf({1, 2});
  PointerList filler = 0;
  // The first list took 3 words, leaving 1021. This one takes 1017 entries and a header, so 3
  // words stay free, too few for the 5 that growing the first list to capacity 4 needs.
  ASSERT_TRUE(PoolAllocBlock(1020 - 3, &filler, false));  // only a couple of words stay free
  // Marks the filler as full, so that trimming finds nothing to take back and only the failing
  // system could help.
  PointerListSetCount(filler, 1017);
  {
    FailingAllocator allocator;
    FreeMemoryCushion();
    allocator.FailFromRequest(1);
    EXPECT_FALSE(PointerListAppend(&list, Entry(3)));
    EXPECT_FALSE(PointerListAppend(&list, Entry(4)) && PointerListAppend(&list, Entry(5)));
    // Starts at a non-zero value to show that a failed creation writes the empty handle.
    PointerList fresh = 77;
    EXPECT_FALSE(PointerListNew(600, 0, &fresh));
    EXPECT_EQ(fresh, 0u);
  }
  CreateMemoryCushion();
  EXPECT_EQ(Entries(list).front(), 1u);
  EXPECT_EQ(Entries(list)[1], 2u);
}

TEST_F(PointerListTest, RemoveWithAndWithoutKeepingOrder) {
  PointerList list = ListOf({1, 2, 3, 4});
  PointerListRemove(list, Entry(4), false);
  EXPECT_EQ(Entries(list), (std::vector<std::uintptr_t>{1, 2, 3}));
  // Without keeping order, the last entry moves into the gap: 3 takes the place of 1 and the
  // result is 3, 2.
  PointerListRemove(list, Entry(1), false);
  EXPECT_EQ(Entries(list), (std::vector<std::uintptr_t>{3, 2}));
  PointerList ordered = ListOf({1, 2, 3, 2});
  // Only the first match goes, so the second 2 stays.
  PointerListRemove(ordered, Entry(2), true);
  EXPECT_EQ(Entries(ordered), (std::vector<std::uintptr_t>{1, 3, 2}));
  PointerListRemove(ordered, Entry(9), true);
  EXPECT_EQ(Entries(ordered), (std::vector<std::uintptr_t>{1, 3, 2}));
}

TEST_F(PointerListTest, QueriesOnTheEmptyHandle) {
  std::uint32_t count = 5;
  EXPECT_EQ(PointerListCount(0, &count), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(PointerListItems(0, &count), nullptr);
  EXPECT_EQ(PointerListAt(0, 0), nullptr);
  EXPECT_EQ(PointerListIndexOf(0, Entry(1)), -1);
  PointerList list = ListOf({5, 6});
  EXPECT_EQ(PointerListAt(list, 2), nullptr);
  // Cut to 16 bits this index would be 1 and would wrongly find the entry 6.
  EXPECT_EQ(PointerListAt(list, 0x10001), nullptr);  // the whole index counts
  EXPECT_EQ(PointerListIndexOf(list, Entry(6)), 1);
}

TEST_F(PointerListTest, EqualityWithReversal) {
  struct Case {
    std::initializer_list<std::uintptr_t> a, b;
    bool allowReverse, equal;
    int reversed;
  };
  // Reversal is reported only when it was allowed and needed: the lists that match as they stand
  // give 0 even where reversal is allowed. Two empty lists are equal.
  const Case cases[] = {
      {{1, 2, 3}, {3, 2, 1}, false, false, 0},
      {{1, 2, 3}, {3, 2, 1}, true, true, 1},
      {{1, 2, 3}, {1, 2, 3}, true, true, 0},
      {{1, 2}, {1, 3}, true, false, 0},
      {{1, 2}, {1, 2, 3}, true, false, 0},
      {{}, {}, false, true, 0},
  };
  for (const Case& c : cases) {
    int reversed = 0;
    // Building the second list may move the pool, which the first handle survives because it is an
    // offset.
    EXPECT_EQ(PointerListsEqual(ListOf(c.a), ListOf(c.b), c.allowReverse, &reversed), c.equal);
    EXPECT_EQ(reversed, c.reversed);
  }
}

TEST_F(PointerListTest, CyclicDistinctCount) {
  struct Case {
    std::initializer_list<std::uintptr_t> list;
    int distinct;
  };
  // In 1, 2, 2, 1 the two 2s count once, and so do the last 1 and the first, which are neighbours
  // in the cycle; that makes 2.
  for (const Case& c : {Case{{1, 2, 2, 1}, 2}, Case{{1, 1, 1}, 1}, Case{{1, 2, 3}, 3}, Case{{}, 0}}) {
    EXPECT_EQ(PointerListCyclicDistinctCount(ListOf(c.list)), c.distinct);
  }
}

TEST_F(PointerListTest, HandlesStayValidWhenThePoolMoves) {
  std::vector<PointerList> lists;
  // Three entries need a capacity of 4, or 5 words with the header, so 400 lists take at least
  // 2000 words and outgrow the default 1024. The first list also holds a null pointer, which
  // counts as an ordinary entry.
  for (std::uintptr_t i = 0; i < 400; ++i) lists.push_back(ListOf({i, i + 1, i + 2}));
  EXPECT_GT(PoolBytes(), (1024 + kPoolHeaderWords) * W);
  for (std::uintptr_t i = 0; i < 400; ++i) EXPECT_EQ(Entries(lists[i]), (std::vector<std::uintptr_t>{i, i + 1, i + 2}));
}

}  // namespace

// A small pool gains a fixed 2048 words, but adding a fixed amount to a large one would copy it
// again and again. Growing by half keeps the total copying proportional to the final size.
TEST(PointerListPoolGrowth, ALargePoolGrowsByHalfItsSizeSoThatBuildingStaysLinear) {
  PointerListPool* pool = nullptr;
  ASSERT_TRUE(NewPointerListPool(&pool, 20000));
  PointerListPool* previous = SetCurrentPointerListPool(pool);
  const PoolWord before = CurrentPointerListPool()->words[1];
  ASSERT_TRUE(GrowPointerListPool());
  // Halves the size in whole words before going back to bytes, so an odd word count rounds down.
  // The size is read through the current pool again, as growth may have moved it.
  EXPECT_EQ(CurrentPointerListPool()->words[1], before + before / sizeof(PoolWord) / 2 * sizeof(PoolWord));
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(previous);
}
