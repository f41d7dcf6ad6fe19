#include "core/model/sketch/draw_order.h"

#include "core/foundation/memory.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// Room for at least one more object in the order's array, which keeps what it holds; false when
// memory for it runs out (the array is then as it was).
bool GrowObjects(DrawOrder* order) {
  const std::uint64_t wanted = order->capacity < 8 ? 16 : 2 * static_cast<std::uint64_t>(order->capacity);
  const auto capacity = static_cast<std::uint32_t>(wanted > UINT32_MAX ? UINT32_MAX : wanted);
  if (capacity <= order->capacity) return false;
  if (order->objects == nullptr) {
    order->objects = AllocCoreRecords<ObjectRecord*>(capacity, kMemoryNoCushion);
    if (order->objects == nullptr) return false;
  } else if (!ReallocCoreRecords(&order->objects, capacity, false)) {
    return false;
  }
  order->capacity = capacity;
  return true;
}

}  // namespace

DrawOrder* TakeDrawOrder(SketchRecord* sketch) {
  DrawOrder* order = sketch->drawOrder;
  if (order != nullptr && order->taken) return nullptr;
  if (order != nullptr && order->ringCounter == sketch->ringCounter) {
    order->taken = true;
    return order;
  }
  if (order == nullptr) {
    order = AllocCoreRecords<DrawOrder>(1, kMemoryZeroFill | kMemoryNoCushion);
    if (order == nullptr) return nullptr;
    sketch->drawOrder = order;
  }
  // One walk of the rings, each a chain of records, fills the array, which grows as it goes
  // where the rings hold more than it has room for.
  const std::uint32_t capacityBefore = order->capacity;
  std::uint32_t at = 0;
  bool full = order->objects == nullptr && !GrowObjects(order);
  for (std::int32_t layer = 0; layer < kDrawLayerCount; ++layer) {
    order->layerStart[layer] = at;
    ForEachInDrawLayer(sketch, layer, [&](ObjectRecord* object) {
      if (full || (at == order->capacity && !GrowObjects(order))) {
        full = true;
        return;
      }
      order->objects[at++] = object;
    });
  }
  if (!full && (order->capacity != capacityBefore || order->picked == nullptr)) {
    // Grown: down to a little room over, so that a few new objects do not make it again at once,
    // and the picked list as large.
    const std::uint64_t wanted = static_cast<std::uint64_t>(at) + at / 8 + 16;
    if (wanted < order->capacity && ReallocCoreRecords(&order->objects, static_cast<std::size_t>(wanted), false)) {
      order->capacity = static_cast<std::uint32_t>(wanted);
    }
    FreeCoreMemory(order->picked);
    order->picked = AllocCoreRecords<std::uint32_t>(order->capacity, kMemoryNoCushion);
    full = order->picked == nullptr;
  }
  if (full || order->picked == nullptr) {
    FreeDrawOrder(sketch);
    return nullptr;
  }
  order->layerStart[kDrawLayerCount] = at;
  order->ringCounter = sketch->ringCounter;
  order->taken = true;
  return order;
}

void GiveBackDrawOrder(DrawOrder* order) {
  if (order != nullptr) order->taken = false;
}

void FreeDrawOrder(SketchRecord* sketch) {
  if (sketch->drawOrder == nullptr) return;
  FreeCoreMemory(sketch->drawOrder->objects);
  FreeCoreMemory(sketch->drawOrder->picked);
  FreeCoreMemory(sketch->drawOrder);
  sketch->drawOrder = nullptr;
}

bool DrawOrderMatchesRings(const SketchRecord* sketch) {
  const DrawOrder* order = sketch->drawOrder;
  if (order == nullptr || order->ringCounter != sketch->ringCounter) return true;
  for (std::int32_t layer = 0; layer < kDrawLayerCount; ++layer) {
    std::uint32_t at = order->layerStart[layer];
    bool same = true;
    ForEachInDrawLayer(sketch, layer, [&](ObjectRecord* object) {
      same = same && at < order->layerStart[layer + 1] && order->objects[at] == object;
      ++at;
    });
    if (!same || at != order->layerStart[layer + 1]) return false;
  }
  return true;
}
