/*
 * Stores and reads tagged records in a stream: a header of little-endian length and tag, then the
 * data, padded to an even length in file streams. The public functions find the slot of a handle
 * once and pass it to helpers that work at the slot's current position. Readers take bytes in
 * place where the stream allows it and otherwise copy them. A caller can peek at the next tag,
 * then read the chunk, read just its header, or skip it. Errors kept in the slot as stickyError
 * take precedence over a verdict of damaged data.
 */
#include "core/files/chunks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/foundation/little_endian.h"

namespace {

// In 64 bits, so that the pad of the longest length does not wrap to 0.
std::uint64_t PaddedLength(const StreamSlot* slot, std::uint32_t length) {
  // A length of 5 takes 6 bytes in a file and 5 in any other kind of stream. The header stores the
  // unpadded 5, so reader and writer must derive the pad by this same rule.
  const bool padded = slot != nullptr && slot->kind == kStreamKindFile;
  return padded ? length + static_cast<std::uint64_t>(length & 1) : length;
}

// Checked before data is taken or scratch memory grown, so a damaged length field cannot cause a
// huge allocation.
[[nodiscard]] ResultCode CheckChunkFits(StreamSlot* slot, std::uint64_t paddedLength) {
  if (paddedLength > StreamRemaining(slot)) return StreamFail(slot, kStreamEndOfData);
  return kResultSuccess;
}

// The chunk operations on the slot of their stream, which each public one looks up once.

[[nodiscard]] ResultCode WriteHeaderAt(StreamSlot* slot, std::uint32_t length, std::uint32_t* paddedLength,
                                       std::uint32_t tag) {
  *paddedLength = 0;
  const std::uint64_t padded = PaddedLength(slot, length);
  // Length 0xFFFFFFFF in a file pads to 0x100000000, which would become 0 in the 32-bit result.
  if (padded > std::numeric_limits<std::uint32_t>::max()) return StreamFail(slot, kStreamTooLarge);
  *paddedLength = static_cast<std::uint32_t>(padded);
  std::uint8_t header[kChunkHeaderSize];
  PutLittleU32(header, length);
  PutLittleU32(header + 4, tag);
  // One write: a failed write leaves the position where the header began.
  return SlotWrite(slot, header, kChunkHeaderSize);
}

[[nodiscard]] ResultCode ReadHeaderAt(StreamSlot* slot, std::uint32_t* tag, std::uint32_t* length,
                                      std::uint32_t* paddedLength) {
  *tag = 0;
  *length = 0;
  *paddedLength = 0;
  std::uint8_t copied[kChunkHeaderSize];
  const std::uint8_t* header = SlotTakeInPlace(slot, kChunkHeaderSize);
  // Null means the header does not lie in one piece in memory, so it is copied out instead.
  if (header == nullptr) {
    const ResultCode read = SlotRead(slot, copied, kChunkHeaderSize);
    if (read != kResultSuccess) return read;
    header = copied;
  }
  *length = GetLittleU32(header);
  *tag = GetLittleU32(header + 4);
  const std::uint64_t padded = PaddedLength(slot, *length);
  // On failure here tag and length are already filled in while paddedLength stays 0, and the
  // position is not put back.
  const ResultCode fits = CheckChunkFits(slot, padded);
  if (fits != kResultSuccess) return fits;
  *paddedLength = static_cast<std::uint32_t>(padded);
  return kResultSuccess;
}

// The pointer handed out belongs to the stream, not the caller. When it is the slot's scratch
// buffer, a later read that also needs scratch overwrites it, so copy what has to last.
[[nodiscard]] ResultCode ReadDataAt(StreamSlot* slot, std::uint32_t paddedLength, std::uint8_t** data) {
  *data = nullptr;
  if (slot->stickyError != kResultSuccess) return slot->stickyError;
  // An empty chunk succeeds with null data, so callers must test the result and not the pointer.
  // The sticky error is tested first, so a failed stream does not pass as an empty chunk.
  if (paddedLength == 0) return kResultSuccess;
  ResultCode result = CheckChunkFits(slot, paddedLength);
  // Data lying in one piece in the stream's memory is handed out where it lies, uncopied.
  if (result == kResultSuccess) {
    if (std::uint8_t* inPlace = SlotTakeInPlace(slot, paddedLength); inPlace != nullptr) {
      *data = inPlace;
      return kResultSuccess;
    }
  }
  if (result == kResultSuccess) result = StreamGrowScratch(slot, paddedLength, 0);
  if (result == kResultSuccess) result = SlotRead(slot, slot->scratch, paddedLength);
  if (result == kResultSuccess) *data = slot->scratch;
  return result;
}

[[nodiscard]] ResultCode ReadChunkAt(StreamSlot* slot, std::uint32_t* tag, std::uint32_t* length, std::uint8_t** data) {
  *data = nullptr;
  std::uint32_t padded = 0;
  const ResultCode header = ReadHeaderAt(slot, tag, length, &padded);
  if (header != kResultSuccess) return header;
  return ReadDataAt(slot, padded, data);
}

}  // namespace

