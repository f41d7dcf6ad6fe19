// The commands that make or change calculations, functions and parameters through the Calculator
// or the Parameter window, and the one that plots functions already in the sketch.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

// Command flags (the low bits of the command's parameter).
inline constexpr std::uint32_t kCalculateFunction = 1;
inline constexpr std::uint32_t kCalculateEdit = 2;
inline constexpr std::uint32_t kCalculatePlot = 4;
inline constexpr std::uint32_t kCalculateParameter = 8;

ResultCode CalculationCommand(std::uint32_t flags);
ResultCode PlotFunctionsCommand(std::uint32_t param);
// New Parameter: the parameter dialog, then a free parameter of its value.
ResultCode NewParameterCommand(std::uint32_t param);

// Form of a function for a coordinate system's grid: r = f(theta) for a polar grid, else y = f(x).
ExpressionForm FormForGridForm(std::int32_t gridForm);
// Whether a function of the form plots on a rectangular grid: all but the two polar forms.
bool FormIsRectangular(ExpressionForm form);

// The token a click on the object would insert into the open calculator (appending the object to
// its parents), 0 when the object is not one it may use. A merged text that shows one value
// stands for that value. A value it may use but cannot name answers 0 with refused set (when
// given): kCalculationFull past the values one calculation names, kResultOutOfMemory when its
// parents cannot take it; refused is kResultSuccess otherwise.
ExpressionToken CalculatorPicked(ObjectRecord* object, ResultCode* refused = nullptr);
bool CalculatorPickTest(ObjectRecord* object);
