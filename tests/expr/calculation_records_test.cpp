// The stream record of calculation objects: the value text's part, then the calculation's own;
// round trips in the document and the handheld form, and what damaged, shorter, longer and newer
// records give.
#include "core/expr/calculation_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/transfer/class_data_records.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"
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

// The value text's part as this program stores it: the text record (its header, position (5, 7),
// the text with its NUL padded to 4 bytes), then {part length, caption mode, precision} padded to
// 4 bytes.
std::vector<std::uint8_t> ValuePart(const std::string& text = "<0>", std::uint16_t mode = 3,
                                    std::uint16_t precision = 2, std::uint16_t partLength = 6) {
  std::vector<std::uint8_t> part(12, 0);
  const std::vector<std::uint8_t> position = {5, 0, 7, 0, static_cast<std::uint8_t>(text.size()), 0};
  part.insert(part.end(), position.begin(), position.end());
  part.insert(part.end(), text.begin(), text.end());
  part.push_back(0);
  while (part.size() % 4 != 0) part.push_back(0);
  PutLittleU32(part.data(), 2300);
  PutLittleU32(part.data() + 4, static_cast<std::uint32_t>(part.size()));
  PutLittleU32(part.data() + 8, 4);
  for (std::uint16_t word : {partLength, mode, precision}) {
    part.push_back(static_cast<std::uint8_t>(word & 0xFF));
    part.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  while (part.size() % 4 != 0) part.push_back(0);
  return part;
}
constexpr std::size_t kValuePartSize = 32;          // "<0>" in this program's layout
constexpr std::size_t kHandheldValuePartSize = 28;  // an empty plain text, the 8-byte part

// The calculation part with a fixed part of fixedLength bytes (the first 48 as this program
// writes them) and the tokens.
std::vector<std::uint8_t> CalculationPart(std::uint32_t fixedLength, std::uint16_t form,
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

std::vector<std::uint8_t> StoredRecord(std::uint32_t fixedLength, std::uint16_t form,
                                       const std::vector<std::uint16_t>& tokens, std::uint16_t announced,
                                       std::vector<std::uint8_t> value = ValuePart()) {
  const std::vector<std::uint8_t> calculation = CalculationPart(fixedLength, form, tokens, announced);
  value.insert(value.end(), calculation.begin(), calculation.end());
  return value;
}

// Nothing of a record that failed to read stays with the settings.
void ExpectNothingHeld(const CalculationSettings& settings) {
  EXPECT_EQ(settings.tokens, nullptr);
  EXPECT_EQ(settings.measurement.text.markup, nullptr);
  EXPECT_EQ(settings.measurement.customCaption, nullptr);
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
    const bool handheld = version == kHandheldTransferFormat;
    const std::size_t value = handheld ? kHandheldValuePartSize : kValuePartSize;
    const std::int32_t expected = static_cast<std::int32_t>(value) + (handheld ? 4 + 2 * data.definition.tokenCount
                                                                               : 12 + 48 + 2 * data.definition.tokenCount);
    ASSERT_EQ(size.destination.length, expected);
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(expected), 0xEE);
    TransferBlock write{kTransferCopy, 0, ObjectTransferSide(p), BufferTransferSide(kTransferSideStream, stream.data(), -1, version)};
    ASSERT_EQ(TransferCalculationRecord(&write), kResultSuccess);

    // The value text's part first: the text record's header, its position, an empty text, then
    // caption mode 3 and the precision, or in the handheld layout the name shown and the precision.
    EXPECT_EQ(GetLittleU32(stream.data()), 2300u);
    EXPECT_EQ(GetLittleU32(stream.data() + 8), 4u);
    const std::uint8_t* text = stream.data() + 12;
    EXPECT_EQ(GetLittleU16(text), static_cast<std::uint16_t>(p->bounds.left));
    EXPECT_EQ(GetLittleU16(text + 2), static_cast<std::uint16_t>(p->bounds.top));
    if (handheld) {
      EXPECT_EQ(GetLittleU32(stream.data() + 4), 20u);
      EXPECT_EQ(std::vector<std::uint8_t>(text + 4, text + 16), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0}));
      EXPECT_EQ(GetLittleU16(stream.data() + value), kFormCalculation);
    } else {
      EXPECT_EQ(GetLittleU32(stream.data() + 4), 24u);
      EXPECT_EQ(GetLittleU16(text + 4), 3);
      EXPECT_EQ(std::string(text + 6, text + 9), "<0>");
      EXPECT_EQ(std::vector<std::uint8_t>(text + 12, text + 18), (std::vector<std::uint8_t>{6, 0, 3, 0, 2, 0}));
      EXPECT_EQ(GetLittleU32(stream.data() + value), kCalculationRecordTag);
    }

    CalculationSettings settings{};
    ASSERT_EQ(ReadRecord(stream, &settings, version), kResultSuccess);
    EXPECT_EQ(settings.measurement.precision, 2);
    EXPECT_EQ(settings.measurement.captionMode, handheld ? kCaptionTemplateName : kCaptionLabel);
    EXPECT_EQ(settings.form, kFormCalculation);
    ASSERT_EQ(settings.tokenCount, data.definition.tokenCount);
    EXPECT_EQ(std::memcmp(settings.tokens, data.definition.tokens, 2 * static_cast<std::size_t>(settings.tokenCount)), 0);
    if (version == kCurrentTransferFormat) {
      EXPECT_EQ(GetLittleU16(stream.data() + value + 12 + 4), data.parameter.motionFlags);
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
  CalculationSketch sketch;  // the value text's reader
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
      ExpectNothingHeld(settings);
      continue;
    }
    ASSERT_EQ(settings.tokenCount, 3) << c.fixedLength;
    EXPECT_EQ(settings.tokens[2], kTokenPi);
    EXPECT_EQ(settings.form, c.form);
    EXPECT_EQ(settings.parameter.motionFlags, c.settingsRead ? 6u : 0u) << c.fixedLength;
    EXPECT_EQ(settings.parameter.keyboardStep, c.settingsRead ? 0.5 : 0) << c.fixedLength;
    EXPECT_EQ(settings.parameter.period, c.settingsRead ? 3 : 0) << c.fixedLength;
    EXPECT_EQ(settings.measurement.text.h, 5);
    EXPECT_EQ(settings.measurement.text.v, 7);
    FreeCalculationSettings(&settings);
  }
}

