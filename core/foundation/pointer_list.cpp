#include "core/foundation/pointer_list.h"

#include <cstring>

#include "core/foundation/assertion.h"
#include "core/foundation/memory.h"

namespace {

constexpr std::uint32_t kWord = sizeof(PoolWord);
constexpr std::uint32_t kFirstBlock = 2 * kWord;
constexpr std::uint32_t kMaxCapacity = 0xFFFF;

PointerListPool* gPool = nullptr;

PoolWord* WordAt(std::uint32_t offset) { return gPool->words + offset / kWord; }
PoolWord& FirstFree() { return gPool->words[0]; }
std::uint32_t PoolBytes() { return static_cast<std::uint32_t>(gPool->words[1]); }

// Used block header: capacity in bits 0-15, count in bits 16-31.
std::uint32_t BlockCapacity(std::uint32_t offset) { return static_cast<std::uint32_t>(*WordAt(offset) & 0xFFFF); }
std::uint32_t BlockCount(std::uint32_t offset) { return static_cast<std::uint32_t>((*WordAt(offset) >> 16) & 0xFFFF); }
void SetBlockHeader(std::uint32_t offset, std::uint32_t capacity, std::uint32_t count) {
  *WordAt(offset) = static_cast<PoolWord>(capacity | (count << 16));
}
void** BlockEntries(std::uint32_t offset) { return reinterpret_cast<void**>(WordAt(offset) + 1); }

// A handle names a used block of the current pool whose count its capacity holds: what every
// list operation below takes for granted (the invariant checker walks the whole pool).
bool IsListBlock(std::uint32_t offset) {
  if (gPool == nullptr || offset < kFirstBlock || offset % kWord != 0 || offset >= PoolBytes()) return false;
  return BlockCount(offset) <= BlockCapacity(offset) && offset + (BlockCapacity(offset) + 1) * kWord <= PoolBytes();
}

// Free block: {next free offset, N}; it spans N + 1 words.
std::uint32_t FreeNext(std::uint32_t offset) { return static_cast<std::uint32_t>(WordAt(offset)[0]); }
std::uint32_t FreeSize(std::uint32_t offset) { return static_cast<std::uint32_t>(WordAt(offset)[1]); }
void SetFree(std::uint32_t offset, std::uint32_t next, std::uint32_t size) {
  WordAt(offset)[0] = next;
  WordAt(offset)[1] = size;
}
std::uint32_t FreeEnd(std::uint32_t offset) { return offset + (FreeSize(offset) + 1) * kWord; }

// Links a block of size words into the free list in address order, merging it with the free
// blocks directly after and before it.
void InsertFreeBlock(std::uint32_t offset, std::uint32_t size) {
  std::uint32_t previous = 0;
  std::uint32_t next = static_cast<std::uint32_t>(FirstFree());
  while (next != 0 && next < offset) {
    previous = next;
    next = FreeNext(next);
  }
  SetFree(offset, next, size);
  if (next != 0 && FreeEnd(offset) == next) SetFree(offset, FreeNext(next), size + FreeSize(next) + 1);
  if (previous == 0) {
    FirstFree() = offset;
  } else if (FreeEnd(previous) == offset) {
    SetFree(previous, FreeNext(offset), FreeSize(previous) + FreeSize(offset) + 1);
  } else {
    SetFree(previous, offset, FreeSize(previous));
  }
}

// First fit over the free list; answers 0 when no block holds capacity entries.
std::uint32_t TakeFreeBlock(std::uint32_t capacity, std::uint32_t* granted) {
  std::uint32_t previous = 0;
  for (std::uint32_t block = static_cast<std::uint32_t>(FirstFree()); block != 0; block = FreeNext(block)) {
    const std::uint32_t size = FreeSize(block);
    const bool split = size >= capacity + 3;
    if (size >= capacity && (split || size <= kMaxCapacity)) {
      std::uint32_t replacement = FreeNext(block);
      if (split) {
        const std::uint32_t rest = block + (capacity + 1) * kWord;
        SetFree(rest, replacement, size - capacity - 1);
        replacement = rest;
      }
      if (previous == 0) {
        FirstFree() = replacement;
      } else {
        SetFree(previous, replacement, FreeSize(previous));
      }
      *granted = split ? capacity : size;
      return block;
    }
    previous = block;
  }
  return 0;
}

}  // namespace

