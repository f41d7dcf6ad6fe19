// Compiled code written back as words, so that tests compare postfix code at a glance:
// plain literals by value ("2", "x" for a function's literal 0), angle literals "A<radians>",
// length literals "L<pixels>", parents "pN", calls "fN", operators and function names.
#pragma once

#include <cstdio>
#include <string>

#include "core/expr/expression_tokens.h"

inline std::string CodeWords(const CompiledExpression& code, bool isFunction) {
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "neg", "end"};
  static const char* const kFunctions[] = {"sin", "cos", "tan", "Arcsin", "Arccos", "Arctan", "abs",
                                           "sqrt", "ln", "log", "sgn", "round", "trunc", "derivative"};
  std::string words;
  for (int i = 0; i < code.codeLength; ++i) {
    const ExpressionToken token = code.code[i];
    const unsigned index = IndexOf(token);
    char word[48];
    switch (ClassOf(token)) {
      case kClassOperator: std::snprintf(word, sizeof word, "%s", index < 7 ? kOperators[index] : "?op"); break;
      case kClassFunction: std::snprintf(word, sizeof word, "%s", index < 14 ? kFunctions[index] : "?fn"); break;
      case kClassLiteral:
        if (isFunction && index == 0) {
          std::snprintf(word, sizeof word, "x");
        } else {
          std::snprintf(word, sizeof word, "%.6g", code.literals[index]);
        }
        break;
      case kClassAngleLiteral: std::snprintf(word, sizeof word, "A%.6g", code.literals[index]); break;
      case kClassLengthLiteral: std::snprintf(word, sizeof word, "L%.6g", code.literals[index]); break;
      case kClassParentValue: std::snprintf(word, sizeof word, "p%u", index); break;
      case kClassFunctionCall: std::snprintf(word, sizeof word, "f%u", index); break;
      default: std::snprintf(word, sizeof word, "#%04x", token); break;
    }
    if (!words.empty()) words += ' ';
    words += word;
  }
  return words;
}
