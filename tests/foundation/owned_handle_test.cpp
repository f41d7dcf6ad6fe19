/*
 * Checks that owning wrappers give back what they hold exactly once, whether by scope end, move,
 * reset or early return. The handle tests log frees through a counting deleter, the block tests
 * count releases in a substitute system allocator, and the list test compares the pool's free
 * words before and after. The counters are globals that outlive a test, so each fixture clears
 * them first.
 */
#include "core/foundation/owned_handle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"

namespace {

// Records every free, so that a test can tell what was freed and how often.
int FreedCount = 0;
int LastFreed = 0;
// The deleter is passed to Owned as a type, so it writes its record to globals. Zero is the empty
// value of CountedHandle, which is why the tests own only non-zero handles.
struct CountingFree {
  void operator()(int handle) const {
    ++FreedCount;
    LastFreed = handle;
  }
};
using CountedHandle = Owned<int, CountingFree, 0>;

class OwnedHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { FreedCount = LastFreed = 0; }
};

TEST_F(OwnedHandleTest, ScopeEndFreesOnceAndAnEmptyHandleFreesNothing) {
  { CountedHandle empty; }
  EXPECT_EQ(FreedCount, 0);
  { CountedHandle held(7); }
  EXPECT_EQ(FreedCount, 1);
  EXPECT_EQ(LastFreed, 7);
}

TEST_F(OwnedHandleTest, MovesHandTheAllocationOnAndTheMovedFromHandleHoldsNothing) {
  {
    CountedHandle first(3);
    CountedHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), 3);
    CountedHandle third(5);
    third = std::move(second);  // 5 goes, 3 moves in
    EXPECT_EQ(FreedCount, 1);
    EXPECT_EQ(LastFreed, 5);
    third = std::move(third);  // moving onto itself keeps it
    EXPECT_EQ(third.get(), 3);
    EXPECT_EQ(FreedCount, 1);
  }
  // One free was for 5 at the assignment and one for 3 at scope end; the two handles moved from
  // add none.
  EXPECT_EQ(FreedCount, 2);
  EXPECT_EQ(LastFreed, 3);
}

TEST_F(OwnedHandleTest, ReleaseGivesUpWithoutFreeingAndResetFreesTheOldOne) {
  CountedHandle held(4);
  EXPECT_EQ(held.release(), 4);
  EXPECT_FALSE(held);
  // After release the handle is empty, so taking 6 frees nothing.
  held.reset(6);
  held.reset(6);  // the same allocation again is kept, not freed
  EXPECT_EQ(FreedCount, 0);
  held.reset(8);
  EXPECT_EQ(FreedCount, 1);
  EXPECT_EQ(LastFreed, 6);
  *held.slot() = 9;  // what a function leaves in the slot is owned
  held.reset();
  EXPECT_EQ(FreedCount, 2);
  EXPECT_EQ(LastFreed, 9);
}

// A system allocator that counts releases and fails the request it is told to.
int Releases = 0;
int Requests = 0;
// Zero lets every request through: Requests is incremented before the comparison, so the first
// request is already number 1.
int FailingRequest = 0;
void* CountingAllocate(std::size_t size) { return ++Requests == FailingRequest ? nullptr : std::malloc(size); }
void* CountingReallocate(void* block, std::size_t size) { return std::realloc(block, size); }
void CountingRelease(void* block) {
  ++Releases;
  std::free(block);
}
const SystemAllocator kCountingAllocator{CountingAllocate, CountingReallocate, CountingRelease};

class CoreBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Releases = Requests = FailingRequest = 0;
    // The allocator is process-wide state. The previous one is kept so that TearDown can put it
    // back for later tests.
    previous_ = SetSystemAllocator(&kCountingAllocator);
  }
  void TearDown() override { SetSystemAllocator(previous_); }
  const SystemAllocator* previous_ = nullptr;
};

// Two blocks and a third that fails: the early return frees the two made, each exactly once.
bool ThreeBlocks() {
  // Without kMemoryNoCushion a failed request could give up a reserve and be tried again, and the
  // third block would then be made after all.
  CoreBlock<int> first = AllocOwnedRecords<int>(4, kMemoryNoCushion);
  CoreBlock<double> second = AllocOwnedRecords<double>(4, kMemoryNoCushion);
  if (!first || !second) return false;
  CoreBlock<char> third = AllocOwnedRecords<char>(16, kMemoryNoCushion);
  if (!third) return false;
  first[0] = 1;
  return true;
}

TEST_F(CoreBlockTest, AFailedAllocationFreesWhatWasMadeBeforeItExactlyOnce) {
  FailingRequest = 3;
  EXPECT_FALSE(ThreeBlocks());
  EXPECT_EQ(Requests, 3);
  EXPECT_EQ(Releases, 2);
  FailingRequest = 0;
  Releases = 0;
  // Requests runs on from 3 without a reset, which does no harm since FailingRequest is zero. All
  // three blocks are released on the successful return.
  EXPECT_TRUE(ThreeBlocks());
  EXPECT_EQ(Releases, 3);
}

TEST_F(CoreBlockTest, ABlockMovedIntoAnotherIsFreedByItsLastOwner) {
  CoreBlock<int> kept;
  {
    CoreBlock<int> made = AllocOwnedRecords<int>(2, 0);
    ASSERT_TRUE(made);
    made[1] = 42;
    kept = std::move(made);
  }
  // The scope of made has ended, yet nothing was released, because the block now belongs to kept.
  EXPECT_EQ(Releases, 0);
  EXPECT_EQ(kept[1], 42);
  kept.reset();
  EXPECT_EQ(Releases, 1);
}

TEST(OwnedPointerListTest, TheListGoesBackToThePoolWhenItsOwnerEnds) {
  PointerListPool* pool = nullptr;
  ASSERT_TRUE(NewPointerListPool(&pool, 0));
  PointerListPool* saved = SetCurrentPointerListPool(pool);
  const std::uint32_t freeBefore = PointerListFreeWords();
  int entries[3] = {};
  {
    OwnedPointerList list;
    // Appending may put the list in a larger block and change its handle, so it is given the
    // owner's slot and not a copy of the handle.
    for (int& entry : entries) ASSERT_TRUE(PointerListAppend(list.slot(), &entry));
    EXPECT_EQ(PointerListLength(list.get()), 3u);
    EXPECT_LT(PointerListFreeWords(), freeBefore);
    OwnedPointerList taken(std::move(list));
    EXPECT_FALSE(list);
    EXPECT_EQ(PointerListAt(taken.get(), 2), &entries[2]);
  }
  EXPECT_EQ(PointerListFreeWords(), freeBefore);
  // Acts on whichever pool is current, so it must run before the saved pool is put back. The
  // owners have ended by then, as they return their lists to this pool.
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(saved);
}

}  // namespace
