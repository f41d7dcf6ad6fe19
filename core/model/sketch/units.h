// Converts between pixels and radians, which the core computes in, and the units the user sees: the
// current sketch's length and angle units, with pixels per length unit from the preferences.
#pragma once

#include <cstdint>

// Angle units.
inline constexpr std::int32_t kAngleRadians = 0;
inline constexpr std::int32_t kAngleDegrees = 1;          // shown as a magnitude
inline constexpr std::int32_t kAngleDirectedDegrees = 2;  // signed

inline constexpr double kRadiansPerDegree = 0.017453292519943334;
inline constexpr double kDegreesPerRadian = 57.295779513082195;

double AngleToRadians(double value, std::int32_t angleUnit);
double RadiansToAngle(double value, std::int32_t angleUnit);
double RadiansToSketchAngle(double value, bool directed);
// Unknown length units give 0.
double PixelsToLength(double value, std::int32_t lengthUnit);
double LengthToPixels(double value, std::int32_t lengthUnit);
double PixelsToSketchLength(double value);
std::int32_t SketchLengthUnit();
std::int32_t SketchAngleUnit();
