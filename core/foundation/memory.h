// The core's one allocator, with a low-memory cushion of two reserve blocks. When the system
// allocator fails, the large reserve is given up first and the request retried, then the small
// one; after the small one is spent, memory stays low for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocation flags. Other bits may be present (containers pass their own flags through) and
// have no effect on the allocator.
inline constexpr std::uint32_t kMemoryZeroFill = 4;
inline constexpr std::uint32_t kMemoryNoCushion = 0x80;
// The block begins on a cache line (kMemoryLineSize), where the system allocator can do so:
// for records that are read many at a time, so that their first line holds their first bytes.
inline constexpr std::uint32_t kMemoryLineAligned = 0x100;
inline constexpr std::size_t kMemoryLineSize = 64;

inline constexpr std::size_t kSmallReserveSize = 10240;
inline constexpr std::size_t kLargeReserveSize = 40960;

using OutOfMemoryHandler = void (*)();

bool InitCoreMemory(OutOfMemoryHandler handler);
void CreateMemoryCushion();
bool FreeMemoryCushion();

void* AllocCoreMemory(std::size_t size, std::uint32_t flags);
// How many requests the allocator has answered with a failure (a null block, a resize refused):
// work that fails for some reason of its own or for want of memory tells which by taking the
// count before it and comparing after.
std::uint64_t CoreMemoryFailures();
void FreeCoreMemory(void* block);
// On success *block is replaced by the resized block; on failure it and its block are unchanged.
bool ReallocCoreMemory(void** block, std::size_t size, bool mayUseCushion);

// Re-creates the large reserve while the small one is still held; answers whether memory is
// still low afterwards. While the large reserve is gone, the low-memory releaser runs first.
bool RestoreMemoryCushion();
// Work that holds memory it is going to give back anyway (the objects of a discarded undo step
// freed a slice at a time) finishes at once when memory is low: the releaser runs at the points
// where the core makes its cushion again, between commands, never inside an allocation. Null
// removes it.
void SetLowMemoryReleaser(void (*releaser)());
// RestoreMemoryCushion, showing the out-of-memory alert while memory is low.
bool WarnIfMemoryLow();

// Exits with status 1; core start-up installs this as the handler.
[[noreturn]] void OutOfMemoryExit();

// Typed convenience over AllocCoreMemory/ReallocCoreMemory for plain records.
template <typename T>
T* AllocCoreRecords(std::size_t count, std::uint32_t flags) {
  return static_cast<T*>(AllocCoreMemory(count * sizeof(T), flags));
}
template <typename T>
bool ReallocCoreRecords(T** block, std::size_t count, bool mayUseCushion) {
  void* raw = *block;
  if (!ReallocCoreMemory(&raw, count * sizeof(T), mayUseCushion)) return false;
  *block = static_cast<T*>(raw);
  return true;
}
// Allocates *block on first use, else resizes it; *block is left as it was on failure.
template <typename T>
bool GrowCoreRecords(T** block, std::size_t count) {
  if (*block != nullptr) return ReallocCoreRecords(block, count, false);
  T* fresh = AllocCoreRecords<T>(count, 0);
  if (fresh == nullptr) return false;
  *block = fresh;
  return true;
}

// The system allocator below the core's. Tests replace it to make the Nth allocation fail.
struct SystemAllocator {
  void* (*allocate)(std::size_t size);
  void* (*reallocate)(void* block, std::size_t size);
  void (*release)(void* block);
  // A block of size bytes (a multiple of the alignment) on that alignment, which release frees;
  // null when the allocator offers none (allocate serves then).
  void* (*allocateAligned)(std::size_t size, std::size_t alignment) = nullptr;
};
// Installs an allocator (null restores the C run-time heap); returns the previous one.
const SystemAllocator* SetSystemAllocator(const SystemAllocator* allocator);

// What the cushion holds now, for the low-memory display and for tests.
bool SmallReserveHeld();
bool LargeReserveHeld();
