// The one reading of an enhanced metafile's outline that both the picture paste and the player
// go by: a header of the published layout with a frame, then records that each fit inside the
// file, ending with the end record. What the check accepts the player plays to its end; what it
// refuses the player reports as unplayable. Nothing is read past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/little_endian.h"
#include "platform/winapi/enhanced_metafile_records.h"

namespace winapi {

struct EnhancedMetafileHeader {
  std::uint32_t headerSize;  // the header record's length: where the first drawing record starts
  std::uint32_t fileSize;    // the whole file's length, as the header tells it
  std::int32_t frame[4];     // left, top, right, bottom, hundredths of a millimetre
  std::int32_t devicePixels[2];       // the reference device, across and down
  std::int32_t deviceMillimetres[2];
};

// The header of the bytes; false when they do not begin with one this program reads.
bool ReadEnhancedMetafileHeader(const std::uint8_t* bytes, std::size_t size, EnhancedMetafileHeader* header);

// Calls visit(type, record, length) for each record after the header in turn, as far as the
// records fit in the file and in the bytes given, up to and with the end record. True when the
// end record was reached within the whole file.
template <class Visit>
bool WalkEnhancedMetafileRecords(const std::uint8_t* bytes, std::size_t size, const EnhancedMetafileHeader& header,
                                 Visit&& visit) {
  constexpr std::size_t kRecordHead = 8;
  const std::size_t end = header.fileSize < size ? header.fileSize : size;
  std::size_t at = header.headerSize;
  while (at + kRecordHead <= end) {
    const std::uint32_t type = GetLittleU32(bytes + at);
    const std::uint32_t length = GetLittleU32(bytes + at + 4);
    if (length < kRecordHead || length % 4 != 0 || length > end - at) return false;
    visit(type, bytes + at, length);
    at += length;
    if (type == gdi_internal::kEmrEof) return header.fileSize <= size;
  }
  return false;
}

// The frame's size in hundredths of a millimetre of a well-formed metafile.
struct MetafileFrameSize {
  std::int64_t width;
  std::int64_t height;
};

// Whether the bytes are a whole enhanced metafile that plays to its end.
bool CheckEnhancedMetafile(const std::uint8_t* bytes, std::size_t size, MetafileFrameSize* frame);

}  // namespace winapi
