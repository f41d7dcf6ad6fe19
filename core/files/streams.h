// Streams carry all of the core's input and output. A stream is a file this layer opened or a
// memory stream that grows as it is written; callers hold a small handle into a slot table. The
// first error on a stream sticks: from then on every call except close, free, reopen and taking
// the contents returns it and does nothing, so a writer may chain many writes and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/files/buffered_files.h"
#include "core/foundation/result_code.h"
#include "core/services/safe_saving.h"

// 0 is no stream; handles start at 1 and the lowest free slot is reused first.
using StreamHandle = std::int16_t;

enum StreamKind : std::int32_t {
  kStreamKindFree = 0,
  kStreamKindFile = 1,    // a file the layer opened, owns and closes
  kStreamKindMemory = 3,  // a growable memory stream
};

inline constexpr std::uint32_t kDefaultMemoryBlockSize = 2048;

// A block added to a memory stream by growth: its capacity and link, then the data. Blocks never
// move once written, so growth never copies data.
struct MemoryBlock {
  std::uint32_t capacity;
  MemoryBlock* next;
};

inline std::uint8_t* MemoryBlockData(MemoryBlock* block) { return reinterpret_cast<std::uint8_t*>(block + 1); }

struct StreamSlot {
  std::int32_t kind;          // StreamKind; 0 is a free slot
  std::FILE* file;            // file streams
  std::uint8_t* firstBlock;   // memory streams: the first data block, without a header
  std::uint8_t* scratch;      // chunk reads return pointers into it
  std::uint32_t scratchSize;
  std::uint32_t position;     // of the next read or write
  std::uint32_t largestChunk; // largest padded length written or read into a buffer
  std::uint32_t size;         // of the data
  ResultCode stickyError;     // 30 marks a closed memory stream
  MemoryBlock* chain;         // further blocks of a memory stream, in order
  std::uint32_t firstBlockSize;
  std::int32_t lastFileAccess;  // a buffered file must be repositioned between reads and writes
  // The block of a memory stream last read or written and the position of its first byte, where
  // the search for the next position starts, so that sequential access does not walk the chain.
  MemoryBlock* recentBlock;
  std::uint32_t recentBlockStart;
  // A file opened only for reading is read a window at a time: its bytes from readAheadStart,
  // readAheadLength of them (the window is made on the first read).
  bool readsAhead;
  std::uint8_t* readAhead;
  std::uint32_t readAheadStart;
  std::uint32_t readAheadLength;
};

// What closing a stream reports beside its result.
struct StreamCloseReport {
  ResultCode stickyError;
  std::uint32_t size;
  std::uint32_t largestChunk;
};

// Creates the slot table when there is none; answers whether it exists. StreamsShutdown frees it
// without closing the streams still open.
bool StreamsInit();
void StreamsShutdown();

[[nodiscard]] ResultCode StreamOpenWrite(const char* path, StreamHandle* handle);
// If the file opens but its length cannot be read, the error comes back with an open handle
// (size 0), which the caller must close.
[[nodiscard]] ResultCode StreamOpenRead(const char* path, StreamHandle* handle);
// Opens a fresh temporary file in the target's folder; its name (kTempPathSize bytes) is copied
// out. When no stream can be opened on it, the file is removed again.
[[nodiscard]] ResultCode StreamOpenTempWrite(const char* targetPath, char* tempPath, StreamHandle* handle);
// A first block of 0 bytes asks for the default size.
[[nodiscard]] ResultCode StreamOpenMemory(std::uint32_t firstBlockSize, StreamHandle* handle);
// The stream takes the block (from AllocCoreMemory) as its data; on failure the caller keeps it.
[[nodiscard]] ResultCode StreamOpenMemoryBlock(void* block, std::uint32_t length, StreamHandle* handle);

// Answers the first error the stream met (end of data, 22, counts as success). Files are closed
// and give up their slot; memory streams keep their bytes, marked closed, until StreamTakeContents
// or StreamFree. The report may be null.
[[nodiscard]] ResultCode StreamClose(StreamHandle handle, StreamCloseReport* report);
// Clears a memory stream's closed mark; answers the sticky error that remains.
[[nodiscard]] ResultCode StreamReopen(StreamHandle handle);
[[nodiscard]] ResultCode StreamFree(StreamHandle handle);

