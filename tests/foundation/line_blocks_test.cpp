#include "core/foundation/line_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"

namespace {

bool OnAUnit(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % kLineBlockUnit == 0; }

TEST(LineBlocks, BlocksOfEverySizeStartAUnitAndDoNotOverlap) {
  std::vector<std::pair<std::uint8_t*, std::size_t>> blocks;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{65}, std::size_t{300},
                           std::size_t{4000}, kLargestLineBlock}) {
    for (int i = 0; i < 40; ++i) {
      auto* block = static_cast<std::uint8_t*>(AllocLineBlock(size));
      ASSERT_NE(block, nullptr) << size;
      EXPECT_TRUE(OnAUnit(block)) << size;
      std::memset(block, static_cast<int>(blocks.size() & 0xFF), size);
      blocks.emplace_back(block, size);
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto [block, size] = blocks[i];
    for (std::size_t at = 0; at < size; ++at) ASSERT_EQ(block[at], static_cast<std::uint8_t>(i & 0xFF)) << i;
  }
  for (const auto& [block, size] : blocks) FreeLineBlock(block, size);
  EXPECT_EQ(AllocLineBlock(kLargestLineBlock + 1), nullptr);
  FreeLineBlock(nullptr, 64);
}

TEST(LineBlocks, AFreedBlockServesTheNextOfItsSize) {
  void* neighbour = AllocLineBlock(200);  // keeps the slab in use
  void* first = AllocLineBlock(200);
  ASSERT_NE(first, nullptr);
  FreeLineBlock(first, 200);
  void* other = AllocLineBlock(1000);
  void* again = AllocLineBlock(200);
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  FreeLineBlock(again, 200);
  FreeLineBlock(other, 1000);
  FreeLineBlock(neighbour, 200);
}

// Blocks of mixed sizes freed in a scrambled order, as a sketch freed whole gives them back:
// the blocks made next lie one after another again, and no block is handed out twice, though
// the freed stacks still name blocks of the slabs cut again.
TEST(LineBlocks, SlabsGivenBackWholeAreCutAgainInOrder) {
  constexpr std::size_t kSizes[] = {96, 200, 320};
  std::vector<std::pair<void*, std::size_t>> made;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t size = kSizes[i % 3];
    made.emplace_back(AllocLineBlock(size), size);
    ASSERT_NE(made.back().first, nullptr);
  }
  // A scrambled order: every seventh block in turn, from each start.
  for (std::size_t start = 0; start < 7; ++start) {
    for (std::size_t i = start; i < made.size(); i += 7) FreeLineBlock(made[i].first, made[i].second);
  }
  std::vector<std::uint8_t*> again;
  std::set<void*> distinct;
  for (int i = 0; i < 4000; ++i) {
    const std::size_t size = kSizes[i % 3];
    auto* block = static_cast<std::uint8_t*>(AllocLineBlock(size));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(distinct.insert(block).second) << "block " << i << " handed out twice";
    std::memset(block, i & 0xFF, size);
    again.push_back(block);
  }
  std::size_t inTurn = 0;
  for (std::size_t i = 0; i + 1 < again.size(); ++i) {
    if (again[i + 1] == again[i] + kSizes[i % 3] / kLineBlockUnit * kLineBlockUnit +
                           (kSizes[i % 3] % kLineBlockUnit != 0 ? kLineBlockUnit : 0)) {
      ++inTurn;
    }
  }
  EXPECT_GT(inTurn, again.size() * 9 / 10) << "blocks made after a whole free lie in turn";
  for (std::size_t i = 0; i < again.size(); ++i) {
    const std::size_t size = kSizes[i % 3];
    for (std::size_t at = 0; at < size; ++at) ASSERT_EQ(again[i][at], static_cast<std::uint8_t>(i & 0xFF)) << i;
    FreeLineBlock(again[i], size);
  }
}

// What was reserved is made without asking the system; beyond it, a failing system gives null.
TEST(LineBlocks, AReservationIsMadeWithoutTheSystem) {
  constexpr std::size_t kCount = 3000;
  ASSERT_TRUE(ReserveLineBlocks(kCount, 320));
  std::set<void*> blocks;
  std::vector<void*> largest;
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    for (std::size_t i = 0; i < kCount; ++i) {
      void* block = AllocLineBlock(320);
      ASSERT_NE(block, nullptr) << i;
      blocks.insert(block);
    }
    EXPECT_EQ(allocator.Failures(), 0);
    void* beyond = nullptr;
    for (std::size_t i = 0; i < 200000 && (beyond = AllocLineBlock(kLargestLineBlock)) != nullptr; ++i) {
      largest.push_back(beyond);
    }
    EXPECT_EQ(beyond, nullptr);
  }
  CreateMemoryCushion();  // given up while the system failed
  EXPECT_EQ(blocks.size(), kCount);
  for (void* block : blocks) FreeLineBlock(block, 320);
  for (void* block : largest) FreeLineBlock(block, kLargestLineBlock);
}

}  // namespace
