/*
 * Moves an object's parameter data between an object's own data block, a memory record and a
 * stream record. TransferObjectData reads the source's prefix, finds its bytes, translates the
 * codes when a stream is involved, then prepares the destination and either runs the caller's
 * converter or copies the bytes as they are. The TransferBlock carries both sides, and its cursors
 * move on only after a copy has gone through. PathTransferParameter measures the source first and
 * then takes the same route with that length for both memory and stream.
 */
#include "core/model/objects/object_data_transfer.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"
#include "core/foundation/records.h"

namespace {

constexpr std::uint32_t kLongestHandheldLength = 255;

// Holds in-memory numbers or stored codes, depending on how far the transfer has come.
struct ObjectDataPrefix {
  std::int32_t construction;
  std::int32_t category;
};

bool IsHandheldStream(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion == kHandheldTransferFormat;
}

// The index test keeps a damaged or foreign number from reading outside the descriptor table.
std::uint32_t StoredConstructionCode(std::int32_t construction) {
  return IsConstructionIndex(construction) ? ConstructionDescriptorTable[construction].storedCode
                                           : static_cast<std::uint32_t>(kUnknownConstruction);
}

std::int32_t FirstParentCategory(const ObjectRecord* object) {
  const auto* parent = static_cast<const ObjectRecord*>(PointerListAt(object->parents, 0));
  return parent != nullptr ? parent->category : 0;
}

// Bytes the source really offers after the prefix; memory sides of unknown length offer what the
// caller asked for.
std::uint32_t OfferedBytes(const TransferSide& source, std::uint32_t asked) {
  // A negative length means unknown. A known length of 20 offers 16 bytes, and one of 3 offers 0,
  // because the unsigned subtraction would otherwise wrap to a huge count.
  if (source.length < 0) return source.kind == kTransferSideStream ? 0 : asked;
  const auto length = static_cast<std::uint32_t>(source.length);
  return length > kObjectDataPrefixSize ? length - kObjectDataPrefixSize : 0;
}

void WritePrefix(std::uint8_t* at, const ObjectDataPrefix& prefix, bool handheld, std::uint32_t dataLength) {
  if (handheld) {
    at[0] = static_cast<std::uint8_t>(prefix.construction);
    // The length has one byte here, so 300 is written as 255 instead of wrapping to 44.
    at[1] = static_cast<std::uint8_t>(std::min(dataLength, kLongestHandheldLength));
    at[2] = static_cast<std::uint8_t>(prefix.category);
    at[3] = 0;
    return;
  }
  PutLittleU16(at, static_cast<std::uint16_t>(prefix.construction));
  PutLittleU16(at + 2, static_cast<std::uint16_t>(prefix.category));
}

ObjectDataPrefix ReadPrefix(const std::uint8_t* at, bool handheld) {
  // The handheld bytes are signed, so 0xFF reads as -1, while 0xFFFF in the two-byte form reads as
  // 65535. The length byte is not used when reading.
  if (handheld) return {static_cast<std::int8_t>(at[0]), static_cast<std::int8_t>(at[2])};
  return {GetLittleU16(at), GetLittleU16(at + 2)};
}

}  // namespace

// The direction is ignored because the copy is the same both ways. The division drops a remainder:
// 20 bytes give two records.
std::int32_t CopyDataAsRecords(void* destination, const void* source, std::int32_t length, std::int32_t) {
  return CopyEightByteRecords(destination, source, length / 8);
}

