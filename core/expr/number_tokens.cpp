/*
 * Reads numbers out of infix tokens and makes the multiplications implied after them explicit.
 * ParseNumberToken does all the reading; NumberWantsTimes calls it to decide whether a number runs
 * straight into an operand. InsertImplicitMultiplication walks the definition twice with that
 * test, first counting and then copying, so both passes must see the same unmodified tokens.
 */
#include "core/expr/number_tokens.h"

#include "core/foundation/memory.h"
#include "core/model/sketch/units.h"

namespace {

constexpr std::int32_t kUnitCount = 3;

bool IsDigit(ExpressionToken token) { return token <= 9; }

// Whether the number read at position i (if any) wants a "*" after it; *next is the position
// after it, or i + 1 when no number starts there.
bool NumberWantsTimes(const ExpressionDefinition& definition, std::int32_t i, std::int32_t* next) {
  // A failed parse still moves on one token and a successful one consumes at least one, so the
  // callers' loops always end.
  std::int32_t consumed = 0;
  ExpressionToken literalClass = 0;
  double value = 0;
  bool isConstant = false;
  if (!ParseNumberToken(definition.tokens + i, definition.tokenCount - i, &consumed, &literalClass, &value,
                        &isConstant)) {
    *next = i + 1;
    return false;
  }
  *next = i + consumed;
  // The bounds test must come before the token read, because a number may be the last token.
  return !isConstant && *next < definition.tokenCount && StartsOperand(definition.tokens[*next]);
}

}  // namespace

bool ParseNumberToken(const ExpressionToken* tokens, std::int32_t available, std::int32_t* consumed,
                      ExpressionToken* literalClass, double* value, bool* isConstant) {
  // The output parameters are written only on success, so a caller must not read them after false.
  std::int32_t position = 0;
  bool negative = false;
  if (available > 0 && (tokens[0] == kTokenMinus || tokens[0] == kTokenNegate)) {
    negative = true;
    position = 1;
  }
  double number = 0;
  double scale = 1;
  bool sawDigit = false;
  bool sawPoint = false;
  for (; position < available; ++position) {
    const ExpressionToken token = tokens[position];
    if (IsDigit(token)) {
      sawDigit = true;
      if (sawPoint) {
        // Each digit after the point shrinks the scale first: 2.75 goes 2, then 2 + 0.1 * 7, then
        // 2.7 + 0.01 * 5.
        scale *= 0.1;
        number += scale * token;
      } else {
        number = number * 10 + token;
      }
    } else if (token == kTokenDecimalPoint && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  bool constant = false;
  // A constant counts only when no digit or point came before it, so "2 pi" reads as 2 and stops
  // at pi.
  if (!sawDigit && !sawPoint && position < available &&
      (tokens[position] == kTokenPi || tokens[position] == kTokenE)) {
    number = tokens[position] == kTokenPi ? kCalculatorPi : kCalculatorE;
    constant = true;
    ++position;
  }
  // A lone minus or a lone point ends here as no number.
  if (!sawDigit && !constant) return false;

  ExpressionToken numberClass = kClassLiteral;
  if (position < available) {
    const ExpressionToken unitToken = tokens[position];
    const ExpressionToken unit = unitToken & 0xFF;
    // The high byte tells length from angle and the low byte picks the unit; an index of 3 or more
    // leaves the token unread and the number plain.
    if ((unitToken & 0xFF00) == kTokenLengthUnit && unit < kUnitCount) {
      number = LengthToPixels(number, unit);
      numberClass = kClassLengthLiteral;
      ++position;
    } else if ((unitToken & 0xFF00) == kTokenAngleUnit && unit < kUnitCount) {
      // Degrees convert as directed degrees: a literal keeps its sign.
      number = AngleToRadians(number, unit == kAngleDegrees ? kAngleDirectedDegrees : unit);
      numberClass = kClassAngleLiteral;
      ++position;
    }
  }
  // The sign goes on after the unit conversion, and skipping zero keeps "-0" from becoming a
  // negative zero.
  if (negative && number != 0) number = -number;
  *consumed = position;
  *literalClass = numberClass;
  *value = number;
  *isConstant = constant;
  return true;
}

void InsertImplicitMultiplication(ExpressionDefinition* definition) {
  std::int32_t insertions = 0;
  for (std::int32_t i = 0; i < definition->tokenCount;) {
    std::int32_t next = 0;
    if (NumberWantsTimes(*definition, i, &next)) ++insertions;
    i = next;
  }
  if (insertions == 0) return;

  const std::int32_t oldCount = definition->tokenCount;
  // For "2 x" one insertion is counted, so three tokens are allocated and filled as 2, *, x.
  ExpressionToken* grown = AllocCoreRecords<ExpressionToken>(oldCount + insertions, 0);
  if (grown == nullptr) return;
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < oldCount;) {
    std::int32_t next = 0;
    const bool wantsTimes = NumberWantsTimes(*definition, i, &next);
    while (i < next) grown[written++] = definition->tokens[i++];
    if (wantsTimes) grown[written++] = kTokenTimes;
  }
  // The old array is released only now, since the copy loop was still parsing it.
  FreeCoreMemory(definition->tokens);
  definition->tokens = grown;
  definition->tokenCount = written;
}