// The value text's part in the handheld layout: the text record (its header, position (5, 7), an
// empty text), then {text length, 0, name shown, precision}.
std::vector<std::uint8_t> HandheldValuePart() {
  return {0xFC, 0x08, 0, 0, 20, 0, 0, 0, 4, 0, 0, 0, 5, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0};
}

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(CalculationRecords, DamagedRecordsAreNeverReadPastTheirEnd) {
  CalculationSketch sketch;  // the value text's reader
  const std::vector<std::uint16_t> tokens = {1, kTokenPlus, 2};
  std::vector<std::uint8_t> wrongTag = StoredRecord(48, 4, tokens, 3);
  PutLittleU32(wrongTag.data() + kValuePartSize, kCalculationRecordTag + 1);
  std::vector<std::uint8_t> cut = StoredRecord(48, 4, tokens, 3);
  cut.pop_back();
  // A value part that says it is 6 bytes but is followed by the calculation part 2 bytes early,
  // off the 4-byte boundary.
  std::vector<std::uint8_t> misaligned = ValuePart();
  misaligned.resize(18);
  misaligned = Joined(misaligned, CalculationPart(48, 4, tokens, 3));
  std::vector<std::uint8_t> longText = StoredRecord(48, 4, tokens, 3);
  PutLittleU16(longText.data() + 4, 0xFFF0);  // a text running past the block
  struct Case {
    const char* what;
    std::vector<std::uint8_t> record;
    std::int32_t version;
  };
  const Case cases[] = {
      {"more tokens announced than there are", StoredRecord(48, 4, tokens, 4), kCurrentTransferFormat},
      {"a wrong tag", wrongTag, kCurrentTransferFormat},
      {"a total length beyond the bytes there", cut, kCurrentTransferFormat},
      {"no room for the text's length", {5, 0, 7, 0, 3}, kCurrentTransferFormat},
      {"a text beyond the block", longText, kCurrentTransferFormat},
      {"a value part shorter than its fields", StoredRecord(48, 4, tokens, 3, ValuePart("<0>", 3, 2, 4)), kCurrentTransferFormat},
      {"a value part beyond the block", StoredRecord(48, 4, tokens, 3, ValuePart("<0>", 3, 2, 400)), kCurrentTransferFormat},
      {"a value part alone", ValuePart(), kCurrentTransferFormat},
      {"a calculation part off its boundary", misaligned, kCurrentTransferFormat},
      {"a handheld record announcing more tokens than follow",
       Joined(HandheldValuePart(), {4, 0, 3, 0, 1, 0, 0, 0x10}), kHandheldTransferFormat},
      {"a handheld record without its count", Joined(HandheldValuePart(), {4, 0, 3}), kHandheldTransferFormat},
      {"a handheld value part cut short", {5, 0, 7, 0, 0, 0, 0, 0, 0, 0}, kHandheldTransferFormat},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> record = c.record;
    CalculationSettings settings{};
    EXPECT_EQ(ReadRecord(record, &settings, c.version), kStoredRecordDamaged) << c.what;
    ExpectNothingHeld(settings);
    // Converting it into memory is refused the same way, and so is the size query.
    std::vector<std::uint8_t> memory(256, 0);
    TransferBlock convert{kTransferCopy, 0,
                          BufferTransferSide(kTransferSideStream, record.data(), static_cast<std::int32_t>(record.size()), c.version),
                          BufferTransferSide(kTransferSideMemory, memory.data(), static_cast<std::int32_t>(memory.size()))};
    EXPECT_EQ(TransferCalculationRecord(&convert), kStoredRecordDamaged) << c.what;
    convert.operation = kTransferSizeQuery;
    EXPECT_EQ(TransferCalculationRecord(&convert), kStoredRecordDamaged) << c.what;
  }
}

