/*
 * Moves class data between objects, memory and stored stream records, one field per call, as the
 * request block directs. The kinds of the two sides and the operation choose between measuring,
 * swapping, converting and plain copying. Object fields are found by offset or given address,
 * while memory and stream sides are read and written at their cursor, so with advance set the
 * order of the calls fixes the stored layout. Short stored records go through a zero-filled view,
 * which lets field code read the full width without passing the record's end.
 */
#include "core/model/transfer/class_data_transfer.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/memory.h"

namespace {

bool IsObjectSide(const TransferSide& side) { return side.kind == kTransferSideObject; }
bool IsStreamSide(const TransferSide& side) { return side.kind == kTransferSideStream; }

// The offset counts only for object sides; other sides rely on the cursor already standing at the
// field.
std::uint8_t* SideAddress(const TransferSide& side, std::uintptr_t fieldOffset) {
  return IsObjectSide(side) ? TransferSidePointer(&side, fieldOffset) : side.cursor;
}

// A null converter copies the field unchanged.
[[nodiscard]] ResultCode Convert(FieldConverter converter, void* destination, const void* source,
                                 std::int32_t direction, const TransferSide* streamSide, std::uint32_t copyLength) {
  if (converter != nullptr) return converter(destination, source, direction, streamSide);
  std::memcpy(destination, source, copyLength);
  return kResultSuccess;
}

}  // namespace

// The sides are made whole, every field named, so that a reader building one per stored record
// writes its few fields in place rather than clearing the record and then copying it.
TransferSide ObjectTransferSide(ObjectRecord* object) {
  return TransferSide{kTransferSideObject, -1, nullptr, kAddressInObject, object, nullptr, 0, 0, 0, 0};
}

TransferSide AttributesTransferSide(std::uint8_t* address, std::int32_t length) {
  return TransferSide{kTransferSideObject, length, nullptr, kAddressGiven, nullptr, address, 0, 0, 0, 0};
}

TransferSide MemoryTransferSide(std::uint8_t* cursor, std::int32_t length) {
  return TransferSide{kTransferSideMemory, length, cursor, 0, nullptr, nullptr, 0, 0, 0, 0};
}

TransferSide StreamTransferSide(std::uint8_t* cursor, std::int32_t length, std::int32_t sectionKind,
                                std::int32_t sectionVersion, std::int32_t documentVersion) {
  return TransferSide{kTransferSideStream, length, cursor, 0, nullptr, nullptr, 0, sectionKind, sectionVersion,
                      documentVersion};
}

std::uint8_t* TransferSidePointer(const TransferSide* side, std::uintptr_t fieldOffset) {
  switch (side->addressingMode) {
    case 0:
    case 1: return reinterpret_cast<std::uint8_t*>(side->object) + fieldOffset;
    case 2:
    case 5:
    case 7: return side->fieldAddress;
    default: return reinterpret_cast<std::uint8_t*>(fieldOffset);
  }
}

// An unknown length of -1 counts as nothing left, so a stream field read from such a side comes
// out as zeros instead of running past the record.
std::uint32_t StreamSourceRemaining(const TransferSide* source) {
  return source->length > 0 ? static_cast<std::uint32_t>(source->length) : 0;
}

std::uint8_t* AttributeRecordDestination(const TransferSide* destination) {
  if (destination->kind == kTransferSideMemory) return destination->cursor;
  if (!IsObjectSide(*destination)) return nullptr;
  const std::int32_t mode = destination->addressingMode;
  return mode == 2 || mode == 5 || mode == 7 ? destination->fieldAddress : nullptr;
}

StoredRecordView::StoredRecordView(const TransferSide& source, std::uint32_t wanted)
    : StoredRecordView(source.cursor, StreamSourceRemaining(&source), wanted) {}

// A record that holds enough is used in place and must outlive the view. Otherwise a zeroed copy
// takes what there is: with 16 wanted and 10 available, 10 bytes are copied, 6 stay zero and
// Present gives 10. If the allocation fails, bytes_ is null, which Status reports.
StoredRecordView::StoredRecordView(const std::uint8_t* record, std::uint32_t available, std::uint32_t wanted)
    : bytes_(record), copy_(nullptr), wanted_(wanted), present_(std::min(wanted, available)) {
  if (present_ == wanted_) return;
  copy_ = static_cast<std::uint8_t*>(AllocCoreMemory(wanted_, kMemoryZeroFill));
  if (copy_ != nullptr && present_ != 0) std::memcpy(copy_, record, present_);
  bytes_ = copy_;
}

