// Infix tokens written as words separated by spaces, so that test tables read like the
// calculator's input: "2 ^ 3 ^ 2", "neg 2 deg", "sin( x ) * p0", "f1( 2 )".
//   numbers -> digit and point tokens      . ( ) pi e x     + - * / ^ neg end
//   sin( cos( ... trunc(  functions        pN value of parent N    fN( call of parent N
//   rad deg ddeg / px cm in   unit tokens  #0xNNNN a raw token
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/expr/expression_tokens.h"

inline std::vector<std::uint16_t> TokenWords(const std::string& words) {
  static const char* const kFunctions[] = {"sin(", "cos(", "tan(", "Arcsin(", "Arccos(", "Arctan(", "abs(",
                                           "sqrt(", "ln(", "log(", "sgn(", "round(", "trunc("};
  static const char* const kFixed[] = {".", "(", ")", "pi", "e", "x"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "neg", "end"};
  static const char* const kUnits[] = {"rad", "deg", "ddeg", "px", "cm", "in"};
  std::vector<std::uint16_t> tokens;
  std::istringstream stream(words);
  std::string word;
  while (stream >> word) {
    auto add = [&](std::uint32_t token) { tokens.push_back(static_cast<std::uint16_t>(token)); };
    bool matched = false;
    for (int i = 0; i < 6 && !matched; ++i) {
      if (word == kFixed[i]) add(kTokenDecimalPoint + i), matched = true;
    }
    for (int i = 0; i < 7 && !matched; ++i) {
      if (word == kOperators[i]) add(kTokenPlus + i), matched = true;
    }
    for (int i = 0; i < 13 && !matched; ++i) {
      if (word == kFunctions[i]) add(kClassFunction + i), matched = true;
    }
    for (int i = 0; i < 6 && !matched; ++i) {
      if (word == kUnits[i]) add((i < 3 ? kTokenAngleUnit : kTokenLengthUnit) + i % 3), matched = true;
    }
    if (matched) continue;
    if (word[0] == '#') {
      add(static_cast<std::uint32_t>(std::strtoul(word.c_str() + 1, nullptr, 16)));
    } else if (word[0] == 'p' && word.size() > 1) {
      add(kClassParentValue + std::atoi(word.c_str() + 1));
    } else if (word[0] == 'f' && word.back() == '(') {
      add(kClassFunctionCall + std::atoi(word.c_str() + 1));
    } else {
      for (char c : word) add(c == '.' ? kTokenDecimalPoint : static_cast<std::uint32_t>(c - '0'));
    }
  }
  return tokens;
}
