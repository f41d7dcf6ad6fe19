/*
 * Puts a private sketch and a chosen screen resolution in place of the global ones for as long as
 * the fixture lives, and makes measurement objects with given values.
 */
#include "tests/support/measured_values.h"

#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/hand_built_objects.h"

// The initializers save the old globals before the body changes them.
MeasuredValues::MeasuredValues(std::int32_t screenResolution)
    : savedPreferences_(Preferences), savedSketch_(CurrentSketch) {
  Preferences.screenResolution = screenResolution;
  // Recomputes the fields that depend on the resolution, which would otherwise still match the old
  // one.
  DerivePreferenceFields(&Preferences);
  CurrentSketch = &sketch_;
}

MeasuredValues::~MeasuredValues() {
  // The saved copy already holds its derived fields, so nothing is recomputed.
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

void MeasuredValues::Set(ObjectRecord* object, double value, bool defined) {
  HandBuiltObjects::SetMeasuredValue(object, value, defined);
}
