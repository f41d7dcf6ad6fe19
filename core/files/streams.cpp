#include "core/files/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "core/foundation/assertion.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/paged_array.h"
#include "core/services/safe_saving.h"

namespace {

constexpr std::int32_t kSlotsPerPage = 8;
constexpr std::int32_t kInitialSlots = 24;
constexpr std::int32_t kMostStreams = 32767;
constexpr std::uint32_t kSmallestScratch = 256;
// The window of a file opened for reading: large, since a document is read in small pieces with
// seeks between them, which the file would otherwise serve one call (and a refill) each.
constexpr std::uint32_t kReadAheadSize = 256 * 1024;

enum FileAccess : std::int32_t { kFileAccessNone = 0, kFileAccessRead = 1, kFileAccessWrite = 2 };

PagedArray* gSlots = nullptr;
CORE_STATE_FREED(gSlots, StreamsShutdown);
std::int32_t gFreeSlotHint = 1;
CORE_STATE(gFreeSlotHint);
// The slot FindStreamSlot found last: a reader asks for the slot of its one stream at every
// chunk, several times over. Releasing that slot, or the table, forgets it.
struct RecentSlot {
  StreamHandle handle;
  StreamSlot* slot;
};
RecentSlot gRecentSlot{0, nullptr};
CORE_STATE(gRecentSlot);

StreamSlot* SlotAt(std::int32_t index) { return static_cast<StreamSlot*>(PagedArrayAt(gSlots, index)); }

// Finds the lowest free slot from the hint on; pages come zeroed on first access.
[[nodiscard]] ResultCode StreamSlotAlloc(StreamHandle* handle, StreamSlot** slot) {
  *handle = 0;
  *slot = nullptr;
  if (gSlots == nullptr) return kResultOutOfMemory;
  for (std::int32_t index = gFreeSlotHint; index <= kMostStreams; ++index) {
    StreamSlot* candidate = SlotAt(index);
    if (candidate == nullptr) return kResultOutOfMemory;
    if (candidate->kind != kStreamKindFree) continue;
    gFreeSlotHint = index + 1;
    std::memset(candidate, 0, sizeof(StreamSlot));
    *handle = static_cast<StreamHandle>(index);
    *slot = candidate;
    return kResultSuccess;
  }
  return kStreamTooManyOpen;
}

void StreamSlotRelease(StreamHandle handle, StreamSlot* slot) {
  if (gRecentSlot.handle == handle) gRecentSlot = RecentSlot{0, nullptr};
  FreeCoreMemory(slot->readAhead);
  std::memset(slot, 0, sizeof(StreamSlot));
  if (handle < gFreeSlotHint) gFreeSlotHint = handle;
}

void FreeScratch(StreamSlot* slot) {
  FreeCoreMemory(slot->scratch);
  slot->scratch = nullptr;
  slot->scratchSize = 0;
}

void FreeMemoryBlocks(StreamSlot* slot) {
  FreeCoreMemory(slot->firstBlock);
  slot->firstBlock = nullptr;
  for (MemoryBlock* block = slot->chain; block != nullptr;) {
    MemoryBlock* next = block->next;
    FreeCoreMemory(block);
    block = next;
  }
  slot->chain = nullptr;
  slot->recentBlock = nullptr;
}

// Reads length bytes at the stream's position through the window of a file opened for reading;
// a read larger than the window goes to the file whole. Without memory for the window the file
// is read directly.
[[nodiscard]] ResultCode ReadThroughWindow(StreamSlot* slot, std::uint8_t* buffer, std::uint32_t length) {
  std::uint32_t position = slot->position;
  while (length != 0) {
    if (position >= slot->readAheadStart && position - slot->readAheadStart < slot->readAheadLength) {
      const std::uint32_t at = position - slot->readAheadStart;
      const std::uint32_t piece = std::min(length, slot->readAheadLength - at);
      std::memcpy(buffer, slot->readAhead + at, piece);
      buffer += piece;
      position += piece;
      length -= piece;
      continue;
    }
    const ResultCode sought = FileSeek(slot->file, position, 0);
    if (sought != kResultSuccess) return sought;
    if (slot->readAhead == nullptr && length < kReadAheadSize) {
      slot->readAhead = static_cast<std::uint8_t*>(AllocCoreMemory(kReadAheadSize, kMemoryNoCushion));
    }
    if (slot->readAhead == nullptr || length >= kReadAheadSize) return FileRead(slot->file, buffer, length);
    // The window never reaches past the end the stream knows. A file that has become shorter
    // than that fails the read just as a direct read of the asked bytes does, with its code.
    const std::uint32_t left = slot->size - position;
    slot->readAheadStart = position;
    slot->readAheadLength = 0;
    const std::uint32_t wanted = std::min(kReadAheadSize, std::max(left, length));
    if (FileRead(slot->file, slot->readAhead, wanted) != kResultSuccess) {
      const ResultCode again = FileSeek(slot->file, position, 0);
      return again != kResultSuccess ? again : FileRead(slot->file, buffer, length);
    }
    slot->readAheadLength = wanted;
  }
  return kResultSuccess;
}

// A buffered file needs a seek between a read and a write in either order.
[[nodiscard]] ResultCode PrepareFileAccess(StreamSlot* slot, FileAccess access) {
  ResultCode result = kResultSuccess;
  if (slot->lastFileAccess != kFileAccessNone && slot->lastFileAccess != access) {
    result = FileSeek(slot->file, 0, 1);
  }
  slot->lastFileAccess = access;
  return result;
}

// Where a byte position of a memory stream lies: the data there, the room left in that block,
// the block (null for the first block) and the position of the block's first byte. A position
// exactly at a block's end may stay in it with no room left.
struct MemoryPlace {
  std::uint8_t* data;
  std::uint32_t room;
  MemoryBlock* block;
  std::uint32_t blockStart;
};

bool LocateMemoryPosition(const StreamSlot* slot, std::uint32_t position, MemoryPlace* place) {
  if (position <= slot->firstBlockSize) {
    *place = {slot->firstBlock + position, slot->firstBlockSize - position, nullptr, 0};
    return true;
  }
  MemoryBlock* block = slot->chain;
  std::uint32_t start = slot->firstBlockSize;
  if (slot->recentBlock != nullptr && position >= slot->recentBlockStart) {
    block = slot->recentBlock;
    start = slot->recentBlockStart;
  }
  for (; block != nullptr; block = block->next) {
    if (position - start <= block->capacity) {
      *place = {MemoryBlockData(block) + (position - start), block->capacity - (position - start), block, start};
      return true;
    }
    start += block->capacity;
  }
  return false;
}

void RememberMemoryPlace(StreamSlot* slot, const MemoryPlace& place) {
  slot->recentBlock = place.block;
  slot->recentBlockStart = place.blockStart;
}

// The place at the start of the block after this one.
MemoryPlace FollowingPlace(const StreamSlot* slot, const MemoryPlace& place, MemoryBlock* next) {
  const std::uint32_t capacity = place.block == nullptr ? slot->firstBlockSize : place.block->capacity;
  return {MemoryBlockData(next), next->capacity, next, place.blockStart + capacity};
}

MemoryBlock* NextMemoryBlock(const StreamSlot* slot, const MemoryBlock* block) {
  return block == nullptr ? slot->chain : block->next;
}

// How a memory stream grows: each new block is a fraction of the data held so far, a half under
// 4096 bytes, then a quarter, an eighth from 16384, halving again at each fourfold size (so blocks
// grow as the square root of the data), never less than what the write still needs. It goes
// after last (null: the first block).
MemoryBlock* MemoryStreamAddBlock(StreamSlot* slot, MemoryBlock* last, std::uint32_t stillToWrite) {
  const std::uint32_t dataSize = slot->size;
  std::uint32_t divisor = 2;
  for (std::uint32_t quarterSteps = dataSize / 4096; quarterSteps != 0; quarterSteps /= 4) divisor *= 2;
  const std::uint32_t capacity = std::max(dataSize / divisor, stillToWrite);
  auto* block = static_cast<MemoryBlock*>(AllocCoreMemory(sizeof(MemoryBlock) + capacity, kMemoryZeroFill));
  if (block == nullptr) return nullptr;
  block->capacity = capacity;
  block->next = nullptr;
  if (last == nullptr) {
    slot->chain = block;
  } else {
    last->next = block;
  }
  return block;
}

[[nodiscard]] ResultCode MemoryStreamWrite(StreamSlot* slot, const std::uint8_t* data, std::uint32_t length) {
  // A write beyond the data would leave a gap of bytes nobody wrote.
  if (slot->position > slot->size) return kStreamInvalidArgument;
  MemoryPlace place{};
  if (!LocateMemoryPosition(slot, slot->position, &place)) return kStreamInvalidArgument;
  for (;;) {
    const std::uint32_t part = std::min(length, place.room);
    if (part != 0) std::memcpy(place.data, data, part);
    data += part;
    length -= part;
    if (length == 0) break;
    MemoryBlock* next = NextMemoryBlock(slot, place.block);
    if (next == nullptr) next = MemoryStreamAddBlock(slot, place.block, length);
    if (next == nullptr) return kResultOutOfMemory;
    place = FollowingPlace(slot, place, next);
  }
  RememberMemoryPlace(slot, place);
  return kResultSuccess;
}

[[nodiscard]] ResultCode MemoryStreamRead(StreamSlot* slot, std::uint8_t* buffer, std::uint32_t length) {
  MemoryPlace place{};
  if (!LocateMemoryPosition(slot, slot->position, &place)) return kStreamEndOfData;
  for (;;) {
    const std::uint32_t part = std::min(length, place.room);
    if (part != 0) std::memcpy(buffer, place.data, part);
    buffer += part;
    length -= part;
    if (length == 0) break;
    MemoryBlock* next = NextMemoryBlock(slot, place.block);
    if (next == nullptr) return kStreamEndOfData;
    place = FollowingPlace(slot, place, next);
  }
  RememberMemoryPlace(slot, place);
  return kResultSuccess;
}

// The slot of an open stream with no sticky error, or the code to answer at once.
[[nodiscard]] ResultCode UsableSlot(StreamHandle handle, StreamSlot** slot) {
  *slot = FindStreamSlot(handle);
  if (*slot == nullptr) return kStreamUnknown;
  return (*slot)->stickyError;
}

}  // namespace

