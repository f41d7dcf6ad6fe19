// The numeric value of a value-carrying object (a measurement, a calculation, a parameter) as
// the geometry reads it: axes and circles by a distance value, points plotted from values.
// Measurements answer from their own data, calculations and parameters through their class once
// it is installed; the provider answers for the rest (and for objects in tests that stand in
// for values).
#pragma once

struct ObjectRecord;

// Answers false when the object has no value or its value is undefined.
using ObjectValueProvider = bool (*)(const ObjectRecord* object, double* value);

ObjectValueProvider SetObjectValueProvider(ObjectValueProvider provider);
bool GetObjectValue(const ObjectRecord* object, double* value);