// Writes the header alone. The caller still has to write paddedLength bytes, pad included, because
// readers step over that many.
[[nodiscard]] ResultCode WriteChunkHeader(StreamHandle handle, std::uint32_t length, std::uint32_t* paddedLength, std::uint32_t tag) {
  *paddedLength = 0;
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  return WriteHeaderAt(slot, length, paddedLength, tag);
}

[[nodiscard]] ResultCode WriteChunk(StreamHandle handle, std::uint32_t length, std::uint32_t tag, const void* data) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  // Taken before the header goes out, so that a failure in header, data or pad rolls back the
  // whole chunk and leaves no header without its data.
  const std::uint32_t start = slot->position;
  const std::uint32_t startSize = slot->size;
  std::uint32_t padded = 0;
  ResultCode result = WriteHeaderAt(slot, length, &padded, tag);
  if (result == kResultSuccess && length != 0) {
    result = SlotWrite(slot, data, length);
    const std::uint8_t zero = 0;
    // Runs at most once, for an odd length in a file.
    for (std::uint32_t pad = length; result == kResultSuccess && pad < padded; ++pad) {
      result = SlotWrite(slot, &zero, 1);
    }
  }
  if (result != kResultSuccess) {
    StreamRestore(slot, start, startSize);
    return result;
  }
  if (length > slot->largestChunk) slot->largestChunk = padded;
  return kResultSuccess;
}

// Returns 0 for an unknown stream or a failed read, so a stored tag of 0 cannot be told from a
// failure.
std::uint32_t PeekChunkTag(StreamHandle handle) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return 0;
  const std::uint32_t start = slot->position;
  // A header in a memory stream's first block, or in the window a file is read through, is read
  // where it lies; any other is read and the position put back, and a header cut short fails the
  // read (22 sticks) as it does there.
  if (slot->stickyError == kResultSuccess && StreamRemaining(slot) >= kChunkHeaderSize) {
    if (slot->kind == kStreamKindMemory && slot->firstBlock != nullptr && start <= slot->firstBlockSize &&
        slot->firstBlockSize - start >= kChunkHeaderSize) {
      return GetLittleU32(slot->firstBlock + start + 4);
    }
    // The order of these tests keeps the unsigned subtractions from wrapping: start must not lie
    // before the window, nor its offset beyond the window's end. With a window from 4096 and start
    // at 4180, the header is at offset 84 and its tag at 88.
    if (slot->kind == kStreamKindFile && slot->readsAhead && slot->readAhead != nullptr &&
        start >= slot->readAheadStart && start - slot->readAheadStart <= slot->readAheadLength &&
        slot->readAheadLength - (start - slot->readAheadStart) >= kChunkHeaderSize) {
      return GetLittleU32(slot->readAhead + (start - slot->readAheadStart) + 4);
    }
  }
  std::uint8_t header[kChunkHeaderSize];
  if (SlotRead(slot, header, kChunkHeaderSize) != kResultSuccess) return 0;
  // The tag is given out only once the position is back at the header, since the caller's next
  // read expects to start there.
  if (SlotSeekTo(slot, start) != kResultSuccess) return 0;
  return GetLittleU32(header + 4);
}

[[nodiscard]] ResultCode UnexpectedChunkResult(const StreamSlot* slot) {
  if (slot == nullptr) return kStreamUnknown;
  // A peek that failed returns 0, which then looks like a wrong tag. Reporting the sticky error
  // first shows the real cause instead of kDocumentDamaged.
  return slot->stickyError != kResultSuccess ? slot->stickyError : kDocumentDamaged;
}