bool StreamsInit() {
  if (gSlots == nullptr) gSlots = NewPagedArray(sizeof(StreamSlot), kInitialSlots, kSlotsPerPage, 0);
  gFreeSlotHint = 1;
  return gSlots != nullptr;
}

void StreamsShutdown() {
  FreePagedArray(gSlots);
  gSlots = nullptr;
  gRecentSlot = RecentSlot{0, nullptr};
  gFreeSlotHint = 1;
}

namespace {

// The table lookup behind FindStreamSlot, kept out of line: inlined, its registers were saved
// and restored around the recent slot's answer too, which is nearly every call.
[[gnu::noinline]] StreamSlot* FindStreamSlotInTable(StreamHandle handle) {
  if (gSlots == nullptr || handle <= 0 || handle > PagedArrayLast(gSlots)) return nullptr;
  StreamSlot* slot = SlotAt(handle);
  if (slot == nullptr || slot->kind == kStreamKindFree) return nullptr;
  gRecentSlot = RecentSlot{handle, slot};
  return slot;
}

}  // namespace

StreamSlot* FindStreamSlot(StreamHandle handle) {
  if (handle == gRecentSlot.handle && handle > 0) return gRecentSlot.slot;
  return FindStreamSlotInTable(handle);
}

std::uint32_t StreamRemaining(const StreamSlot* slot) {
  return slot->size > slot->position ? slot->size - slot->position : 0;
}