bool NewPointerListPool(PointerListPool** pool, std::uint32_t words) {
  if (words < 4) words = kDefaultPoolWords;
  const std::uint32_t bytes = (words + 2) * kWord;
  auto* created = static_cast<PointerListPool*>(AllocCoreMemory(bytes, 0));
  if (created == nullptr) return false;
  created->words[0] = kFirstBlock;
  created->words[1] = bytes;
  created->words[2] = 0;
  created->words[3] = words - 1;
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
  const std::uint64_t wanted = static_cast<std::uint64_t>(oldBytes) + growthWords * kWord;
  if (wanted > 0xFFFFFFF0u) return false;
  const auto newBytes = static_cast<std::uint32_t>(wanted);
  void* buffer = gPool;
  if (!ReallocCoreMemory(&buffer, newBytes, mayUseCushion)) return false;
  gPool = static_cast<PointerListPool*>(buffer);
  gPool->words[1] = newBytes;
  // The new words become a free block at the end of the free list, merged with the last free
  // block when that one ends where the new one starts.
  std::uint32_t last = 0;
  for (std::uint32_t block = static_cast<std::uint32_t>(FirstFree()); block != 0; block = FreeNext(block)) last = block;
  SetFree(oldBytes, 0, growthWords - 1);
  if (last == 0) {
    FirstFree() = oldBytes;
  } else if (FreeEnd(last) == oldBytes) {
    SetFree(last, 0, FreeSize(last) + growthWords);
  } else {
    SetFree(last, oldBytes, FreeSize(last));
  }
  return true;
}

}  // namespace

bool GrowPointerListPool() { return GrowPoolBy(0, true); }

bool ReservePointerListWords(std::uint32_t words) {
  if (gPool == nullptr) return false;
  std::uint32_t free = 0;
  for (std::uint32_t block = static_cast<std::uint32_t>(FirstFree()); block != 0; block = FreeNext(block)) {
    free += FreeSize(block) + 1;
  }
  // Room made ahead of need never costs the low-memory cushion.
  return free >= words || GrowPoolBy(words - free, false);
}

