#include "core/expr/calculation_records.h"

#include <bit>
#include <cstring>

#include "core/expr/calculation_objects.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// A record's contents, whichever form it came in; tokens are little-endian bytes in the record.
struct RecordFields {
  ExpressionForm form;
  std::uint32_t tokenCount;
  ParameterSettings parameter;
  const std::uint8_t* tokenBytes;
};

double GetLittleDouble(const std::uint8_t* at) {
  return std::bit_cast<double>(GetLittleU32(at) | (std::uint64_t{GetLittleU32(at + 4)} << 32));
}

void PutLittleDouble(std::uint8_t* at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  PutLittleU32(at, static_cast<std::uint32_t>(bits));
  PutLittleU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

bool IsHandheld(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion == kHandheldTransferFormat;
}

std::uint32_t RecordSize(std::uint32_t tokenCount, bool handheld) {
  return (handheld ? kHandheldCalculationHeader : kClassDataHeaderSize + kCalculationFixedLength) + 2 * tokenCount;
}

// What a side offers to read: its length, or for memory of unknown length, whatever the record
// says (memory built by this program).
std::int32_t Available(const TransferSide& side) {
  if (side.kind == kTransferSideStream) return static_cast<std::int32_t>(StreamSourceRemaining(&side));
  return side.length;
}

ResultCode ParseRecord(const TransferSide& source, RecordFields* fields) {
  *fields = RecordFields{};
  const std::uint8_t* record = source.cursor;
  const std::int32_t available = Available(source);
  const bool lengthKnown = available >= 0;
  ResultCode result = kResultSuccess;
  if (IsHandheld(source)) {
    if (record == nullptr || (lengthKnown && available < static_cast<std::int32_t>(kHandheldCalculationHeader))) {
      return kStoredRecordDamaged;
    }
    fields->form = GetLittleU16(record);
    fields->tokenCount = GetLittleU16(record + 2);
    fields->tokenBytes = record + kHandheldCalculationHeader;
    if (lengthKnown && RecordSize(fields->tokenCount, true) > static_cast<std::uint32_t>(available)) {
      return kStoredRecordDamaged;
    }
  } else {
    const std::uint8_t* fixed = nullptr;
    std::uint32_t fixedLength = 0;
    const std::uint8_t* variable = nullptr;
    std::uint32_t variableLength = 0;
    const ResultCode framing = GetChunkParts(record, available, kCalculationRecordTag, true, &fixed, &fixedLength,
                                             &variable, &variableLength);
    if (framing != kResultSuccess || fixedLength < 4) return kStoredRecordDamaged;
    fields->tokenCount = GetLittleU16(fixed);
    fields->form = GetLittleU16(fixed + 2);
    // A shorter fixed part than ours keeps only its count and form; a longer one is cut to ours.
    if (fixedLength >= kCalculationFixedLength) {
      fields->parameter.motionFlags = GetLittleU16(fixed + 4);
      fields->parameter.keyboardStep = GetLittleDouble(fixed + 8);
      fields->parameter.minimum = GetLittleDouble(fixed + 16);
      fields->parameter.maximum = GetLittleDouble(fixed + 24);
      fields->parameter.rate = GetLittleDouble(fixed + 32);
      fields->parameter.period = GetLittleDouble(fixed + 40);
    }
    if (fixedLength > kCalculationFixedLength) RaiseResult(&result, kStoredRecordShorter);
    // The tokens it announces must all be there.
    if (std::uint64_t{2} * fields->tokenCount > variableLength) return kStoredRecordDamaged;
    fields->tokenBytes = variable;
  }
  if (fields->form < 0 || fields->form > kFormCalculation) RaiseResult(&result, kResultObjectNotRecognised);
  return result;
}

RecordFields FieldsOfObject(const ObjectRecord* object, std::uint8_t* tokenBytes) {
  const CalculationData* data = Calculation(object);
  const auto count = static_cast<std::uint32_t>(data->definition.tokenCount);
  for (std::uint32_t i = 0; i < count; ++i) PutLittleU16(tokenBytes + 2 * i, data->definition.tokens[i]);
  return RecordFields{data->definition.form, count, data->parameter, tokenBytes};
}

void WriteRecord(const RecordFields& fields, bool handheld, std::uint8_t* cursor) {
  const std::uint32_t tokenBytes = 2 * fields.tokenCount;
  if (handheld) {
    PutLittleU16(cursor, static_cast<std::uint16_t>(fields.form));
    PutLittleU16(cursor + 2, static_cast<std::uint16_t>(fields.tokenCount));
    std::memmove(cursor + kHandheldCalculationHeader, fields.tokenBytes, tokenBytes);
    return;
  }
  std::uint8_t* at = cursor;
  BeginChunk(&at, kCalculationRecordTag, true, kCalculationFixedLength, tokenBytes);
  PutLittleU16(at, static_cast<std::uint16_t>(fields.tokenCount));
  PutLittleU16(at + 2, static_cast<std::uint16_t>(fields.form));
  PutLittleU16(at + 4, static_cast<std::uint16_t>(fields.parameter.motionFlags & 0xFFFF));
  PutLittleU16(at + 6, 0);
  PutLittleDouble(at + 8, fields.parameter.keyboardStep);
  PutLittleDouble(at + 16, fields.parameter.minimum);
  PutLittleDouble(at + 24, fields.parameter.maximum);
  PutLittleDouble(at + 32, fields.parameter.rate);
  PutLittleDouble(at + 40, fields.parameter.period);
  std::memmove(at + kCalculationFixedLength, fields.tokenBytes, tokenBytes);
}

ResultCode ReadIntoSettings(const RecordFields& fields, CalculationSettings* settings) {
  auto* tokens = AllocCoreRecords<ExpressionToken>(fields.tokenCount > 0 ? fields.tokenCount : 1, kMemoryZeroFill);
  if (tokens == nullptr) return kResultOutOfMemory;
  for (std::uint32_t i = 0; i < fields.tokenCount; ++i) tokens[i] = GetLittleU16(fields.tokenBytes + 2 * i);
  FreeCoreMemory(settings->tokens);
  settings->form = fields.form;
  settings->tokenCount = static_cast<std::int32_t>(fields.tokenCount);
  settings->tokens = tokens;
  settings->parameter = fields.parameter;
  return kResultSuccess;
}

// A destination of known length must hold the whole record: nothing is written beyond it.
bool Fits(const TransferSide& destination, std::uint32_t tokenCount) {
  return destination.length < 0 || RecordSize(tokenCount, IsHandheld(destination)) <=
                                       static_cast<std::uint32_t>(destination.length);
}

ResultCode SizeQuery(TransferBlock* block) {
  TransferSide& destination = block->destination;
  if (destination.kind == kTransferSideObject) {
    destination.length = static_cast<std::int32_t>(sizeof(CalculationSettings));
    return kResultSuccess;
  }
  std::uint32_t count = 0;
  ResultCode result = kResultSuccess;
  if (block->source.kind == kTransferSideObject) {
    count = static_cast<std::uint32_t>(Calculation(block->source.object)->definition.tokenCount);
  } else {
    RecordFields fields{};
    result = ParseRecord(block->source, &fields);
    if (IsFatalResult(result)) return result;
    count = fields.tokenCount;
  }
  destination.length = static_cast<std::int32_t>(RecordSize(count, IsHandheld(destination)));
  return result;
}

}  // namespace

