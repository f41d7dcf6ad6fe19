// Unit analysis of compiled code: the powers of angle and length of a result, whether it adds
// unlike units, and the category a calculation gets from them.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

// Stores the units of the code's result into code->units. variableUnits (optional) are the units literal 0
// stands for: a function's argument. Errors: 100 out of memory, the units then marked inconsistent
// (not known).
[[nodiscard]] ResultCode AnalyzeExpressionUnits(CompiledExpression* code, PointerList parents,
                                                const UnitPowers* variableUnits);

// The units of a calculation object's result.
void GetCalculationUnits(ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower,
                         std::int32_t* inconsistent);

// Object categories a calculation can get.
inline constexpr std::int32_t kCategoryDistanceMeasurement = 43;
inline constexpr std::int32_t kCategoryAngleMeasurement = 44;
inline constexpr std::int32_t kCategoryAreaMeasurement = 45;
inline constexpr std::int32_t kCategoryMeasurement = 46;
inline constexpr std::int32_t kCategoryScalarParameter = 62;
inline constexpr std::int32_t kCategoryDistanceParameter = 63;
inline constexpr std::int32_t kCategoryAngleParameter = 64;

// The category of a calculation with these units; plainNumber when it is nothing but a number.
std::int32_t CalculationCategoryForUnits(const UnitPowers& units, bool plainNumber);
// Sets the category of a calculation (form 4) from its units.
void SetCalculationCategory(ObjectRecord* object);
