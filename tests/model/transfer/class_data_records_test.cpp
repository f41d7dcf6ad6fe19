#include "core/model/transfer/class_data_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/foundation/little_endian.h"

namespace {

std::vector<std::uint8_t> Header(std::uint32_t tag, std::uint32_t total, std::uint32_t fixed) {
  std::vector<std::uint8_t> bytes(12);
  PutLittleU32(bytes.data(), tag);
  PutLittleU32(bytes.data() + 4, total);
  PutLittleU32(bytes.data() + 8, fixed);
  return bytes;
}

TEST(ClassDataRecordsTest, BeginChunkFramesTheRecordWithItsTotalAndFixedLength) {
  std::uint8_t record[40] = {};
  std::uint8_t* cursor = record;
  BeginChunk(&cursor, 2317, true, 8, 5);
  EXPECT_EQ(cursor, record + 12);
  EXPECT_EQ(GetLittleU32(record), 2317u);
  EXPECT_EQ(GetLittleU32(record + 4), 25u);
  EXPECT_EQ(GetLittleU32(record + 8), 8u);
}

TEST(ClassDataRecordsTest, GetChunkPartsChecksTagLengthsAndTheBytesAvailable) {
  struct Case {
    std::uint32_t storedTag;
    std::uint32_t total;
    std::uint32_t fixed;
    std::int32_t available;  // the record is given in a block of this many bytes; -1: built in memory
    std::uint32_t askedTag;
    ResultCode result;
    std::uint32_t fixedLength;
    std::uint32_t variableLength;
  };
  const Case cases[] = {
      {2310, 12, 0, 12, 2310, 0, 0, 0},      // an empty fixed and variable part
      {2310, 11, 0, 12, 2310, 35, 0, 0},     // total below the header
      {2310, 12, 0, 12, 2311, 35, 0, 0},     // another class's record
      {2311, 60, 48, 60, 2311, 0, 48, 0},
      {2311, 70, 48, 70, 2311, 0, 48, 10},
      {2311, 59, 48, 70, 2311, 35, 0, 0},    // total below fixed + header
      {2311, 80, 48, 70, 2311, 35, 0, 0},    // total beyond the bytes that are there
      {2311, 0xFFFFFFFF, 0xFFFFFFF8, 40, 2311, 35, 0, 0},
      {2310, 12, 0, 11, 2310, 35, 0, 0},     // not even the header is there
      {2311, 70, 48, -1, 2311, 0, 48, 10},   // a record of this program's memory
  };
  for (const Case& c : cases) {
    auto bytes = Header(c.storedTag, c.total, c.fixed);
    const std::size_t size = c.available < 0 ? std::max<std::size_t>(c.total, 12) : static_cast<std::size_t>(c.available);
    auto record = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(record.get(), bytes.data(), std::min<std::size_t>(12, size));
    const std::uint8_t* fixedPart = nullptr;
    const std::uint8_t* variablePart = nullptr;
    std::uint32_t fixedLength = 99;
    std::uint32_t variableLength = 99;
    EXPECT_EQ(GetChunkParts(record.get(), c.available, c.askedTag, true, &fixedPart, &fixedLength, &variablePart,
                            &variableLength),
              c.result)
        << c.total << "/" << c.fixed << "/" << c.available;
    EXPECT_EQ(fixedLength, c.fixedLength);
    EXPECT_EQ(variableLength, c.variableLength);
    if (c.result == 0) {
      EXPECT_EQ(fixedPart, record.get() + 12);
      EXPECT_EQ(variablePart, record.get() + 12 + c.fixed);
    } else {
      EXPECT_EQ(fixedPart, nullptr);
    }
  }
  // Every out address may be null.
  const auto bytes = Header(2310, 12, 0);
  EXPECT_EQ(GetChunkParts(bytes.data(), 12, 2310, false, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(ClassDataRecordsTest, CheckRecordTagAnswersTheSecondWordOfItsOwnRecordsOnly) {
  const auto bytes = Header(2005, 77, 0);
  std::uint32_t value = 5;
  EXPECT_EQ(CheckRecordTag(bytes.data(), 12, 2005, false, &value), 0);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(CheckRecordTag(bytes.data(), 12, 2006, false, &value), 35);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(CheckRecordTag(bytes.data(), 7, 2005, false, &value), 35);
  EXPECT_EQ(value, 0u);
}

TEST(ClassDataRecordsTest, RandomRecordsAreFramedWithoutReadingBeyondThem) {
  std::mt19937 random(1218);
  for (int trial = 0; trial < 500; ++trial) {
    const std::size_t size = random() % 64;
    // Each record in a block of exactly its size, so that a read beyond it is caught.
    auto record = std::make_unique<std::uint8_t[]>(size);
    for (std::size_t at = 0; at < size; ++at) record[at] = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
    if (size >= 12 && trial % 2 == 0) {
      PutLittleU32(record.get(), 2311);
      PutLittleU32(record.get() + 4, static_cast<std::uint32_t>(random() % 80));
      PutLittleU32(record.get() + 8, static_cast<std::uint32_t>(random() % 80));
    }
    const auto available = static_cast<std::int32_t>(size);
    const std::uint8_t* fixedPart = nullptr;
    const std::uint8_t* variablePart = nullptr;
    std::uint32_t fixedLength = 0;
    std::uint32_t variableLength = 0;
    if (GetChunkParts(record.get(), available, 2311, true, &fixedPart, &fixedLength, &variablePart, &variableLength) == 0) {
      // The parts lie inside the record.
      ASSERT_LE(fixedPart + fixedLength, record.get() + size);
      ASSERT_LE(variablePart + variableLength, record.get() + size);
      for (std::uint32_t at = 0; at < variableLength; ++at) (void)variablePart[at];
    }
    std::uint32_t value = 0;
    // Random bytes: any code will do; the check must only stay inside the record.
    (void)CheckRecordTag(record.get(), available, 2311, false, &value);
  }
}

}  // namespace
