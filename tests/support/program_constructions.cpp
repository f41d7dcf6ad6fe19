#include "tests/support/program_constructions.h"

#include <cstring>

#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"

ObjectRecord* ProgramFreePoint(double h, double v) {
  ObjectTemplate point{};
  point.objectClass = kPointClass;
  point.category = kPointCategory;
  point.style = 1;
  ObjectRecord* object = ConstructObjectFromTemplate(&point, nullptr, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  SetPointPosition(object, RealPoint{h, v}, 1, nullptr);
  UpdateObject(object, nullptr, true);
  return object;
}

ObjectRecord* ProgramConstruct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                               std::uint32_t dataWords, void* attributes) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList data = 0;
  if (dataWords > 0) {
    PointerListNew(dataWords, dataWords, &data);
    std::memset(PointerListData(data), 0, dataWords * sizeof(PoolWord));
  }
  const CreatedObject made = ConstructObject(construction, attributes, list, data, {.insert = true});
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

void DragPoint(ObjectRecord* point, double h, double v) {
  SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  ObjectRecord* chain = point;
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}