// A write that fails does not move the position. Memory streams take writes over existing data or
// at the end, never past it.
[[nodiscard]] ResultCode StreamWrite(StreamHandle handle, const void* data, std::uint32_t length);
// A read never passes the end of the data: such a read fails with 22, which sticks, and reads
// nothing.
[[nodiscard]] ResultCode StreamRead(StreamHandle handle, void* buffer, std::uint32_t length);
// Reads into the stream's scratch buffer; the pointer stays valid until the next scratch read.
[[nodiscard]] ResultCode StreamReadToScratch(StreamHandle handle, std::uint8_t** data, std::uint32_t length);
// Reads into a block from AllocCoreMemory with the given flags, which the caller then owns. A
// length beyond the data fails with 22 before anything is allocated; a failed allocation is 100
// and does not stick.
[[nodiscard]] ResultCode StreamReadAllocated(StreamHandle handle, void** data, std::uint32_t length,
                                             std::uint32_t flags);
// Mode 0 (as SEEK_SET) makes offset the new position, otherwise offset is relative to the
// current one; only file streams also count from the end, with mode 2 (as SEEK_END). Unless the
// stream is still empty, a position past the end of its data fails with kStreamEndOfData.
[[nodiscard]] ResultCode StreamSeek(StreamHandle handle, std::int32_t offset, std::int32_t mode);
[[nodiscard]] ResultCode StreamPosition(StreamHandle handle, std::uint32_t* position);
[[nodiscard]] ResultCode StreamSize(StreamHandle handle, std::uint32_t* size);
// All of the stream's bytes in one block of AllocCoreMemory (null and size 0 when that fails).
// Success frees a memory stream and leaves a file stream open, positioned at its end; failure
// keeps the stream, which the caller then frees.
void* StreamTakeContents(StreamHandle handle, std::uint32_t* size);

// Removes a file; an unusable name is 29.
[[nodiscard]] ResultCode DeleteFileByPath(const char* path);

// For the chunk layer, which works on the slots directly.
StreamSlot* FindStreamSlot(StreamHandle handle);
// The bytes that remain between the position and the end of the data.
std::uint32_t StreamRemaining(const StreamSlot* slot);
// Sets the sticky error when none is set; answers the code given.
[[nodiscard]] ResultCode StreamFail(StreamSlot* slot, ResultCode code);
// Makes the scratch buffer hold at least wanted bytes (a new one at least minimum); 100 sticks.
[[nodiscard]] ResultCode StreamGrowScratch(StreamSlot* slot, std::uint32_t wanted, std::uint32_t minimum);
// Puts the stream back at a position and size it had, whatever its sticky error, so that a failed
// record leaves the data ending before it.
void StreamRestore(StreamSlot* slot, std::uint32_t position, std::uint32_t size);
// StreamSeek to an absolute position of the full 32-bit range.
[[nodiscard]] ResultCode StreamSeekTo(StreamHandle handle, std::uint32_t position);
// StreamWrite, StreamRead, StreamSeekTo and StreamPosition on a slot FindStreamSlot answered, so
// that a chunk, read or written in several steps, looks its stream up once.
[[nodiscard]] ResultCode SlotWrite(StreamSlot* slot, const void* data, std::uint32_t length);
[[nodiscard]] ResultCode SlotRead(StreamSlot* slot, void* buffer, std::uint32_t length);
// The next length bytes where they lie, when they lie in one piece in memory the stream holds
// already (a memory stream's block, or the window a file is read through): the position moves
// past them. Null, with nothing moved, otherwise (or on a sticky error, or past the end), when the
// caller reads them with SlotRead. The bytes stay as they are until the stream is next read,
// moved or written; they are not the caller's to change.
std::uint8_t* SlotTakeInPlace(StreamSlot* slot, std::uint32_t length);
[[nodiscard]] ResultCode SlotSeekTo(StreamSlot* slot, std::uint32_t position);
[[nodiscard]] ResultCode SlotPosition(StreamSlot* slot, std::uint32_t* position);
