// Chunks: the unit of every tagged file and of copied constructions. A chunk is a 32-bit data
// length, a 32-bit tag and the data, all little-endian; on file streams one zero pad byte follows
// data of odd length, on memory streams none, so a chunk sequence reads back only from a stream of
// the same kind as its writer's. Chunk reads hand out data where the stream holds it, or else in
// the stream's one scratch buffer.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

inline constexpr std::uint32_t kChunkHeaderSize = 8;

// On failure the stream is put back where the chunk began.
[[nodiscard]] ResultCode WriteChunkHeader(StreamHandle handle, std::uint32_t length, std::uint32_t* paddedLength,
                                          std::uint32_t tag);
[[nodiscard]] ResultCode WriteChunk(StreamHandle handle, std::uint32_t length, std::uint32_t tag, const void* data);

// The next chunk's tag without moving on; 0 when no header can be read, which readers take as the
// end of the chunks (at the end of the data 22 then sticks).
std::uint32_t PeekChunkTag(StreamHandle handle);
// What a reader answers when the next chunk lacks the tag it expects: the stream's error when the
// stream has ended or failed, else 35 (the document is damaged).
[[nodiscard]] ResultCode UnexpectedChunkResult(const StreamSlot* slot);
// Reads the next chunk, which must carry the tag: nextTag is its tag as peeked (PeekChunkTag, or
// a reader's copy of it). Answers as ReadChunk does, or UnexpectedChunkResult with nothing read.
[[nodiscard]] ResultCode ReadExpectedChunk(StreamHandle handle, std::uint32_t nextTag, std::uint32_t tag,
                                           std::uint32_t* length, std::uint8_t** data);

// Every length read is checked against the data that is really there: a chunk whose padded length
// runs beyond the end of the stream gives 22, which sticks, before anything is allocated or read.
[[nodiscard]] ResultCode ReadChunkHeader(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length,
                                         std::uint32_t* paddedLength);
// The data pointer lies in the stream's own memory or its scratch buffer and stays valid until the
// stream is next read, moved or written; it is null for an empty chunk. The data is read only.
[[nodiscard]] ResultCode ReadChunk(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length, std::uint8_t** data);
[[nodiscard]] ResultCode ReadChunkData(StreamHandle handle, std::uint32_t paddedLength, std::uint8_t** data);
// Moves past the next chunk without reading its data.
[[nodiscard]] ResultCode SkipChunk(StreamHandle handle);
// Reads one chunk into a caller's buffer of bufferSize bytes: 3 when the chunk's data is shorter
// (the rest of the buffer is left as it was), 4 when it is longer (the rest is skipped).
// On 0, 3 or 4 the stream is left just past the chunk.
[[nodiscard]] ResultCode ReadChunkIntoBuffer(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length, void* buffer,
                               std::uint32_t bufferSize);
