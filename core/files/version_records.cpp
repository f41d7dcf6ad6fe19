/*
 * Writes the record that opens a section and, on reading one, decides whether the section can be
 * read, has to be passed over or stops the document. ReadVersionRecord checks the stored layout
 * first, then compares the two stored versions with this reader's own version of that kind. A
 * readable section leaves the stream at the chunk after the record, with the context filled in.
 * For an unreadable one the stream is moved past the section's end chunk, so that a caller can go
 * on with the next section.
 */
#include "core/files/version_records.h"

#include <cstring>
#include <iterator>

#include "core/files/chunks.h"
#include "core/files/document_file.h"
#include "core/files/sketch_stream.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/records.h"

namespace {

// Kind, two versions and three notices fill bytes 0 to 11; the writer leaves bytes 12 to 15 zero
// and the reader does not look at them.
constexpr std::uint32_t kFixedPartSize = 16;
constexpr std::int32_t kLargestNoticeCode = 5;
constexpr std::int32_t kUnknownReaderVersion = 0;

// This reader's version of each section kind; kinds beyond the table are unknown.
constexpr std::int32_t kReaderSectionVersions[] = {
    /* 0 */ 4,
    /* 1: pages */ 4,
    /* 2: custom tools */ 4,
    /* 3: kept blocks */ 1,
    /* 4 */ kUnknownReaderVersion,
};

std::uint32_t TextLength(const char* text) {
  if (text == nullptr) return 0;
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
  return length < kVersionTextLimit ? length : kVersionTextLimit;
}

// The stored size of a counted string of length bytes.
std::uint32_t CountedSize(std::uint32_t length) { return static_cast<std::uint32_t>(CountedStringSize(length)); }

// The counted string at offset, when it lies inside the record; answers the offset after it.
bool CountedStringAt(const std::uint8_t* record, std::uint32_t length, std::uint32_t offset, std::uint32_t* textLength,
                     std::uint32_t* next) {
  // The two length bytes must lie inside the record before they are read. next is not checked
  // here: an offset past the end fails this same test when the following text is looked up.
  if (offset + 2 > length) return false;
  *textLength = GetLittleU16(record + offset);
  *next = offset + CountedSize(*textLength);
  return offset + 2 + *textLength + 1 <= length;
}

}  // namespace

[[nodiscard]] ResultCode WriteVersionRecord(StreamHandle stream, const VersionRecord& record) {
  // Zero filled, so the bytes after a text, its terminating zero among them, need no writing of
  // their own.
  std::uint8_t stored[kFixedPartSize + 3 * (kVersionTextLimit + 4)] = {};
  PutLittleU16(stored, static_cast<std::uint16_t>(record.kind));
  PutLittleU16(stored + 2, static_cast<std::uint16_t>(record.fullVersion));
  PutLittleU16(stored + 4, static_cast<std::uint16_t>(record.leastVersion));
  for (int i = 0; i < 3; ++i) PutLittleU16(stored + 6 + 2 * i, static_cast<std::uint16_t>(record.notices[i]));
  std::uint32_t at = kFixedPartSize;
  for (const char* text : record.texts) {
    const std::uint32_t length = TextLength(text);
    PutLittleU16(stored + at, static_cast<std::uint16_t>(length));
    if (length != 0) std::memcpy(stored + at + 2, text, length);
    at += CountedSize(length);
  }
  return WriteChunk(stream, at, kTagVersionRecord, stored);
}

[[nodiscard]] ResultCode SkipSection(StreamHandle stream) {
  for (;;) {
    const std::uint32_t tag = PeekChunkTag(stream);
    if (tag == kTagSectionEnd) return kResultSuccess;
    // Tag 0 means that no further chunk could be peeked; the stream's own error says why.
    if (tag == 0) return FindStreamSlot(stream)->stickyError;
    const ResultCode skipped = SkipChunk(stream);
    if (skipped != kResultSuccess) return skipped;
  }
}

