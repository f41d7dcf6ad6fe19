/*
 * Finds an object's number by its class: measurements and installed calculations are read
 * directly, and other objects go to one replaceable provider shared by the whole program. Setting
 * a provider returns the previous one, so a caller can restore it.
 */
#include "core/model/objects/object_values.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

namespace {
ObjectValueProvider CurrentProvider = nullptr;
CORE_STATE_RESET(CurrentProvider, kRecords, [] { SetObjectValueProvider(nullptr); });
}  // namespace

ObjectValueProvider SetObjectValueProvider(ObjectValueProvider provider) {
  const ObjectValueProvider previous = CurrentProvider;
  CurrentProvider = provider;
  return previous;
}

bool GetObjectValue(const ObjectRecord* object, double* value) {
  if (object == nullptr) return false;
  if (object->objectClass == kMeasurementClass) return MeasurementValue(object, value);
  // Until the calculation class is installed, a calculation falls through to the provider.
  if (object->objectClass == kCalculationClass && CalculationClassInstalled()) {
    return ReadCalculationObjectValue(object, value);
  }
  return CurrentProvider != nullptr && CurrentProvider(object, value);
}
