// How the expression language reaches what it does not own: the value fields of the objects
// its code refers to, the calculation data of the functions it calls and their dimensions,
// labels and categories for formula texts, and the edit that gives a derivative its new code. The
// object model installs one access record at start-up; tests install their own. Until one is
// installed, parents read as undefined.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

// One-entry cache of a function's last call, cleared whenever the function is updated.
struct FunctionCallCache {
  double result;
  double argument;
  std::int32_t resultDefined;
  std::int32_t valid;
};

// What the expression language uses of a calculation-class object.
struct CalculationParts {
  ExpressionDefinition* definition;
  CompiledExpression* code;
  FunctionCallCache* cache;
  double* value;          // value-object value field
  std::int32_t* defined;  // value-object defined field
  PointerList parents;    // the object's parents, which its code's parent tokens index
};

struct ExpressionObjectAccess {
  // The value-object fields of a parent: false when its defined field is 0.
  bool (*readValue)(const ObjectRecord* object, double* value);
  // The calculation data of a calculation-class object; false for any other object.
  bool (*calculationParts)(ObjectRecord* object, CalculationParts* parts);
  // Powers of length and angle of a value object (measure dimensions).
  UnitPowers (*dimensions)(const ObjectRecord* object);
  // Whether a calculation is nothing but a number (a parameter's definition).
  bool (*isPlainNumber)(const ObjectRecord* object);
  void (*setCategory)(ObjectRecord* object, std::int32_t category);
  std::int32_t (*category)(const ObjectRecord* object);
  // Copies the object's label (at most size - 1 bytes and a NUL); answers its length.
  std::int32_t (*label)(const ObjectRecord* object, char* buffer, std::int32_t size);
  // Gives a calculation a new definition, code, parents and category as one undoable edit. On
  // success (0) the object owns them; on failure the object is unchanged and the caller owns what
  // is left in them (an edit that was recorded but could not be played freed them with its step).
  ResultCode (*replaceDefinition)(ObjectRecord* object, ExpressionDefinition* definition, CompiledExpression* code,
                                  PointerList* parents, std::int32_t category);
};

// Installs the access record (null restores the default); returns the previous one.
const ExpressionObjectAccess* SetExpressionObjectAccess(const ExpressionObjectAccess* access);
const ExpressionObjectAccess& ExpressionObjects();
