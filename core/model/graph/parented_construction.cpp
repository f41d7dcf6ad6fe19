/*
 * Packs the given parents, in order, into a pointer list, adds a zeroed data list when words are
 * asked for, and lets ConstructObject build the object from both.
 */
#include "core/model/graph/parented_construction.h"

#include <cstring>

#include "core/foundation/pointer_list.h"

CreatedObject ConstructFromParents(std::int32_t construction, void* attributes,
                                   std::initializer_list<ObjectRecord*> parents, std::uint32_t dataWords) {
  CreatedObject failed;
  failed.result = kResultOutOfMemory;
  PointerList list = 0;
  for (ObjectRecord* parent : parents) {
    if (!PointerListAppend(&list, parent)) {
      PointerListFree(&list);
      return failed;
    }
  }
  PointerList data = 0;
  if (dataWords != 0) {
    if (!PointerListNew(dataWords, dataWords, &data)) {
      // Nothing has taken over the parents' list yet, so it is freed here.
      PointerListFree(&list);
      return failed;
    }
    std::memset(PointerListData(data), 0, dataWords * sizeof(PoolWord));
  }
  return ConstructObject(construction, attributes, list, data, CreationOptions{});
}