[[nodiscard]] ResultCode StreamFail(StreamSlot* slot, ResultCode code) {
  if (slot->stickyError == kResultSuccess) slot->stickyError = code;
  return code;
}

[[nodiscard]] ResultCode StreamGrowScratch(StreamSlot* slot, std::uint32_t wanted, std::uint32_t minimum) {
  if (slot->scratch == nullptr) {
    const std::uint32_t size = std::max(wanted, minimum);
    slot->scratch = static_cast<std::uint8_t*>(AllocCoreMemory(size, 0));
    if (slot->scratch == nullptr) return StreamFail(slot, kResultOutOfMemory);
    slot->scratchSize = size;
  } else if (slot->scratchSize < wanted) {
    if (!ReallocCoreRecords(&slot->scratch, wanted, true)) return StreamFail(slot, kResultOutOfMemory);
    slot->scratchSize = wanted;
  }
  return kResultSuccess;
}

namespace {

// A stream's position lies within its data, or anywhere in a stream that has none yet (a new
// file's first write may begin past 0): reads, writes, seeks and restores keep it so.
bool PositionWithinSize(const StreamSlot* slot) { return slot->position <= slot->size || slot->size == 0; }

}  // namespace

void StreamRestore(StreamSlot* slot, std::uint32_t position, std::uint32_t size) {
  slot->position = position;
  slot->size = size;
  FIGURETTE_ASSERT(PositionWithinSize(slot));
  if (slot->kind == kStreamKindFile && !slot->readsAhead) {
    const ResultCode seek = FileSeek(slot->file, position, 0);
    // A file that cannot go back fails every later access, through the sticky error.
    if (seek != kResultSuccess) (void)StreamFail(slot, seek);
    slot->lastFileAccess = kFileAccessNone;
  }
}

