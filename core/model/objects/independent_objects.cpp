#include "core/model/objects/independent_objects.h"

#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

namespace {

// What construction 0 asks of a calculation. Like the table slots, an empty slot is absent until
// the calculation class fills it.
struct CalculationRefreshSlots {
  bool (*isPlainParameter)(const ObjectRecord* calculation);
  void (*recomputeValue)(ObjectRecord* calculation);
  void (*rebuildDefinitionText)(ObjectRecord* calculation);
};

constexpr CalculationRefreshSlots kCalculationRefresh = {nullptr, nullptr, nullptr};

}  // namespace

void UpdateIndependentObject(ObjectRecord* object, ObjectRecord** /*parents*/) {
  if (object == nullptr || object->objectClass != kCalculationClass) return;
  const bool plainParameter = kCalculationRefresh.isPlainParameter != nullptr &&
                              kCalculationRefresh.isPlainParameter(object);
  if (plainParameter) {
    if (kCalculationRefresh.recomputeValue != nullptr) kCalculationRefresh.recomputeValue(object);
  } else if (kCalculationRefresh.rebuildDefinitionText != nullptr) {
    kCalculationRefresh.rebuildDefinitionText(object);
  }
}
