/*
 * Pins the bytes stored by PutCountedString and CopyEightByteRecords. Both return the number of
 * bytes they store, and the tests check that figure against the buffer, where a filler such as
 * 0xEE shows what was left alone. Given a null destination, PutCountedString only reports the
 * size.
 */
#include "core/foundation/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CountedCase {
  std::string text;
  std::size_t length;  // as passed; 0 for the whole text
  std::vector<std::uint8_t> bytes;
};

TEST(CountedStrings, AreStoredAsLengthTextNulAndPadToAnEvenSize) {
  // The size is two length bytes, the text and its NUL, rounded up to even: "ab" needs 2 + 2 + 1 =
  // 5 and so takes 6.
  const CountedCase cases[] = {
      {"abc", 0, {3, 0, 'a', 'b', 'c', 0}},
      {"ab", 0, {2, 0, 'a', 'b', 0, 0}},
      {"", 0, {0, 0, 0, 0}},
      {"abcdef", 4, {4, 0, 'a', 'b', 'c', 'd', 0, 0}},  // an explicit length cuts the text
      {"x", 0, {1, 0, 'x', 0}},
  };
  for (const CountedCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PutCountedString(nullptr, c.text.c_str(), c.length),
              static_cast<std::int32_t>(c.bytes.size()));
    std::vector<std::uint8_t> record(c.bytes.size() + 4, 0xEE);
    EXPECT_EQ(PutCountedString(record.data(), c.text.c_str(), c.length),
              static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + c.bytes.size()), c.bytes);
    EXPECT_EQ(record[c.bytes.size()], 0xEE) << "wrote past the stored size";
  }
}

TEST(CountedStrings, LengthIsLittleEndianAndLongTextsAreCutToTheLimit) {
  const std::string text(0x12345, 'q');
  // 0x0203 is 515, and 2 + 515 + 1 = 518 = 0x0206 is already even, so no pad byte follows.
  EXPECT_EQ(PutCountedString(nullptr, text.c_str(), 0x0203), 0x0203 - 1 + 4);
  std::vector<std::uint8_t> record(0x10000 + 8, 0xEE);
  EXPECT_EQ(PutCountedString(record.data(), text.c_str(), 0x0203), 0x0206);
  EXPECT_EQ(record[0], 0x03);
  EXPECT_EQ(record[1], 0x02);

  // The whole text has 0x12345 characters, more than two length bytes can express, so 0xFFFF of
  // them are kept.
  EXPECT_EQ(PutCountedString(record.data(), text.c_str(), 0), CountedStringSize(0xFFFF));
  EXPECT_EQ(record[0], 0xFF);
  EXPECT_EQ(record[1], 0xFF);
  EXPECT_EQ(record[2 + 0xFFFF], 0);
}

TEST(CountedStrings, ANullTextIsStoredAsTheEmptyText) {
  std::uint8_t record[8];
  std::memset(record, 0xEE, sizeof record);
  EXPECT_EQ(PutCountedString(record, nullptr, 5), 4);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[2], 0);
}

TEST(EightByteRecords, CopyCountTakenAsSixteenBits) {
  struct Case {
    std::int32_t count;
    std::int32_t copied;  // records actually copied
  };
  // Only the low 16 bits of the count matter: 0x10002 copies 2 records and -0xFFFF copies 1.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {0x10002, 2}, {-0xFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::uint8_t> source(8 * 4);
    // Values run from 1 to 32, so no source byte can pass for the zero fill of the destination.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i + 1);
    std::vector<std::uint8_t> destination(8 * 4, 0);
    EXPECT_EQ(CopyEightByteRecords(destination.data(), source.data(), c.count),
              static_cast<std::uint16_t>(c.count) * 8);
    for (std::size_t i = 0; i < destination.size(); ++i) {
      EXPECT_EQ(destination[i], i < std::size_t(c.copied) * 8 ? source[i] : 0) << "byte " << i;
    }
  }
}

TEST(EightByteRecords, OverlappingAreasCopyAsIfThroughABuffer) {
  std::uint8_t bytes[32];
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // A plain forward copy would read the second record after overwriting it with the first, leaving
  // 0 in bytes[16] instead of 8.
  EXPECT_EQ(CopyEightByteRecords(bytes + 8, bytes, 3), 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[8 + i], i);
}

}  // namespace
