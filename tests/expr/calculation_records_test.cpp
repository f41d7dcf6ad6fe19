// The stream record of calculation objects: round trips in the document and the handheld form,
// and what damaged, shorter, longer and newer records give.
#include "core/expr/calculation_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/transfer/class_data_records.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/transfer_sides.h"

namespace {

TransferSide SettingsSide(CalculationSettings* settings) {
  TransferSide side{};
  side.kind = kTransferSideObject;
  side.addressingMode = kAddressGiven;
  side.fieldAddress = reinterpret_cast<std::uint8_t*>(settings);
  return side;
}

void PutDouble(std::uint8_t* at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  PutLittleU32(at, static_cast<std::uint32_t>(bits));
  PutLittleU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

// A stored record with a fixed part of fixedLength bytes (the first 48 as this program writes
// them) and the tokens.
std::vector<std::uint8_t> StoredRecord(std::uint32_t fixedLength, std::uint16_t form,
                                       const std::vector<std::uint16_t>& tokens, std::uint16_t announced) {
  std::vector<std::uint8_t> record(kClassDataHeaderSize + fixedLength + 2 * tokens.size(), 0);
  PutLittleU32(record.data(), kCalculationRecordTag);
  PutLittleU32(record.data() + 4, static_cast<std::uint32_t>(record.size()));
  PutLittleU32(record.data() + 8, fixedLength);
  std::uint8_t fixed[64] = {};
  PutLittleU16(fixed, announced);
  PutLittleU16(fixed + 2, form);
  PutLittleU16(fixed + 4, 6);
  PutDouble(fixed + 8, 0.5);
  PutDouble(fixed + 16, -1);
  PutDouble(fixed + 24, 1);
  PutDouble(fixed + 32, 2);
  PutDouble(fixed + 40, 3);
  std::memcpy(record.data() + kClassDataHeaderSize, fixed, fixedLength < 64 ? fixedLength : 64);
  for (std::size_t i = 0; i < tokens.size(); ++i) PutLittleU16(record.data() + kClassDataHeaderSize + fixedLength + 2 * i, tokens[i]);
  return record;
}

ResultCode ReadRecord(std::vector<std::uint8_t>& record, CalculationSettings* settings,
                      std::int32_t version = kCurrentTransferFormat) {
  TransferBlock read{kTransferCopy, 0,
                     BufferTransferSide(kTransferSideStream, record.data(), static_cast<std::int32_t>(record.size()), version),
                     SettingsSide(settings)};
  return TransferCalculationRecord(&read);
}

TEST(CalculationRecords, AParameterRoundTripsThroughBothForms) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(-2.5);
  SetParameterSettings(p, ParameterSettingsView{-4, 4, 2, 3, 0.5, false, 1});
  const CalculationData& data = *Calculation(p);

  for (std::int32_t version : {kCurrentTransferFormat, kHandheldTransferFormat}) {
    TransferBlock size{kTransferSizeQuery, 0, ObjectTransferSide(p), BufferTransferSide(kTransferSideStream, nullptr, -1, version)};
    ASSERT_EQ(TransferCalculationRecord(&size), kResultSuccess);
    const std::int32_t expected = version == kHandheldTransferFormat ? 4 + 2 * data.definition.tokenCount
                                                                     : 12 + 48 + 2 * data.definition.tokenCount;
    ASSERT_EQ(size.destination.length, expected);
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(expected), 0xEE);
    TransferBlock write{kTransferCopy, 0, ObjectTransferSide(p), BufferTransferSide(kTransferSideStream, stream.data(), -1, version)};
    ASSERT_EQ(TransferCalculationRecord(&write), kResultSuccess);

    CalculationSettings settings{};
    ASSERT_EQ(ReadRecord(stream, &settings, version), kResultSuccess);
    EXPECT_EQ(settings.form, kFormCalculation);
    ASSERT_EQ(settings.tokenCount, data.definition.tokenCount);
    EXPECT_EQ(std::memcmp(settings.tokens, data.definition.tokens, 2 * static_cast<std::size_t>(settings.tokenCount)), 0);
    if (version == kCurrentTransferFormat) {
      EXPECT_EQ(GetLittleU16(stream.data() + 12 + 4), data.parameter.motionFlags);
      EXPECT_EQ(settings.parameter.motionFlags, data.parameter.motionFlags);
      EXPECT_EQ(settings.parameter.minimum, -4);
      EXPECT_EQ(settings.parameter.maximum, 4);
      EXPECT_EQ(settings.parameter.rate, 2);
      EXPECT_EQ(settings.parameter.period, 3);
      EXPECT_EQ(settings.parameter.keyboardStep, 0.5);
    } else {
      // The handheld form keeps no settings.
      EXPECT_EQ(settings.parameter.keyboardStep, 0);
    }
    FreeCalculationSettings(&settings);
  }
}

