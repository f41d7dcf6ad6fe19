// Postfix code written back as the calculator's infix tokens, so that code made by the rewriting
// engine can be stored as a definition and compiled again. Sums and products are written with
// the operand nearest the operator first, which is how the engine's term order reads from left
// to right; differences, quotients and powers keep their order, so the tokens always compile to
// the value of the code.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/expr/postfix_code.h"
#include "core/foundation/result_code.h"

// Whether an operator needs parentheses below its parent operator (0: none).
bool OperatorNeedsParentheses(ExpressionToken operatorToken, ExpressionToken parentOperator);

// Appends a number as digit, point and negate tokens, printed with seven significant digits;
// a number with an exponent becomes ( mantissa * 1 0 ^ exponent ). A unit token (0: none) goes
// after the number, or after the mantissa when there is an exponent, so that it reads back.
bool AppendNumberAsTokens(double value, TokenBuffer* output, ExpressionToken unit = 0);

// Replaces the definition's tokens (and count) with the infix form of the code: 0, or 100 when
// memory ran out, leaving the definition as it was. The definition's form says whether literal 0
// is a function's variable.
[[nodiscard]] ResultCode CodeToInfixTokens(ExpressionDefinition* definition, const CompiledExpression& code);
