#include "core/model/graph/dependency_order.h"

#include <cstddef>
#include <deque>
#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/pointer_list.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// A stable topological order of the list from the first object on: an object is placed as soon
// as its parents are, else it waits on a parent not yet placed and is placed right after it. The
// objects before the first keep their places; so does every object when nothing has to move.
// The new order is worked out in full before the list is touched, so that when memory for it
// runs out (false) the list is as it was.
bool ReorderFrom(ObjectRecord* first) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || first == nullptr) return true;
  const std::uint32_t unplaced = ++sketch->visitGeneration;
  const std::uint32_t placed = ++sketch->visitGeneration;
  std::size_t tail = 0;
  for (ObjectRecord* each = first; each != nullptr; each = each->next, ++tail) each->visitStamp = unplaced;

  // The parent an object waits on, from its parent at an index on; null when all are placed.
  auto waitingOn = [unplaced](ObjectRecord* object, std::uint32_t* from) -> ObjectRecord* {
    const std::uint32_t count = PointerListLength(object->parents);
    for (; *from < count; ++*from) {
      ObjectRecord* parent = ObjectParent(object, *from);
      if (parent != nullptr && parent->visitStamp == unplaced) return parent;
    }
    return nullptr;
  };
  struct Waiting {
    ObjectRecord* object;
    std::uint32_t nextParent;
  };
  CoreVector<ObjectRecord*> order;
  bool moved = false;
  try {
    order.reserve(tail);
    CoreHashMap<ObjectRecord*, CoreVector<Waiting>> waiters;
    std::deque<Waiting, CoreAllocator<Waiting>> released;
    auto place = [&](ObjectRecord* object) {
      object->visitStamp = placed;
      order.push_back(object);
      const auto found = waiters.find(object);
      if (found == waiters.end()) return;
      for (const Waiting& waiting : found->second) released.push_back(waiting);
      waiters.erase(found);
    };
    for (ObjectRecord* each = first; each != nullptr; each = each->next) {
      std::uint32_t from = 0;
      if (ObjectRecord* parent = waitingOn(each, &from)) {
        waiters[parent].push_back(Waiting{each, from});
        moved = true;
        continue;
      }
      place(each);
      while (!released.empty()) {
        Waiting waiting = released.front();
        released.pop_front();
        if (ObjectRecord* parent = waitingOn(waiting.object, &waiting.nextParent)) {
          waiters[parent].push_back(waiting);
        } else {
          place(waiting.object);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return false;  // only visit stamps changed
  }
  if (!moved) return true;
  // Objects that still wait sit on a cycle, which the parents rules never build: they keep their
  // relative order at the end rather than leave the list. The order has room for every object.
  if (order.size() < tail) {
    for (ObjectRecord* each = first; each != nullptr; each = each->next) {
      if (each->visitStamp == unplaced) order.push_back(each);
    }
  }
  ObjectRecord* before = first->previous;
  for (ObjectRecord* object : order) {
    object->previous = before;
    if (before != nullptr) {
      before->next = object;
    } else {
      sketch->firstObject = object;
    }
    before = object;
  }
  before->next = nullptr;
  sketch->lastObject = before;
  ++sketch->structureCounter;
  NoteCaptionPlacesChanged();
  return true;
}

}  // namespace

bool ReorderAfterParents(ObjectRecord* object) {
  if (object == nullptr || !IsInSketch(object)) return true;
  return ReorderFrom(object);
}

bool RestoreDependencyOrder() { return CurrentSketch == nullptr || ReorderFrom(CurrentSketch->firstObject); }
