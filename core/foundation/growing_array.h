// A growable array of plain records on the core's allocator, for the tables that live for one
// write or read of a stream and the explicit stacks of walks over the object graph: appending
// answers false when memory runs out, with the array as it was, so that the caller can report 100.
#pragma once

#include <cstdint>

#include "core/foundation/memory.h"

template <typename T>
class GrowingArray {
 public:
  GrowingArray() = default;
  ~GrowingArray() { Clear(); }
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;

  bool Reserve(std::uint32_t wanted) {
    if (wanted <= capacity_) return true;
    if (!GrowCoreRecords(&items_, wanted)) return false;
    capacity_ = wanted;
    return true;
  }
  bool Append(const T& item) {
    if (count_ == capacity_ && !Reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return false;
    items_[count_++] = item;
    return true;
  }
  void Clear() {
    if (items_ != nullptr) FreeCoreMemory(items_);
    items_ = nullptr;
    count_ = capacity_ = 0;
  }
  std::uint32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  T& Back() { return items_[count_ - 1]; }
  void Pop() { --count_; }
  T& operator[](std::uint32_t index) { return items_[index]; }
  const T& operator[](std::uint32_t index) const { return items_[index]; }

 private:
  T* items_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
};
