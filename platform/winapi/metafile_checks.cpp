/*
 * Decides whether bytes form a playable enhanced metafile: the header is checked first, then the
 * record walk starts from the lengths it gives. Both functions leave their output untouched when
 * they return false.
 */
#include "platform/winapi/metafile_checks.h"

namespace winapi {

namespace {

constexpr std::uint32_t kSignature = 0x464D4520;
constexpr std::size_t kSmallestHeader = 88;

std::int32_t I32(const std::uint8_t* at) { return static_cast<std::int32_t>(GetLittleU32(at)); }

}  // namespace

bool ReadEnhancedMetafileHeader(const std::uint8_t* bytes, std::size_t size, EnhancedMetafileHeader* header) {
  // The furthest field read, at offset 84, ends at byte 88, so this check covers the fixed reads
  // below.
  if (bytes == nullptr || size < kSmallestHeader) return false;
  const std::uint32_t headerSize = GetLittleU32(bytes + 4);
  const std::uint32_t fileSize = GetLittleU32(bytes + 48);
  // The header is a record like the others: its length keeps the records after it on whole words.
  if (GetLittleU32(bytes) != gdi_internal::kEmrHeader || GetLittleU32(bytes + 40) != kSignature || headerSize < kSmallestHeader ||
      headerSize % 4 != 0 || headerSize > size || fileSize < headerSize) {
    return false;
  }
  EnhancedMetafileHeader read{headerSize, fileSize, {I32(bytes + 24), I32(bytes + 28), I32(bytes + 32), I32(bytes + 36)},
                              {I32(bytes + 72), I32(bytes + 76)}, {I32(bytes + 80), I32(bytes + 84)}};
  // Subtracting in 64 bits keeps far-apart edges from overflowing; an empty or reversed frame is
  // refused, such as left 100 with right 100.
  if (std::int64_t{read.frame[2]} - read.frame[0] <= 0 || std::int64_t{read.frame[3]} - read.frame[1] <= 0) return false;
  *header = read;
  return true;
}

bool CheckEnhancedMetafile(const std::uint8_t* bytes, std::size_t size, MetafileFrameSize* frame) {
  EnhancedMetafileHeader header{};
  if (!ReadEnhancedMetafileHeader(bytes, size, &header)) return false;
  // The visitor does nothing: only the walk's verdict on lengths and the end record counts here.
  if (!WalkEnhancedMetafileRecords(bytes, size, header, [](std::uint32_t, const std::uint8_t*, std::uint32_t) {})) {
    return false;
  }
  if (frame != nullptr) {
    *frame = MetafileFrameSize{std::int64_t{header.frame[2]} - header.frame[0], std::int64_t{header.frame[3]} - header.frame[1]};
  }
  return true;
}

}  // namespace winapi