[[nodiscard]] ResultCode SkipPastSectionEnd(StreamHandle stream) {
  const ResultCode skipped = SkipSection(stream);
  return skipped != kResultSuccess ? skipped : SkipChunk(stream);
}

[[nodiscard]] ResultCode ReadVersionRecord(StreamHandle stream, std::int32_t* kind, std::int32_t* noticeCode, StreamContext* context,
                             char** text) {
  *kind = 0;
  *noticeCode = 0;
  if (text != nullptr) *text = nullptr;
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* record = nullptr;
  const ResultCode read = ReadChunk(stream, &tag, &length, &record);
  // Data that ends here is reported like a skipped section with the copy notice, not as damage.
  if (read == kStreamEndOfData) {
    *noticeCode = kNoticeCopy;
    return kSectionsSkipped;
  }
  if (read != kResultSuccess) return read;
  if (tag != kTagVersionRecord || length < kFixedPartSize) return kDocumentDamaged;
  std::uint32_t textOffsets[3];
  std::uint32_t textLengths[3];
  std::uint32_t at = kFixedPartSize;
  for (int i = 0; i < 3; ++i) {
    textOffsets[i] = at + 2;
    if (!CountedStringAt(record, length, at, &textLengths[i], &at)) return kDocumentDamaged;
  }
  const std::int32_t sectionKind = GetLittleU16(record);
  const std::int32_t full = GetLittleU16(record + 2);
  const std::int32_t least = GetLittleU16(record + 4);
  const std::int32_t readerVersion = sectionKind < static_cast<std::int32_t>(std::size(kReaderSectionVersions))
                                         ? kReaderSectionVersions[sectionKind]
                                         : kUnknownReaderVersion;
  ResultCode result = kResultSuccess;
  // Picks the notice and its text: 0 unknown kind, 1 reader older than least, 2 reader older than
  // full, -1 none. For kind 1 the reader has version 4: a record with full 5 and least 4 gives 2
  // and is still read, one with least 5 gives 1.
  int which = -1;
  if (readerVersion == kUnknownReaderVersion) {
    result = kSectionsSkipped;
    which = 0;
  } else if (readerVersion < least) {
    which = 1;
    result = GetLittleU16(record + 8) == kNoticeEssential || sectionKind == 0 ? kUnreadableVersion : kSectionsSkipped;
  } else if (readerVersion < full) {
    which = 2;
  }
  if (which >= 0) {
    std::int32_t notice = GetLittleU16(record + 6 + 2 * which);
    // An essential section this reader cannot read fully stops the document, whatever the kind.
    if (notice > kLargestNoticeCode || (notice == kNoticeEssential && result != kResultSuccess)) {
      // Codes above 5 count as essential, so even a section that would have been read then stops
      // the document.
      notice = kNoticeEssential;
      result = kUnreadableVersion;
    }
    *noticeCode = notice;
    if (text != nullptr && notice >= kNoticeEssential && notice <= kNoticeTextOnly && textLengths[which] != 0) {
      const std::uint32_t size = textLengths[which];
      char* copy = static_cast<char*>(AllocCoreMemory(size + 1, 0));
      if (copy == nullptr) return kResultOutOfMemory;
      std::memcpy(copy, record + textOffsets[which], size);
      copy[size] = 0;
      *text = copy;
    }
  }
  *kind = sectionKind;
  if (result == kResultSuccess) {
    context->sectionKind = sectionKind;
    context->sectionVersion = full;
    return kResultSuccess;
  }
  const ResultCode skipped = SkipPastSectionEnd(stream);
  // Running out of data while skipping keeps the verdict already reached. Another fatal error
  // replaces it, and the text copy is freed because the caller then gets none.
  if (IsFatalResult(skipped) && skipped != kStreamEndOfData) {
    if (text != nullptr && *text != nullptr) FreeCoreMemory(*text);
    if (text != nullptr) *text = nullptr;
    return skipped;
  }
  return result;
}
