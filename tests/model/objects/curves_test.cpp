// Curve data rules: sample counts, the sharp-step test and the stored domain record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/foundation/result_code.h"
#include "core/model/objects/curves.h"

namespace {

TEST(CurveSampleCounts, ClampAndScale) {
  struct Case {
    std::int32_t requested;
    std::int32_t maximum;
    std::int32_t expected;
  };
  const Case cases[] = {
      {5, 10000, 10}, {10, 10000, 10}, {11, 10000, 11}, {600, 10000, 600},
      {20000, 10000, 10000}, {600, 8, 10}, {-4, 10000, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampCurveSampleCount(c.requested, c.maximum), c.expected) << c.requested << " max " << c.maximum;
  }
  EXPECT_EQ(ScaledCurveSampleCount(300, true), 399);
  EXPECT_EQ(ScaledCurveSampleCount(300, false), 225);
}

TEST(CurveSteps, SharpTurnsJumpsAndReversals) {
  struct Case {
    double a, b, c, d;
    bool sharp;
  };
  const Case cases[] = {
      {1, 0, 2, 0, false},    // straight on
      {1, 0, 11, 0, true},    // more than ten times longer in x
      {0, 1, 0, 11, true},    // in y
      {0, 0, 1, 1, true},     // no reference step
      {1, 0, -1, 0, true},    // reversal
      {1, 0, 1, 1, false},    // 45 degrees
      {1, 0, 1, 2, true},     // about 63 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CurveStepIsSharp(c.a, c.b, c.c, c.d), c.sharp) << c.a << "," << c.b << " -> " << c.c << "," << c.d;
  }
}

TEST(CurveStreamRecord, RoundTripsAndChecksItsLength) {
  const CurveDomain domain{-1.5, 6.2831853071796, 2, 600, 3, 1};
  std::vector<std::uint8_t> record(40, 0xEE);
  EncodeCurveDomain(domain, record.data());
  EXPECT_EQ(record[16], 600 & 0xFF);
  EXPECT_EQ(record[20], 2);
  EXPECT_EQ(record[22], 3);
  EXPECT_EQ(record[24], 1);
  CurveDomain read{};
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kResultSuccess);
  EXPECT_EQ(read.start, domain.start);
  EXPECT_EQ(read.end, domain.end);
  EXPECT_EQ(read.sampleCount, 600);
  EXPECT_EQ(read.form, 2);
  EXPECT_EQ(read.endKind, 3u);
  EXPECT_EQ(read.discrete, 1u);

  EXPECT_EQ(DecodeCurveDomain(record.data(), 31, false, &read), kStoredRecordDamaged);
  EXPECT_EQ(DecodeCurveDomain(record.data(), 40, false, &read), kStoredRecordLonger);

  record[20] = 7;  // a form this program does not know
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kObjectsNotRecognised);
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, true, &read), kResultSuccess);
  EXPECT_EQ(read.form, kLocusForm);
  record[20] = 0;
  record[22] = 9;
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kObjectsNotRecognised);
  record[22] = 0;
  record[24] = 5;  // any non-zero discrete reads back as 1
  EXPECT_EQ(DecodeCurveDomain(record.data(), 32, false, &read), kResultSuccess);
  EXPECT_EQ(read.discrete, 1u);
}

}  // namespace
