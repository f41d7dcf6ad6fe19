// A buffer of plain records that starts in place and moves to the core's allocator when it
// must grow; growing answers false when memory runs out, with the buffer as it was. The explicit
// stacks of the expression walks use it, so that a shallow walk allocates nothing.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/foundation/memory.h"

template <typename T, std::size_t N>
class InPlaceBuffer {
 public:
  InPlaceBuffer() = default;
  InPlaceBuffer(const InPlaceBuffer&) = delete;
  InPlaceBuffer& operator=(const InPlaceBuffer&) = delete;
  ~InPlaceBuffer() {
    if (items_ != inPlace_) FreeCoreMemory(items_);
  }
  T* Data() { return items_; }
  bool Reserve(std::size_t wanted) {
    if (wanted <= capacity_) return true;
    const std::size_t grown = wanted < 2 * capacity_ ? 2 * capacity_ : wanted;
    T* fresh = AllocCoreRecords<T>(grown, 0);
    if (fresh == nullptr) return false;
    std::memcpy(fresh, items_, capacity_ * sizeof(T));
    if (items_ != inPlace_) FreeCoreMemory(items_);
    items_ = fresh;
    capacity_ = grown;
    return true;
  }

 private:
  T inPlace_[N];
  T* items_ = inPlace_;
  std::size_t capacity_ = N;
};
