/*
 * Both hooks hand their block to TransferObjectData and answer its result; they differ only in the
 * record size.
 */
#include "core/model/objects/construction_records.h"

#include <cstdint>

#include "core/model/objects/object_data_transfer.h"

namespace {

// These sizes are part of the stored layout, so changing one changes what a document stream holds.
constexpr std::uint32_t kUnitPointRecordSize = 8;
constexpr std::uint32_t kPlottedPointRecordSize = 16;

}  // namespace

[[nodiscard]] ResultCode TransferUnitPointRecord(TransferBlock* block) {
  return TransferObjectData(block, kUnitPointRecordSize, kUnitPointRecordSize, kPrefixWithoutCategory,
                            CopyDataAsRecords);
}

[[nodiscard]] ResultCode TransferPlottedPointRecord(TransferBlock* block) {
  return TransferObjectData(block, kPlottedPointRecordSize, kPlottedPointRecordSize,
                            kPrefixWithoutCategory, CopyDataAsRecords);
}
