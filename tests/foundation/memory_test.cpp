/*
 * Makes chosen system requests fail to see how the core allocator spends its two reserves. Where
 * the cushion may be used, a failed request gives up one reserve, large before small, and is tried
 * again, so the number of injected failures decides which reserves remain and whether the caller
 * gets null. The failures are counted per request to the system, and one core allocation can use
 * up several.
 */
#include "core/foundation/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/failing_allocator.h"
#include "tests/support/full_cushion.h"

namespace {

using CoreMemoryTest = FullCushionTest;

TEST_F(CoreMemoryTest, FailedRequestGivesUpTheLargeReserveFirstThenTheSmallOne) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  allocator.FailNext(1);
  void* first = AllocCoreMemory(64, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(LargeReserveHeld());
  EXPECT_TRUE(SmallReserveHeld());

  allocator.FailNext(1);
  void* second = AllocCoreMemory(64, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(SmallReserveHeld());

  allocator.FailNext(1);
  EXPECT_EQ(AllocCoreMemory(64, 0), nullptr);
  FreeCoreMemory(first);
  FreeCoreMemory(second);
}

TEST_F(CoreMemoryTest, OneRequestMayConsumeBothReserves) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  // The first try fails and costs the large reserve, the second fails and costs the small one, and
  // the third succeeds.
  allocator.FailNext(2);
  void* block = AllocCoreMemory(16, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(LargeReserveHeld());
  EXPECT_FALSE(SmallReserveHeld());
  FreeCoreMemory(block);

  // Both reserves are gone by now, so there is nothing left to give up and the failure reaches the
  // caller.
  allocator.FailNext(3);
  EXPECT_EQ(AllocCoreMemory(16, 0), nullptr);
}

TEST_F(CoreMemoryTest, NoCushionFlagFailsAtOnceAndKeepsBothReserves) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  allocator.FailNext(1);
  EXPECT_EQ(AllocCoreMemory(16, kMemoryNoCushion), nullptr);
  EXPECT_TRUE(LargeReserveHeld());
  EXPECT_TRUE(SmallReserveHeld());
}

TEST_F(CoreMemoryTest, ZeroFillFlagClearsTheBlockAndOtherBitsAreIgnored) {
  for (int round = 0; round < 4; ++round) {
    auto* bytes = static_cast<unsigned char*>(AllocCoreMemory(256, kMemoryZeroFill | 2 | 0x40));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    // Dirties the block before it is freed. If the next round gets the same memory back, a skipped
    // clear shows up as 0xAB.
    std::memset(bytes, 0xAB, 256);
    FreeCoreMemory(bytes);
  }
}

TEST_F(CoreMemoryTest, ReallocUsesTheCushionOnlyWhenAllowed) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  void* block = AllocCoreMemory(8, 0);
  ASSERT_NE(block, nullptr);
  void* before = block;

  // With the cushion refused, a failed resize must leave the caller's pointer on the old block,
  // which the caller still owns.
  allocator.FailNext(1);
  EXPECT_FALSE(ReallocCoreMemory(&block, 4096, false));
  EXPECT_EQ(block, before);
  EXPECT_TRUE(LargeReserveHeld());

  allocator.FailNext(1);
  EXPECT_TRUE(ReallocCoreMemory(&block, 4096, true));
  EXPECT_FALSE(LargeReserveHeld());

  // Only the small reserve is left, so two failures already defeat this request. Heal comes before
  // the block is used again, because some of the five are still armed.
  allocator.FailNext(5);
  void* kept = block;
  EXPECT_FALSE(ReallocCoreMemory(&block, 8192, true));
  EXPECT_EQ(block, kept);
  EXPECT_FALSE(SmallReserveHeld());
  allocator.Heal();
  FreeCoreMemory(block);
}

TEST_F(CoreMemoryTest, OnlyTheLargeReserveComesBackAndLowMemoryLastsOnceTheSmallOneIsGone) {
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  allocator.FailNext(1);
  FreeCoreMemory(AllocCoreMemory(8, 0));
  // The answer tells whether memory is still low: false here, because the small reserve was never
  // touched and the large one could be taken again.
  EXPECT_FALSE(RestoreMemoryCushion());
  EXPECT_TRUE(LargeReserveHeld());

  allocator.FailNext(2);
  FreeCoreMemory(AllocCoreMemory(8, 0));
  EXPECT_FALSE(SmallReserveHeld());
  // Asking repeatedly shows that the low-memory answer is lasting and that no call quietly
  // rebuilds either reserve.
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(RestoreMemoryCushion());
    EXPECT_FALSE(LargeReserveHeld());
    EXPECT_FALSE(SmallReserveHeld());
  }
}

// The failing allocator tells the failures the cushion took from those that reached the caller,
// and hands the cushion back as it found it.
TEST_F(CoreMemoryTest, TheFailingAllocatorCountsAbsorbedFailuresApartAndRestoresTheCushion) {
  {
    FailingAllocator allocator(FailingAllocator::Cushion::kFull);
    allocator.FailNext(3);
    EXPECT_EQ(AllocCoreMemory(16, 0), nullptr);  // both reserves give way, the third try fails
    EXPECT_EQ(allocator.Requests(), 3);
    EXPECT_EQ(allocator.AbsorbedFailures(), 2);
    EXPECT_EQ(allocator.Failures(), 1);
  }
  EXPECT_TRUE(LargeReserveHeld());
  EXPECT_TRUE(SmallReserveHeld());
  {
    FailingAllocator allocator;
    EXPECT_FALSE(SmallReserveHeld());
    allocator.FailNext(1);
    EXPECT_EQ(AllocCoreMemory(16, 0), nullptr);  // no cushion: the one failure reaches the caller
    EXPECT_EQ(allocator.AbsorbedFailures(), 0);
    EXPECT_EQ(allocator.Failures(), 1);
  }
  EXPECT_TRUE(SmallReserveHeld());
  // Starts the last case without a cushion. An allocator that sets up a full one for its own scope
  // must leave none behind.
  FreeMemoryCushion();
  { FailingAllocator allocator(FailingAllocator::Cushion::kFull); }
  EXPECT_FALSE(SmallReserveHeld());
}

TEST_F(CoreMemoryTest, CushionIsFreedLargeThenSmall) {
  EXPECT_TRUE(FreeMemoryCushion());
  EXPECT_FALSE(LargeReserveHeld());
  EXPECT_FALSE(SmallReserveHeld());
}

}  // namespace
