/*
 * Moves one field of two to four doubles through the shared field transfer, then has the object's
 * derived values rebuilt from the new ones. The size check comes first, so a record that is too
 * short leaves the object untouched.
 */
#include "core/model/transfer/geometry_transfer.h"

#include "core/model/transfer/class_data_transfer.h"
#include "core/foundation/records.h"

namespace {

constexpr std::int32_t kLargestField = 4;  // a straight object's two defining points

// The count is a template argument because a FieldConverter receives no length.
template <std::int32_t Count>
[[nodiscard]] ResultCode CopyDoubles(void* destination, const void* source, std::int32_t, const TransferSide*) {
  CopyEightByteRecords(destination, source, Count);
  return kResultSuccess;
}

FieldConverter ConverterFor(std::int32_t doubles) {
  switch (doubles) {
    case 2: return CopyDoubles<2>;
    case 3: return CopyDoubles<3>;
    default: return CopyDoubles<4>;
  }
}

}  // namespace

[[nodiscard]] ResultCode TransferDoublesField(TransferBlock* block, std::uintptr_t fieldOffset, std::int32_t doubles,
                                DerivedFieldsRoutine recompute) {
  const std::int32_t bytes = doubles * 8;
  ResultCode result = kResultSuccess;
  if (CheckTransferSize(block, &result, bytes, bytes)) return result;
  // A swap parks the whole field here, so doubles must not exceed kLargestField.
  double scratch[kLargestField];
  RaiseResult(&result, TransferField(block, scratch, fieldOffset, static_cast<std::uint32_t>(bytes),
                                     static_cast<std::uint32_t>(bytes), ConverterFor(doubles)));
  const bool intoObject = block->destination.kind == kTransferSideObject &&
                          (block->operation == kTransferCopy || block->operation == kTransferSwap);
  // Skipped for sides built from a bare attribute address, which carry no object to recompute.
  if (intoObject && !IsFatalResult(result) && block->destination.object != nullptr) recompute(block->destination.object);
  return result;
}
