// Helpers for tests of transfer routines: the sides of a TransferBlock and a fresh current
// pointer-list pool for the data blocks that transfers into objects create.
//
//   ScopedPointerListPool pool;
//   TransferBlock write{kTransferCopy, 0, ObjectTransferSide(&object),
//                       BufferTransferSide(kTransferSideStream, buffer, -1)};
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/transfer/class_data_transfer.h"

// A memory or stream side at cursor, of a page section in the given format version.
TransferSide BufferTransferSide(std::int32_t kind, std::uint8_t* cursor, std::int32_t length,
                                std::int32_t version = kCurrentTransferFormat);

class ScopedPointerListPool {
 public:
  ScopedPointerListPool();
  ~ScopedPointerListPool();
  ScopedPointerListPool(const ScopedPointerListPool&) = delete;
  ScopedPointerListPool& operator=(const ScopedPointerListPool&) = delete;

  bool Ready() const { return pool_ != nullptr; }

 private:
  PointerListPool* pool_ = nullptr;
  PointerListPool* saved_ = nullptr;
};
