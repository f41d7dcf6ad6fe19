/*
 * Converts between the model's radians and pixels and the units a user reads. An unknown unit
 * yields 0 instead of an error. The sketch variants take their unit from the current sketch's
 * preferences and pass it to the general conversions.
 */
#include "core/model/sketch/units.h"

#include <cmath>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

namespace {
// Guards the index into PixelsPerUnit, so a new length unit must lie within this range and have a
// table entry.
bool KnownLengthUnit(std::int32_t unit) { return unit >= kUnitPixels && unit <= kUnitInches; }
}  // namespace

double AngleToRadians(double value, std::int32_t angleUnit) {
  switch (angleUnit) {
    case kAngleRadians: return value;
    case kAngleDegrees:
    case kAngleDirectedDegrees: return value * kRadiansPerDegree;
    default: return 0;
  }
}

double RadiansToAngle(double value, std::int32_t angleUnit) {
  switch (angleUnit) {
    case kAngleRadians: return value;
    // Plain degrees drop the sign: minus a quarter turn reads 90 here and -90 as directed degrees,
    // so converting back cannot recover the direction.
    case kAngleDegrees: return std::fabs(value * kDegreesPerRadian);
    case kAngleDirectedDegrees: return value * kDegreesPerRadian;
    default: return 0;
  }
}

double RadiansToSketchAngle(double value, bool directed) {
  std::int32_t unit = SketchAngleUnit();
  // Radians need no such switch, since they keep their sign anyway.
  if (directed && unit == kAngleDegrees) unit = kAngleDirectedDegrees;
  return RadiansToAngle(value, unit);
}

double PixelsToLength(double value, std::int32_t lengthUnit) {
  if (lengthUnit == kUnitPixels) return value;
  if (!KnownLengthUnit(lengthUnit)) return 0;
  return value / PixelsPerUnit[lengthUnit];
}

double LengthToPixels(double value, std::int32_t lengthUnit) {
  if (lengthUnit == kUnitPixels) return value;
  if (!KnownLengthUnit(lengthUnit)) return 0;
  return value * PixelsPerUnit[lengthUnit];
}

double PixelsToSketchLength(double value) { return PixelsToLength(value, SketchLengthUnit()); }

// With no current sketch the units are pixels here and radians below, for which the conversions
// return the value unchanged.
std::int32_t SketchLengthUnit() { return CurrentSketch != nullptr ? CurrentSketch->preferences.lengthUnit : kUnitPixels; }

std::int32_t SketchAngleUnit() { return CurrentSketch != nullptr ? CurrentSketch->preferences.angleUnit : kAngleRadians; }
