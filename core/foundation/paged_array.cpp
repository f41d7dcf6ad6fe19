/*
 * Keeps elements in separately allocated pages reached through a table of page pointers. The
 * header's inline lookup serves pages that exist, up to highestIndex; other requests go to
 * PagedArrayLocate, which lengthens the table, makes the page and raises highestIndex. Growth
 * reallocates only the table, so element addresses stay valid.
 */
#include "core/foundation/paged_array.h"

#include <cstring>

#include "core/foundation/memory.h"

namespace {

// Grows the page table by a quarter, or to exactly page + 1 slots when a quarter is not enough.
void GrowPageTable(PagedArray* array, std::int32_t page) {
  // 40 slots grow to 50; if page 60 is wanted, to 61.
  std::int32_t length = array->tableLength + array->tableLength / 4;
  if (length <= page) length = page + 1;
  if (!ReallocCoreRecords(&array->pageTable, static_cast<std::size_t>(length), true)) return;
  // New slots must be null before tableLength covers them, since null marks a page not yet made.
  // After a failed reallocation tableLength is unchanged, which is how the caller notices.
  std::memset(array->pageTable + array->tableLength, 0,
              static_cast<std::size_t>(length - array->tableLength) * sizeof(std::uint8_t*));
  array->tableLength = length;
}

}  // namespace

PagedArray* NewPagedArray(std::int32_t elementSize, std::int32_t expectedCount, std::int32_t perPage,
                          std::uint32_t flags) {
  auto* array = AllocCoreRecords<PagedArray>(1, flags);
  if (array == nullptr) return nullptr;
  array->elementSize = elementSize + (elementSize & 1);
  const std::int32_t wanted = perPage > 8 ? perPage : 8;
  // Rounds up to a power of two so that shift and mask can split an index: perPage 20 gives shift
  // 5, 32 elements and mask 31.
  std::int32_t shift = 3;
  while ((1 << shift) < wanted) ++shift;
  array->pageShift = shift;
  array->indexMask = (1 << shift) - 1;
  const std::int32_t expected = expectedCount == 0 ? 100 : expectedCount;
  // Slots for twice the expected count: 100 elements at 32 per page give 200 / 32 = 6.
  const std::int32_t length = (2 * expected) / (1 << shift);
  array->tableLength = length > 1 ? length : 1;
  array->memoryFlags = static_cast<std::uint16_t>(flags);
  array->highestIndex = -1;
  array->pageTable = AllocCoreRecords<std::uint8_t*>(static_cast<std::size_t>(array->tableLength), flags);
  if (array->pageTable == nullptr) {
    FreeCoreMemory(array);
    return nullptr;
  }
  std::memset(array->pageTable, 0, static_cast<std::size_t>(array->tableLength) * sizeof(std::uint8_t*));
  return array;
}

void FreePagedArray(PagedArray* array) {
  if (array == nullptr) return;
  for (std::int32_t slot = 0; slot < array->tableLength; ++slot) FreeCoreMemory(array->pageTable[slot]);
  FreeCoreMemory(array->pageTable);
  FreeCoreMemory(array);
}

bool PagedArrayLocate(PagedArray* array, std::int32_t index, std::uint8_t** page, std::int32_t* offset) {
  *page = nullptr;
  if (index < 0) return false;
  const std::int32_t number = index >> array->pageShift;
  *offset = (index & array->indexMask) * array->elementSize;
  if (number >= array->tableLength) {
    GrowPageTable(array, number);
    if (number >= array->tableLength) return false;
  }
  if (array->pageTable[number] == nullptr) {
    const auto bytes = static_cast<std::size_t>(array->indexMask + 1) * static_cast<std::size_t>(array->elementSize);
    auto* created = static_cast<std::uint8_t*>(AllocCoreMemory(bytes, array->memoryFlags));
    if (created != nullptr) std::memset(created, 0, bytes);
    array->pageTable[number] = created;
  }
  *page = array->pageTable[number];
  if (*page == nullptr) return false;
  // Raised only once the page exists, so a failed allocation does not count as reached.
  if (array->highestIndex < index) array->highestIndex = index;
  return true;
}

std::int32_t PagedArrayLast(const PagedArray* array) { return array->highestIndex; }

void PagedArrayTruncate(PagedArray* array, std::int32_t highestIndex) {
  // With 8 elements per page, highestIndex 20 gives first = 3: pages 0 to 2 stay, later ones are
  // freed.
  const std::int32_t first = highestIndex / (array->indexMask + 1) + 1;
  for (std::int32_t slot = first < 0 ? 0 : first; slot < array->tableLength; ++slot) {
    FreeCoreMemory(array->pageTable[slot]);
    array->pageTable[slot] = nullptr;
  }
  array->highestIndex = highestIndex;
}
