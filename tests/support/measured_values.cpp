#include "tests/support/measured_values.h"

#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/hand_built_objects.h"

MeasuredValues::MeasuredValues(std::int32_t screenResolution)
    : previousProvider_(SetObjectValueProvider(Provide)), savedPreferences_(Preferences), savedSketch_(CurrentSketch) {
  Preferences.screenResolution = screenResolution;
  DerivePreferenceFields(&Preferences);
  CurrentSketch = &sketch_;
}

MeasuredValues::~MeasuredValues() {
  values_.clear();
  SetObjectValueProvider(previousProvider_);
  Preferences = savedPreferences_;
  CurrentSketch = savedSketch_;
}

ObjectRecord* MeasuredValues::Add(HandBuiltObjects& objects, double value, bool defined) {
  ObjectRecord* object =
      objects.Make(kMeasurementClass, kDistanceMeasurementCategory, MeasureDistanceConstruction, {}, nullptr);
  object->defined = 1;
  Set(object, value, defined);
  return object;
}

void MeasuredValues::Set(const ObjectRecord* object, double value, bool defined) { values_[object] = {value, defined}; }

bool MeasuredValues::Provide(const ObjectRecord* object, double* value) {
  const auto found = values_.find(object);
  if (found == values_.end() || !found->second.defined) return false;
  *value = found->second.value;
  return true;
}
