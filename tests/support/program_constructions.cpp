/*
 * Builds objects by calling the program's creation routines and then recomputing them, so a test
 * gets finished objects. Moving a point goes through the same update of its dependants, and the
 * grid helper combines all three steps. A null result means that creation gave no object.
 */
#include "tests/support/program_constructions.h"

#include <cstring>

#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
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

// Parents are passed on in the order given. The parameter data is zeroed before creation, so a
// construction with parameters starts from zeros, and without data words it gets an empty list.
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
  // Only a newly created object is recomputed; with another status the object is returned as it
  // came.
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

void DragPoint(ObjectRecord* point, double h, double v) {
  SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  ObjectRecord* chain = point;
  // The chain starts as this point alone. Clearing its link first keeps objects from an earlier
  // chain out of the update.
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}

ProgramGrid ProgramSquareGrid(double h, double v, double unit) {
  ProgramGrid grid{};
  grid.origin = ProgramFreePoint(h, v);
  grid.unitH = ProgramConstruct(HorizontalUnitPointConstruction, {grid.origin}, 2);
  // The unit point is made with zeroed data, so it is moved to its place here, before the vertical
  // one is derived from it. With h 100, v 100 and unit 40 it lands at (140, 100).
  DragPoint(grid.unitH, h + unit, v);
  grid.unitV = ProgramConstruct(VerticalUnitPointFromPointsConstruction, {grid.unitH}, 2);
  std::int32_t horizontal = 1;
  grid.axisX = ProgramConstruct(AxisThroughOriginConstruction, {grid.origin, grid.unitH}, 0, &horizontal);
  horizontal = 0;
  grid.axisY = ProgramConstruct(AxisThroughOriginConstruction, {grid.origin, grid.unitV}, 0, &horizontal);
  std::int32_t form = kSquareGrid;
  grid.system = ProgramConstruct(CoordinateSystemOfAxesConstruction, {grid.axisX, grid.axisY}, 0, &form);
  // Hidden last, once the y axis has been built on it.
  SetObjectHidden(grid.unitV, kHiddenReplacedByImage);
  return grid;
}
