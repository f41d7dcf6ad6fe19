/*
 * Sorts tokens into precedence classes and looks up what to do when an incoming token meets the
 * operator stack's top. PrecedenceClass supplies both arguments of PrecedenceRelation; the
 * remaining functions test tokens and append to or free compiled code.
 */
#include "core/expr/expression_tokens.h"

#include <iterator>

#include "core/foundation/memory.h"

namespace {

constexpr int kIncomingClasses = 9;
// One fewer than the incoming classes, because ")" has no column as a stack top.
constexpr int kTopClasses = 8;

// PrecedenceMatrix, one row per class of the incoming token; columns are the class of the stack
// top: + - * / ^ negate end "(". 0 reduce, 1 equal, 2 shift.
constexpr int kPrecedenceMatrix[][kTopClasses] = {
    /* 0 +      */ {1, 1, 0, 0, 0, 0, 2, 2},
    /* 1 -      */ {1, 1, 0, 0, 0, 0, 2, 2},
    /* 2 *      */ {2, 2, 1, 1, 0, 0, 2, 2},
    /* 3 /      */ {2, 2, 1, 1, 0, 0, 2, 2},
    /* 4 ^      */ {2, 2, 2, 2, 2, 2, 2, 2},
    /* 5 negate */ {2, 2, 2, 2, 0, 1, 2, 2},
    /* 6 end    */ {0, 0, 0, 0, 0, 0, 1, 0},
    /* 7 (      */ {0, 0, 0, 0, 0, 0, 2, 1},
    /* 8 )      */ {0, 0, 0, 0, 0, 0, 2, 1},
};
static_assert(std::size(kPrecedenceMatrix) == kIncomingClasses);

}  // namespace

int PrecedenceClass(ExpressionToken token) {
  if (token == kTokenOpenParenthesis) return 7;
  if (token == kTokenCloseParenthesis) return 8;
  const ExpressionToken tokenClass = ClassOf(token);
  // Sharing the class of "(" lets one ")" close a function's argument too.
  if (tokenClass == kClassFunction || tokenClass == kClassFunctionCall) return 7;
  if (token >= kTokenPlus && token <= kTokenEnd) return token - kTokenPlus;
  return -1;
}

int PrecedenceRelation(int incomingClass, int topClass) {
  // Catches the -1 of PrecedenceClass before it can index the matrix.
  if (incomingClass < 0 || incomingClass >= kIncomingClasses || topClass < 0 || topClass >= kTopClasses) {
    return kRelationReduce;
  }
  // With * on top, an incoming + reads row 0, column 2: 0, so the product is emitted first. ^ on ^
  // gives 2, which groups powers from the right.
  return kPrecedenceMatrix[incomingClass][topClass];
}

bool IsOperatorToken(ExpressionToken token) { return token >= kTokenPlus && token <= kTokenEnd; }

// Digits, the decimal point and minus answer false, so a caller must test for them itself.
bool StartsOperand(ExpressionToken token) {
  if (token == kTokenPi || token == kTokenE || token == kTokenOpenParenthesis || token == kTokenVariable) return true;
  const ExpressionToken tokenClass = ClassOf(token);
  return tokenClass == kClassFunction || tokenClass == kClassParentValue || tokenClass == kClassFunctionCall;
}

void AppendCodeToken(CompiledExpression* code, ExpressionToken token) {
  if (token == kTokenEnd) return;
  code->code[code->codeLength++] = token;
}

// The record ends with null pointers and zero counts, but a copy sharing its arrays would still
// point at freed memory.
void FreeCompiledExpression(CompiledExpression* code) {
  FreeCoreMemory(code->code);
  FreeCoreMemory(code->literals);
  FreeCoreMemory(code->decoded);
  *code = CompiledExpression{};
}
