#include "core/model/sketch/draw_order.h"

#include "core/foundation/memory.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

std::uint32_t RingEntries(const SketchRecord* sketch) {
  std::uint32_t count = 0;
  for (std::int32_t layer = 0; layer < kDrawLayerCount; ++layer) {
    ForEachInDrawLayer(sketch, layer, [&](ObjectRecord*) { ++count; });
  }
  return count;
}

}  // namespace

DrawOrder* TakeDrawOrder(SketchRecord* sketch) {
  DrawOrder* order = sketch->drawOrder;
  if (order != nullptr && order->taken) return nullptr;
  if (order != nullptr && order->ringCounter == sketch->ringCounter) {
    order->taken = true;
    return order;
  }
  const std::uint32_t count = RingEntries(sketch);
  if (order == nullptr) {
    order = AllocCoreRecords<DrawOrder>(1, kMemoryZeroFill | kMemoryNoCushion);
    if (order == nullptr) return nullptr;
    sketch->drawOrder = order;
  }
  if (count > order->capacity || order->objects == nullptr) {
    // A little room over, so that a few new objects do not make it again at once.
    const std::uint32_t capacity = count + count / 8 + 16;
    ObjectRecord** objects = AllocCoreRecords<ObjectRecord*>(capacity, kMemoryNoCushion);
    std::uint32_t* picked = objects != nullptr ? AllocCoreRecords<std::uint32_t>(capacity, kMemoryNoCushion) : nullptr;
    if (picked == nullptr) {
      FreeCoreMemory(objects);
      FreeDrawOrder(sketch);
      return nullptr;
    }
    FreeCoreMemory(order->objects);
    FreeCoreMemory(order->picked);
    order->objects = objects;
    order->picked = picked;
    order->capacity = capacity;
  }
  std::uint32_t at = 0;
  for (std::int32_t layer = 0; layer < kDrawLayerCount; ++layer) {
    order->layerStart[layer] = at;
    ForEachInDrawLayer(sketch, layer, [&](ObjectRecord* object) { order->objects[at++] = object; });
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