ResultCode TransferCalculationRecord(TransferBlock* block) {
  if (block->operation == kTransferSizeQuery) return SizeQuery(block);
  if (block->operation != kTransferCopy) return kResultSuccess;
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;

  if (source.kind == kTransferSideObject) {
    const auto count = static_cast<std::uint32_t>(Calculation(source.object)->definition.tokenCount);
    if (!Fits(destination, count)) return kStoredRecordDamaged;
    auto* tokenBytes = AllocCoreRecords<std::uint8_t>(2 * count + 2, 0);
    if (tokenBytes == nullptr) return kResultOutOfMemory;
    WriteRecord(FieldsOfObject(source.object, tokenBytes), IsHandheld(destination), destination.cursor);
    FreeCoreMemory(tokenBytes);
    return kResultSuccess;
  }

  RecordFields fields{};
  ResultCode result = ParseRecord(source, &fields);
  if (IsFatalResult(result)) return result;
  if (destination.kind == kTransferSideObject) {
    auto* settings = reinterpret_cast<CalculationSettings*>(TransferSidePointer(&destination, 0));
    if (settings == nullptr) return kResultOutOfMemory;
    RaiseResult(&result, ReadIntoSettings(fields, settings));
    return result;
  }
  // Between memory and a stream: the destination's form, normalised.
  if (!Fits(destination, fields.tokenCount)) return kStoredRecordDamaged;
  WriteRecord(fields, IsHandheld(destination), destination.cursor);
  return result;
}
