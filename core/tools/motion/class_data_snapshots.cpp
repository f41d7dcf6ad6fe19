#include "core/tools/motion/class_data_snapshots.h"

#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

ClassTransferRoutine TransferOf(const ObjectRecord* object) {
  if (object->objectClass >= kObjectClassCount) return nullptr;
  return ObjectClassTable[object->objectClass].classDataTransfer;
}

// One transfer of size bytes between the object and memory at cursor; the cursor after it, or
// null. The block is built once, in the direction asked: a block built one way and turned round
// costs a drag of many objects more than the data it moves.
std::uint8_t* Transfer(ObjectRecord* object, std::uint8_t* cursor, std::int32_t size, std::int32_t operation,
                       bool towardsObject) {
  ClassTransferRoutine transfer = TransferOf(object);
  if (transfer == nullptr) return cursor;
  const TransferSide objectSide = ObjectTransferSide(object);
  const TransferSide memorySide = MemoryTransferSide(cursor, size);
  TransferBlock block{operation, 1, towardsObject ? memorySide : objectSide, towardsObject ? objectSide : memorySide};
  if (IsFatalResult(transfer(&block))) return nullptr;
  return cursor + size;
}

}  // namespace

std::size_t ClassDataSize(ObjectRecord* object) {
  ClassTransferRoutine transfer = TransferOf(object);
  if (transfer == nullptr) return 0;
  TransferBlock block{kTransferSizeQuery, 0, ObjectTransferSide(object), MemoryTransferSide(nullptr, -1)};
  if (IsFatalResult(transfer(&block)) || block.destination.length < 0) return 0;
  return static_cast<std::size_t>(block.destination.length);
}

std::uint8_t* SaveClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size) {
  return Transfer(object, cursor, static_cast<std::int32_t>(size), kTransferCopy, false);
}

std::uint8_t* RestoreClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size) {
  return Transfer(object, cursor, static_cast<std::int32_t>(size), kTransferCopy, true);
}

std::uint8_t* SwapClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size) {
  return Transfer(object, cursor, static_cast<std::int32_t>(size), kTransferSwap, true);
}
