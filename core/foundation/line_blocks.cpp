#include "core/foundation/line_blocks.h"

#include <cstdint>

#include "core/foundation/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t kUnit = kLineBlockUnit;
static_assert(kMemoryLineSize % kUnit == 0, "a unit never straddles a cache line");
// Slabs start on a multiple of their size, so that a block's slab is its address rounded down;
// a block's size comes back with it, so a slab keeps no map. The first unit of a slab is its
// header; blocks are cut after it.
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kSlabHeaderBytes = kUnit;
constexpr std::size_t kSizeClasses = kLargestLineBlock / kUnit;
constexpr std::size_t kFirstRegionSlabs = 16;
constexpr std::size_t kLargestRegionSlabs = 1024;

// A slab's count of blocks handed out and not given back, and how many times it has been taken
// back whole. A slab whose every block came back is cut again from its start, whatever sizes it
// is then cut in: a sketch freed whole gives back whole slabs, and the records made next lie one
// after another in the order they are made, where taking the blocks it gave back one at a time
// would scatter them over the regions in the order it freed them, and every walk over the new
// records would wait for memory at each one.
struct SlabHeader {
  std::uint32_t live;
  std::uint32_t generation;
  std::uint32_t kept;  // blocks of it on the freed stacks
};
static_assert(sizeof(SlabHeader) <= kSlabHeaderBytes);

SlabHeader* SlabOf(const void* block) {
  return reinterpret_cast<SlabHeader*>(reinterpret_cast<std::uintptr_t>(block) / kSlabBytes * kSlabBytes);
}

// A stack of items, grown by doubling.
template <typename Item>
struct Stack {
  Item* items = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;

  bool Push(Item item) {
    if (count == capacity) {
      const std::size_t wanted = capacity < 64 ? 64 : 2 * capacity;
      void* grown = items;
      if (!ReallocCoreMemory(&grown, wanted * sizeof(Item), false)) return false;
      items = static_cast<Item*>(grown);
      capacity = wanted;
    }
    items[count++] = item;
    return true;
  }
};

// A block given back, with the generation of its slab then: once the slab has been taken back
// whole, the entry is stale and is dropped where it is met.
struct FreedBlock {
  void* block;
  std::uint32_t generation;
};

bool Stale(const FreedBlock& entry) { return SlabOf(entry.block)->generation != entry.generation; }

// Blocks are cut in the order they are asked for, whatever their size, so that records made one
// after another lie one after another.
struct Regions {
  std::uint8_t* cursor = nullptr;      // the next slab of the current region
  std::uint8_t* end = nullptr;
  std::size_t slabs = 0;               // slabs of every region so far, which the next region matches
  Stack<std::uint8_t*> spare;          // slabs not being cut: left in earlier regions, or taken back
  std::uint8_t* slab = nullptr;        // the slab blocks are cut from
  std::uint8_t* uncut = nullptr;       // its first uncut line
  Stack<FreedBlock> freed[kSizeClasses + 1];  // blocks given back, by size in units
  std::size_t stale = 0;               // entries of the freed stacks whose slab was taken back
  std::size_t kept = 0;                // entries of the freed stacks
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
    auto* header = reinterpret_cast<SlabHeader*>(gRegions.cursor);
    Unpoison(header, kSlabHeaderBytes);
    *header = SlabHeader{};
    gRegions.cursor += kSlabBytes;
  }
  std::size_t wanted = gRegions.slabs < kFirstRegionSlabs ? kFirstRegionSlabs : gRegions.slabs;
  if (wanted > kLargestRegionSlabs) wanted = kLargestRegionSlabs;
  if (wanted < least) wanted = least;
  for (;;) {
    // One slab more than asked for, so that the slabs can start on a multiple of their size.
    auto* block = static_cast<std::uint8_t*>(
        AllocCoreMemory(wanted * kSlabBytes + kSlabBytes, mayUseCushion ? 0 : kMemoryNoCushion));
    if (block != nullptr) {
      const auto address = reinterpret_cast<std::uintptr_t>(block);
      gRegions.cursor = reinterpret_cast<std::uint8_t*>((address + kSlabBytes - 1) / kSlabBytes * kSlabBytes);
      gRegions.end = gRegions.cursor + wanted * kSlabBytes;
      gRegions.slabs += wanted;
      Poison(block, wanted * kSlabBytes + kSlabBytes);
      return true;
    }
    if (wanted == least) return false;
    wanted = least;
  }
}

