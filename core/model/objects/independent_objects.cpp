#include "core/model/objects/independent_objects.h"

#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

void UpdateIndependentObject(ObjectRecord* object, ObjectRecord** parents) {
  // A free calculation (a parameter) recomputes its value, a free function its text; points,
  // texts and pictures keep their data.
  if (object != nullptr && object->objectClass == kCalculationClass) UpdateCalculationObject(object, parents);
}
