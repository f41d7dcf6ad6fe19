// The plain one-line text of a calculation's definition, as descriptions and formula markup
// show it: "f(x)=2*x+1", or "g(x)= d/dx f(x)" for an approximate derivative. Texts come from the
// calculator's string group; labels through the expression language's object access.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

struct ObjectRecord;

// The category of an approximate derivative.
inline constexpr std::int32_t kCategoryApproximateDerivative = 59;
inline constexpr std::int32_t kCategoryDerivative = 58;

// The text of one infix token (function names followed by "(" when asked) into buffer (size at
// least 1); answers its length. Tokens without a text give "".
std::int32_t InfixTokenText(ExpressionToken token, ExpressionForm form, char* buffer, std::int32_t size,
                            bool addParenthesis);
// Whether a label must be put in parentheses inside a formula: it holds one of "+-^*/ ".
bool TextNeedsParentheses(const char* text, std::int32_t length);
// A function's label: mode 0 alone, 1 with "(", 2 with "(", its variable and ")". Without a
// buffer it only measures. Answers the length without the terminator.
std::int32_t FormatFunctionName(const ObjectRecord* object, std::int32_t mode, char* buffer, std::int32_t size);
// The formula of a calculation or function (bodyOnly: without "f(x)=" in front), cut to the
// buffer's size; without a buffer it only measures. Answers the length with the terminator.
std::int32_t FormatCalculationFormula(ObjectRecord* object, std::int32_t size, char* buffer, bool bodyOnly);
