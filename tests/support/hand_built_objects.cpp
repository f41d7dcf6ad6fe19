/*
 * Builds object records directly, without the construction graph, and keeps them in a list that
 * fixes both recomputation and cleanup order. Make allocates a record, attaches its parents and
 * data, runs the init routine and computes it once; RecomputeAll later walks the same list.
 * Because parents must exist before they can be passed to Make, one pass in creation order sees
 * parents before the objects built on them. The fixture's own pool is current from construction to
 * destruction, and the previous one is then put back.
 */
#include "tests/support/hand_built_objects.h"

#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"

namespace {
// Room for the largest geometry class data.
constexpr std::size_t kClassDataRoom = 256;
}  // namespace

HandBuiltObjects::HandBuiltObjects() {
  InitDisplayMetrics();
  NewPointerListPool(&pool_, 0);
  savedPool_ = SetCurrentPointerListPool(pool_);
}

HandBuiltObjects::~HandBuiltObjects() {
  // The destroy handler runs first, while the record and the pool's lists still exist. The pool
  // goes after all objects, and it must still be the current one at that point, since the call
  // frees whichever pool is current.
  for (const Entry& entry : objects_) {
    if (entry.destroy != nullptr) entry.destroy(entry.object);
    FreeObjectLabelBlock(entry.object);
    FreeCoreMemory(entry.object);
  }
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(savedPool_);
}

ObjectRecord* HandBuiltObjects::FreePoint(double h, double v) {
  ObjectRecord* point = Make(1, 4, 0, {}, nullptr);
  ObjectClassData<PointData>(point)->position = RealPoint{h, v};
  // Make computes defined only for objects with a handler, so a point has to be marked here or
  // everything built on it would stay undefined.
  point->defined = 1;
  PointScreenPosition(point);
  return point;
}

ObjectRecord* HandBuiltObjects::MeasuredValue(double value) {
  ObjectRecord* measurement = Make(kMeasurementClass, kMeasurementCategory, MeasureLengthConstruction, {}, nullptr);
  measurement->defined = 1;
  SetMeasuredValue(measurement, value);
  return measurement;
}

// Sets the value's own flag and leaves the object's defined flag alone. Dependents keep their old
// results until RecomputeAll runs.
void HandBuiltObjects::SetMeasuredValue(ObjectRecord* measurement, double value, bool defined) {
  Measurement(measurement)->value = value;
  Measurement(measurement)->valueDefined = defined ? 1 : 0;
}

ObjectRecord* HandBuiltObjects::Make(std::int32_t objectClass, std::int32_t category, std::int32_t construction,
                                     std::span<ObjectRecord* const> parents, HandBuiltUpdate update,
                                     std::uint32_t dataWords, HandBuiltInit init, HandBuiltDestroy destroy) {
  // Zero fill gives the parents and data handles their empty start, as well as the fields not set
  // below.
  auto* object = static_cast<ObjectRecord*>(AllocCoreMemory(sizeof(ObjectRecord) + kClassDataRoom, kMemoryZeroFill));
  object->objectClass = static_cast<std::uint8_t>(objectClass);
  object->category = static_cast<std::uint8_t>(category);
  object->constructionIndex = construction;
  object->evaluationOverride = kNoEvaluationOverride;
  // Only this side of the link is stored; the parents' child lists are not touched, which is why
  // recomputation goes by creation order.
  for (ObjectRecord* parent : parents) PointerListAppend(&object->parents, parent);
  if (dataWords > 0) {
    PointerListNew(dataWords, dataWords, &object->data);
    std::memset(PointerListData(object->data), 0, dataWords * sizeof(PoolWord));
  }
  // Init sees parents and zeroed data already in place. An object that fails is not entered in
  // objects_, so its destroy handler does not run.
  if (init != nullptr && !init(object, nullptr)) {
    PointerListFree(&object->parents);
    PointerListFree(&object->data);
    FreeObjectLabelBlock(object);
    FreeCoreMemory(object);
    return nullptr;
  }
  objects_.push_back(Entry{object, update, destroy});
  if (update != nullptr) Recompute(objects_.back());
  return object;
}

void* HandBuiltObjects::Data(ObjectRecord* object) { return PointerListData(object->data); }

void HandBuiltObjects::Recompute(const Entry& entry) {
  ObjectRecord* object = entry.object;
  std::uint32_t count = 0;
  void** parents = PointerListItems(object->parents, &count);
  // Starts as defined and is cleared if a parent is undefined. The change stamp rises either way,
  // but the handler is skipped, so earlier results stay in the record.
  object->defined = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!static_cast<ObjectRecord*>(parents[i])->defined) object->defined = 0;
  }
  ++object->changeStamp;
  if (object->defined) entry.update(object, reinterpret_cast<ObjectRecord**>(parents));
}

void HandBuiltObjects::RecomputeAll() {
  for (const Entry& entry : objects_) {
    if (entry.update != nullptr) Recompute(entry);
  }
}

void HandBuiltObjects::MovePoint(ObjectRecord* point, double h, double v) {
  ObjectClassData<PointData>(point)->position = RealPoint{h, v};
  PointScreenPosition(point);
  // Recomputes all objects with a handler, including those that do not depend on the point.
  RecomputeAll();
}
