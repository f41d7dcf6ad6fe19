#include "core/foundation/pointer_list.h"

#include <cstring>

#include "core/foundation/assertion.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"

namespace {

static_assert(sizeof(PoolWord) == 8, "pool headers hold a 32-bit capacity and a 30-bit count in one word");

constexpr std::uint32_t kWord = sizeof(PoolWord);
constexpr std::uint32_t kFirstBlock = kPoolHeaderWords * kWord;
constexpr std::uint32_t kMaxCapacity = (1u << 30) - 1;
constexpr std::uint32_t kExactClasses = 32;  // classes 2 to 31 hold blocks of exactly that N

constexpr PoolWord kFreeBit = PoolWord{1} << 63;
constexpr PoolWord kPreviousFreeBit = PoolWord{1} << 62;
constexpr PoolWord kCountMask = (PoolWord{1} << 30) - 1;

PointerListPool* gPool = nullptr;
CORE_STATE(gPool);

PoolWord* WordAt(std::uint32_t offset) { return gPool->words + offset / kWord; }
std::uint32_t PoolBytes() { return static_cast<std::uint32_t>(gPool->words[1]); }
PoolWord& ClassMap() { return gPool->words[2]; }
PoolWord& ClassHead(std::uint32_t sizeClass) { return gPool->words[3 + sizeClass]; }

// The header of the block at an offset; at the pool's end, the word that stands for one.
PoolWord& HeaderAt(std::uint32_t offset) { return offset >= PoolBytes() ? gPool->words[0] : *WordAt(offset); }
bool IsFree(std::uint32_t offset) { return (*WordAt(offset) & kFreeBit) != 0; }

// Used block header: capacity in bits 0-31, count in bits 32-61; bit 62 is the neighbour's.
std::uint32_t BlockCapacity(std::uint32_t offset) { return static_cast<std::uint32_t>(*WordAt(offset)); }
std::uint32_t BlockCount(std::uint32_t offset) { return static_cast<std::uint32_t>((*WordAt(offset) >> 32) & kCountMask); }
void SetBlockHeader(std::uint32_t offset, std::uint32_t capacity, std::uint32_t count) {
  FIGURETTE_ASSERT(count <= capacity);
  PoolWord& header = *WordAt(offset);
  header = (header & kPreviousFreeBit) | capacity | (static_cast<PoolWord>(count) << 32);
}
void** BlockEntries(std::uint32_t offset) { return reinterpret_cast<void**>(WordAt(offset) + 1); }
std::uint32_t BlockEnd(std::uint32_t offset) { return offset + (BlockCapacity(offset) + 1) * kWord; }

// A handle names a used block of the current pool whose count its capacity holds: what every
// list operation below takes for granted (the invariant checker walks the whole pool). Only the
// assertions call it, so builds without them leave it out.
[[maybe_unused]] bool IsListBlock(std::uint32_t offset) {
  if (gPool == nullptr || offset < kFirstBlock || offset % kWord != 0 || offset >= PoolBytes() || IsFree(offset)) {
    return false;
  }
  return BlockCount(offset) <= BlockCapacity(offset) && BlockEnd(offset) <= PoolBytes();
}

// Free block of N + 1 words: {header with N, links: next in bits 0-31, previous in 32-63, ...,
// its own offset}.
std::uint32_t FreeSize(std::uint32_t offset) { return static_cast<std::uint32_t>(*WordAt(offset)); }
std::uint32_t FreeEnd(std::uint32_t offset) { return offset + (FreeSize(offset) + 1) * kWord; }
std::uint32_t FreeNext(std::uint32_t offset) { return static_cast<std::uint32_t>(WordAt(offset)[1]); }
std::uint32_t FreePrevious(std::uint32_t offset) { return static_cast<std::uint32_t>(WordAt(offset)[1] >> 32); }
void SetLinks(std::uint32_t offset, std::uint32_t next, std::uint32_t previous) {
  WordAt(offset)[1] = next | (static_cast<PoolWord>(previous) << 32);
}

std::uint32_t SizeClass(std::uint32_t size) {
  if (size < kExactClasses) return size;
  const std::uint32_t bits = 31 - static_cast<std::uint32_t>(__builtin_clz(size));  // 5 and above
  return kExactClasses + bits - 5;
}

void Unlink(std::uint32_t offset) {
  const std::uint32_t next = FreeNext(offset);
  const std::uint32_t previous = FreePrevious(offset);
  const std::uint32_t sizeClass = SizeClass(FreeSize(offset));
  if (previous != 0) {
    SetLinks(previous, next, FreePrevious(previous));
  } else {
    ClassHead(sizeClass) = next;
    if (next == 0) ClassMap() &= ~(PoolWord{1} << sizeClass);
  }
  if (next != 0) SetLinks(next, FreeNext(next), previous);
}

// Makes the words at offset one free block of size N, first of its class, and tells the block
// after it; the block before it must not be free.
void LinkFreeBlock(std::uint32_t offset, std::uint32_t size) {
  *WordAt(offset) = kFreeBit | size;
  const std::uint32_t end = offset + (size + 1) * kWord;
  WordAt(end)[-1] = offset;
  HeaderAt(end) |= kPreviousFreeBit;
  const std::uint32_t sizeClass = SizeClass(size);
  const auto head = static_cast<std::uint32_t>(ClassHead(sizeClass));
  SetLinks(offset, head, 0);
  if (head != 0) SetLinks(head, FreeNext(head), offset);
  ClassHead(sizeClass) = offset;
  ClassMap() |= PoolWord{1} << sizeClass;
}

// Frees a block of size N, merging it with the free blocks directly after and before it.
void InsertFreeBlock(std::uint32_t offset, std::uint32_t size) {
  // The block's own header says free even where it merges into the block before it, so that a
  // handle kept after its list was freed is seen to be stale.
  *WordAt(offset) = (*WordAt(offset) & kPreviousFreeBit) | kFreeBit | size;
  const std::uint32_t end = offset + (size + 1) * kWord;
  if (end < PoolBytes() && IsFree(end)) {
    size += FreeSize(end) + 1;
    Unlink(end);
  }
  if ((*WordAt(offset) & kPreviousFreeBit) != 0) {
    const auto previous = static_cast<std::uint32_t>(WordAt(offset)[-1]);
    Unlink(previous);
    size += FreeSize(previous) + 1;
    offset = previous;
  }
  LinkFreeBlock(offset, size);
}

// Takes a free block for capacity entries, splitting off the rest when three words or more
// remain; *granted is the capacity the block gets.
void TakeBlock(std::uint32_t block, std::uint32_t capacity, std::uint32_t* granted) {
  const std::uint32_t size = FreeSize(block);
  Unlink(block);
  *WordAt(block) = 0;
  if (size >= capacity + 3) {
    LinkFreeBlock(block + (capacity + 1) * kWord, size - capacity - 1);
    *granted = capacity;
  } else {
    HeaderAt(block + (size + 1) * kWord) &= ~kPreviousFreeBit;
    *granted = size;
  }
}

// The smallest class with a free block that holds capacity entries: exact classes first, then
// the first block that fits in the capacity's own class, then any block of a larger class.
// Answers 0 when no block holds them.
std::uint32_t TakeFreeBlock(std::uint32_t capacity, std::uint32_t* granted) {
  const std::uint32_t home = SizeClass(capacity);
  if (home >= kExactClasses) {
    for (auto block = static_cast<std::uint32_t>(ClassHead(home)); block != 0; block = FreeNext(block)) {
      if (FreeSize(block) >= capacity) {
        TakeBlock(block, capacity, granted);
        return block;
      }
    }
  }
  const std::uint32_t from = home >= kExactClasses ? home + 1 : home;
  if (from >= kPoolSizeClasses) return 0;
  const PoolWord classes = ClassMap() & (~PoolWord{0} << from);
  if (classes == 0) return 0;
  const auto block = static_cast<std::uint32_t>(ClassHead(static_cast<std::uint32_t>(__builtin_ctzll(classes))));
  TakeBlock(block, capacity, granted);
  return block;
}

void ClearClasses() {
  gPool->words[0] = 0;
  ClassMap() = 0;
  for (std::uint32_t i = 0; i < kPoolSizeClasses; ++i) ClassHead(i) = 0;
}

}  // namespace