// Memory holds the record as documents do; the handheld form keeps form, count and tokens of the
// calculation part and its own layout of the value text's part.
TEST(CalculationRecords, MemoryAndHandheldFormsConvertIntoEachOther) {
  CalculationSketch sketch;  // the value text's reader and writer
  const std::vector<std::uint16_t> tokens = {7, kTokenDivide, 2};
  std::vector<std::uint8_t> record = StoredRecord(56, 4, tokens, 3);
  auto convert = [](std::vector<std::uint8_t>& from, std::int32_t fromKind, std::int32_t fromVersion,
                    std::int32_t toKind, std::int32_t toVersion, std::vector<std::uint8_t>* to) {
    TransferBlock size{kTransferSizeQuery, 0,
                       BufferTransferSide(fromKind, from.data(), static_cast<std::int32_t>(from.size()), fromVersion),
                       BufferTransferSide(toKind, nullptr, -1, toVersion)};
    const ResultCode sized = TransferCalculationRecord(&size);
    if (IsFatalResult(sized)) return sized;
    to->assign(static_cast<std::size_t>(size.destination.length), 0xEE);
    TransferBlock copy{kTransferCopy, 0,
                       BufferTransferSide(fromKind, from.data(), static_cast<std::int32_t>(from.size()), fromVersion),
                       BufferTransferSide(toKind, to->data(), static_cast<std::int32_t>(to->size()), toVersion)};
    return TransferCalculationRecord(&copy);
  };
  // Stream to memory: the value part as it is, the calculation part normalised to 48 bytes.
  std::vector<std::uint8_t> memory;
  ASSERT_EQ(convert(record, kTransferSideStream, kCurrentTransferFormat, kTransferSideMemory, 0, &memory),
            kStoredRecordShorter);
  ASSERT_EQ(memory.size(), kValuePartSize + 66);
  EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + kValuePartSize), ValuePart());
  EXPECT_EQ(GetLittleU32(memory.data() + kValuePartSize + 4), 66u);
  EXPECT_EQ(GetLittleU32(memory.data() + kValuePartSize + 8), 48u);
  // A value part longer than ours (a newer program's) is cut to ours in memory.
  std::vector<std::uint8_t> longer = ValuePart("<0>", 3, 2, 10);
  longer.resize(kValuePartSize + 4, 0);
  std::vector<std::uint8_t> newer = StoredRecord(48, 4, tokens, 3, longer);
  std::vector<std::uint8_t> cutToOurs;
  ASSERT_EQ(convert(newer, kTransferSideStream, kCurrentTransferFormat, kTransferSideMemory, 0, &cutToOurs),
            kResultSuccess);
  EXPECT_EQ(cutToOurs, StoredRecord(48, 4, tokens, 3));
  // A value part as this program first stored it, without the text record's header, comes into
  // memory in the layout of today.
  std::vector<std::uint8_t> earlier = {5, 0, 7, 0, 3, 0, '<', '0', '>', 0, 0, 0, 6, 0, 3, 0, 2, 0, 0, 0};
  const std::vector<std::uint8_t> calculation = CalculationPart(48, 4, tokens, 3);
  earlier.insert(earlier.end(), calculation.begin(), calculation.end());
  std::vector<std::uint8_t> framed;
  ASSERT_EQ(convert(earlier, kTransferSideStream, kCurrentTransferFormat, kTransferSideMemory, 0, &framed),
            kResultSuccess);
  EXPECT_EQ(framed, StoredRecord(48, 4, tokens, 3));
  // Memory to the handheld form: the name shown, the precision, then form, count and tokens.
  std::vector<std::uint8_t> handheld;
  ASSERT_EQ(convert(memory, kTransferSideMemory, 0, kTransferSideStream, kHandheldTransferFormat, &handheld),
            kResultSuccess);
  EXPECT_EQ(handheld, Joined(HandheldValuePart(), {4, 0, 3, 0, 7, 0, 0x03, 0x10, 2, 0}));
  // And back to memory: the name shown reads as caption mode 0; a zeroed fixed part with the
  // form and count.
  std::vector<std::uint8_t> back;
  ASSERT_EQ(convert(handheld, kTransferSideStream, kHandheldTransferFormat, kTransferSideMemory, 0, &back),
            kResultSuccess);
  ASSERT_EQ(back.size(), kValuePartSize + 66);
  EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + kValuePartSize), ValuePart("<0>", 0));
  EXPECT_EQ(GetLittleU16(back.data() + kValuePartSize + 12), 3);
  EXPECT_EQ(GetLittleU16(back.data() + kValuePartSize + 14), 4);
  for (std::size_t i = kValuePartSize + 16; i < kValuePartSize + 60; ++i) EXPECT_EQ(back[i], 0) << i;
  EXPECT_EQ(GetLittleU16(back.data() + kValuePartSize + 62), kTokenDivide);
}

