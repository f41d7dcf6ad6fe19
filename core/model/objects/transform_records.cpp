#include "core/model/objects/transform_records.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/model/sketch/preferences.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_record.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/units.h"
#include "core/services/records.h"

namespace {

constexpr std::uint32_t kHeaderSize = 4;
constexpr ResultCode kUnknownStreamCode = 9;
// Version-1 distances are in this fraction of an inch.
constexpr double kVersion1PerInch = 96;
constexpr std::uint32_t kVersion1AngleSize = 16;
constexpr std::uint32_t kVersion1DistanceSize = 8;

bool IsVersion1(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion == kHandheldTransferFormat;
}

double ReadDouble(const std::uint8_t* at) {
  double value;
  CopyEightByteRecords(&value, at, 1);
  return value;
}

void WriteDouble(std::uint8_t* at, double value) { CopyEightByteRecords(at, &value, 1); }

std::int32_t ReadNative(const std::uint8_t* at) {
  std::int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteNative(std::uint8_t* at, std::int32_t value) { std::memcpy(at, &value, sizeof value); }

double PixelsPerInch() {
  const double ppi = PixelsPerUnit[kUnitInches];
  return ppi > 0 ? ppi : kVersion1PerInch;
}

// The screen angle of a version-1 vector, negated to the user's counter-clockwise sense.
double Version1Angle(double sine, double cosine) {
  if (cosine == 0) return sine > 0 ? -kGeometryHalfPi : (sine < 0 ? kGeometryHalfPi : 0);
  double angle = -std::atan(sine / cosine);
  if (cosine < 0) angle += sine > 0 ? -kGeometryPi : kGeometryPi;
  return angle;
}

void ConvertAngleField(std::uint8_t* live, std::uint8_t* stream, bool version1, bool towardsLive) {
  if (!towardsLive) {
    CopyEightByteRecords(stream, live, version1 ? 2 : 3);
    if (!version1) {
      PutLittleU32(stream + 24, static_cast<std::uint32_t>(ReadNative(live + 24)));
      PutLittleU32(stream + 28, 0);
    }
    return;
  }
  if (version1) {
    CopyEightByteRecords(live, stream, 2);
    const std::int32_t unit = SketchAngleUnit();
    double angle = Version1Angle(ReadDouble(live), ReadDouble(live + 8));
    if (unit != kAngleRadians) angle *= kDegreesPerRadian;
    std::memcpy(live + 16, &angle, sizeof angle);
    WriteNative(live + 24, unit);
  } else {
    CopyEightByteRecords(live, stream, 3);
    WriteNative(live + 24, static_cast<std::int32_t>(GetLittleU32(stream + 24)));
  }
  WriteNative(live + 28, 0);
}

// negate: a version-1 vertical distance, held downward on the screen.
void ConvertDistanceField(std::uint8_t* live, std::uint8_t* stream, bool version1, bool negate, bool towardsLive) {
  const double sign = negate ? -1 : 1;
  if (!towardsLive) {
    double pixels;
    std::memcpy(&pixels, live, sizeof pixels);
    if (version1) {
      WriteDouble(stream, sign * pixels * kVersion1PerInch / PixelsPerInch());
      return;
    }
    CopyEightByteRecords(stream, live, 2);
    PutLittleU32(stream + 16, static_cast<std::uint32_t>(ReadNative(live + 16)));
    PutLittleU32(stream + 20, 0);
    return;
  }
  double pixels;
  double value;
  std::int32_t unit;
  if (version1) {
    pixels = sign * ReadDouble(stream) * PixelsPerInch() / kVersion1PerInch;
    value = PixelsToSketchLength(pixels);
    unit = SketchLengthUnit();
  } else {
    value = ReadDouble(stream + 8);
    unit = static_cast<std::int32_t>(GetLittleU32(stream + 16));
    pixels = LengthToPixels(value, unit);
  }
  std::memcpy(live, &pixels, sizeof pixels);
  std::memcpy(live + 8, &value, sizeof value);
  WriteNative(live + 16, unit);
  WriteNative(live + 20, 0);
}

std::uint32_t StreamBlockSize(std::int32_t kind, bool version1) {
  const TransformKindRow& row = TransformKindTable[kind];
  return 4 * static_cast<std::uint32_t>(version1 ? row.version1Words : row.liveWords);
}

}  // namespace

void ConvertTransformParameterFields(std::uint8_t* destination, const std::uint8_t* source, std::int32_t kind,
                                     bool version1, bool towardsLive) {
  const std::uint32_t flags = TransformKindTable[kind].flags;
  // The converters read one side and write the other; both walk the fields in bit order.
  std::uint8_t* live = towardsLive ? destination : const_cast<std::uint8_t*>(source);
  std::uint8_t* stream = towardsLive ? const_cast<std::uint8_t*>(source) : destination;
  if ((flags & kStoredAngle) != 0) {
    ConvertAngleField(live, stream, version1, towardsLive);
    live += kStoredAngleSize;
    stream += version1 ? kVersion1AngleSize : kStoredAngleSize;
  }
  if ((flags & kStoredRatio) != 0) {
    CopyEightByteRecords(towardsLive ? live : stream, towardsLive ? stream : live, 1);
    live += kStoredRatioSize;
    stream += kStoredRatioSize;
  }
  for (const std::uint32_t bit : {kStoredHorizontal, kStoredVertical}) {
    if ((flags & bit) == 0) continue;
    // Both kinds that store a vertical distance held it downward in version 1.
    const bool negate = version1 && bit == kStoredVertical;
    ConvertDistanceField(live, stream, version1, negate, towardsLive);
    live += kStoredDistanceSize;
    stream += version1 ? kVersion1DistanceSize : kStoredDistanceSize;
  }
}

ResultCode ConvertTransformParameters(TransferBlock* block, std::int32_t kind) {
  if (kind < 0 || kind >= kTransformKindCount) return kStoredRecordDamaged;
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  const bool fromStream = source.kind == kTransferSideStream;
  const bool toStream = destination.kind == kTransferSideStream;
  const bool version1 = IsVersion1(fromStream ? source : destination);
  const std::uint32_t liveSize = StreamBlockSize(kind, false);
  const std::uint32_t streamSize = StreamBlockSize(kind, version1);
  if (block->operation == kTransferSizeQuery) {
    const std::uint32_t size = destination.kind == kTransferSideObject ? liveSize
                               : toStream                              ? streamSize + kHeaderSize
                                                                       : liveSize + kHeaderSize;
    destination.length = static_cast<std::int32_t>(size);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;

  // The source's construction and block.
  std::int32_t construction;
  const std::uint8_t* data;
  std::uint32_t offered;
  const std::uint32_t wanted = fromStream ? streamSize : liveSize;
  if (source.kind == kTransferSideObject) {
    const ObjectRecord* object = source.object;
    if (object == nullptr || object->data == 0 || PointerListData(object->data) == nullptr) return kNoObjectData;
    construction = object->constructionIndex;
    data = reinterpret_cast<const std::uint8_t*>(PointerListData(object->data));
    offered = static_cast<std::uint32_t>(PointerListLength(object->data) * sizeof(PoolWord));
  } else {
    const bool lengthKnown = fromStream || source.length >= 0;
    if (lengthKnown && StreamSourceRemaining(&source) < kHeaderSize) return kStoredRecordDamaged;
    if (fromStream) {
      const std::uint32_t code = version1 ? source.cursor[0] : GetLittleU16(source.cursor);
      construction = ConstructionStreamCode(code);
      if (construction == kUnknownConstruction) return kUnknownStreamCode;
    } else {
      construction = GetLittleU16(source.cursor);
    }
    data = source.cursor + kHeaderSize;
    offered = lengthKnown ? StreamSourceRemaining(&source) - kHeaderSize : wanted;
  }
  ResultCode result = kResultSuccess;
  if (fromStream && offered < wanted) RaiseResult(&result, kStoredRecordShorter);
  if (fromStream && offered > wanted) RaiseResult(&result, kStoredRecordLonger);
  // A short record is read as far as it goes, the rest as zeros.
  const StoredRecordView view(data, offered, wanted);
  if (view.Status() != kResultSuccess) return view.Status();

  std::uint8_t* target;
  if (destination.kind == kTransferSideObject) {
    const std::uint32_t words = liveSize / sizeof(PoolWord);
    PointerList handle = 0;
    if (!PointerListNew(words, words, &handle)) return kResultOutOfMemory;
    target = reinterpret_cast<std::uint8_t*>(PointerListData(handle));
    std::memset(target, 0, liveSize);
    destination.dataHandle = handle;
  } else {
    std::uint8_t* header = destination.cursor;
    std::memset(header, 0, kHeaderSize);
    if (!toStream) {
      PutLittleU16(header, static_cast<std::uint16_t>(construction));
    } else {
      const std::uint32_t code = IsConstructionIndex(construction) ? ConstructionDescriptorTable[construction].storedCode
                                                                   : static_cast<std::uint32_t>(kUnknownConstruction);
      if (version1) {
        header[0] = static_cast<std::uint8_t>(code);
        header[1] = static_cast<std::uint8_t>(streamSize);
      } else {
        PutLittleU16(header, static_cast<std::uint16_t>(code));
      }
    }
    target = destination.cursor + kHeaderSize;
  }
  if (fromStream != toStream) {
    ConvertTransformParameterFields(target, view.Bytes(), kind, version1, fromStream);
  } else {
    std::memcpy(target, view.Bytes(), liveSize);
  }
  AdvanceTransferCursors(block, liveSize + kHeaderSize, streamSize + kHeaderSize);
  return result;
}
