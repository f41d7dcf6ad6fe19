// Test fixture: measurements holding the values the test gives them, a screen resolution
// in the preferences and a current sketch whose units the test sets; everything is put back
// when the fixture ends.
//
//   MeasuredValues values(96);
//   values.Sketch().preferences.angleUnit = kAngleDegrees;
//   ObjectRecord* angle = values.Add(objects, 90);   // a measurement worth 90
#pragma once

#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

class HandBuiltObjects;
struct ObjectRecord;

class MeasuredValues {
 public:
  explicit MeasuredValues(std::int32_t screenResolution);
  ~MeasuredValues();
  MeasuredValues(const MeasuredValues&) = delete;
  MeasuredValues& operator=(const MeasuredValues&) = delete;

  // A defined measurement object of the fixture with the value.
  ObjectRecord* Add(HandBuiltObjects& objects, double value, bool defined = true);
  void Set(ObjectRecord* object, double value, bool defined = true);
  SketchRecord& Sketch() { return sketch_; }

 private:
  ApplicationPreferences savedPreferences_;
  SketchRecord sketch_{};
  SketchRecord* savedSketch_;
};