namespace {

[[nodiscard]] ResultCode OpenFileStream(const char* path, ResultCode (*open)(const char*, std::FILE**),
                                        StreamHandle* handle, StreamSlot** slot) {
  *handle = 0;
  std::FILE* file = nullptr;
  const ResultCode opened = open(path, &file);
  if (opened != kResultSuccess) return opened;
  const ResultCode allocated = StreamSlotAlloc(handle, slot);
  if (allocated != kResultSuccess) {
    // The slot's failure is the one to report; the file was only opened.
    (void)FileClose(file);
    return allocated;
  }
  (*slot)->kind = kStreamKindFile;
  (*slot)->file = file;
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode StreamOpenWrite(const char* path, StreamHandle* handle) {
  StreamSlot* slot = nullptr;
  return OpenFileStream(path, FileOpenWrite, handle, &slot);
}

[[nodiscard]] ResultCode StreamOpenRead(const char* path, StreamHandle* handle) {
  StreamSlot* slot = nullptr;
  const ResultCode opened = OpenFileStream(path, FileOpenRead, handle, &slot);
  if (opened != kResultSuccess) return opened;
  slot->readsAhead = true;
  const ResultCode sized = FileSize(slot->file, &slot->size);
  if (sized != kResultSuccess) {
    // A file whose size cannot be taken (one of 4 GB or more among them) is not opened at all:
    // the caller gets no handle to close, so the file and its slot go here.
    (void)FileClose(slot->file);  // the size's failure is the one to report
    StreamSlotRelease(*handle, slot);
    *handle = 0;
  }
  return sized;
}

[[nodiscard]] ResultCode StreamOpenTempWrite(const char* targetPath, char* tempPath, StreamHandle* handle) {
  *handle = 0;
  const ResultCode named = MakeTempFileBeside(targetPath, tempPath);
  if (named != kResultSuccess) return named;
  const ResultCode opened = StreamOpenWrite(tempPath, handle);
  // The file made for the stream goes with the stream that could not be opened on it.
  if (opened != kResultSuccess) (void)DeleteFileByPath(tempPath);  // nothing more can be done when it stays
  return opened;
}

[[nodiscard]] ResultCode StreamOpenMemory(std::uint32_t firstBlockSize, StreamHandle* handle) {
  StreamSlot* slot = nullptr;
  const ResultCode allocated = StreamSlotAlloc(handle, &slot);
  if (allocated != kResultSuccess) return allocated;
  const std::uint32_t size = firstBlockSize != 0 ? firstBlockSize : kDefaultMemoryBlockSize;
  slot->firstBlock = static_cast<std::uint8_t*>(AllocCoreMemory(size, 0));
  if (slot->firstBlock == nullptr) {
    StreamSlotRelease(*handle, slot);
    *handle = 0;
    return kResultOutOfMemory;
  }
  slot->kind = kStreamKindMemory;
  slot->firstBlockSize = size;
  return kResultSuccess;
}

[[nodiscard]] ResultCode StreamOpenMemoryBlock(void* block, std::uint32_t length, StreamHandle* handle) {
  *handle = 0;
  if (block == nullptr) return kStreamInvalidArgument;
  StreamSlot* slot = nullptr;
  const ResultCode allocated = StreamSlotAlloc(handle, &slot);
  if (allocated != kResultSuccess) return allocated;
  slot->kind = kStreamKindMemory;
  slot->firstBlock = static_cast<std::uint8_t*>(block);
  slot->firstBlockSize = length;
  slot->size = length;
  return kResultSuccess;
}

[[nodiscard]] ResultCode StreamClose(StreamHandle handle, StreamCloseReport* report) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  FreeScratch(slot);
  if (report != nullptr) *report = {slot->stickyError, slot->size, slot->largestChunk};
  ResultCode result = slot->stickyError == kStreamEndOfData ? kResultSuccess : slot->stickyError;
  if (slot->kind == kStreamKindFile) {
    const ResultCode closed = FileClose(slot->file);
    if (result == kResultSuccess) result = closed;
    StreamSlotRelease(handle, slot);
  } else if (slot->stickyError == kResultSuccess) {
    slot->stickyError = kStreamClosed;
  }
  return result;
}

[[nodiscard]] ResultCode StreamReopen(StreamHandle handle) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  if (slot->kind == kStreamKindMemory && slot->stickyError == kStreamClosed) slot->stickyError = kResultSuccess;
  return slot->stickyError;
}

