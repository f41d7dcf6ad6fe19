// The placeable metafile header: its fields and the checksum over its first ten words.
#include <gtest/gtest.h>

#include "core/foundation/little_endian.h"
#include "platform/clipboard/placeable_header.h"

namespace {

TEST(PlaceableHeader, TheChecksumIsTheXorOfTheWordsBeforeIt) {
  struct Case {
    std::int32_t width, height, perInch;
  };
  const Case cases[] = {{100, 50, 96}, {200, 100, 96}, {1, 1, 72}, {32767, 32767, 600}};
  for (const Case& c : cases) {
    std::uint8_t header[kPlaceableHeaderSize];
    PutPlaceableHeader(c.width, c.height, c.perInch, header);
    EXPECT_EQ(GetLittleU32(header), kPlaceableKey);
    EXPECT_EQ(GetLittleU16(header + 10), c.width);
    EXPECT_EQ(GetLittleU16(header + 12), c.height);
    EXPECT_EQ(GetLittleU16(header + 14), c.perInch);
    // The zero words change nothing: the key's halves and the three values.
    const std::uint16_t expected = static_cast<std::uint16_t>(0xCDD7 ^ 0x9AC6 ^ c.width ^ c.height ^ c.perInch);
    EXPECT_EQ(GetLittleU16(header + 20), expected) << c.width << " x " << c.height;
  }
}

TEST(PlaceableHeader, SidesBeyondSixteenBitsStopAtTheirEnd) {
  std::uint8_t header[kPlaceableHeaderSize];
  PutPlaceableHeader(70000, 50, 96, header);
  EXPECT_EQ(GetLittleU16(header + 10), 32767);
  EXPECT_EQ(GetLittleU16(header + 20), static_cast<std::uint16_t>(0xCDD7 ^ 0x9AC6 ^ 32767 ^ 50 ^ 96));
}

}  // namespace
