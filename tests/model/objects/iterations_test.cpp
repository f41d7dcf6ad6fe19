// Iteration rules without a sketch: image counts, depth limits, the depth a parameter gives and
// the rule's stored record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/objects/iterations.h"
#include "core/model/sketch/preferences.h"
#include "core/model/transfer/class_data_transfer.h"
#include "tests/support/transfer_sides.h"

namespace {

// The limits depend on the program-wide Preferences. The fixture sets the sample maximum that the
// expected depths are worked out from and puts the old preferences back, so that other tests do
// not see it.
class IterationLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Preferences;
    Preferences.maximumIterationSamples = 4000;
  }
  void TearDown() override { Preferences = saved; }
  ApplicationPreferences saved{};
};

TEST(IterationImageCount, SumsThePowersOfTheMapCount) {
  struct Case {
    std::int32_t depth, maps;
    std::uint32_t count;
  };
  // With m maps, depth d gives m + m^2 + ... + m^d images. Depth 3 with 2 maps gives 2 + 4 + 8 =
  // 14, and one map gives one image per level. A depth of zero or less gives none.
  const Case cases[] = {
      {0, 1, 0}, {5, 1, 5}, {3, 2, 14}, {12, 2, 8190}, {7, 3, 3279}, {8, 3, 9840}, {-4, 3, 0}, {1, 5, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(IterationImageCount(c.depth, c.maps), c.count) << c.depth << " " << c.maps;
}

TEST(IterationImageCount, SaturatesInsteadOfWrapping) {
  // Counts past the largest u32 stay at it, where a 32-bit sum would wrap round to a small count.
  constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
  // The true count is 2^33 - 2, which 32 bits cannot hold.
  EXPECT_EQ(IterationImageCount(32, 2), kMost);
  EXPECT_EQ(IterationImageCount(20, 65535), kMost);
  EXPECT_EQ(IterationImageCount(0x7FFFFFFF, 2), kMost);
  EXPECT_EQ(IterationImageCount(31, 2), 4294967294u);  // 2^32 - 2 still fits
}

TEST_F(IterationLimits, NewRulesKeepTheirDepthWithinTheSampleMaximum) {
  EXPECT_EQ(LimitIterationDepth(20, 3), 7);  // 3 + 9 + ... + 3^7 = 3279; depth 8 gives 9840
  EXPECT_EQ(LimitIterationDepth(30, 2), 10);  // 2046; depth 11 gives 4094, above 4000
  // One map adds a single image per level, so the depth limit is the sample maximum itself.
  EXPECT_EQ(LimitIterationDepth(5000, 1), 4000);
  EXPECT_EQ(LimitIterationDepth(25, 1), 25);
  EXPECT_EQ(LimitIterationDepth(-3, 2), 0);
  // Even depth 1 needs 3 images with 3 maps, more than the 2 now allowed.
  Preferences.maximumIterationSamples = 2;
  EXPECT_EQ(LimitIterationDepth(4, 3), 1);  // never below 1 for a depth asked above 0
}

TEST_F(IterationLimits, ADepthParameterGivesItsIntegerPartWithinTheLimits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool defined;
    double value;
    std::int32_t maps, depth;
  };
  // With one map the depth is capped by the sample maximum. With more maps the cap here is 20,
  // although LimitIterationDepth would stop at 10 or 7 for 2 or 3 maps. Infinity and NaN have to
  // be caught before the conversion, because turning them into an integer is undefined in C++.
  const Case cases[] = {
      {true, 7.9, 1, 7},     {true, 7.9, 2, 7},  {true, -1, 1, 0},     {false, 7, 1, 0}, {true, 5000, 1, 4000},
      {true, 5000, 2, 20},   {true, 4000, 3, 20}, {true, inf, 1, 0},   {true, nan, 1, 0}, {true, 0.4, 1, 0},
      {true, -0.0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IterationDepthFromValue(c.defined, c.value, c.maps), c.depth) << c.value << " maps " << c.maps;
  }
}

TEST(IterationRecord, RoundTripsThroughTheStoredBytes) {
  const IterationSettings settings{3, 2, 12, 1, 1, 0x12345678};
  std::uint8_t record[kIterationRecordSize];
  EncodeIterationRecord(settings, record);
  // The flags lie at offsets 2 and 4, the pre-image count at 6, the map count at 8, the seed at 12
  // and the depth at 16. Numbers are stored low byte first, and the first word stays 0.
  const std::uint8_t expected[kIterationRecordSize] = {0, 0, 1, 0, 1, 0, 3, 0, 2, 0, 0, 0,
                                                       0x78, 0x56, 0x34, 0x12, 12, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record, expected, sizeof record), 0);
  IterationSettings read{};
  EXPECT_EQ(DecodeIterationRecord(record, sizeof record, &read), kResultSuccess);
  EXPECT_EQ(read.preImageCount, 3);
  EXPECT_EQ(read.mapCount, 2);
  EXPECT_EQ(read.depth, 12);
  EXPECT_EQ(read.finalOnly, 1u);
  EXPECT_EQ(read.randomLocations, 1u);
  EXPECT_EQ(read.seed, 0x12345678u);
}