[[nodiscard]] ResultCode StreamFree(StreamHandle handle) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  if (slot->kind == kStreamKindFile) {
    // Freeing abandons the stream: whoever wants to know how a file ended closes it instead.
    (void)FileClose(slot->file);
  } else {
    FreeMemoryBlocks(slot);
  }
  FreeScratch(slot);
  StreamSlotRelease(handle, slot);
  return kResultSuccess;
}

[[nodiscard]] ResultCode StreamWrite(StreamHandle handle, const void* data, std::uint32_t length) {
  StreamSlot* slot = FindStreamSlot(handle);
  return slot != nullptr ? SlotWrite(slot, data, length) : kStreamUnknown;
}

[[nodiscard]] ResultCode SlotWrite(StreamSlot* slot, const void* data, std::uint32_t length) {
  if (slot->stickyError != kResultSuccess) return slot->stickyError;
  if (length == 0) return kResultSuccess;
  if (data == nullptr) return StreamFail(slot, kStreamInvalidArgument);
  if (length > std::numeric_limits<std::uint32_t>::max() - slot->position) return StreamFail(slot, kStreamTooLarge);
  const std::uint32_t start = slot->position;
  ResultCode result = kResultSuccess;
  if (slot->kind == kStreamKindFile) {
    result = PrepareFileAccess(slot, kFileAccessWrite);
    if (result == kResultSuccess) result = FileWrite(slot->file, data, length);
  } else {
    result = MemoryStreamWrite(slot, static_cast<const std::uint8_t*>(data), length);
  }
  if (result != kResultSuccess) {
    StreamRestore(slot, start, slot->size);
    return StreamFail(slot, result);
  }
  slot->position += length;
  if (slot->position > slot->size) slot->size = slot->position;
  return kResultSuccess;
}

[[nodiscard]] ResultCode StreamRead(StreamHandle handle, void* buffer, std::uint32_t length) {
  StreamSlot* slot = FindStreamSlot(handle);
  return slot != nullptr ? SlotRead(slot, buffer, length) : kStreamUnknown;
}

