// A sparse array of fixed-size elements, stored in pages that are zero-filled and made when first
// touched. A page is never moved, so a pointer to an element is good until truncation drops it
// or the array goes.
#pragma once

#include <cstdint>

struct PagedArray {
  std::int32_t elementSize;  // always even
  std::int32_t indexMask;    // elements per page minus 1
  std::int32_t pageShift;    // log2 of the elements per page
  std::int32_t tableLength;  // number of page slots
  std::uint8_t** pageTable;  // null for a page not yet created
  std::uint16_t memoryFlags;
  std::int32_t highestIndex;  // -1 when no element was ever reached
};

PagedArray* NewPagedArray(std::int32_t elementSize, std::int32_t expectedCount, std::int32_t perPage,
                          std::uint32_t flags);
void FreePagedArray(PagedArray* array);
// The slow path of PagedArrayAt (a page still to be made, the highest index raised); callers use
// PagedArrayAt.
bool PagedArrayLocate(PagedArray* array, std::int32_t index, std::uint8_t** page, std::int32_t* offset);
std::int32_t PagedArrayLast(const PagedArray* array);
void PagedArrayTruncate(PagedArray* array, std::int32_t highestIndex);

// Address of element index, or null when the index is negative or memory ran out. The common
// case, an existing page, is a shift, a mask and two loads.
inline void* PagedArrayAt(PagedArray* array, std::int32_t index) {
  const std::int32_t page = index >> array->pageShift;
  if (index >= 0 && index <= array->highestIndex && page < array->tableLength) {
    std::uint8_t* base = array->pageTable[page];
    if (base != nullptr) return base + (index & array->indexMask) * array->elementSize;
  }
  std::uint8_t* base = nullptr;
  std::int32_t offset = 0;
  if (!PagedArrayLocate(array, index, &base, &offset)) return nullptr;
  return base + offset;
}
