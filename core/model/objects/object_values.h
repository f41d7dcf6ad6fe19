// The numeric value of a value-carrying object (a measurement, a calculation, a parameter) as
// the geometry reads it: axes and circles by a distance value, points plotted from values.
// Measurements answer from their own data; the value classes of the layers above (calculations,
// parameters) answer through the provider they install.
#pragma once

struct ObjectRecord;

// Answers false when the object has no value or its value is undefined.
using ObjectValueProvider = bool (*)(const ObjectRecord* object, double* value);

ObjectValueProvider SetObjectValueProvider(ObjectValueProvider provider);
bool GetObjectValue(const ObjectRecord* object, double* value);