[[nodiscard]] ResultCode SlotRead(StreamSlot* slot, void* buffer, std::uint32_t length) {
  if (slot->stickyError != kResultSuccess) return slot->stickyError;
  if (length == 0) return kResultSuccess;
  if (buffer == nullptr) return StreamFail(slot, kStreamInvalidArgument);
  if (length > StreamRemaining(slot)) return StreamFail(slot, kStreamEndOfData);
  ResultCode result = kResultSuccess;
  if (slot->kind == kStreamKindFile && slot->readsAhead) {
    result = ReadThroughWindow(slot, static_cast<std::uint8_t*>(buffer), length);
  } else if (slot->kind == kStreamKindFile) {
    result = PrepareFileAccess(slot, kFileAccessRead);
    if (result == kResultSuccess) result = FileRead(slot->file, buffer, length);
  } else {
    result = MemoryStreamRead(slot, static_cast<std::uint8_t*>(buffer), length);
  }
  if (result != kResultSuccess) return StreamFail(slot, result);
  slot->position += length;
  FIGURETTE_ASSERT(PositionWithinSize(slot));
  return kResultSuccess;
}

std::uint8_t* SlotTakeInPlace(StreamSlot* slot, std::uint32_t length) {
  if (slot->stickyError != kResultSuccess || length == 0 || length > StreamRemaining(slot)) return nullptr;
  const std::uint32_t position = slot->position;
  std::uint8_t* bytes = nullptr;
  if (slot->kind == kStreamKindFile) {
    if (!slot->readsAhead || slot->readAhead == nullptr || position < slot->readAheadStart) return nullptr;
    const std::uint32_t at = position - slot->readAheadStart;
    if (at > slot->readAheadLength || slot->readAheadLength - at < length) return nullptr;
    bytes = slot->readAhead + at;
  } else if (slot->kind == kStreamKindMemory) {
    MemoryPlace place{};
    if (!LocateMemoryPosition(slot, position, &place) || place.room < length) return nullptr;
    bytes = place.data;
    RememberMemoryPlace(slot, place);
  } else {
    return nullptr;
  }
  slot->position += length;
  FIGURETTE_ASSERT(PositionWithinSize(slot));
  return bytes;
}

[[nodiscard]] ResultCode StreamReadToScratch(StreamHandle handle, std::uint8_t** data, std::uint32_t length) {
  *data = nullptr;
  StreamSlot* slot = nullptr;
  const ResultCode usable = UsableSlot(handle, &slot);
  if (usable != kResultSuccess) return usable;
  if (length > StreamRemaining(slot)) return StreamFail(slot, kStreamEndOfData);
  const ResultCode grown = StreamGrowScratch(slot, length, kSmallestScratch);
  if (grown != kResultSuccess) return grown;
  const ResultCode read = SlotRead(slot, slot->scratch, length);
  if (read == kResultSuccess) *data = slot->scratch;
  return read;
}

[[nodiscard]] ResultCode StreamReadAllocated(StreamHandle handle, void** data, std::uint32_t length, std::uint32_t flags) {
  *data = nullptr;
  StreamSlot* slot = nullptr;
  const ResultCode usable = UsableSlot(handle, &slot);
  if (usable != kResultSuccess) return usable;
  if (length > StreamRemaining(slot)) return StreamFail(slot, kStreamEndOfData);
  void* block = AllocCoreMemory(length, flags);
  if (block == nullptr) return kResultOutOfMemory;
  const ResultCode read = SlotRead(slot, block, length);
  if (read != kResultSuccess) {
    FreeCoreMemory(block);
    return read;
  }
  *data = block;
  return kResultSuccess;
}

