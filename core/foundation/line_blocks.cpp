#include "core/foundation/line_blocks.h"

#include <cstdint>

#include "core/foundation/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t kUnit = kLineBlockUnit;
static_assert(kMemoryLineSize % kUnit == 0, "a unit never straddles a cache line");
// Slabs start on a cache line; a block's size comes back with it, so a slab keeps no map.
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kSizeClasses = kLargestLineBlock / kUnit;
constexpr std::size_t kFirstRegionSlabs = 16;
constexpr std::size_t kLargestRegionSlabs = 1024;

// A stack of addresses, grown by doubling.
struct AddressStack {
  void** items = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;

  bool Push(void* item) {
    if (count == capacity) {
      const std::size_t wanted = capacity < 64 ? 64 : 2 * capacity;
      void* grown = items;
      if (!ReallocCoreMemory(&grown, wanted * sizeof(void*), false)) return false;
      items = static_cast<void**>(grown);
      capacity = wanted;
    }
    items[count++] = item;
    return true;
  }
  void* Pop() { return count != 0 ? items[--count] : nullptr; }
};

// Blocks are cut in the order they are asked for, whatever their size, so that records made one
// after another lie one after another.
struct Regions {
  std::uint8_t* cursor = nullptr;      // the next slab of the current region
  std::uint8_t* end = nullptr;
  std::size_t slabs = 0;               // slabs of every region so far, which the next region matches
  AddressStack spare;                  // slabs left in earlier regions
  std::uint8_t* slab = nullptr;        // the slab blocks are cut from
  std::uint8_t* uncut = nullptr;       // its first uncut line
  AddressStack freed[kSizeClasses + 1];  // blocks given back, by size in units
};

Regions gRegions;

void Poison(void* at, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(at, bytes);
#else
  (void)at;
  (void)bytes;
#endif
}

void Unpoison(void* at, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
  (void)at;
  (void)bytes;
#endif
}

std::size_t RegionSlabsLeft() { return static_cast<std::size_t>(gRegions.end - gRegions.cursor) / kSlabBytes; }

// A region of at least least slabs, as large as all before it (within bounds); what is left of
// the current one is kept as spare slabs. The cushion is given up for it only when a block needs
// it now.
bool NewRegion(std::size_t least, bool mayUseCushion) {
  while (RegionSlabsLeft() != 0) {
    if (!gRegions.spare.Push(gRegions.cursor)) break;
    gRegions.cursor += kSlabBytes;
  }
  std::size_t wanted = gRegions.slabs < kFirstRegionSlabs ? kFirstRegionSlabs : gRegions.slabs;
  if (wanted > kLargestRegionSlabs) wanted = kLargestRegionSlabs;
  if (wanted < least) wanted = least;
  for (;;) {
    // One line more than asked for, so that the slabs can start on a line.
    auto* block = static_cast<std::uint8_t*>(
        AllocCoreMemory(wanted * kSlabBytes + kMemoryLineSize, mayUseCushion ? 0 : kMemoryNoCushion));
    if (block != nullptr) {
      const auto address = reinterpret_cast<std::uintptr_t>(block);
      gRegions.cursor =
          reinterpret_cast<std::uint8_t*>((address + kMemoryLineSize - 1) / kMemoryLineSize * kMemoryLineSize);
      gRegions.end = gRegions.cursor + wanted * kSlabBytes;
      gRegions.slabs += wanted;
      Poison(block, wanted * kSlabBytes + kMemoryLineSize);
      return true;
    }
    if (wanted == least) return false;
    wanted = least;
  }
}

std::uint8_t* TakeSlab() {
  auto* slab = static_cast<std::uint8_t*>(gRegions.spare.Pop());
  if (slab == nullptr) {
    if (RegionSlabsLeft() == 0 && !NewRegion(1, true)) return nullptr;
    slab = gRegions.cursor;
    gRegions.cursor += kSlabBytes;
  }
  return slab;
}

std::size_t UnitsOf(std::size_t size) { return size <= kUnit ? 1 : (size + kUnit - 1) / kUnit; }

}  // namespace

void* AllocLineBlock(std::size_t size) {
  if (size > kLargestLineBlock) return nullptr;
  const std::size_t units = UnitsOf(size);
  void* block = gRegions.freed[units].Pop();
  if (block == nullptr) {
    if (gRegions.slab == nullptr ||
        static_cast<std::size_t>(gRegions.slab + kSlabBytes - gRegions.uncut) < units * kUnit) {
      std::uint8_t* slab = TakeSlab();
      if (slab == nullptr) return nullptr;
      gRegions.slab = slab;
      gRegions.uncut = slab;
    }
    block = gRegions.uncut;
    gRegions.uncut += units * kUnit;
  }
  Unpoison(block, units * kUnit);
  return block;
}

void FreeLineBlock(void* block, std::size_t size) {
  if (block == nullptr || size > kLargestLineBlock) return;
  const std::size_t units = UnitsOf(size);
  Poison(block, units * kUnit);
  // Without room to keep it, the block is not used again.
  (void)gRegions.freed[units].Push(block);
}

bool ReserveLineBlocks(std::size_t count, std::size_t size) {
  if (size > kLargestLineBlock) return false;
  const std::size_t perSlab = kSlabBytes / (UnitsOf(size) * kUnit);
  const std::size_t needed = count / perSlab + 1;
  const std::size_t available = gRegions.spare.count + RegionSlabsLeft();
  // Room made ahead of need never costs the low-memory cushion.
  return available >= needed || NewRegion(needed - available, false);
}