bool NewPointerListPool(PointerListPool** pool, std::uint32_t words) {
  if (words < 4) words = kDefaultPoolWords;
  const std::uint32_t bytes = (words + kPoolHeaderWords) * kWord;
  auto* created = static_cast<PointerListPool*>(AllocCoreMemory(bytes, 0));
  if (created == nullptr) return false;
  created->words[1] = bytes;
  PointerListPool* previous = SetCurrentPointerListPool(created);
  ClearClasses();
  LinkFreeBlock(kFirstBlock, words - 1);
  SetCurrentPointerListPool(previous);
  *pool = created;
  return true;
}

PointerListPool* SetCurrentPointerListPool(PointerListPool* pool) {
  PointerListPool* previous = gPool;
  gPool = pool;
  return previous;
}

PointerListPool* CurrentPointerListPool() { return gPool; }

void FreeCurrentPointerListPool() {
  FreeCoreMemory(gPool);
  gPool = nullptr;
}

namespace {

bool GrowPoolBy(std::uint32_t leastWords, bool mayUseCushion) {
  const std::uint32_t oldBytes = PoolBytes();
  // At least 2048 words, and half the pool once it is large: a fixed step would trim and copy
  // the whole pool every 2048 words, which makes building a large sketch quadratic.
  std::uint32_t growthWords = oldBytes / kWord / 2;
  if (growthWords < kPoolGrowthWords) growthWords = kPoolGrowthWords;
  if (growthWords < leastWords) growthWords = leastWords;
  const std::uint64_t wanted = static_cast<std::uint64_t>(oldBytes) + static_cast<std::uint64_t>(growthWords) * kWord;
  if (wanted > 0xFFFFFFF0u) return false;
  const auto newBytes = static_cast<std::uint32_t>(wanted);
  void* buffer = gPool;
  if (!ReallocCoreMemory(&buffer, newBytes, mayUseCushion)) return false;
  gPool = static_cast<PointerListPool*>(buffer);
  // The new words become a free block, merged with the last block when that one is free.
  const bool lastFree = (gPool->words[0] & kPreviousFreeBit) != 0;
  gPool->words[1] = newBytes;
  gPool->words[0] = 0;
  *WordAt(oldBytes) = lastFree ? kPreviousFreeBit : 0;
  InsertFreeBlock(oldBytes, growthWords - 1);
  return true;
}

}  // namespace

