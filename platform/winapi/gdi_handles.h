// Handles of the device-context stand-in: typed ids into tables that the layer owns. Each slot
// carries a generation that grows when the slot is freed, so a handle kept past its object's
// deletion no longer finds anything, even after the slot was given to a new object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace winapi {

enum class GdiObjectKind : std::uint8_t { kNone, kPen, kBrush, kFont, kBitmap, kRegion, kDeviceContext, kWindow };

template <GdiObjectKind Kind>
struct GdiHandle {
  std::uint32_t index = 0;  // slot + 1; 0 is the null handle
  std::uint32_t generation = 0;

  constexpr GdiHandle() = default;
  constexpr GdiHandle(std::nullptr_t) {}
  constexpr GdiHandle(std::uint32_t slotIndex, std::uint32_t slotGeneration)
      : index(slotIndex), generation(slotGeneration) {}
  constexpr explicit operator bool() const { return index != 0; }
  friend constexpr bool operator==(GdiHandle a, GdiHandle b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

using HPEN = GdiHandle<GdiObjectKind::kPen>;
using HBRUSH = GdiHandle<GdiObjectKind::kBrush>;
using HFONT = GdiHandle<GdiObjectKind::kFont>;
using HBITMAP = GdiHandle<GdiObjectKind::kBitmap>;
using HRGN = GdiHandle<GdiObjectKind::kRegion>;
using HDC = GdiHandle<GdiObjectKind::kDeviceContext>;
using HWND = GdiHandle<GdiObjectKind::kWindow>;

// Any of the selectable objects, for the calls that take one of several kinds.
struct HGDIOBJ {
  GdiObjectKind kind = GdiObjectKind::kNone;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  constexpr HGDIOBJ() = default;
  constexpr HGDIOBJ(std::nullptr_t) {}
  template <GdiObjectKind Kind>
  constexpr HGDIOBJ(GdiHandle<Kind> handle) : kind(Kind), index(handle.index), generation(handle.generation) {}
  template <GdiObjectKind Kind>
  constexpr GdiHandle<Kind> As() const {
    return kind == Kind ? GdiHandle<Kind>(index, generation) : GdiHandle<Kind>();
  }
  constexpr explicit operator bool() const { return index != 0; }
  friend constexpr bool operator==(HGDIOBJ a, HGDIOBJ b) {
    return a.kind == b.kind && a.index == b.index && a.generation == b.generation;
  }
};

// The table behind one kind of handle.
template <class Object, GdiObjectKind Kind>
class HandleTable {
 public:
  using Handle = GdiHandle<Kind>;

  Handle Add(Object object) {
    std::uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[slot].live = true;
    slots_[slot].object = std::move(object);
    return Handle(slot + 1, slots_[slot].generation);
  }

  Object* Find(Handle handle) {
    if (handle.index == 0 || handle.index > slots_.size()) return nullptr;
    Slot& slot = slots_[handle.index - 1];
    if (!slot.live || slot.generation != handle.generation) return nullptr;
    return &slot.object;
  }

  bool Remove(Handle handle) {
    if (Find(handle) == nullptr) return false;
    Slot& slot = slots_[handle.index - 1];
    slot.live = false;
    slot.object = Object{};
    ++slot.generation;
    free_.push_back(handle.index - 1);
    return true;
  }

  // Calls visit(handle, object) for every live object.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].live) visit(Handle(i + 1, slots_[i].generation), slots_[i].object);
    }
  }

  std::size_t LiveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    bool live = false;
    Object object{};
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace winapi
