// Calculation-class objects: calculations, parameters, functions and derivatives. Each begins
// with a measurement's data (value, caption and displayed text), then holds its definition as
// infix tokens, the code compiled from them, the one-entry cache of its last call and a
// parameter's settings. This file holds the class data,
// the class routines the object tables call, and the installation that connects the class and
// the expression language's object access to the object model.
#pragma once

#include <cstdint>

#include "core/expr/expression_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/measurements.h"
#include "core/model/sketch/object_record.h"

struct ObjectRecord;

// A parameter's animation and keyboard settings, in internal units (radians, pixels). The
// keyboard step is 0 until settings are given, since a valid step never is.
struct ParameterSettings {
  std::uint32_t motionFlags;  // bits 0-1 direction (0, 1 one way, 2 back and forth), bit 2 discrete
  double minimum;
  double maximum;
  double rate;
  double period;  // seconds
  double keyboardStep;
};

// The measurement's part comes first, so that the value-object routines of measurements serve
// calculations as they stand.
struct CalculationData {
  MeasurementData measurement;
  ExpressionDefinition definition;
  CompiledExpression code;
  FunctionCallCache cache;
  ParameterSettings parameter;
};
static_assert(sizeof(CalculationData) <= kCalculationDataRoom, "the class table reserves the calculation's room");

// The record a new calculation object is made from (also what the stream reader fills). Whoever
// holds it owns the tokens.
struct CalculationSettings {
  MeasurementSettings measurement;
  ExpressionForm form;
  std::int32_t tokenCount;
  ExpressionToken* tokens;
  ParameterSettings parameter;
};

inline CalculationData* Calculation(ObjectRecord* object) { return ObjectClassData<CalculationData>(object); }
inline const CalculationData* Calculation(const ObjectRecord* object) {
  return ObjectClassData<CalculationData>(object);
}
bool IsCalculationObject(const ObjectRecord* object);

// The class's init: adopts the settings' definition (the tokens pass to the object), compiles it
// against the object's parents (a derivative keeps its source first), takes the compiled parents
// and sets the category. With no object it only frees the settings. False when compiling fails.
bool SetCalculationDefinition(ObjectRecord* object, CalculationSettings* settings);
// Whether a definition read from a document compiles against the parents its object will have
// (a derivative's source first): 0, 35 when it does not (the record is damaged), 9 when it names
// none of those parents (the object cannot be built), 100 when memory runs out. The settings are
// not changed.
[[nodiscard]] ResultCode CheckStoredCalculation(const CalculationSettings* settings, std::int32_t construction, PointerList parents);
void DestroyCalculation(ObjectRecord* object);
void CopyCalculationValue(const ObjectRecord* from, ObjectRecord* to);
bool CalculationHasDefinition(const CalculationSettings* settings, const ObjectRecord* object);
// Settings for a new object of the form: the one token "0", the defaults of a new calculation's
// or function's value text (placed below those in the window, or at 0 when not placed, for a
// caller that gives its own place), caption mode 3. False when memory runs out.
bool InitCalculationDefinition(CalculationSettings* settings, ExpressionForm form, bool placed = true);
// Frees what the settings own: the tokens and the markup of their value text.
void FreeCalculationSettings(CalculationSettings* settings);
// Update of every calculation construction: a calculation evaluates and refreshes its displayed
// value as a measurement does; a function forgets its cached call and refreshes its text.
void RecomputeCalculation(ObjectRecord* object, ObjectRecord** parents);
void UpdateFunctionText(ObjectRecord* object);

// Connects the calculation class to the object tables and the expression language to real
// objects (start-up); Uninstall restores what was there before.
void InstallCalculationClass();
void UninstallCalculationClass();
