/*
 * Accepts bytes as an enhanced metafile once the header fields agree with each other and a walk
 * along the records, each giving its own length, reaches an end record. The frame is written only
 * on success.
 */
#include "platform/clipboard/metafile_checks.h"

#include "core/foundation/little_endian.h"

namespace {

constexpr std::uint32_t kHeaderRecord = 1;
constexpr std::uint32_t kEndRecord = 14;
constexpr std::uint32_t kSignature = 0x464D4520;
constexpr std::size_t kSmallestHeader = 88;
constexpr std::size_t kRecordHead = 8;

}  // namespace

bool CheckEnhancedMetafile(const std::uint8_t* bytes, std::size_t size, MetafileFrameSize* frame) {
  if (bytes == nullptr || size < kSmallestHeader) return false;
  const std::uint32_t headerSize = GetLittleU32(bytes + 4);
  if (GetLittleU32(bytes) != kHeaderRecord || GetLittleU32(bytes + 40) != kSignature || headerSize < kSmallestHeader ||
      headerSize > size) {
    return false;
  }
  const std::uint32_t fileSize = GetLittleU32(bytes + 48);
  if (fileSize > size || fileSize < headerSize) return false;
  const auto side = [bytes](std::size_t at) { return static_cast<std::int32_t>(GetLittleU32(bytes + at)); };
  // Widened before subtracting: 2147483647 less -1 would overflow 32 bits.
  const std::int64_t width = std::int64_t{side(32)} - side(24);
  const std::int64_t height = std::int64_t{side(36)} - side(28);
  if (width <= 0 || height <= 0) return false;
  std::size_t at = headerSize;
  while (at + kRecordHead <= fileSize) {
    const std::uint32_t type = GetLittleU32(bytes + at);
    const std::uint32_t length = GetLittleU32(bytes + at + 4);
    // A length of at least 8 keeps the walk moving, and at never passes fileSize, so the
    // subtraction cannot wrap. With fileSize 108 and at 88, 20 fits and 24 fails.
    if (length < kRecordHead || length % 4 != 0 || length > fileSize - at) return false;
    at += length;
    if (type == kEndRecord) {
      if (frame != nullptr) *frame = MetafileFrameSize{width, height};
      return true;
    }
  }
  return false;
}
