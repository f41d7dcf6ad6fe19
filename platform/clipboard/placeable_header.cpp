/*
 * Writes the placeable header's fields in little-endian order, then the checksum, which must come
 * last because it is computed from the bytes already stored.
 */
#include "platform/clipboard/placeable_header.h"

#include <algorithm>

#include "core/foundation/little_endian.h"

namespace {

// Limits a value to the signed 16-bit range: 40000 becomes 32767 instead of wrapping to -25536.
std::uint16_t Word16(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(value, -32768, 32767)));
}

}  // namespace

void PutPlaceableHeader(std::int32_t width, std::int32_t height, std::int32_t unitsPerInch,
                        std::uint8_t header[kPlaceableHeaderSize]) {
  PutLittleU32(header, kPlaceableKey);
  PutLittleU16(header + 4, 0);  // metafile handle
  PutLittleU16(header + 6, 0);  // box left and top
  PutLittleU16(header + 8, 0);
  PutLittleU16(header + 10, Word16(width));
  PutLittleU16(header + 12, Word16(height));
  PutLittleU16(header + 14, Word16(unitsPerInch));
  PutLittleU32(header + 16, 0);
  std::uint16_t checksum = 0;
  // The ten words cover bytes 0 to 19, leaving out the checksum's own.
  for (int word = 0; word < 10; ++word) checksum ^= GetLittleU16(header + 2 * word);
  PutLittleU16(header + 20, checksum);
}
