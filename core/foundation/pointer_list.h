// Pointer lists: the core's small lists of object pointers (parents, children, button targets,
// polygon vertices, tool inputs). Each sketch keeps all of its lists in one growable buffer, the
// pool; a handle is a block's byte offset, so growing the buffer never breaks a handle, and
// dropping the pool drops every list of that sketch in one go.
//
// The functions act on whichever pool is current (normally the current sketch's); handle 0 is
// "no list".
// A pool word is pointer-sized (64 bits). Every block starts with a header word: a used block's
// holds its capacity (bits 0-31) and count (bits 32-61), and its entries follow; a free block of
// N + 1 words holds N, its links in the free lists of its size class, and ends with its own
// offset, so that freeing a block merges it with free neighbours on both sides at once. Bit 62
// of a header says that the block before it is free, bit 63 that the block itself is.
#pragma once

#include <cstddef>
#include <cstdint>

using PointerList = std::uint32_t;
using PoolWord = std::uintptr_t;

inline constexpr std::uint32_t kDefaultPoolWords = 1024;
inline constexpr std::uint32_t kPoolGrowthWords = 8192 / 4;  // the pool grows by at least 2048 words

// The pool's first words: [0] the flags a block at the pool's end would hold, [1] the total size
// in bytes, [2] which size classes have free blocks, then the first free block of each class;
// blocks follow.
inline constexpr std::uint32_t kPoolSizeClasses = 64;
inline constexpr std::uint32_t kPoolHeaderWords = 3 + kPoolSizeClasses;
struct PointerListPool {
  PoolWord words[1];
};

bool NewPointerListPool(PointerListPool** pool, std::uint32_t words);
PointerListPool* SetCurrentPointerListPool(PointerListPool* pool);
PointerListPool* CurrentPointerListPool();
void FreeCurrentPointerListPool();
bool GrowPointerListPool();
// Grows the current pool at once, when its free blocks hold fewer than words, so that lists of
// that many words more are made without growing it step by step. False when memory is short; the
// low-memory cushion is never given up for it.
bool ReservePointerListWords(std::uint32_t words);
void TrimPointerLists(std::uint32_t slack);

bool PoolAllocBlock(std::uint32_t capacity, PointerList* handle, bool mayTrim);
bool PointerListNew(std::uint32_t capacity, std::uint32_t count, PointerList* handle);
void PointerListFree(PointerList* handle);
bool PointerListAppend(PointerList* handle, void* entry);
void PointerListRemove(PointerList handle, void* entry, bool keepOrder);
// Removes the last occurrence of entry, keeping the order of the others. It searches from the
// end, so that taking back the newest entries, or removing entries newest first, costs nothing
// per entry that stays.
void PointerListRemoveLast(PointerList handle, void* entry);
std::uint32_t PointerListCount(PointerList handle, std::uint32_t* count);
void** PointerListItems(PointerList handle, std::uint32_t* count);
void** PointerListData(PointerList handle);
// Asks for a list's header and its first entries ahead of a walk that reads them (the lines
// that hold its first kPrefetchedListBytes); it reads nothing and never faults.
inline constexpr std::uint32_t kPrefetchedListBytes = 64;
void PrefetchPointerList(PointerList handle);
void* PointerListAt(PointerList handle, std::uint32_t index);
void PointerListSetCount(PointerList handle, std::uint32_t count);
int PointerListIndexOf(PointerList handle, const void* entry);
bool PointerListsEqual(PointerList a, PointerList b, bool allowReverse, int* reversed);
int PointerListCyclicDistinctCount(PointerList handle);
// Words of the current pool in no list.
std::uint32_t PointerListFreeWords();

// Number of entries of a list (0 for handle 0).
inline std::uint32_t PointerListLength(PointerList handle) {
  std::uint32_t count = 0;
  PointerListCount(handle, &count);
  return count;
}

// Drops the entries keep answers false for, keeping the order of the others, in one pass.
template <typename Keep>
void PointerListKeepIf(PointerList handle, Keep keep) {
  std::uint32_t count = 0;
  PointerListCount(handle, &count);
  if (count == 0) return;
  void** entries = PointerListData(handle);
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (keep(entries[i])) entries[kept++] = entries[i];
  }
  if (kept != count) PointerListSetCount(handle, kept);
}

// Checks of the current pool for the sketch invariant checker: null when all holds, else what is
// broken. The pool check walks the blocks, which must tile the pool, and the free lists; a handle
// must name a used block inside the pool (check the pool first).
const char* CheckPointerListPool();
const char* CheckPointerListHandle(PointerList handle);