StoredRecordView::~StoredRecordView() { FreeCoreMemory(copy_); }

// A stream source stops at its record's end: with 10 bytes left, a 16-byte field moves the cursor
// by 10 and leaves length 0, so later fields read as zeros. A memory source moves by the full
// length and its length field is not updated.
void AdvanceTransferCursors(TransferBlock* block, std::uint32_t memoryLength, std::uint32_t streamLength) {
  if (block->advance == 0 || block->operation == kTransferSizeQuery) return;
  TransferSide& source = block->source;
  if (IsStreamSide(source)) {
    const std::uint32_t passed = std::min(streamLength, StreamSourceRemaining(&source));
    source.cursor += passed;
    source.length -= static_cast<std::int32_t>(passed);
  } else if (!IsObjectSide(source)) {
    source.cursor += memoryLength;
  }
  TransferSide& destination = block->destination;
  if (!IsObjectSide(destination)) destination.cursor += IsStreamSide(destination) ? streamLength : memoryLength;
}

[[nodiscard]] ResultCode TransferField(TransferBlock* block, void* scratch, std::uintptr_t fieldOffset, std::uint32_t memoryLength,
                         std::uint32_t streamLength, FieldConverter converter) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  if (block->operation == kTransferSizeQuery) {
    // Set, not added up: each query overwrites the answer of the one before.
    destination.length = static_cast<std::int32_t>(IsStreamSide(destination) ? streamLength : memoryLength);
    return kResultSuccess;
  }
  ResultCode result = kResultSuccess;
  // The object is the destination and the saved copy lies at the source cursor. No converter runs,
  // so the saved copy must have the in-memory layout.
  if (block->operation == kTransferSwap) {
    std::uint8_t* field = TransferSidePointer(&destination, fieldOffset);
    std::memcpy(scratch, field, memoryLength);
    std::memcpy(field, source.cursor, memoryLength);
    std::memcpy(source.cursor, scratch, memoryLength);
  } else if (IsStreamSide(source)) {
    const StoredRecordView stored(source, streamLength);
    if (stored.Status() != kResultSuccess) return stored.Status();
    std::uint8_t* target = SideAddress(destination, fieldOffset);
    // The smaller length bounds an unconverted copy, keeping it inside both the view and the
    // target field.
    result = Convert(converter, target, stored.Bytes(), kTransferReading, &source, std::min(memoryLength, streamLength));
    // Length results are raised after the bytes have been delivered. For a 16-byte field, 10 bytes
    // left raise kStoredRecordShorter; 20 left raise kStoredRecordLonger only without advance,
    // because with it the extra 4 may belong to the next field.
    if (stored.Present() < streamLength) {
      RaiseResult(&result, kStoredRecordShorter);
    } else if (block->advance == 0 && StreamSourceRemaining(&source) > streamLength) {
      RaiseResult(&result, kStoredRecordLonger);
    }
  } else if (IsStreamSide(destination) || (!IsObjectSide(source) && !IsObjectSide(destination))) {
    result = Convert(converter, destination.cursor, SideAddress(source, fieldOffset), kTransferWriting, &destination,
                     std::min(memoryLength, streamLength));
  } else {
    std::memcpy(SideAddress(destination, fieldOffset), SideAddress(source, fieldOffset), memoryLength);
  }
  AdvanceTransferCursors(block, memoryLength, streamLength);
  return result;
}

// Call this before the first field, since advancing shrinks the source length it tests. With
// limits 16 and 24, a stored 12 stops the routine, while 30 only raises a result and lets it go
// on.
bool CheckTransferSize(const TransferBlock* block, ResultCode* result, std::int32_t minimum, std::int32_t maximum) {
  if (!IsStreamSide(block->source)) return false;
  const std::int32_t stored = block->source.length;
  if (stored < minimum) {
    RaiseResult(result, kStoredRecordDamaged);
    return true;
  }
  if (maximum != 0 && stored > maximum) RaiseResult(result, kStoredRecordLonger);
  return false;
}
