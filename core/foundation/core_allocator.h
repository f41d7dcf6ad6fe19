// Standard containers over the core's allocator: a request it refuses (after the cushion, unless
// the flags say otherwise) comes back as std::bad_alloc, which the code that made the container
// catches before it has changed anything. Work that must not be cut short halfway sizes its
// containers first (reserve) and changes the sketch only once every one of them has its room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/foundation/memory.h"

template <typename T, std::uint32_t kFlags = 0>
struct CoreAllocator {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = CoreAllocator<U, kFlags>;
  };
  CoreAllocator() = default;
  template <typename U>
  CoreAllocator(const CoreAllocator<U, kFlags>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* block = AllocCoreMemory(count * sizeof(T), kFlags);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) { FreeCoreMemory(block); }
  template <typename U>
  bool operator==(const CoreAllocator<U, kFlags>&) const {
    return true;
  }
};

template <typename T, std::uint32_t kFlags = 0>
using CoreVector = std::vector<T, CoreAllocator<T, kFlags>>;

template <typename Key, typename Value, std::uint32_t kFlags = 0>
using CoreHashMap = std::unordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>,
                                       CoreAllocator<std::pair<const Key, Value>, kFlags>>;

template <typename Key, std::uint32_t kFlags = 0>
using CoreHashSet = std::unordered_set<Key, std::hash<Key>, std::equal_to<Key>, CoreAllocator<Key, kFlags>>;
