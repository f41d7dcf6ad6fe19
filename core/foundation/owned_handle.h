// Owning handles for the core's allocations. A handle holds one allocation (a memory block, a
// pointer list, and in the layers above an undo record or a markup tree), frees it exactly once
// when it goes out of scope or is given another, and hands it on when moved or released, so a
// function with several early returns frees nothing by hand.
#pragma once

#include <cstddef>
#include <utility>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"

// Handle is the raw value the allocator gives out, Free a function object that frees one, and
// kEmpty the value that holds nothing (never passed to Free).
template <typename Handle, typename Free, Handle kEmpty = Handle{}>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  Handle operator->() const { return handle_; }  // for handles that are pointers to records
  explicit operator bool() const { return handle_ != kEmpty; }
  // Gives up the allocation without freeing it: the caller (or a record it is stored in) owns it.
  [[nodiscard]] Handle release() {
    Handle held = handle_;
    handle_ = kEmpty;
    return held;
  }
  // Frees what is held and takes the new allocation.
  void reset(Handle handle = kEmpty) {
    Handle old = handle_;
    handle_ = handle;
    if (old != kEmpty && old != handle) Free{}(old);
  }
  // The handle's own slot, for functions that grow a held allocation in place (a pointer list
  // appended to) or fill an empty one through an out-parameter: what they leave there is owned.
  Handle* slot() { return &handle_; }

 private:
  Handle handle_ = kEmpty;
};

struct FreeCoreBlock {
  void operator()(void* block) const { FreeCoreMemory(block); }
};
struct FreePointerListHandle {
  void operator()(PointerList list) const { PointerListFree(&list); }
};

// A block of count records from AllocCoreRecords.
template <typename T>
class CoreBlock : public Owned<T*, FreeCoreBlock> {
 public:
  using Owned<T*, FreeCoreBlock>::Owned;
  T& operator[](std::size_t index) const { return this->get()[index]; }
};
template <typename T>
CoreBlock<T> AllocOwnedRecords(std::size_t count, std::uint32_t flags) {
  return CoreBlock<T>(AllocCoreRecords<T>(count, flags));
}

// A list in the current pointer-list pool; it must be freed while that pool is current.
using OwnedPointerList = Owned<PointerList, FreePointerListHandle>;
