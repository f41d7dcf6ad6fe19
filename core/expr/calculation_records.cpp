#include "core/expr/calculation_records.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/expr/calculation_objects.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"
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

[[nodiscard]] ResultCode ParseRecord(const TransferSide& source, RecordFields* fields) {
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

[[nodiscard]] ResultCode ReadIntoSettings(const RecordFields& fields, CalculationSettings* settings) {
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
bool Fits(const TransferSide& destination, std::uint32_t tokenCount, std::int32_t offset) {
  const std::uint32_t size = static_cast<std::uint32_t>(offset) + RecordSize(tokenCount, IsHandheld(destination));
  return destination.length < 0 || size <= static_cast<std::uint32_t>(destination.length);
}

// Memory holds the measurement part as this program stores it in its documents.
TransferSide InStoredLayout(TransferSide side) {
  if (side.kind == kTransferSideMemory) {
    side.kind = kTransferSideStream;
    side.sectionVersion = kCurrentTransferFormat;
  }
  return side;
}

// Streams of the oldest formats keep the measurement part in their own layouts.
bool OlderLayout(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion <= kLastPlainTextVersion;
}

// The same side moved on by offset bytes (a source keeps what remains).
TransferSide After(TransferSide side, std::int32_t offset) {
  side.cursor += offset;
  if (side.length >= 0) side.length -= offset;
  return side;
}

// The size of an object's measurement part on the destination (a multiple of 4).
[[nodiscard]] ResultCode MeasurementSize(const TransferSide& object, const TransferSide& destination,
                                         std::int32_t* size) {
  TransferBlock query{kTransferSizeQuery, 0, object, InStoredLayout(destination)};
  query.destination.length = -1;
  const ResultCode result = TransferMeasurementRecord(&query);
  *size = query.destination.length;
  if (IsFatalResult(result)) return result;
  return *size < 0 ? kStoredRecordDamaged : result;
}

[[nodiscard]] ResultCode WriteMeasurementPart(const TransferSide& object, const TransferSide& destination,
                                              std::int32_t size) {
  TransferBlock write{kTransferCopy, 0, object, InStoredLayout(destination)};
  write.destination.length = size;
  return TransferMeasurementRecord(&write);
}

// The stored measurement part, end bytes at the source, read into settings (which then own its
// markup).
[[nodiscard]] ResultCode ReadMeasurementPart(const TransferSide& source, std::int32_t end,
                                             MeasurementSettings* settings) {
  TransferSide part = InStoredLayout(source);
  part.length = end;
  const TransferSide into =
      AttributesTransferSide(reinterpret_cast<std::uint8_t*>(settings), static_cast<std::int32_t>(sizeof *settings));
  TransferBlock read{kTransferCopy, 0, part, into};
  return TransferMeasurementRecord(&read);
}

// An object that holds nothing but a measurement part read from a record, so that the part can
// be written again in another layout.
struct StandInObject {
  ObjectRecord header;
  MeasurementData data;
};
static_assert(offsetof(StandInObject, data) == sizeof(ObjectRecord), "class data follows the header");

// Converts the measurement part between memory and a stream. Between this program's layouts the
// text record stands as it is and the part keeps its caption mode and precision (a longer part
// of a newer program is cut to ours); to or from an older layout the part is read and written
// again. With a null destination cursor only the size is answered.
[[nodiscard]] ResultCode ConvertMeasurementPart(const TransferSide& source, std::int32_t end,
                                                const TransferSide& destination, std::int32_t* size) {
  constexpr std::int32_t kPartLength = 6;
  constexpr std::int32_t kPaddedPart = 8;
  StoredTextRecord text{};
  // MeasurementRecordEnd has checked that the text record and a part of 6 bytes are there; a text
  // record without its header is written again in full.
  if (!OlderLayout(source) && !OlderLayout(destination) &&
      FindStoredTextRecord(source.cursor, end, &text) == kResultSuccess && text.framed) {
    const auto partStart = static_cast<std::int32_t>(text.size);
    *size = partStart + kPaddedPart;
    if (destination.cursor == nullptr) return end >= *size ? kResultSuccess : kStoredRecordDamaged;
    const std::uint16_t mode = GetLittleU16(source.cursor + partStart + 2);
    const std::uint16_t precision = GetLittleU16(source.cursor + partStart + 4);
    std::memmove(destination.cursor, source.cursor, static_cast<std::size_t>(partStart));
    std::uint8_t* part = destination.cursor + partStart;
    PutLittleU16(part, kPartLength);
    PutLittleU16(part + 2, mode);
    PutLittleU16(part + 4, precision);
    PutLittleU16(part + 6, 0);
    return kResultSuccess;
  }
  MeasurementSettings settings{};
  ResultCode result = ReadMeasurementPart(source, end, &settings);
  if (IsFatalResult(result)) return result;
  StandInObject standIn{};
  standIn.header.objectClass = kMeasurementClass;
  standIn.header.bounds.left = static_cast<std::int16_t>(settings.text.h);
  standIn.header.bounds.top = static_cast<std::int16_t>(settings.text.v);
  standIn.data.captionMode = settings.captionMode;
  standIn.data.precision = settings.precision;
  standIn.data.customCaption = settings.customCaption;
  const TransferSide object = ObjectTransferSide(&standIn.header);
  RaiseResult(&result, MeasurementSize(object, destination, size));
  if (!IsFatalResult(result) && destination.cursor != nullptr) {
    RaiseResult(&result, WriteMeasurementPart(object, destination, *size));
  }
  InitMeasurement(nullptr, &settings);
  return result;
}

// A stored record's calculation part, found where its measurement part ends.
[[nodiscard]] ResultCode LocateCalculationPart(const TransferSide& source, std::int32_t* end, RecordFields* fields) {
  const ResultCode located = MeasurementRecordEnd(&source, end);
  if (located != kResultSuccess) return located;
  return ParseRecord(After(source, *end), fields);
}

[[nodiscard]] ResultCode SizeQuery(TransferBlock* block) {
  TransferSide& destination = block->destination;
  if (destination.kind == kTransferSideObject) {
    destination.length = static_cast<std::int32_t>(sizeof(CalculationSettings));
    return kResultSuccess;
  }
  std::uint32_t count = 0;
  std::int32_t measurement = 0;
  ResultCode result = kResultSuccess;
  if (block->source.kind == kTransferSideObject) {
    count = static_cast<std::uint32_t>(Calculation(block->source.object)->definition.tokenCount);
    result = MeasurementSize(block->source, destination, &measurement);
  } else {
    RecordFields fields{};
    std::int32_t end = 0;
    result = LocateCalculationPart(block->source, &end, &fields);
    if (IsFatalResult(result)) return result;
    TransferSide sizeOnly = destination;
    sizeOnly.cursor = nullptr;
    RaiseResult(&result, ConvertMeasurementPart(block->source, end, sizeOnly, &measurement));
    count = fields.tokenCount;
  }
  if (IsFatalResult(result)) return result;
  destination.length = measurement + static_cast<std::int32_t>(RecordSize(count, IsHandheld(destination)));
  return result;
}

[[nodiscard]] ResultCode ReadIntoObjectSettings(const TransferSide& source, TransferSide& destination) {
  auto* settings = reinterpret_cast<CalculationSettings*>(TransferSidePointer(&destination, 0));
  if (settings == nullptr) return kResultOutOfMemory;
  RecordFields fields{};
  std::int32_t end = 0;
  ResultCode result = LocateCalculationPart(source, &end, &fields);
  if (IsFatalResult(result)) return result;
  RaiseResult(&result, ReadMeasurementPart(source, end, &settings->measurement));
  if (IsFatalResult(result)) return result;
  const ResultCode tokens = ReadIntoSettings(fields, settings);
  if (tokens != kResultSuccess) {
    InitMeasurement(nullptr, &settings->measurement);
    return tokens;
  }
  return result;
}

}  // namespace

[[nodiscard]] ResultCode TransferCalculationRecord(TransferBlock* block) {
  if (block->operation == kTransferSizeQuery) return SizeQuery(block);
  if (block->operation != kTransferCopy) return kResultSuccess;
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;

  if (source.kind == kTransferSideObject) {
    const auto count = static_cast<std::uint32_t>(Calculation(source.object)->definition.tokenCount);
    std::int32_t measurement = 0;
    ResultCode result = MeasurementSize(source, destination, &measurement);
    if (IsFatalResult(result)) return result;
    if (!Fits(destination, count, measurement)) return kStoredRecordDamaged;
    auto* tokenBytes = AllocCoreRecords<std::uint8_t>(2 * count + 2, 0);
    if (tokenBytes == nullptr) return kResultOutOfMemory;
    RaiseResult(&result, WriteMeasurementPart(source, destination, measurement));
    if (!IsFatalResult(result)) {
      WriteRecord(FieldsOfObject(source.object, tokenBytes), IsHandheld(destination),
                  destination.cursor + measurement);
    }
    FreeCoreMemory(tokenBytes);
    return result;
  }

  if (destination.kind == kTransferSideObject) return ReadIntoObjectSettings(source, destination);
  // Between memory and a stream: the destination's layouts, the calculation part normalised.
  RecordFields fields{};
  std::int32_t end = 0;
  ResultCode result = LocateCalculationPart(source, &end, &fields);
  if (IsFatalResult(result)) return result;
  TransferSide sizeOnly = destination;
  sizeOnly.cursor = nullptr;
  std::int32_t measurement = 0;
  RaiseResult(&result, ConvertMeasurementPart(source, end, sizeOnly, &measurement));
  if (IsFatalResult(result)) return result;
  if (!Fits(destination, fields.tokenCount, measurement)) return kStoredRecordDamaged;
  RaiseResult(&result, ConvertMeasurementPart(source, end, destination, &measurement));
  if (!IsFatalResult(result)) WriteRecord(fields, IsHandheld(destination), destination.cursor + measurement);
  return result;
}
