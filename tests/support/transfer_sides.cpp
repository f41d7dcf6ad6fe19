#include "tests/support/transfer_sides.h"

TransferSide ObjectTransferSide(ObjectRecord* object) {
  TransferSide side{};
  side.kind = kTransferSideObject;
  side.object = object;
  side.length = -1;
  return side;
}

TransferSide BufferTransferSide(std::int32_t kind, std::uint8_t* cursor, std::int32_t length,
                                std::int32_t version) {
  TransferSide side{};
  side.kind = kind;
  side.cursor = cursor;
  side.length = length;
  side.sectionKind = kSectionPage;
  side.sectionVersion = version;
  side.documentVersion = version;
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
