#include "core/model/objects/object_values.h"

namespace {
ObjectValueProvider CurrentProvider = nullptr;
}  // namespace

ObjectValueProvider SetObjectValueProvider(ObjectValueProvider provider) {
  const ObjectValueProvider previous = CurrentProvider;
  CurrentProvider = provider;
  return previous;
}

bool GetObjectValue(const ObjectRecord* object, double* value) {
  return CurrentProvider != nullptr && CurrentProvider(object, value);
}
