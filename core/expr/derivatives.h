// Derivatives of functions. Every derivative starts as the central difference of its source
// function (its parent 0), which always has a value; exact differentiation then runs the
// rewriting engine over D(f(x)), writes the result back as infix tokens and compiles it. When
// the engine gives up or is stopped, the derivative keeps its approximate definition.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;
struct ProgressRecord;

// The step of the central difference (f(x+h) - f(x-h))/(2h).
inline constexpr double kDerivativeHalfStep = 0.005;
inline constexpr double kDerivativeStep = 0.01;

// Builds the definition of a derivative of source: *definition gets the source's form and new
// infix tokens (its parent tokens index *parents, a new list that starts with the source). Exact
// runs the rewriting engine (stepping the progress record, optional); else the tokens are the
// central difference. 0, or the engine's failure (too complex, stopped, out of memory), with
// nothing left allocated on failure.
[[nodiscard]] ResultCode CalculationToInfixTokens(ExpressionDefinition* definition, PointerList* parents,
                                                  ObjectRecord* source, bool exact, ProgressRecord* progress);

// Gives a derivative object (whose parent 0 is its source) its exact or approximate definition
// as one calculation edit, with the derivative's or approximate derivative's category. A
// failure leaves the object as it was: kResultTooComplexToDifferentiate also when the exact
// result does not compile.
[[nodiscard]] ResultCode CreateDerivativeFunction(ObjectRecord* derivative, bool exact, ProgressRecord* progress);

// Differentiates every object of the list in turn; each one done leaves the list, and the first
// failure stops. Exact differentiation shows progress with a Cancel button and, on failure, the
// alert of the code (out of memory as "too complex"). Answers the first failure's code.
[[nodiscard]] ResultCode DifferentiateFunctionList(PointerList* derivatives, bool exact);
