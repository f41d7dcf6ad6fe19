/*
 * Hands a whole record to one converter, which deals with the layout differences, after finding
 * both addresses and padding a short stored record with zeros.
 */
#include "core/model/transfer/versioned_record_transfer.h"

[[nodiscard]] ResultCode TransferVersionedRecord(TransferBlock* block, std::uintptr_t fieldOffset, std::uint32_t storedLength,
                                   std::uint32_t liveLength, VersionedRecordConverter converter) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  const bool intoObject = destination.kind == kTransferSideObject;
  const bool fromObject = source.kind == kTransferSideObject;
  if (block->operation == kTransferSizeQuery) {
    // Only an object holds the live layout; memory and stream sides both use the stored one, which
    // is why the cursors below move by storedLength in either case.
    destination.length = static_cast<std::int32_t>(intoObject ? liveLength : storedLength);
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  std::uint8_t* target = intoObject ? TransferSidePointer(&destination, fieldOffset) : destination.cursor;
  ResultCode result = kResultSuccess;
  if (source.kind == kTransferSideStream) {
    const StoredRecordView stored(source, storedLength);
    if (stored.Status() != kResultSuccess) return stored.Status();
    result = converter(target, stored.Bytes(), intoObject, fromObject, block);
  } else {
    const std::uint8_t* from = fromObject ? TransferSidePointer(&source, fieldOffset) : source.cursor;
    result = converter(target, from, intoObject, fromObject, block);
  }
  // Advancing waits until the converter is done, because it lowers the stream length that the
  // converter can read from the block.
  AdvanceTransferCursors(block, storedLength, storedLength);
  return result;
}