// Every allocation of a read can fail: each failure gives 100 and leaves the settings holding
// nothing, until the read succeeds.
TEST(CalculationRecords, OutOfMemoryWhileReadingGives100AndHoldsNothing) {
  CalculationSketch sketch;
  std::vector<std::uint8_t> record = StoredRecord(48, 4, {1}, 1, ValuePart("<T'Total'>", kCaptionCustom));
  bool succeeded = false;
  for (int request = 1; request < 50 && !succeeded; ++request) {
    CalculationSettings settings{};
    ResultCode result = -1;
    {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      result = ReadRecord(record, &settings);
    }
    if (result == kResultSuccess) {
      succeeded = true;
      EXPECT_EQ(settings.measurement.captionMode, kCaptionCustom);
      EXPECT_NE(settings.measurement.customCaption, nullptr);
      EXPECT_EQ(settings.tokenCount, 1);
      FreeCalculationSettings(&settings);
      continue;
    }
    EXPECT_EQ(result, kResultOutOfMemory) << request;
    ExpectNothingHeld(settings);
  }
  EXPECT_TRUE(succeeded);
}

// Records of the plain-text formats: the value part's own length field says where the
// calculation part starts; the caption mode comes from the name-shown flag and the stored text.
TEST(CalculationRecords, PlainTextFormatsGiveTheirCaptionModes) {
  CalculationSketch sketch;
  struct Case {
    const char* text;
    std::uint16_t nameShown;
    std::uint16_t precision;
    std::int32_t mode;
    std::int32_t readPrecision;
    const char* caption;  // in mode 2
  };
  const Case cases[] = {
      {"Total = ", 0, 3, kCaptionCustom, 3, "Total"},
      {" = ", 0, 7, kCaptionNoName, 5, nullptr},
      {"", 1, 2, kCaptionTemplateName, 2, nullptr},
  };
  for (const Case& c : cases) {
    // Version 2: {part length 10, text length, 0, name shown, precision}.
    std::vector<std::uint8_t> value = {5, 0, 7, 0, static_cast<std::uint8_t>(std::strlen(c.text)), 0};
    value.insert(value.end(), c.text, c.text + std::strlen(c.text));
    value.push_back(0);
    while (value.size() % 4 != 0) value.push_back(0);
    for (std::uint16_t word : {std::uint16_t{10}, static_cast<std::uint16_t>(std::strlen(c.text)), std::uint16_t{0},
                               c.nameShown, c.precision}) {
      value.push_back(static_cast<std::uint8_t>(word & 0xFF));
      value.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    while (value.size() % 4 != 0) value.push_back(0);
    std::vector<std::uint8_t> record = StoredRecord(48, 4, {2}, 1, value);
    CalculationSettings settings{};
    ASSERT_EQ(ReadRecord(record, &settings, 2), kResultSuccess) << c.text;
    EXPECT_EQ(settings.measurement.captionMode, c.mode) << c.text;
    EXPECT_EQ(settings.measurement.precision, c.readPrecision) << c.text;
    ASSERT_EQ(settings.tokenCount, 1) << c.text;
    EXPECT_EQ(settings.tokens[0], 2);
    if (c.caption != nullptr) {
      ASSERT_NE(settings.measurement.customCaption, nullptr);
      EXPECT_EQ(PlainText(settings.measurement.customCaption), c.caption);
    } else {
      EXPECT_EQ(settings.measurement.customCaption, nullptr);
    }
    FreeCalculationSettings(&settings);
  }
}

// Memory running out while a calculation is written gives 100 at every step and leaves the
// object's value text as it was.
TEST(CalculationRecords, OutOfMemoryWhileWritingGives100AndKeepsTheText) {
  CalculationSketch sketch;
  ObjectRecord* p = sketch.Parameter(2);
  ASSERT_NE(p, nullptr);
  SetValueCaptionMode(p, kCaptionCustom, MarkupFromPlainText("Width", 5, false));
  const std::string shown = PlainText(Measurement(p)->text.markup, kMarkupWriteChosenOnly);
  EXPECT_EQ(shown, "Width = 2.00");
  TransferBlock size{kTransferSizeQuery, 0, ObjectTransferSide(p), BufferTransferSide(kTransferSideStream, nullptr, -1)};
  ASSERT_EQ(TransferCalculationRecord(&size), kResultSuccess);
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(size.destination.length), 0);
  TransferBlock whole{kTransferCopy, 0, ObjectTransferSide(p),
                      BufferTransferSide(kTransferSideStream, expected.data(), size.destination.length)};
  ASSERT_EQ(TransferCalculationRecord(&whole), kResultSuccess);
  bool completed = false;
  for (int request = 1; request < 50 && !completed; ++request) {
    std::vector<std::uint8_t> stream(expected.size(), 0);
    TransferBlock write{kTransferCopy, 0, ObjectTransferSide(p),
                        BufferTransferSide(kTransferSideStream, stream.data(), size.destination.length)};
    ResultCode result = -1;
    {
      FailingAllocator allocator;
      allocator.FailOnlyRequest(request);
      result = TransferCalculationRecord(&write);
      completed = allocator.Failures() == 0;
    }
    EXPECT_EQ(result, completed ? kResultSuccess : kResultOutOfMemory) << request;
    if (completed) {
      EXPECT_EQ(stream, expected);
    }
    EXPECT_EQ(PlainText(Measurement(p)->text.markup, kMarkupWriteChosenOnly), shown) << request;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