bool GrowPointerListPool() { return GrowPoolBy(0, true); }

std::uint32_t PointerListFreeWords() {
  std::uint32_t free = 0;
  for (std::uint32_t sizeClass = 0; sizeClass < kPoolSizeClasses; ++sizeClass) {
    for (auto block = static_cast<std::uint32_t>(ClassHead(sizeClass)); block != 0; block = FreeNext(block)) {
      free += FreeSize(block) + 1;
    }
  }
  return free;
}

bool ReservePointerListWords(std::uint32_t words) {
  if (gPool == nullptr) return false;
  const std::uint32_t free = PointerListFreeWords();
  // Room made ahead of need never costs the low-memory cushion.
  return free >= words || GrowPoolBy(words - free, false);
}

void TrimPointerLists(std::uint32_t slack) {
  std::uint32_t offset = kFirstBlock;
  while (offset < PoolBytes()) {
    if (IsFree(offset)) {
      offset = FreeEnd(offset);
      continue;
    }
    const std::uint32_t capacity = BlockCapacity(offset);
    const std::uint32_t count = BlockCount(offset);
    std::uint32_t keep = count + slack;
    if (keep < 2) keep = 2;
    if (capacity >= keep + 3) {
      SetBlockHeader(offset, keep, count);
      const std::uint32_t tail = offset + (keep + 1) * kWord;
      *WordAt(tail) = 0;
      InsertFreeBlock(tail, capacity - keep - 1);
      // The tail, merged with a free block after it, is passed over next.
    }
    offset = BlockEnd(offset);
  }
}

bool PoolAllocBlock(std::uint32_t capacity, PointerList* handle, bool mayTrim) {
  if (capacity < 2) capacity = 2;
  *handle = 0;
  if (capacity > kMaxCapacity) return false;
  bool trimmed = !mayTrim;
  for (;;) {
    std::uint32_t granted = 0;
    const std::uint32_t block = TakeFreeBlock(capacity, &granted);
    if (block != 0) {
      SetBlockHeader(block, granted, 0);
      *handle = block;
      return true;
    }
    if (!trimmed) {
      TrimPointerLists(4);
      trimmed = true;
    } else if (!GrowPointerListPool()) {
      return false;
    }
  }
}

