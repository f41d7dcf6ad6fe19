// Numbers in infix tokens: reading one (digits, a decimal point, pi or e, a leading minus and a
// unit) into a unit-free literal, and making the multiplications implied by "2 x" explicit in a
// stored definition.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

// The constants as the calculator writes them (thirteen decimals).
inline constexpr double kCalculatorPi = 3.1415926535898;
inline constexpr double kCalculatorE = 2.7182818284591;

// Whether a number starts at tokens[0]. On success *consumed is the number of tokens read, *literalClass
// 0x3000 (plain), 0x4000 (angle, value in radians) or 0x5000 (length, value in pixels), and
// *isConstant whether it was pi or e.
bool ParseNumberToken(const ExpressionToken* tokens, std::int32_t available, std::int32_t* consumed,
                      ExpressionToken* literalClass, double* value, bool* isConstant);

// Inserts "*" after every number that is not pi or e and is directly followed by an operand.
// Leaves the definition unchanged when its token array cannot grow.
void InsertImplicitMultiplication(ExpressionDefinition* definition);
