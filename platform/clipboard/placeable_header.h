// The 22-byte header that makes a Windows metafile a file other programs open: a key, the
// picture's box in metafile units, how many of those units make an inch, and a checksum.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::uint32_t kPlaceableHeaderSize = 22;

void PutPlaceableHeader(std::int32_t width, std::int32_t height, std::int32_t unitsPerInch,
                        std::uint8_t header[kPlaceableHeaderSize]);
