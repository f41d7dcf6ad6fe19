/*
 * Checks how a paged array lays out its elements, creates pages on first access, grows its page
 * table, truncates and copes with failed allocations. The upper bits of an index choose a table
 * slot and the lower bits a place in that page. Reaching a new index also raises the highest index
 * in use, and growing the table leaves existing pages where they are.
 */
#include "core/foundation/paged_array.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"

namespace {

TEST(PagedArrayTest, GeometryFollowsTheCreationArguments) {
  struct Case {
    std::int32_t size, expected, perPage;
    std::int32_t elementSize, mask, shift, tableLength;
  };
  // The table gets twice the expected elements divided by the page size, which is rounded up to a
  // power of two. In the last row 9 becomes 16 per page, so 2 * 1000 / 16 gives 125 slots.
  const Case cases[] = {
      {3, 0, 5, 4, 7, 3, 25},      // odd size rounded up; expected 0 means 100; at least 8 per page
      {8, 10, 100, 8, 127, 7, 1},  // 128 per page, 20 / 128 gives the minimum of one slot
      {6, 64, 16, 6, 15, 4, 8},
      {2, 1000, 9, 2, 15, 4, 125},
  };
  for (const Case& c : cases) {
    PagedArray* array = NewPagedArray(c.size, c.expected, c.perPage, 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->elementSize, c.elementSize);
    EXPECT_EQ(array->indexMask, c.mask);
    EXPECT_EQ(array->pageShift, c.shift);
    EXPECT_EQ(array->tableLength, c.tableLength);
    EXPECT_EQ(PagedArrayLast(array), -1);
    FreePagedArray(array);
  }
}

TEST(PagedArrayTest, AccessBeyondTheTableGrowsItAndCreatesOnlyThatPage) {
  PagedArray* array = NewPagedArray(8, 10, 100, 0);
  ASSERT_NE(array, nullptr);
  // With 128 elements per page, 300 >> 7 is slot 2. The new page comes zeroed.
  auto* element = static_cast<std::uint64_t*>(PagedArrayAt(array, 300));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(*element, 0u);
  EXPECT_EQ(array->tableLength, 3);  // 1 + 1/4 is not above page 2, so exactly 3
  EXPECT_EQ(array->pageTable[0], nullptr);
  EXPECT_EQ(array->pageTable[1], nullptr);
  EXPECT_NE(array->pageTable[2], nullptr);
  EXPECT_EQ(PagedArrayLast(array), 300);
  FreePagedArray(array);
}

TEST(PagedArrayTest, TableGrowsByAQuarterWhenThatIsEnough) {
  PagedArray* array = NewPagedArray(2, 0, 8, 0);  // 25 slots of 8 elements
  // Index 200 falls in slot 25, so 26 slots are needed; a quarter more gives 25 + 25 / 4 = 31,
  // which is enough.
  ASSERT_NE(PagedArrayAt(array, 25 * 8), nullptr);
  EXPECT_EQ(array->tableLength, 31);
  FreePagedArray(array);
}

TEST(PagedArrayTest, ElementsKeepTheirAddressAndValueAndNegativeIndexIsNull) {
  PagedArray* array = NewPagedArray(4, 0, 8, 0);
  EXPECT_EQ(PagedArrayAt(array, -1), nullptr);
  EXPECT_EQ(PagedArrayLast(array), -1);
  for (std::int32_t i = 0; i < 500; ++i) *static_cast<std::int32_t*>(PagedArrayAt(array, i)) = i * 7;
  auto* fifth = PagedArrayAt(array, 5);
  // Slot 625 forces a much larger table. Callers may hold element pointers across this, so the
  // pages must not move.
  ASSERT_NE(PagedArrayAt(array, 5000), nullptr);
  EXPECT_EQ(PagedArrayAt(array, 5), fifth);
  for (std::int32_t i = 0; i < 500; ++i) ASSERT_EQ(*static_cast<std::int32_t*>(PagedArrayAt(array, i)), i * 7);
  FreePagedArray(array);
}

TEST(PagedArrayTest, TruncateKeepsThePagesUpToTheNewLastElement) {
  PagedArray* array = NewPagedArray(4, 100, 8, 0);
  for (std::int32_t i = 0; i < 40; ++i) ASSERT_NE(PagedArrayAt(array, i), nullptr);
  // At 8 per page, index 9 lies in page 1. Pages 0 and 1 stay whole and pages 2 to 4 are freed.
  PagedArrayTruncate(array, 9);
  EXPECT_NE(array->pageTable[0], nullptr);
  EXPECT_NE(array->pageTable[1], nullptr);
  for (std::int32_t slot = 2; slot < array->tableLength; ++slot) EXPECT_EQ(array->pageTable[slot], nullptr);
  EXPECT_EQ(PagedArrayLast(array), 9);
  FreePagedArray(array);
}

TEST(PagedArrayTest, OutOfMemoryAnswersNullAndLeavesTheHighestIndex) {
  PagedArray* array = NewPagedArray(4, 16, 8, 0);
  ASSERT_NE(PagedArrayAt(array, 3), nullptr);
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    // Index 12 is in slot 1 of a four-slot table, so only the page is requested. A failed access
    // must not raise the highest index.
    EXPECT_EQ(PagedArrayAt(array, 12), nullptr);     // a new page
    EXPECT_EQ(PagedArrayAt(array, 10000), nullptr);  // a larger table
    EXPECT_EQ(PagedArrayLast(array), 3);
    EXPECT_NE(PagedArrayAt(array, 2), nullptr);  // existing pages still answer
  }
  // Frees whatever is left of the cushion first, so that it is built anew in full.
  FreeMemoryCushion();
  CreateMemoryCushion();
  FreePagedArray(array);
}

TEST(PagedArrayTest, CreationFailureFreesWhatWasAllocated) {
  FailingAllocator allocator;
  // A held reserve would absorb the single failure and let the creation succeed.
  FreeMemoryCushion();
  allocator.FailOnlyRequest(2);  // the page table
  EXPECT_EQ(NewPagedArray(4, 0, 8, 0), nullptr);
  allocator.Heal();
  CreateMemoryCushion();
}

}  // namespace