[[nodiscard]] ResultCode ReadExpectedChunk(StreamHandle handle, std::uint32_t nextTag, std::uint32_t tag,
                                           std::uint32_t* length, std::uint8_t** data) {
  *length = 0;
  *data = nullptr;
  StreamSlot* slot = FindStreamSlot(handle);
  // On a mismatch nothing is read and the position stays at the chunk. The tag read below is not
  // compared again, so nextTag must belong to the chunk at the current position.
  if (nextTag != tag || slot == nullptr) return UnexpectedChunkResult(slot);
  std::uint32_t read = 0;
  return ReadChunkAt(slot, &read, length, data);
}

[[nodiscard]] ResultCode ReadChunkHeader(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length, std::uint32_t* paddedLength) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) {
    *tag = 0;
    *length = 0;
    *paddedLength = 0;
    return kStreamUnknown;
  }
  return ReadHeaderAt(slot, tag, length, paddedLength);
}

[[nodiscard]] ResultCode ReadChunk(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length, std::uint8_t** data) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) {
    *tag = 0;
    *length = 0;
    *data = nullptr;
    return kStreamUnknown;
  }
  return ReadChunkAt(slot, tag, length, data);
}

[[nodiscard]] ResultCode SkipChunk(StreamHandle handle) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint32_t padded = 0;
  const ResultCode header = ReadHeaderAt(slot, &tag, &length, &padded);
  if (header != kResultSuccess || padded == 0) return header;
  std::uint32_t position = 0;
  const ResultCode at = SlotPosition(slot, &position);
  // The header read has checked that the padded length fits. A 5-byte chunk in a file moves 6
  // bytes on from the end of its header.
  return at != kResultSuccess ? at : SlotSeekTo(slot, position + padded);
}

[[nodiscard]] ResultCode ReadChunkData(StreamHandle handle, std::uint32_t paddedLength, std::uint8_t** data) {
  *data = nullptr;
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) return kStreamUnknown;
  return ReadDataAt(slot, paddedLength, data);
}

// Copies at most bufferSize bytes yet leaves the position after the whole chunk. A size mismatch
// comes back as a notice, not as success, although the data was read; if the chunk is shorter, the
// rest of the buffer is untouched.
[[nodiscard]] ResultCode ReadChunkIntoBuffer(StreamHandle handle, std::uint32_t* tag, std::uint32_t* length, void* buffer,
                               std::uint32_t bufferSize) {
  StreamSlot* slot = FindStreamSlot(handle);
  if (slot == nullptr) {
    *tag = 0;
    *length = 0;
    return kStreamUnknown;
  }
  const std::uint32_t start = slot->position;
  std::uint32_t padded = 0;
  ResultCode result = ReadHeaderAt(slot, tag, length, &padded);
  ResultCode notice = kResultSuccess;
  if (result == kResultSuccess && padded != 0) {
    // The notices compare the data with the buffer; a file's pad byte is skipped silently.
    const std::uint32_t part = std::min(*length, bufferSize);
    if (const std::uint8_t* inPlace = SlotTakeInPlace(slot, padded); inPlace != nullptr) {
      // With a bufferSize of 0 the buffer may be null, which memcpy does not allow even for no
      // bytes.
      if (part != 0) std::memcpy(buffer, inPlace, part);
    } else {
      result = SlotRead(slot, buffer, part);
      // The read moved the position by part, so the remainder is skipped from there: length 7 in a
      // file with a 4-byte buffer reads 4, skips 4 and gives kStoredRecordLonger.
      if (result == kResultSuccess && padded > part) result = SlotSeekTo(slot, slot->position + (padded - part));
    }
    if (*length < bufferSize) notice = kStoredRecordShorter;
    if (*length > bufferSize) notice = kStoredRecordLonger;
  }
  if (result != kResultSuccess) {
    // Passing the current size means just the position goes back to the header. With a sticky
    // error set, the slot is left as it is.
    if (slot->stickyError == kResultSuccess) StreamRestore(slot, start, slot->size);
    return result;
  }
  if (padded > slot->largestChunk) slot->largestChunk = padded;
  return notice;
}
