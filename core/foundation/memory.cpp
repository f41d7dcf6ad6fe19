#include "core/foundation/memory.h"

#include <cstdlib>
#include <cstring>

#include "core/foundation/core_state_registry.h"

namespace {

void* HeapAllocate(std::size_t size) { return std::malloc(size); }
void* HeapReallocate(void* block, std::size_t size) { return std::realloc(block, size); }
void HeapRelease(void* block) { std::free(block); }
void* HeapAllocateAligned(std::size_t size, std::size_t alignment) { return std::aligned_alloc(alignment, size); }

constexpr SystemAllocator kRuntimeHeap{HeapAllocate, HeapReallocate, HeapRelease, HeapAllocateAligned};

struct MemoryCushion {
  void* smallReserve = nullptr;
  void* largeReserve = nullptr;
  OutOfMemoryHandler handler = nullptr;
};

const SystemAllocator* gSystem = &kRuntimeHeap;

MemoryCushion gCushion;

void (*gReleaser)() = nullptr;
CORE_STATE(gReleaser);

std::uint64_t gFailures = 0;
CORE_STATE(gFailures);

// Gives up the large reserve if it is held, else the small one; false when both are gone.
bool GiveUpReserve() {
  void** reserve = gCushion.largeReserve != nullptr ? &gCushion.largeReserve : &gCushion.smallReserve;
  if (*reserve == nullptr) return false;
  gSystem->release(*reserve);
  *reserve = nullptr;
  return true;
}

}  // namespace

const SystemAllocator* SetSystemAllocator(const SystemAllocator* allocator) {
  const SystemAllocator* previous = gSystem;
  gSystem = allocator != nullptr ? allocator : &kRuntimeHeap;
  return previous;
}

bool InitCoreMemory(OutOfMemoryHandler handler) {
  CreateMemoryCushion();
  gCushion.handler = handler;
  return true;
}

void CreateMemoryCushion() {
  if (gCushion.smallReserve == nullptr) gCushion.smallReserve = gSystem->allocate(kSmallReserveSize);
  if (gCushion.largeReserve == nullptr) gCushion.largeReserve = gSystem->allocate(kLargeReserveSize);
}

bool FreeMemoryCushion() {
  if (gCushion.largeReserve != nullptr) gSystem->release(gCushion.largeReserve);
  if (gCushion.smallReserve != nullptr) gSystem->release(gCushion.smallReserve);
  gCushion.largeReserve = nullptr;
  gCushion.smallReserve = nullptr;
  return true;
}

void* AllocCoreMemory(std::size_t size, std::uint32_t flags) {
  for (;;) {
    // A zero-byte request still yields a distinct block, as callers test the pointer.
    void* block = nullptr;
    if ((flags & kMemoryLineAligned) != 0 && gSystem->allocateAligned != nullptr) {
      if (size > SIZE_MAX - kMemoryLineSize) {
        ++gFailures;
        return nullptr;
      }
      const std::size_t lines = (size + kMemoryLineSize - 1) / kMemoryLineSize;
      block = gSystem->allocateAligned((lines != 0 ? lines : 1) * kMemoryLineSize, kMemoryLineSize);
    } else {
      block = gSystem->allocate(size != 0 ? size : 1);
    }
    if (block != nullptr) {
      if ((flags & kMemoryZeroFill) != 0) std::memset(block, 0, size);
      return block;
    }
    if ((flags & kMemoryNoCushion) != 0 || !GiveUpReserve()) {
      ++gFailures;
      return nullptr;
    }
  }
}

std::uint64_t CoreMemoryFailures() { return gFailures; }

void FreeCoreMemory(void* block) {
  if (block != nullptr) gSystem->release(block);
}

bool ReallocCoreMemory(void** block, std::size_t size, bool mayUseCushion) {
  for (;;) {
    void* resized = gSystem->reallocate(*block, size != 0 ? size : 1);
    if (resized != nullptr) {
      *block = resized;
      return true;
    }
    if (!mayUseCushion || !GiveUpReserve()) {
      ++gFailures;
      return false;
    }
  }
}

void SetLowMemoryReleaser(void (*releaser)()) { gReleaser = releaser; }

bool RestoreMemoryCushion() {
  if (gCushion.largeReserve == nullptr && gReleaser != nullptr) gReleaser();
  if (gCushion.largeReserve == nullptr && gCushion.smallReserve != nullptr) {
    gCushion.largeReserve = gSystem->allocate(kLargeReserveSize);
  }
  return gCushion.largeReserve == nullptr;
}

void OutOfMemoryExit() { std::exit(1); }

bool SmallReserveHeld() { return gCushion.smallReserve != nullptr; }
bool LargeReserveHeld() { return gCushion.largeReserve != nullptr; }

namespace {

// As at start-up: no cushion and no handler, over the C run-time heap. Last of all, so that what
// the other resets free goes back to the allocator that gave it, and the cushion with it; both
// records share this one reset, since the cushion goes back to the allocator before it changes.
void ResetCoreMemory() {
  FreeMemoryCushion();
  gCushion = MemoryCushion{};
  gSystem = &kRuntimeHeap;
}
CORE_STATE_RESET(gCushion, kAllocator, ResetCoreMemory);
CORE_STATE_RESET(gSystem, kAllocator, ResetCoreMemory);

}  // namespace