namespace {

[[nodiscard]] ResultCode SeekSlot(StreamSlot* slot, std::int64_t target) {
  if (target < 0 || target > std::numeric_limits<std::uint32_t>::max()) {
    return StreamFail(slot, kStreamInvalidArgument);
  }
  if (slot->size != 0 && target > slot->size) return StreamFail(slot, kStreamEndOfData);
  if (slot->kind == kStreamKindFile && !slot->readsAhead) {
    const ResultCode sought = FileSeek(slot->file, target, 0);
    if (sought != kResultSuccess) return StreamFail(slot, sought);
    slot->lastFileAccess = kFileAccessNone;
  }
  slot->position = static_cast<std::uint32_t>(target);
  FIGURETTE_ASSERT(PositionWithinSize(slot));
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode StreamSeek(StreamHandle handle, std::int32_t offset, std::int32_t mode) {
  StreamSlot* slot = nullptr;
  const ResultCode usable = UsableSlot(handle, &slot);
  if (usable != kResultSuccess) return usable;
  std::int64_t base = slot->position;
  if (mode == 0) base = 0;
  if (mode == 2 && slot->kind == kStreamKindFile) base = slot->size;
  return SeekSlot(slot, base + offset);
}

[[nodiscard]] ResultCode StreamSeekTo(StreamHandle handle, std::uint32_t position) {
  StreamSlot* slot = FindStreamSlot(handle);
  return slot != nullptr ? SlotSeekTo(slot, position) : kStreamUnknown;
}

[[nodiscard]] ResultCode SlotSeekTo(StreamSlot* slot, std::uint32_t position) {
  if (slot->stickyError != kResultSuccess) return slot->stickyError;
  return SeekSlot(slot, position);
}

[[nodiscard]] ResultCode StreamPosition(StreamHandle handle, std::uint32_t* position) {
  *position = 0;
  StreamSlot* slot = FindStreamSlot(handle);
  return slot != nullptr ? SlotPosition(slot, position) : kStreamUnknown;
}

[[nodiscard]] ResultCode SlotPosition(StreamSlot* slot, std::uint32_t* position) {
  *position = 0;
  if (slot->stickyError != kResultSuccess) return slot->stickyError;
  if (slot->kind == kStreamKindFile && !slot->readsAhead) return FileTell(slot->file, position);
  *position = slot->position;
  return kResultSuccess;
}

[[nodiscard]] ResultCode StreamSize(StreamHandle handle, std::uint32_t* size) {
  *size = 0;
  StreamSlot* slot = nullptr;
  const ResultCode usable = UsableSlot(handle, &slot);
  if (usable != kResultSuccess) return usable;
  if (slot->kind == kStreamKindFile) {
    // Taking the length seeks the buffered file, which ends a run of reads or writes.
    slot->lastFileAccess = kFileAccessNone;
    return FileSize(slot->file, size);
  }
  *size = slot->size;
  return kResultSuccess;
}

void* StreamTakeContents(StreamHandle handle, std::uint32_t* size) {
  *size = 0;
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return nullptr;
  if (slot->kind == kStreamKindMemory && slot->stickyError == kStreamClosed) slot->stickyError = kResultSuccess;
  if (slot->stickyError != kResultSuccess) return nullptr;
  const std::uint32_t dataSize = slot->size;
  if (slot->kind == kStreamKindMemory && slot->chain == nullptr) {
    void* block = slot->firstBlock;
    // A block that cannot be shrunk is handed over as it is.
    if (dataSize != 0 && slot->firstBlockSize > dataSize) ReallocCoreMemory(&block, dataSize, false);
    slot->firstBlock = nullptr;
    // The slot was found above, so freeing it cannot fail.
    (void)StreamFree(handle);
    *size = dataSize;
    return block;
  }
  void* block = AllocCoreMemory(dataSize, 0);
  if (block == nullptr) return nullptr;
  if (StreamSeekTo(handle, 0) != kResultSuccess || StreamRead(handle, block, dataSize) != kResultSuccess) {
    FreeCoreMemory(block);
    return nullptr;
  }
  // The slot was found above, so freeing it cannot fail.
  if (slot->kind == kStreamKindMemory) (void)StreamFree(handle);
  *size = dataSize;
  return block;
}

[[nodiscard]] ResultCode DeleteFileByPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return kStreamInvalidName;
  errno = 0;
  if (std::remove(path) == 0) return kResultSuccess;
  const ResultCode code = MapErrnoToResult(errno);
  return code == kStreamInvalidArgument ? kStreamInvalidName : code;
}
