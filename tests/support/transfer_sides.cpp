/*
 * Builds buffer sides for transfer tests and swaps in a fresh pointer-list pool for a scope; these
 * scopes must nest, since the destructor frees whichever pool is current and then restores the
 * saved one.
 */
#include "tests/support/transfer_sides.h"

TransferSide BufferTransferSide(std::int32_t kind, std::uint8_t* cursor, std::int32_t length,
                                std::int32_t version) {
  TransferSide side = StreamTransferSide(cursor, length, kSectionPage, version, version);
  side.kind = kind;
  return side;
}

ScopedPointerListPool::ScopedPointerListPool() {
  if (NewPointerListPool(&pool_, 0)) {
    saved_ = SetCurrentPointerListPool(pool_);
  } else {
    pool_ = nullptr;
  }
}

ScopedPointerListPool::~ScopedPointerListPool() {
  if (pool_ == nullptr) return;
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(saved_);
}