TEST(CalculationRecords, ShorterLongerAndNewerFixedParts) {
  const std::vector<std::uint16_t> tokens = {2, kTokenTimes, kTokenPi};
  struct Case {
    std::uint32_t fixedLength;
    std::uint16_t form;
    ResultCode result;
    bool settingsRead;
  };
  const Case cases[] = {
      {48, 4, kResultSuccess, true},
      {40, 4, kResultSuccess, false},  // flag word and settings read as zero
      {4, 4, kResultSuccess, false},
      {56, 4, kStoredRecordShorter, true},  // cut to 48, notice 3
      {48, 5, kResultObjectNotRecognised, true},
      {3, 4, kStoredRecordDamaged, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> record = StoredRecord(c.fixedLength, c.form, tokens, 3);
    CalculationSettings settings{};
    EXPECT_EQ(ReadRecord(record, &settings), c.result) << c.fixedLength;
    if (IsFatalResult(c.result)) {
      EXPECT_EQ(settings.tokens, nullptr);
      continue;
    }
    ASSERT_EQ(settings.tokenCount, 3) << c.fixedLength;
    EXPECT_EQ(settings.tokens[2], kTokenPi);
    EXPECT_EQ(settings.form, c.form);
    EXPECT_EQ(settings.parameter.motionFlags, c.settingsRead ? 6u : 0u) << c.fixedLength;
    EXPECT_EQ(settings.parameter.keyboardStep, c.settingsRead ? 0.5 : 0) << c.fixedLength;
    EXPECT_EQ(settings.parameter.period, c.settingsRead ? 3 : 0) << c.fixedLength;
    FreeCalculationSettings(&settings);
  }
}

TEST(CalculationRecords, DamagedRecordsAreNeverReadPastTheirEnd) {
  const std::vector<std::uint16_t> tokens = {1, kTokenPlus, 2};
  // More tokens announced than the record holds.
  std::vector<std::uint8_t> record = StoredRecord(48, 4, tokens, 4);
  CalculationSettings settings{};
  EXPECT_EQ(ReadRecord(record, &settings), kStoredRecordDamaged);
  EXPECT_EQ(settings.tokens, nullptr);
  // A wrong tag, and a total length beyond the bytes there.
  record = StoredRecord(48, 4, tokens, 3);
  PutLittleU32(record.data(), kCalculationRecordTag + 1);
  EXPECT_EQ(ReadRecord(record, &settings), kStoredRecordDamaged);
  record = StoredRecord(48, 4, tokens, 3);
  record.pop_back();
  EXPECT_EQ(ReadRecord(record, &settings), kStoredRecordDamaged);
  // A handheld record announcing more tokens than follow, and one without its count.
  std::vector<std::uint8_t> handheld = {4, 0, 3, 0, 1, 0, 0, 0x10};
  EXPECT_EQ(ReadRecord(handheld, &settings, kHandheldTransferFormat), kStoredRecordDamaged);
  handheld.resize(3);
  EXPECT_EQ(ReadRecord(handheld, &settings, kHandheldTransferFormat), kStoredRecordDamaged);
  EXPECT_EQ(settings.tokens, nullptr);
}

TEST(CalculationRecords, MemoryAndHandheldFormsConvertIntoEachOther) {
  const std::vector<std::uint16_t> tokens = {7, kTokenDivide, 2};
  std::vector<std::uint8_t> record = StoredRecord(56, 4, tokens, 3);
  // Stream to memory: normalised to this program's 48-byte fixed part.
  std::vector<std::uint8_t> memory(12 + 48 + 6, 0);
  TransferBlock toMemory{kTransferCopy, 0,
                         BufferTransferSide(kTransferSideStream, record.data(), static_cast<std::int32_t>(record.size())),
                         BufferTransferSide(kTransferSideMemory, memory.data(), -1)};
  EXPECT_EQ(TransferCalculationRecord(&toMemory), kStoredRecordShorter);
  EXPECT_EQ(GetLittleU32(memory.data() + 4), 66u);
  EXPECT_EQ(GetLittleU32(memory.data() + 8), 48u);
  // Memory to the handheld form: form, count and tokens only.
  std::vector<std::uint8_t> handheld(4 + 6, 0);
  TransferBlock toHandheld{kTransferCopy, 0, BufferTransferSide(kTransferSideMemory, memory.data(), -1),
                           BufferTransferSide(kTransferSideStream, handheld.data(), -1, kHandheldTransferFormat)};
  ASSERT_EQ(TransferCalculationRecord(&toHandheld), kResultSuccess);
  EXPECT_EQ(handheld, (std::vector<std::uint8_t>{4, 0, 3, 0, 7, 0, 0x03, 0x10, 2, 0}));
  // And back to memory: a zeroed fixed part with the form and count.
  std::vector<std::uint8_t> back(66, 0xEE);
  TransferBlock fromHandheld{kTransferCopy, 0,
                             BufferTransferSide(kTransferSideStream, handheld.data(), 10, kHandheldTransferFormat),
                             BufferTransferSide(kTransferSideMemory, back.data(), -1)};
  ASSERT_EQ(TransferCalculationRecord(&fromHandheld), kResultSuccess);
  EXPECT_EQ(GetLittleU16(back.data() + 12), 3);
  EXPECT_EQ(GetLittleU16(back.data() + 14), 4);
  for (int i = 16; i < 60; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(GetLittleU16(back.data() + 62), kTokenDivide);
}

TEST(CalculationRecords, OutOfMemoryForTheTokensGives100) {
  std::vector<std::uint8_t> record = StoredRecord(48, 4, {1}, 1);
  CalculationSettings settings{};
  FailingAllocator allocator;
  allocator.FailNext(1);
  EXPECT_EQ(ReadRecord(record, &settings), kResultOutOfMemory);
  allocator.Heal();
  EXPECT_EQ(settings.tokens, nullptr);
}

}  // namespace