void TrimPointerLists(std::uint32_t slack) {
  std::uint32_t nextFree = static_cast<std::uint32_t>(FirstFree());
  std::uint32_t offset = kFirstBlock;
  while (offset < PoolBytes()) {
    while (nextFree != 0 && nextFree < offset) nextFree = FreeNext(nextFree);
    if (nextFree == offset) {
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
      InsertFreeBlock(tail, capacity - keep - 1);
      nextFree = tail;
    }
    offset += (BlockCapacity(offset) + 1) * kWord;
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
    std::uint32_t wanted = capacity <= 30 ? capacity + capacity : capacity + 32;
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

std::uint32_t PointerListCount(PointerList handle, std::uint16_t* count) {
  if (handle == 0) {
    *count = 0;
    return 0;
  }
  FIGURETTE_ASSERT(IsListBlock(handle));
  *count = static_cast<std::uint16_t>(BlockCount(handle));
  return BlockCapacity(handle);
}

void** PointerListItems(PointerList handle, std::uint16_t* count) {
  if (handle == 0) {
    *count = 0;
    return nullptr;
  }
  FIGURETTE_ASSERT(IsListBlock(handle));
  *count = static_cast<std::uint16_t>(BlockCount(handle));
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
  index &= 0xFFFF;
  if (index >= BlockCount(handle)) return nullptr;
  return BlockEntries(handle)[index];
}

void PointerListSetCount(PointerList handle, std::uint32_t count) {
  FIGURETTE_ASSERT(IsListBlock(handle) && count <= BlockCapacity(handle));
  SetBlockHeader(handle, BlockCapacity(handle), count);
}

int PointerListIndexOf(PointerList handle, const void* entry) {
  std::uint16_t count = 0;
  void** entries = PointerListItems(handle, &count);
  for (int i = 0; i < count; ++i) {
    if (entries[i] == entry) return i;
  }
  return -1;
}

bool PointerListsEqual(PointerList a, PointerList b, bool allowReverse, int* reversed) {
  std::uint16_t countA = 0;
  std::uint16_t countB = 0;
  void** entriesA = PointerListItems(a, &countA);
  void** entriesB = PointerListItems(b, &countB);
  if (countA != countB) return false;
  if (countA == 0 || std::memcmp(entriesA, entriesB, countA * sizeof(void*)) == 0) return true;
  if (!allowReverse) return false;
  for (int i = 0; i < countA; ++i) {
    if (entriesA[i] != entriesB[countA - 1 - i]) return false;
  }
  if (reversed != nullptr) *reversed = 1;
  return true;
}

int PointerListCyclicDistinctCount(PointerList handle) {
  std::uint16_t count = 0;
  void** entries = PointerListItems(handle, &count);
  if (count == 0) return 0;
  int distinct = 0;
  for (int i = 0; i < count; ++i) {
    if (entries[i] != entries[(i + count - 1) % count]) ++distinct;
  }
  return distinct > 0 ? distinct : 1;
}

PointerList PointerListCopyUnique(PointerList source, bool consecutiveOnly, std::uint16_t* count) {
  *count = 0;
  std::uint16_t sourceCount = 0;
  PointerListItems(source, &sourceCount);
  if (sourceCount == 0) return 0;
  PointerList copy = 0;
  if (!PointerListNew(sourceCount, sourceCount, &copy)) return 0;
  // Addresses are taken after the allocation, which may have moved the pool.
  void** from = BlockEntries(source);
  void** to = BlockEntries(copy);
  std::uint16_t copied = 0;
  for (std::uint16_t i = 0; i < sourceCount; ++i) {
    void* entry = from[i];
    bool keep = true;
    if (consecutiveOnly) {
      keep = copied == 0 || to[copied - 1] != entry;
    } else {
      for (std::uint16_t j = 0; j < i && keep; ++j) keep = from[j] != entry;
    }
    if (keep) to[copied++] = entry;
  }
  if (consecutiveOnly && copied > 1 && to[copied - 1] == to[0]) --copied;
  PointerListSetCount(copy, copied);
  *count = copied;
  return copy;
}

const char* CheckPointerListPool() {
  if (gPool == nullptr) return "there is no current pointer-list pool";
  const std::uint32_t bytes = PoolBytes();
  if (bytes < kFirstBlock || bytes % kWord != 0) return "the pool's size is not a whole number of words";
  std::uint32_t previous = 0;
  for (std::uint32_t block = static_cast<std::uint32_t>(FirstFree()); block != 0; block = FreeNext(block)) {
    // Ascending offsets also rule out a cycle in the free list.
    if (block <= previous) return "the free blocks are not in address order";
    if (block < kFirstBlock || block % kWord != 0 || block + 2 * kWord > bytes) return "a free block lies outside the pool";
    if (FreeSize(block) == 0 || FreeEnd(block) > bytes) return "a free block runs past the pool's end";
    if (previous != 0 && FreeEnd(previous) > block) return "two free blocks overlap";
    previous = block;
  }
  std::uint32_t nextFree = static_cast<std::uint32_t>(FirstFree());
  std::uint32_t offset = kFirstBlock;
  while (offset < bytes) {
    if (offset == nextFree) {
      offset = FreeEnd(offset);
      nextFree = FreeNext(nextFree);
      continue;
    }
    if (nextFree != 0 && nextFree < offset) return "a free block starts inside a list";
    if (BlockCount(offset) > BlockCapacity(offset)) return "a list holds more entries than its capacity";
    offset += (BlockCapacity(offset) + 1) * kWord;
  }
  if (offset != bytes) return "the blocks do not end at the pool's end";
  return nullptr;
}

const char* CheckPointerListHandle(PointerList handle) {
  if (handle == 0) return nullptr;
  const std::uint32_t bytes = PoolBytes();
  if (handle < kFirstBlock || handle % kWord != 0 || handle + kWord > bytes) return "the list lies outside the pool";
  const std::uint32_t end = handle + (BlockCapacity(handle) + 1) * kWord;
  if (end > bytes) return "the list runs past the pool's end";
  if (BlockCount(handle) > BlockCapacity(handle)) return "the list holds more entries than its capacity";
  for (std::uint32_t block = static_cast<std::uint32_t>(FirstFree()); block != 0 && block < end; block = FreeNext(block)) {
    if (FreeEnd(block) > handle) return "the list overlaps a free block";
  }
  return nullptr;
}