TEST(IterationRecord, OlderRecordsKeepTheirDepthInTheFirstWordAndFlagsReadAsOne) {
  // The depth of 9 is in the first word, while the bytes at offset 16, where the current form
  // keeps it, are zero. The flag words hold 7 and 0xFFFF, and both must come back as 1.
  std::uint8_t record[kIterationRecordSize] = {9, 0, 7, 0, 0xFF, 0xFF, 1, 0, 1, 0};
  IterationSettings read{};
  EXPECT_EQ(DecodeIterationRecord(record, sizeof record, &read), kResultSuccess);
  EXPECT_EQ(read.depth, 9);
  EXPECT_EQ(read.randomLocations, 1u);
  EXPECT_EQ(read.finalOnly, 1u);
}

TEST(IterationRecord, OddLengthsGiveTheirCodesWithoutReadingPastTheEnd) {
  // The array has four spare bytes, so the longer length passed below still describes memory that
  // exists.
  std::uint8_t record[kIterationRecordSize + 4] = {};
  IterationSettings read{};
  EXPECT_EQ(DecodeIterationRecord(record, kIterationRecordSize - 1, &read), kStoredRecordDamaged);
  EXPECT_EQ(DecodeIterationRecord(record, kIterationRecordSize + 4, &read), kStoredRecordLonger);
}

TEST(IterationRecord, TransferReadsAStreamRecordIntoSettingsAndRefusesShortOnes) {
  ScopedPointerListPool pool;
  std::uint8_t record[kIterationRecordSize + 2] = {};
  EncodeIterationRecord(IterationSettings{1, 1, 5, 0, 0, 77}, record);

  IterationSettings settings{};
  // Describes the settings as an object side by their address alone, with no object record behind
  // them. Each block below takes its own copy of this side.
  TransferSide into{};
  into.kind = kTransferSideObject;
  into.addressingMode = kAddressGiven;
  into.fieldAddress = reinterpret_cast<std::uint8_t*>(&settings);
  into.length = -1;
  TransferBlock whole{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, record, kIterationRecordSize), into};
  EXPECT_EQ(TransferIterationRecord(&whole), kResultSuccess);
  EXPECT_EQ(settings.depth, 5);
  EXPECT_EQ(settings.seed, 77u);

  // Clearing the settings first means that the depth of 5 must come from this read: a record that
  // is too long is still used.
  settings = IterationSettings{};
  TransferBlock longer{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, record, kIterationRecordSize + 2), into};
  EXPECT_EQ(TransferIterationRecord(&longer), kStoredRecordLonger);
  EXPECT_EQ(settings.depth, 5);

  settings = IterationSettings{};
  TransferBlock shorter{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, record, kIterationRecordSize - 2), into};
  EXPECT_EQ(TransferIterationRecord(&shorter), kStoredRecordDamaged);
  // The depth is still 0, so a short record is refused before any setting is stored.
  EXPECT_EQ(settings.depth, 0);

  TransferBlock query{kTransferSizeQuery, 0, into, BufferTransferSide(kTransferSideStream, nullptr, -1)};
  query.source.kind = kTransferSideObject;
  EXPECT_EQ(TransferIterationRecord(&query), kResultSuccess);
  EXPECT_EQ(query.destination.length, static_cast<std::int32_t>(kIterationRecordSize));
}

}  // namespace