std::uint8_t* TakeSlab() {
  if (gRegions.spare.count != 0) return gRegions.spare.items[--gRegions.spare.count];
  if (RegionSlabsLeft() == 0 && !NewRegion(1, true)) return nullptr;
  std::uint8_t* slab = gRegions.cursor;
  gRegions.cursor += kSlabBytes;
  auto* header = reinterpret_cast<SlabHeader*>(slab);
  Unpoison(header, kSlabHeaderBytes);
  *header = SlabHeader{};
  return slab;
}

// Drops the stale entries of every freed stack, once they outnumber the live ones: each entry
// is passed over once for every entry that went stale, so this costs nothing over time.
void DropStaleEntries() {
  if (gRegions.stale < 1024 || 2 * gRegions.stale < gRegions.kept) return;
  for (Stack<FreedBlock>& stack : gRegions.freed) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stack.count; ++i) {
      if (!Stale(stack.items[i])) stack.items[kept++] = stack.items[i];
    }
    stack.count = kept;
  }
  gRegions.kept -= gRegions.stale;
  gRegions.stale = 0;
}

// A block given back earlier of that many units, null when there is none.
void* TakeFreedBlock(std::size_t units) {
  Stack<FreedBlock>& stack = gRegions.freed[units];
  while (stack.count != 0) {
    const FreedBlock entry = stack.items[--stack.count];
    --gRegions.kept;
    if (Stale(entry)) {
      --gRegions.stale;
      continue;
    }
    --SlabOf(entry.block)->kept;
    return entry.block;
  }
  return nullptr;
}

// Takes back a slab none of whose blocks is handed out: its entries on the freed stacks go
// stale, and it is cut again from its start, as the slab being cut or the next one taken.
void TakeBackSlab(SlabHeader* header) {
  auto* slab = reinterpret_cast<std::uint8_t*>(header);
  ++header->generation;
  gRegions.stale += header->kept;
  header->kept = 0;
  if (slab == gRegions.slab) {
    gRegions.uncut = slab + kSlabHeaderBytes;
  } else if (!gRegions.spare.Push(slab)) {
    return;  // without room to keep it, the slab is not cut again; its blocks are not used either
  }
  DropStaleEntries();
}

std::size_t UnitsOf(std::size_t size) { return size <= kUnit ? 1 : (size + kUnit - 1) / kUnit; }

}  // namespace

void* AllocLineBlock(std::size_t size) {
  if (size > kLargestLineBlock) return nullptr;
  const std::size_t units = UnitsOf(size);
  void* block = TakeFreedBlock(units);
  if (block == nullptr) {
    if (gRegions.slab == nullptr ||
        static_cast<std::size_t>(gRegions.slab + kSlabBytes - gRegions.uncut) < units * kUnit) {
      std::uint8_t* slab = TakeSlab();
      if (slab == nullptr) return nullptr;
      gRegions.slab = slab;
      gRegions.uncut = slab + kSlabHeaderBytes;
    }
    block = gRegions.uncut;
    gRegions.uncut += units * kUnit;
  }
  ++SlabOf(block)->live;
  Unpoison(block, units * kUnit);
  return block;
}

void FreeLineBlock(void* block, std::size_t size) {
  if (block == nullptr || size > kLargestLineBlock) return;
  const std::size_t units = UnitsOf(size);
  Poison(block, units * kUnit);
  SlabHeader* header = SlabOf(block);
  if (--header->live == 0) {
    TakeBackSlab(header);
    return;
  }
  // Without room to keep it, the block is not used again until its slab is taken back whole.
  if (gRegions.freed[units].Push(FreedBlock{block, header->generation})) {
    ++header->kept;
    ++gRegions.kept;
  }
}

bool ReserveLineBlocks(std::size_t count, std::size_t size) {
  if (size > kLargestLineBlock) return false;
  const std::size_t perSlab = (kSlabBytes - kSlabHeaderBytes) / (UnitsOf(size) * kUnit);
  const std::size_t needed = count / perSlab + 1;
  const std::size_t available = gRegions.spare.count + RegionSlabsLeft();
  // Room made ahead of need never costs the low-memory cushion.
  return available >= needed || NewRegion(needed - available, false);
}
