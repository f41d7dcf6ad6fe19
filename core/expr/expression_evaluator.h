// The evaluator of compiled code: one pass over its decoded steps (decoded_expression.h) on a
// stack of 25 doubles. Functions called run in the same loop, their callers waiting in a list of
// their own, so calls nest without the call stack; memory is taken only for calls nested deeper
// than a few, and a nesting memory cannot hold is undefined. Literals are unit-free; they become
// the sketch's units as they are pushed.
#pragma once

#include "core/expr/expression_tokens.h"

struct ObjectRecord;

// True and *result when the value is defined. parents is the array of the code's compiled parents.
bool EvaluateExpression(CompiledExpression* code, ObjectRecord* const* parents, double* result);

// base^exponent for a negative base and an exponent that is not an integer: defined when the
// exponent is within 1e-13 of a fraction with an odd denominator up to 11.
bool PowerOfNegativeBase(double base, double exponent, double* result);

// Evaluates a calculation object into its value field and sets its defined field.
void EvaluateCalculation(ObjectRecord* object, ObjectRecord* const* parents);