[[nodiscard]] ResultCode TransferObjectData(TransferBlock* block, std::uint32_t memoryLength, std::uint32_t streamLength,
                              std::int32_t parentMode, ObjectDataConverter converter) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  const bool toStream = destination.kind == kTransferSideStream;
  const bool fromStream = source.kind == kTransferSideStream;
  // The answer depends on the destination alone: with both lengths 16, an object needs 16 bytes
  // and a memory or stream record 20, since an object keeps no prefix.
  if (block->operation == kTransferSizeQuery) {
    const std::uint32_t answer = destination.kind == kTransferSideObject ? memoryLength
                                 : toStream                              ? streamLength + kObjectDataPrefixSize
                                                                         : memoryLength + kObjectDataPrefixSize;
    destination.length = static_cast<std::int32_t>(answer);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;

  // The prefix and the data the source offers.
  ObjectDataPrefix prefix{};
  const std::uint8_t* data = nullptr;
  std::uint32_t wanted = memoryLength;
  std::uint32_t offered = 0;
  if (source.kind == kTransferSideObject) {
    const ObjectRecord* object = source.object;
    if (object == nullptr || object->data == 0 || PointerListData(object->data) == nullptr) return kNoObjectData;
    prefix = {object->constructionIndex, parentMode == kPrefixWithParentCategory ? FirstParentCategory(object) : 0};
    // Only a stream holds stored codes; a copy from object to memory keeps the in-memory numbers.
    if (toStream) {
      prefix.construction = static_cast<std::int32_t>(StoredConstructionCode(prefix.construction));
      if (parentMode == kPrefixWithParentCategory) prefix.category = static_cast<std::int32_t>(CategoryStoredCode(prefix.category));
    }
    data = reinterpret_cast<const std::uint8_t*>(PointerListData(object->data));
    offered = kObjectDataUnit * PointerListLength(object->data);
  } else {
    // A memory side of unknown length cannot be checked, so its caller must guarantee that the
    // prefix is there.
    const bool lengthKnown = fromStream || source.length >= 0;
    if (lengthKnown && StreamSourceRemaining(&source) < kObjectDataPrefixSize) return kStoredRecordDamaged;
    prefix = ReadPrefix(source.cursor, IsHandheldStream(source));
    if (fromStream) {
      wanted = streamLength;
      prefix.construction = ConstructionStreamCode(static_cast<std::uint32_t>(prefix.construction));
      if (parentMode == kPrefixWithParentCategory) prefix.category = StoredCategoryToCategory(static_cast<std::uint32_t>(prefix.category));
    } else if (toStream) {
      prefix.construction = static_cast<std::int32_t>(StoredConstructionCode(prefix.construction));
      if (parentMode == kPrefixWithParentCategory) prefix.category = static_cast<std::int32_t>(CategoryStoredCode(prefix.category));
    }
    data = source.cursor + kObjectDataPrefixSize;
    offered = OfferedBytes(source, wanted);
  }

  // The destination holds the memory length, or the stream length in a stream record; a source
  // offering more is cut to it.
  ResultCode result = kResultSuccess;
  // With memoryLength 24 and streamLength 16, writing a stream wants 24 bytes but has room for 16,
  // so 16 are moved and the result reports the cut.
  const std::uint32_t room = toStream ? streamLength : memoryLength;
  std::uint32_t copyLength = wanted;
  if (wanted > room) {
    copyLength = room;
    result = kStoredRecordLonger;
  }
  std::uint8_t* target = nullptr;
  if (destination.kind == kTransferSideObject) {
    // Rounds up to whole units: 18 bytes take 5 units of 4. Clearing them keeps the padding, and
    // whatever the converter leaves alone, at zero.
    const std::uint32_t units = (memoryLength + kObjectDataUnit - 1) / kObjectDataUnit;
    PointerList handle = 0;
    if (!PointerListNew(units, units, &handle)) return kResultOutOfMemory;
    target = reinterpret_cast<std::uint8_t*>(PointerListData(handle));
    std::memset(target, 0, units * sizeof(PoolWord));
    // The handle is stored before the bytes are checked, so the destination side holds the new
    // block even if an error is returned below.
    destination.dataHandle = handle;
  } else {
    WritePrefix(destination.cursor, prefix, IsHandheldStream(destination), copyLength);
    target = destination.cursor + kObjectDataPrefixSize;
  }

  // Never read beyond what the source holds: the missing bytes read as zero.
  if (fromStream && offered < copyLength) RaiseResult(&result, kStoredRecordShorter);
  if (fromStream && offered > copyLength) RaiseResult(&result, kStoredRecordLonger);
  const StoredRecordView view(data, offered, copyLength);
  if (view.Status() != kResultSuccess) return view.Status();
  // The converter is needed only when exactly one side is a stream; otherwise both sides share one
  // form.
  if (fromStream != toStream) {
    converter(target, view.Bytes(), static_cast<std::int32_t>(copyLength), toStream ? 0 : 1);
  } else if (copyLength != 0) {
    std::memcpy(target, view.Bytes(), copyLength);
  }
  // The full record lengths are passed, not copyLength, so a cut or padded record does not shift
  // where the next one starts.
  AdvanceTransferCursors(block, memoryLength + kObjectDataPrefixSize, streamLength + kObjectDataPrefixSize);
  return result;
}

// A memory side of unknown length answers 0 because nothing is asked for, and the result is
// narrowed to 16 bits.
std::uint16_t ObjectDataLength(const TransferBlock* block) {
  const TransferSide& source = block->source;
  if (source.kind == kTransferSideObject) {
    return source.object != nullptr ? static_cast<std::uint16_t>(kObjectDataUnit * PointerListLength(source.object->data)) : 0;
  }
  return static_cast<std::uint16_t>(OfferedBytes(source, 0));
}

// The length comes from the source, so the source side must be filled in even for a size query. A
// record of 12 bytes leaves 8 after the prefix, which is one double.
[[nodiscard]] ResultCode PathTransferParameter(TransferBlock* block) {
  const std::uint16_t length = ObjectDataLength(block);
  return TransferObjectData(block, length, length, kPrefixWithParentCategory, CopyDataAsRecords);
}