bool PointerListNew(std::uint32_t capacity, std::uint32_t count, PointerList* handle) {
  if (!PoolAllocBlock(capacity, handle, true)) return false;
  SetBlockHeader(*handle, BlockCapacity(*handle), count);
  return true;
}

void PointerListFree(PointerList* handle) {
  if (*handle == 0) return;
  FIGURETTE_ASSERT(IsListBlock(*handle));
  InsertFreeBlock(*handle, BlockCapacity(*handle));
  *handle = 0;
}

bool PointerListAppend(PointerList* handle, void* entry) {
  if (*handle == 0 && !PointerListNew(2, 0, handle)) return false;
  FIGURETTE_ASSERT(IsListBlock(*handle));
  std::uint32_t capacity = BlockCapacity(*handle);
  std::uint32_t count = BlockCount(*handle);
  if (count >= capacity) {
    // Doubling while small, then 32 more, then half again once a list is long (a point with
    // many dependents), so that filling a list of any length copies it a bounded number of times.
    std::uint32_t wanted = capacity <= 30 ? capacity + capacity : capacity < 256 ? capacity + 32 : capacity + capacity / 2;
    if (wanted > kMaxCapacity) wanted = kMaxCapacity;
    if (wanted <= count) return false;
    PointerList grown = 0;
    if (!PoolAllocBlock(wanted, &grown, true)) return false;
    // The allocation may have moved the pool: take every address after it.
    std::memcpy(BlockEntries(grown), BlockEntries(*handle), count * sizeof(void*));
    SetBlockHeader(grown, BlockCapacity(grown), count);
    PointerListFree(handle);
    *handle = grown;
    capacity = BlockCapacity(grown);
  }
  BlockEntries(*handle)[count] = entry;
  SetBlockHeader(*handle, capacity, count + 1);
  return true;
}

void PointerListRemove(PointerList handle, void* entry, bool keepOrder) {
  FIGURETTE_ASSERT(IsListBlock(handle));
  const std::uint32_t count = BlockCount(handle);
  void** entries = BlockEntries(handle);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries[i] != entry) continue;
    if (keepOrder) {
      std::memmove(entries + i, entries + i + 1, (count - i - 1) * sizeof(void*));
    } else {
      entries[i] = entries[count - 1];
    }
    SetBlockHeader(handle, BlockCapacity(handle), count - 1);
    return;
  }
}

void PointerListRemoveLast(PointerList handle, void* entry) {
  FIGURETTE_ASSERT(IsListBlock(handle));
  const std::uint32_t count = BlockCount(handle);
  void** entries = BlockEntries(handle);
  for (std::uint32_t i = count; i-- > 0;) {
    if (entries[i] != entry) continue;
    std::memmove(entries + i, entries + i + 1, (count - i - 1) * sizeof(void*));
    SetBlockHeader(handle, BlockCapacity(handle), count - 1);
    return;
  }
}

std::uint32_t PointerListCount(PointerList handle, std::uint32_t* count) {
  if (handle == 0) {
    *count = 0;
    return 0;
  }
  FIGURETTE_ASSERT(IsListBlock(handle));
  *count = BlockCount(handle);
  return BlockCapacity(handle);
}

void** PointerListItems(PointerList handle, std::uint32_t* count) {
  if (handle == 0) {
    *count = 0;
    return nullptr;
  }
  FIGURETTE_ASSERT(IsListBlock(handle));
  *count = BlockCount(handle);
  return BlockEntries(handle);
}

void** PointerListData(PointerList handle) { return BlockEntries(handle); }

void PrefetchPointerList(PointerList handle) {
  if (handle == 0) return;
  const auto* header = reinterpret_cast<const char*>(WordAt(handle));
  __builtin_prefetch(header);
  __builtin_prefetch(header + kPrefetchedListBytes - 1);
}

void* PointerListAt(PointerList handle, std::uint32_t index) {
  if (handle == 0) return nullptr;
  if (index >= BlockCount(handle)) return nullptr;
  return BlockEntries(handle)[index];
}

void PointerListSetCount(PointerList handle, std::uint32_t count) {
  FIGURETTE_ASSERT(IsListBlock(handle) && count <= BlockCapacity(handle));
  SetBlockHeader(handle, BlockCapacity(handle), count);
}

int PointerListIndexOf(PointerList handle, const void* entry) {
  std::uint32_t count = 0;
  void** entries = PointerListItems(handle, &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries[i] == entry) return static_cast<int>(i);
  }
  return -1;
}

