/*
 * Carries the parameters of a transformation object between their live form in memory and their
 * stored form in a stream, in the version-1 layout or the current one. ConvertTransformParameters
 * answers size queries and runs copies: it finds the construction and the source bytes, prepares
 * the destination and its header, then hands the block to ConvertTransformParameterFields. That
 * routine walks kStoredFields and calls one converter for each field the kind's flags name. Sizes
 * and flags both come from the kind's row in TransformKindTable, so the two must agree for every
 * kind.
 */
#include "core/model/objects/transform_records.h"

#include <cmath>
#include <cstring>

#include "core/model/sketch/preferences.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_record.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/units.h"
#include "core/foundation/records.h"

namespace {

// Precedes the block everywhere but in an object: a construction code or index, and in version 1
// also the block's size in the second byte.
constexpr std::uint32_t kHeaderSize = 4;
constexpr ResultCode kUnknownStreamCode = 9;
// Version-1 distances are in this fraction of an inch.
constexpr double kVersion1PerInch = 96;
constexpr std::uint32_t kVersion1AngleSize = 16;
constexpr std::uint32_t kVersion1DistanceSize = 8;

// The version number counts only on a stream side; blocks in memory are in the live form whatever
// it says.
bool IsVersion1(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion == kHandheldTransferFormat;
}

double ReadDouble(const std::uint8_t* at) {
  double value;
  CopyEightByteRecords(&value, at, 1);
  return value;
}

void WriteDouble(std::uint8_t* at, double value) { CopyEightByteRecords(at, &value, 1); }

// Live integers are in the machine's own byte order, unlike the stream's, which go through the
// little-endian routines. memcpy makes no demand on the alignment of the address.
std::int32_t ReadNative(const std::uint8_t* at) {
  std::int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteNative(std::uint8_t* at, std::int32_t value) { std::memcpy(at, &value, sizeof value); }

// A missing or non-positive scale falls back to 96, which makes the version-1 conversion a factor
// of 1 and keeps the division in ConvertDistanceParameter away from zero.
double PixelsPerInch() {
  const double ppi = PixelsPerUnit[kUnitInches];
  return ppi > 0 ? ppi : kVersion1PerInch;
}

// The screen angle of a version-1 vector, negated to the user's counter-clockwise sense.
double Version1Angle(double sine, double cosine) {
  // An upright vector has no quotient to take; a vector of two zeros gets angle 0.
  if (cosine == 0) return sine > 0 ? -kGeometryHalfPi : (sine < 0 ? kGeometryHalfPi : 0);
  double angle = -std::atan(sine / cosine);
  // The arctangent covers only the half plane of positive cosines, so the other half is turned by
  // pi. Sine 1 and cosine -1 give pi/4 first, then -3pi/4.
  if (cosine < 0) angle += sine > 0 ? -kGeometryPi : kGeometryPi;
  return angle;
}

// The field converters: each moves one stored field from source to destination, towards the
// live form (reading a stream) or from it (writing one). vertical: the field is the vertical
// distance, which version 1 held downward on the screen.
using FieldConverter = void (*)(std::uint8_t* destination, const std::uint8_t* source, bool towardsLive,
                                bool vertical);

// A version-1 angle: its sine and cosine, the angle worked out in the sketch's unit.
void ConvertVectorParameter(std::uint8_t* destination, const std::uint8_t* source, bool towardsLive, bool) {
  CopyEightByteRecords(destination, source, 2);
  // Writing ends here: the version-1 field is just the 16 bytes of sine and cosine, and the live
  // angle and its unit are not stored.
  if (!towardsLive) return;
  const std::int32_t unit = SketchAngleUnit();
  double angle = Version1Angle(ReadDouble(destination), ReadDouble(destination + 8));
  // Version1Angle answers radians; every other unit holds the value in degrees, so half pi becomes
  // 90.
  if (unit != kAngleRadians) angle *= kDegreesPerRadian;
  std::memcpy(destination + 16, &angle, sizeof angle);
  WriteNative(destination + 24, unit);
  WriteNative(destination + 28, 0);
}

// A current angle: sine, cosine, the angle, its unit.
void CopyAngleParameter(std::uint8_t* destination, const std::uint8_t* source, bool towardsLive, bool) {
  // The three doubles lie at the same offsets in both forms; only the unit after them needs a
  // change of byte order.
  CopyEightByteRecords(destination, source, 3);
  if (towardsLive) {
    WriteNative(destination + 24, static_cast<std::int32_t>(GetLittleU32(source + 24)));
    WriteNative(destination + 28, 0);
  } else {
    PutLittleU32(destination + 24, static_cast<std::uint32_t>(ReadNative(source + 24)));
    PutLittleU32(destination + 28, 0);
  }
}

// A version-1 distance in 1/96 inch; the value follows in the sketch's length unit.
void ConvertDistanceParameter(std::uint8_t* destination, const std::uint8_t* source, bool towardsLive, bool vertical) {
  // The sign is its own inverse, so reading and writing both multiply by it.
  const double sign = vertical ? -1 : 1;
  if (!towardsLive) {
    double pixels;
    std::memcpy(&pixels, source, sizeof pixels);
    WriteDouble(destination, sign * pixels * kVersion1PerInch / PixelsPerInch());
    return;
  }
  // With 72 pixels per inch a stored 48 becomes 36 pixels, or -36 for a vertical distance.
  const double pixels = sign * ReadDouble(source) * PixelsPerInch() / kVersion1PerInch;
  const double value = PixelsToSketchLength(pixels);
  std::memcpy(destination, &pixels, sizeof pixels);
  std::memcpy(destination + 8, &value, sizeof value);
  WriteNative(destination + 16, SketchLengthUnit());
  WriteNative(destination + 20, 0);
}

// A current distance: pixels, the value and its unit; the pixels are worked out again from the
// value when read, so that a document follows the screen it is opened on.
void ConvertUnitLengthParameter(std::uint8_t* destination, const std::uint8_t* source, bool towardsLive, bool) {
  if (!towardsLive) {
    CopyEightByteRecords(destination, source, 2);
    PutLittleU32(destination + 16, static_cast<std::uint32_t>(ReadNative(source + 16)));
    PutLittleU32(destination + 20, 0);
    return;
  }
  // The stored pixels at offset 0 are passed over, and the value keeps the unit it was stored
  // with, not the sketch's present one.
  const double value = ReadDouble(source + 8);
  const auto unit = static_cast<std::int32_t>(GetLittleU32(source + 16));
  const double pixels = LengthToPixels(value, unit);
  std::memcpy(destination, &pixels, sizeof pixels);
  std::memcpy(destination + 8, &value, sizeof value);
  WriteNative(destination + 16, unit);
  WriteNative(destination + 20, 0);
}

void CopyRawParameterDoubles(std::uint8_t* destination, const std::uint8_t* source, bool, bool) {
  CopyEightByteRecords(destination, source, 1);
}

// The stored fields in bit order, with their sizes and converters in either stream form.
struct StoredField {
  std::uint32_t bit;
  std::uint32_t liveSize;
  std::uint32_t version1Size;
  FieldConverter version1;
  FieldConverter current;
};
// The order of the rows is also the order of the fields inside a block, live and stored, so moving
// a row changes where later fields are looked for.
constexpr StoredField kStoredFields[] = {
    {kStoredAngle, kStoredAngleSize, kVersion1AngleSize, ConvertVectorParameter, CopyAngleParameter},
    {kStoredRatio, kStoredRatioSize, kStoredRatioSize, CopyRawParameterDoubles, CopyRawParameterDoubles},
    {kStoredHorizontal, kStoredDistanceSize, kVersion1DistanceSize, ConvertDistanceParameter, ConvertUnitLengthParameter},
    {kStoredVertical, kStoredDistanceSize, kVersion1DistanceSize, ConvertDistanceParameter, ConvertUnitLengthParameter},
};

// The table counts in four-byte words: a row of 6 words gives 24 bytes. The kind must already be
// checked against the table's range.
std::uint32_t StreamBlockSize(std::int32_t kind, bool version1) {
  const TransformKindRow& row = TransformKindTable[kind];
  return 4 * static_cast<std::uint32_t>(version1 ? row.version1Words : row.liveWords);
}

}  // namespace

// Checks neither kind nor room: the caller provides a valid kind and whole blocks on both sides.
void ConvertTransformParameterFields(std::uint8_t* destination, const std::uint8_t* source, std::int32_t kind,
                                     bool version1, bool towardsLive) {
  const std::uint32_t flags = TransformKindTable[kind].flags;
  for (const StoredField& field : kStoredFields) {
    // A field the kind lacks takes no room in either form, so neither pointer moves.
    if ((flags & field.bit) == 0) continue;
    // Both kinds that store a vertical distance held it downward in version 1.
    (version1 ? field.version1 : field.current)(destination, source, towardsLive, field.bit == kStoredVertical);
    const std::uint32_t streamSize = version1 ? field.version1Size : field.liveSize;
    // The two sides advance by their own sizes. After a version-1 angle the stream has moved 16
    // bytes, the live side by kStoredAngleSize.
    destination += towardsLive ? field.liveSize : streamSize;
    source += towardsLive ? streamSize : field.liveSize;
  }
}

// Answers success without touching anything for operations other than a size query or a copy. A
// record of the wrong length is still converted, and the mismatch is reported at the end.
[[nodiscard]] ResultCode ConvertTransformParameters(TransferBlock* block, std::int32_t kind) {
  if (kind < 0 || kind >= kTransformKindCount) return kStoredRecordDamaged;
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  const bool fromStream = source.kind == kTransferSideStream;
  const bool toStream = destination.kind == kTransferSideStream;
  // When the source is no stream the destination decides, and a destination in memory gives false.
  const bool version1 = IsVersion1(fromStream ? source : destination);
  const std::uint32_t liveSize = StreamBlockSize(kind, false);
  const std::uint32_t streamSize = StreamBlockSize(kind, version1);
  if (block->operation == kTransferSizeQuery) {
    // An object's data has no header, because its construction is kept in the object record.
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
    // A negative length on a source in memory means the length is unknown; the block is then taken
    // to have the wanted size. Otherwise the header must fit before it is read below.
    const bool lengthKnown = fromStream || source.length >= 0;
    if (lengthKnown && StreamSourceRemaining(&source) < kHeaderSize) return kStoredRecordDamaged;
    if (fromStream) {
      // Version 1 keeps the code in one byte, the current form in two.
      const std::uint32_t code = version1 ? source.cursor[0] : GetLittleU16(source.cursor);
      construction = ConstructionStreamCode(code);
      if (construction == kUnknownConstruction) return kUnknownStreamCode;
    } else {
      // A block in memory holds the construction index itself, so no stream code is looked up.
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
  // Leaving here is still free of cleanup, since the destination's list is made only afterwards.
  if (view.Status() != kResultSuccess) return view.Status();

  std::uint8_t* target;
  if (destination.kind == kTransferSideObject) {
    const std::uint32_t words = liveSize / sizeof(PoolWord);
    PointerList handle = 0;
    if (!PointerListNew(words, words, &handle)) return kResultOutOfMemory;
    target = reinterpret_cast<std::uint8_t*>(PointerListData(handle));
    // Bytes that no field converter writes stay zero.
    std::memset(target, 0, liveSize);
    // The new list passes to the destination here; no later step returns early, so it needs no
    // release path.
    destination.dataHandle = handle;
  } else {
    std::uint8_t* header = destination.cursor;
    // Cleared first, so that header bytes not set below are stored as zero.
    std::memset(header, 0, kHeaderSize);
    if (!toStream) {
      PutLittleU16(header, static_cast<std::uint16_t>(construction));
    } else {
      const std::uint32_t code = IsConstructionIndex(construction) ? ConstructionDescriptorTable[construction].storedCode
                                                                   : static_cast<std::uint32_t>(kUnknownConstruction);
      if (version1) {
        header[0] = static_cast<std::uint8_t>(code);
        // The size byte counts the block without its header; reading does not consult it.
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
    // An object and a block in memory share the live form, so the bytes cross unchanged.
    std::memcpy(target, view.Bytes(), liveSize);
  }
  // Both sizes include the header, and they are the expected sizes, not the number of bytes
  // offered.
  AdvanceTransferCursors(block, liveSize + kHeaderSize, streamSize + kHeaderSize);
  return result;
}
