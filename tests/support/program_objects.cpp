/*
 * Creates objects with both the insert and the record option set, either a free point or a
 * construction on given parents with optional stored numbers. ProgramObject also recomputes a new
 * object and can report the creation status.
 */
#include "tests/support/program_objects.h"

#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"

ObjectRecord* ProgramPoint(double h, double v) {
  ObjectRecord* point =
      ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, {.insert = true, .record = true}).object;
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

ObjectRecord* ProgramObject(std::int32_t construction, const std::vector<ObjectRecord*>& parents,
                            CreationStatus* status, const std::vector<double>& stored) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList data = 0;
  if (!stored.empty()) {
    // The list is sized in data units, so each double takes sizeof(double) / kObjectDataUnit of
    // them.
    const auto words = static_cast<std::uint32_t>(stored.size() * sizeof(double) / kObjectDataUnit);
    // On this failure the caller's status is left untouched.
    if (!PointerListNew(words, words, &data)) return nullptr;
    std::memcpy(PointerListData(data), stored.data(), stored.size() * sizeof(double));
  }
  const CreatedObject made = ConstructObject(construction, nullptr, list, data, {.insert = true, .record = true});
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  // Written even when no object was made, so a test can check why.
  if (status != nullptr) *status = made.status;
  return made.object;
}