bool PointerListsEqual(PointerList a, PointerList b, bool allowReverse, int* reversed) {
  std::uint32_t countA = 0;
  std::uint32_t countB = 0;
  void** entriesA = PointerListItems(a, &countA);
  void** entriesB = PointerListItems(b, &countB);
  if (countA != countB) return false;
  if (countA == 0 || std::memcmp(entriesA, entriesB, countA * sizeof(void*)) == 0) return true;
  if (!allowReverse) return false;
  for (std::uint32_t i = 0; i < countA; ++i) {
    if (entriesA[i] != entriesB[countA - 1 - i]) return false;
  }
  if (reversed != nullptr) *reversed = 1;
  return true;
}

int PointerListCyclicDistinctCount(PointerList handle) {
  std::uint32_t count = 0;
  void** entries = PointerListItems(handle, &count);
  if (count == 0) return 0;
  int distinct = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries[i] != entries[(i + count - 1) % count]) ++distinct;
  }
  return distinct > 0 ? distinct : 1;
}

const char* CheckPointerListPool() {
  if (gPool == nullptr) return "there is no current pointer-list pool";
  const std::uint32_t bytes = PoolBytes();
  if (bytes < kFirstBlock || bytes % kWord != 0) return "the pool's size is not a whole number of words";
  // The free lists: each block inside the pool, free, of its list's class, linked both ways.
  std::uint32_t listed = 0;
  for (std::uint32_t sizeClass = 0; sizeClass < kPoolSizeClasses; ++sizeClass) {
    const bool mapped = (ClassMap() >> sizeClass & 1) != 0;
    if (mapped != (ClassHead(sizeClass) != 0)) return "the map of size classes disagrees with their lists";
    std::uint32_t previous = 0;
    for (auto block = static_cast<std::uint32_t>(ClassHead(sizeClass)); block != 0; block = FreeNext(block)) {
      if (block < kFirstBlock || block % kWord != 0 || block + 3 * kWord > bytes) return "a free block lies outside the pool";
      if (!IsFree(block) || FreeSize(block) < 2 || FreeEnd(block) > bytes) return "a listed block is not a free block";
      if (SizeClass(FreeSize(block)) != sizeClass || FreePrevious(block) != previous) return "a free list is linked wrongly";
      // More blocks than the pool has room for: the list runs in a cycle.
      if (++listed > bytes / (3 * kWord)) return "a free list runs in a cycle";
      previous = block;
    }
  }
  // The blocks, which tile the pool; no two free blocks touch, and each block knows of a free one
  // before it.
  std::uint32_t free = 0;
  bool previousFree = false;
  std::uint32_t offset = kFirstBlock;
  while (offset < bytes) {
    if (((*WordAt(offset) & kPreviousFreeBit) != 0) != previousFree) return "a block misses that the one before it is free";
    if (IsFree(offset)) {
      if (previousFree) return "two free blocks touch";
      if (FreeSize(offset) < 2 || FreeEnd(offset) > bytes) return "a free block runs past the pool's end";
      if (WordAt(FreeEnd(offset))[-1] != offset) return "a free block does not end with its offset";
      ++free;
      previousFree = true;
      offset = FreeEnd(offset);
      continue;
    }
    if (BlockCount(offset) > BlockCapacity(offset)) return "a list holds more entries than its capacity";
    if (BlockCapacity(offset) < 2 || BlockEnd(offset) > bytes) return "a list runs past the pool's end";
    previousFree = false;
    offset = BlockEnd(offset);
  }
  if (offset != bytes) return "the blocks do not end at the pool's end";
  if (((gPool->words[0] & kPreviousFreeBit) != 0) != previousFree) return "the pool misses that its last block is free";
  if (free != listed) return "a free block is in no free list";
  return nullptr;
}

const char* CheckPointerListHandle(PointerList handle) {
  if (handle == 0) return nullptr;
  const std::uint32_t bytes = PoolBytes();
  if (handle < kFirstBlock || handle % kWord != 0 || handle + kWord > bytes) return "the list lies outside the pool";
  if (IsFree(handle)) return "the list overlaps a free block";
  if (BlockEnd(handle) > bytes) return "the list runs past the pool's end";
  if (BlockCount(handle) > BlockCapacity(handle)) return "the list holds more entries than its capacity";
  return nullptr;
}
